/*
 * Takes a whole-file flock on a descriptor that the object keeps open, and releases it by closing
 * that descriptor. In the Windows branch no handle is ever stored, so IsLocked stays false even
 * after Lock returns true.
 */
#include "KaQVAttData/manager/CFileLock.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace KAQV {

CFileLock::CFileLock() : m_nHandle(-1) {}

CFileLock::~CFileLock() { Unlock(); }

bool CFileLock::IsLocked() const { return m_nHandle >= 0; }

#if !defined(_WIN32)
namespace {

// Whether the open file fd is still the one strPath names.
bool StillNamed(int fd, const char* pszPath)
{
    // Device and inode together identify a file, so a replacement under the same path compares
    // unequal. A path that can't be read counts as replaced.
    struct stat held {};
    struct stat now {};
    if (fstat(fd, &held) != 0 || stat(pszPath, &now) != 0) return false;
    return held.st_dev == now.st_dev && held.st_ino == now.st_ino;
}

}  // namespace

bool CFileLock::Lock(const CString& strPath)
{
    // A flock belongs to its open file, so a second descriptor on the same file would wait for our
    // own lock.
    Unlock();
    while (true) {
        int fd = open(strPath.GetString(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        int nResult;
        // A signal may interrupt the wait; only that failure is retried.
        do {
            nResult = flock(fd, LOCK_EX);
        } while (nResult != 0 && errno == EINTR);
        if (nResult != 0) {
            close(fd);
            return false;
        }
        if (StillNamed(fd, strPath.GetString())) {
            m_nHandle = fd;
            return true;
        }
        close(fd);  // replaced meanwhile: lock the new file
        struct stat now {};
        if (stat(strPath.GetString(), &now) != 0) return false;
    }
}

void CFileLock::Unlock()
{
    if (m_nHandle < 0) return;
    close(m_nHandle);
    m_nHandle = -1;
}
#else
bool CFileLock::Lock(const CString&) { return true; }

void CFileLock::Unlock() {}
#endif

}  // namespace KAQV
