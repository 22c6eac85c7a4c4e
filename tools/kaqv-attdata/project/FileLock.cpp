#include "project/FileLock.h"

#include "cli/ToolError.h"
#include "text/Output.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#endif

namespace kaqvtool {

#if !defined(_WIN32)
namespace {

using CClock = std::chrono::steady_clock;

// The process holding a lock, as the system's lock table (/proc/locks) names
// it: "process 123 (user ana)", or empty when the table does not say.
std::string LockHolder(const struct stat& file)
{
    std::ifstream locks("/proc/locks");
    std::string strLine;
    while (std::getline(locks, strLine)) {
        // "1: FLOCK  ADVISORY  WRITE 1234 fd:01:5678 0 EOF"; waiters' lines have "->".
        std::istringstream words(strLine);
        std::string strNumber, strType, strMode, strAccess, strWhere;
        long nPid = 0;
        if (!(words >> strNumber >> strType) || strType == "->") continue;
        if (!(words >> strMode >> strAccess >> nPid >> strWhere)) continue;
        unsigned nMajor = 0, nMinor = 0;
        unsigned long long nInode = 0;
        if (std::sscanf(strWhere.c_str(), "%x:%x:%llu", &nMajor, &nMinor, &nInode) != 3) continue;
        if (nMajor != major(file.st_dev) || nMinor != minor(file.st_dev) || nInode != file.st_ino) continue;
        std::string strWho = "process " + std::to_string(nPid);
        struct stat proc {};
        if (stat(("/proc/" + std::to_string(nPid)).c_str(), &proc) != 0) return strWho;
        const struct passwd* pUser = getpwuid(proc.st_uid);
        return strWho + " (user " + (pUser != nullptr ? pUser->pw_name : std::to_string(proc.st_uid)) + ")";
    }
    return {};
}

// Errors of a file the open reports better (missing, unreadable).
bool OpenReportsIt(int nError)
{
    return nError == ENOENT || nError == ENOTDIR || nError == EACCES || nError == ELOOP ||
           nError == ENAMETOOLONG || nError == EISDIR;
}

void CannotLock(const CLockOptions& options, const std::string& strWhy)
{
    std::string strLine = "cannot lock " + options.m_strShown + " for the edit (" + strWhy + ")";
    if (!options.m_bNoLock) {
        throw CToolError(ExitCannotLock,
                         strLine +
                             "; nothing was written (--no-lock edits without the lock, "
                             "and an edit by another tool at the same time may then be lost)");
    }
    WriteErrorLine("kaqv-attdata: warning: " + strLine + "; editing without the lock (--no-lock)");
}

// Takes the lock on fd, waiting as options say; false when the system cannot lock it.
bool TakeLock(int fd, const CLockOptions& options, int& nError)
{
    const CClock::time_point start = CClock::now();
    bool bSaid = false;
    while (true) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) {
            nError = errno;
            return false;
        }
        std::chrono::duration<double> waited = CClock::now() - start;
        struct stat file {};
        if (waited.count() >= options.m_dWaitSeconds) {
            std::string strWho = fstat(fd, &file) == 0 ? LockHolder(file) : std::string();
            char szWaited[32];
            std::snprintf(szWaited, sizeof szWaited, "%g", options.m_dWaitSeconds);
            throw CToolError(ExitLocked, options.m_strShown + " is still locked by another edit" +
                                             (strWho.empty() ? "" : ", " + strWho) + ", after " + szWaited +
                                             " s (--wait SECONDS waits longer); nothing was written");
        }
        if (!bSaid && waited.count() >= 1.0) {
            std::string strWho = fstat(fd, &file) == 0 ? LockHolder(file) : std::string();
            WriteErrorLine("kaqv-attdata: waiting for the lock on " + options.m_strShown +
                           (strWho.empty() ? "" : ", held by " + strWho) + " ...");
            bSaid = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

void LockForEdit(const std::string& strNative, const CLockOptions& options)
{
    // The descriptor stays open (and the lock held) until the process ends.
    static int s_fd = -1;
    if (s_fd >= 0) return;
    while (true) {
        // Never waiting on the open itself (a named pipe without a writer).
        int fd = open(strNative.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            if (!OpenReportsIt(errno)) CannotLock(options, std::strerror(errno));
            return;
        }
        int nError = 0;
        if (!TakeLock(fd, options, nError)) {
            close(fd);
            CannotLock(options, std::strerror(nError));
            return;
        }
        struct stat held {};
        struct stat now {};
        if (fstat(fd, &held) != 0 || stat(strNative.c_str(), &now) != 0) {
            // Gone meanwhile: the open reports it.
            close(fd);
            return;
        }
        if (held.st_dev == now.st_dev && held.st_ino == now.st_ino) {
            s_fd = fd;
            return;
        }
        close(fd);
    }
}
#else
// Windows does not replace a file another process holds open; its save reports that instead.
void LockForEdit(const std::string&, const CLockOptions&) {}
#endif

}  // namespace kaqvtool
