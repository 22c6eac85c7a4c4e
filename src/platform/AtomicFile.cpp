#include "platform/AtomicFile.h"

// The Windows form is in AtomicFileWin32.cpp; the fault seam in FileFault.cpp.
#if !defined(_WIN32)
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/FileFault.h"

namespace platform {
namespace {

// Longest part of the target's name kept in a temporary name, so that the
// temporary name stays within the usual 255-byte limit.
constexpr std::size_t kMaxBaseInTemp = 200;
constexpr const char* kTempMark = ".tmp-";
constexpr std::size_t kRandomLength = 6;

using detail::Injected;

std::string FolderOf(const std::string& strPath)
{
    std::size_t nSlash = strPath.rfind('/');
    if (nSlash == std::string::npos) return ".";
    if (nSlash == 0) return "/";
    return strPath.substr(0, nSlash);
}

std::string NameOf(const std::string& strPath)
{
    std::size_t nSlash = strPath.rfind('/');
    return nSlash == std::string::npos ? strPath : strPath.substr(nSlash + 1);
}

std::string RandomSuffix()
{
    static std::atomic<unsigned long long> s_nCounter{0};
    unsigned long long n = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    n ^= (static_cast<unsigned long long>(getpid()) << 32) ^ (++s_nCounter * 0x9E3779B97F4A7C15ull);
    static const char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string str;
    for (std::size_t i = 0; i < kRandomLength; ++i) {
        n ^= n >> 29;
        n *= 0xBF58476D1CE4E5B9ull;
        str += kDigits[n % 36];
    }
    return str;
}

// Removes temporary files of earlier, killed saves of the same target.
void RemoveLeftovers(const std::string& strPrefix)
{
    std::string strFolder = FolderOf(strPrefix);
    std::string strStart = NameOf(strPrefix);
    DIR* pDir = opendir(strFolder.c_str());
    if (pDir == nullptr) return;
    while (dirent* pEntry = readdir(pDir)) {
        std::string strName = pEntry->d_name;
        if (strName.size() != strStart.size() + kRandomLength) continue;
        if (strName.compare(0, strStart.size(), strStart) != 0) continue;
        std::string strPath = strFolder + "/" + strName;
        struct stat st {};
        if (lstat(strPath.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(strPath.c_str());
    }
    closedir(pDir);
}

// A symbolic link as target is followed, so that the link stays a link.
std::string ResolveTarget(const std::string& strTarget)
{
    struct stat st {};
    if (lstat(strTarget.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return strTarget;
    char* pszReal = realpath(strTarget.c_str(), nullptr);
    if (pszReal == nullptr) return strTarget;
    std::string strReal = pszReal;
    std::free(pszReal);
    return strReal;
}

}  // namespace

CAtomicFile::~CAtomicFile() { Abort(); }

std::string CAtomicFile::TempPrefix(const std::string& strTarget)
{
    std::string strName = NameOf(strTarget);
    if (strName.size() > kMaxBaseInTemp) strName.resize(kMaxBaseInTemp);
    return FolderOf(strTarget) + "/." + strName + kTempMark;
}

bool CAtomicFile::Fail(const char* pszWhat) { return Fail(pszWhat, errno); }

bool CAtomicFile::Fail(const char* pszWhat, int nErr)
{
    m_strError = std::string(pszWhat) + ": " + std::strerror(nErr);
    Abort();
    return false;
}

bool CAtomicFile::Open(const std::string& strTarget)
{
    Abort();
    m_strError.clear();
    if (strTarget.empty()) return Fail("no file name", ENOENT);
    m_strTarget = ResolveTarget(strTarget);
    struct stat st {};
    m_bHaveMode = false;
    if (stat(m_strTarget.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return Fail("the target is a folder", EISDIR);
        if (!S_ISREG(st.st_mode)) return Fail("the target is not a regular file", EINVAL);
        m_bHaveMode = true;
        m_nMode = st.st_mode & 07777;
        m_nUid = st.st_uid;
        m_nGid = st.st_gid;
    }
    std::string strPrefix = TempPrefix(m_strTarget);
    RemoveLeftovers(strPrefix);
    for (int nTry = 0; nTry < 100; ++nTry) {
        std::string strTemp = strPrefix + RandomSuffix();
        if (Injected(EFileOp::Open)) return Fail("cannot create the temporary file");
        // 0666 so that the umask applies to a new file as it would to any other.
        int fd = open(strTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return Fail("cannot create the temporary file");
        m_fd = fd;
        m_strTemp = std::move(strTemp);  // moved: nothing may fail before the name is kept
        break;
    }
    if (m_fd < 0) return Fail("cannot create the temporary file", EEXIST);
    if (!m_bHaveMode) return true;
    if (geteuid() == 0) (void)!fchown(m_fd, m_nUid, m_nGid);
    if (Injected(EFileOp::Chmod) || fchmod(m_fd, m_nMode) != 0) return Fail("cannot set the file mode");
    return true;
}

bool CAtomicFile::Write(const void* pData, std::size_t nSize)
{
    if (m_fd < 0) return false;
    const char* p = static_cast<const char*>(pData);
    while (nSize > 0) {
        if (Injected(EFileOp::Write)) return Fail("cannot write the file");
        ssize_t n = write(m_fd, p, nSize);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Fail("cannot write the file", n == 0 ? ENOSPC : errno);
        p += n;
        nSize -= static_cast<std::size_t>(n);
    }
    return true;
}

bool CAtomicFile::Commit()
{
    if (m_fd < 0) return false;
    if (Injected(EFileOp::Sync) || fsync(m_fd) != 0) return Fail("cannot flush the file to disk");
    int fd = m_fd;
    m_fd = -1;
    if (Injected(EFileOp::Close)) {
        close(fd);
        return Fail("cannot close the file", EIO);
    }
    if (close(fd) != 0) return Fail("cannot close the file");
    if (Injected(EFileOp::OpenDir)) return Fail("cannot open the folder");
    int fdDir = open(FolderOf(m_strTarget).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fdDir < 0) return Fail("cannot open the folder");
    if (Injected(EFileOp::Rename) || rename(m_strTemp.c_str(), m_strTarget.c_str()) != 0) {
        int nErr = errno;
        close(fdDir);
        return Fail("cannot replace the file", nErr);
    }
    m_strTemp.clear();
    // The new file is complete and in place; only the durability of the folder
    // entry is left to the system if this flush fails.
    if (!Injected(EFileOp::SyncDir)) (void)fsync(fdDir);
    close(fdDir);
    return true;
}

void CAtomicFile::Abort()
{
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    if (!m_strTemp.empty()) unlink(m_strTemp.c_str());
    m_strTemp.clear();
}

}  // namespace platform
#endif  // !_WIN32
