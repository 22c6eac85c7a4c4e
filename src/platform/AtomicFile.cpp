#include "platform/AtomicFile.h"
#include "platform/SaveStop.h"

// The Windows form is in AtomicFileWin32.cpp; the fault seam in FileFault.cpp.
#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/FileFault.h"
#include "platform/SaveCount.h"
#include "platform/TempName.h"

namespace platform {
namespace {

// Links followed before a target counts as looping, as the system counts them.
constexpr int kMaxLinkHops = 40;
// The access control list of a file, kept as an extended attribute.
constexpr std::string_view kAclName = "system.posix_acl_access";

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

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the entry pszName of fdDir when it is a regular file that no save
// holds; a save's lock keeps its own temporary. Allocates nothing.
void RemoveIfUnheld(int fdDir, const char* pszName)
{
    const int nFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = openat(fdDir, pszName, O_RDONLY | nFlags);
    if (fd < 0 && errno == ENOENT) return;  // the usual case: no leftover there
    if (fd < 0) fd = openat(fdDir, pszName, O_WRONLY | nFlags);
    if (fd < 0) return;
    struct stat stHeld {};
    struct stat stNamed {};
    // Once locked, only this clean-up can remove or rename the file: it is
    // removed only while the name still leads to the file that was locked.
    if (fstat(fd, &stHeld) == 0 && S_ISREG(stHeld.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        fstatat(fdDir, pszName, &stNamed, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(stHeld, stNamed))
        unlinkat(fdDir, pszName, 0);
    close(fd);
}

// Removes temporary files of earlier, killed saves of the same target, trying
// each slot's name: the folder is never listed.
void RemoveLeftovers(const std::string& strFolder, const std::string& strMark)
{
    int fdDir = open(strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fdDir < 0) return;
    std::string strName = strMark;
    strName.append(detail::kSlotLength, '0');
    for (int nSlot = 0; nSlot < detail::kTempSlots; ++nSlot) {
        detail::SlotName(strName.data() + strMark.size(), nSlot);
        RemoveIfUnheld(fdDir, strName.c_str());
    }
    close(fdDir);
}

// A wait before the slots are tried again, all being held by live saves.
void WaitForASlot()
{
    const struct timespec wait = {0, 5 * 1000 * 1000};
    nanosleep(&wait, nullptr);
}

// A symbolic link as target is followed to the file it names, existing or
// not, so that the link stays a link. False (nErr set) when the links loop or
// one cannot be read.
bool ResolveTarget(const std::string& strTarget, std::string& strResolved, int& nErr)
{
    std::string strPath = strTarget;
    std::vector<char> arrLink;
    for (int nHops = 0;; ++nHops) {
        struct stat st {};
        if (lstat(strPath.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        if (nHops == kMaxLinkHops) return (nErr = ELOOP), false;
        arrLink.resize(static_cast<std::size_t>(st.st_size) + 2);
        ssize_t n = readlink(strPath.c_str(), arrLink.data(), arrLink.size());
        // A link that grew since lstat is read again by the next hop.
        if (n < 0) return (nErr = errno), false;
        if (static_cast<std::size_t>(n) >= arrLink.size()) continue;
        std::string strLink(arrLink.data(), static_cast<std::size_t>(n));
        strPath = !strLink.empty() && strLink.front() == '/' ? strLink : FolderOf(strPath) + "/" + strLink;
    }
    strResolved = std::move(strPath);
    return true;
}

// The value of the extended attribute pszName of pszPath; false when it
// cannot be read (gone since it was listed, or not readable by this user).
bool ReadAttribute(const char* pszPath, const char* pszName, std::vector<char>& arrValue)
{
    for (int nTry = 0; nTry < 4; ++nTry) {
        ssize_t nSize = getxattr(pszPath, pszName, nullptr, 0);
        if (nSize < 0) return false;
        arrValue.resize(static_cast<std::size_t>(nSize));
        ssize_t n = getxattr(pszPath, pszName, arrValue.data(), arrValue.size());
        if (n >= 0) {
            arrValue.resize(static_cast<std::size_t>(n));
            return true;
        }
        if (errno != ERANGE) return false;
    }
    return false;
}

// The names of pszPath's extended attributes, each ended by a zero byte;
// empty when it has none or the file system keeps none.
std::vector<char> ListAttributes(const char* pszPath)
{
    std::vector<char> arrNames;
    for (int nTry = 0; nTry < 4; ++nTry) {
        ssize_t nSize = listxattr(pszPath, nullptr, 0);
        if (nSize <= 0) break;
        arrNames.resize(static_cast<std::size_t>(nSize));
        ssize_t n = listxattr(pszPath, arrNames.data(), arrNames.size());
        if (n >= 0) {
            arrNames.resize(static_cast<std::size_t>(n));
            return arrNames;
        }
        if (errno != ERANGE) break;
    }
    arrNames.clear();
    return arrNames;
}

// An attribute that this user may not set, or that the file system does not
// keep, is passed over.
bool MayBeLeftOut(int nErr)
{
    return nErr == ENOTSUP || nErr == EOPNOTSUPP || nErr == EPERM || nErr == EACCES;
}

}  // namespace

CAtomicFile::~CAtomicFile() { Abort(); }

std::string CAtomicFile::TempPrefix(const std::string& strTarget)
{
    return FolderOf(strTarget) + "/" + detail::TempMark(NameOf(strTarget));
}

bool CAtomicFile::Fail(const char* pszWhat) { return Fail(pszWhat, errno); }

bool CAtomicFile::Fail(const char* pszWhat, int nErr)
{
    // Cleaned first: building the message may throw.
    Abort();
    m_strError = std::string(pszWhat) + ": " + std::strerror(nErr);
    return false;
}

bool CAtomicFile::Open(const std::string& strTarget)
{
    Abort();
    m_strError.clear();
    detail::SaveBegins();
    m_bUnderWay = true;
    if (SavesStopped()) return Fail("the save was stopped", EINTR);
    if (strTarget.empty()) return Fail("no file name", ENOENT);
    int nErr = 0;
    if (!ResolveTarget(strTarget, m_strTarget, nErr))
        return Fail("cannot follow the symbolic link of the target", nErr);
    struct stat st {};
    m_bHaveMode = false;
    if (stat(m_strTarget.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return Fail("the target is a folder", EISDIR);
        if (!S_ISREG(st.st_mode)) return Fail("the target is not a regular file", EINVAL);
        // The mode bits, not access(2): root may write anything, yet a file
        // without any write permission is as read-only as on Windows.
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return Fail("the target is read-only", EACCES);
        m_bHaveMode = true;
        m_nMode = st.st_mode & 07777;
        m_nUid = st.st_uid;
        m_nGid = st.st_gid;
    }
    const std::string strFolder = FolderOf(m_strTarget);
    const std::string strMark = detail::TempMark(NameOf(m_strTarget));
    RemoveLeftovers(strFolder, strMark);
    if (!CreateTemp(strFolder, strMark)) return false;
    if (!m_bHaveMode) return true;
    if (!KeepOwner()) return false;
    if (Injected(EFileOp::Chmod) || fchmod(m_fd, m_nMode) != 0) return Fail("cannot set the file mode");
    return CopyAttributes();
}

bool CAtomicFile::CreateTemp(const std::string& strFolder, const std::string& strMark)
{
    m_strTemp = strFolder + "/" + strMark;
    m_strTemp.append(detail::kSlotLength, '0');
    char* pSlot = m_strTemp.data() + m_strTemp.size() - detail::kSlotLength;
    if (Injected(EFileOp::Open)) return Fail("cannot create the temporary file");
    // Every slot held by a live save: they are waited for, up to ten seconds.
    for (int nRound = 0; nRound < 2000; ++nRound) {
        if (nRound > 0) WaitForASlot();
        for (int nSlot = 0; nSlot < detail::kTempSlots; ++nSlot) {
            detail::SlotName(pSlot, nSlot);
            // 0666 so that the umask applies to a new file as it would to any other.
            int fd = open(m_strTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno == EEXIST) continue;
            // A file one may write in a folder one may not: say why that is not enough.
            if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
                return Fail(
                    "cannot create the temporary file in the target's folder, where a save writes the "
                    "new file before it replaces the old one");
            if (fd < 0) return Fail("cannot create the temporary file");
            m_fd = fd;
            m_bOwnTemp = true;
            if (HoldTemp()) return true;
            if (m_fd < 0) return false;  // failed, and said why
            DropTemp();
        }
    }
    return Fail("cannot create the temporary file", EEXIST);
}

// The old file's group, and its owner for root, go to the new file. A user
// may give a file only a group he is a member of: where the system refuses
// (EPERM, or EINVAL for an id it cannot map), the new file keeps the group it
// was made with.
bool CAtomicFile::KeepOwner()
{
    const uid_t nUid = geteuid() == 0 ? static_cast<uid_t>(m_nUid) : static_cast<uid_t>(-1);
    if (Injected(EFileOp::Chown)) return Fail("cannot set the owner of the file");
    if (fchown(m_fd, nUid, static_cast<gid_t>(m_nGid)) == 0 || errno == EPERM || errno == EINVAL) return true;
    return Fail("cannot set the owner of the file");
}

// Locks the new temporary file. False with m_fd still open when another
// save's clean-up took it between its creation and the lock: it is that
// clean-up's to remove, and a new name is drawn.
bool CAtomicFile::HoldTemp()
{
    m_fdLock = fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    if (m_fdLock < 0) return Fail("cannot create the temporary file");
    // A file system without locks leaves the file unlocked: the clean-up,
    // which must lock it first, then never removes it.
    if (flock(m_fdLock, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return false;
    struct stat stHeld {};
    struct stat stNamed {};
    if (fstat(m_fd, &stHeld) != 0) return Fail("cannot create the temporary file");
    if (Injected(EFileOp::Check) || lstat(m_strTemp.c_str(), &stNamed) != 0) {
        // Gone: another save's clean-up took it. Any other error fails the
        // save, which removes its temporary.
        if (errno == ENOENT) return false;
        return Fail("cannot create the temporary file");
    }
    return SameFile(stHeld, stNamed);
}

// Lets go of a temporary that is no longer this save's to remove.
void CAtomicFile::DropTemp()
{
    m_bOwnTemp = false;
    close(m_fd);
    m_fd = -1;
    close(m_fdLock);
    m_fdLock = -1;
}

// The old file's extended attributes, its access control list among them,
// go to the new one after its mode (setting the list sets the group bits of
// the mode again, from the list's mask). An attribute that may not be set
// here is left out; the access control list never is: without it the group
// would have the mask's rights.
bool CAtomicFile::CopyAttributes()
{
    const std::vector<char> arrNames = ListAttributes(m_strTarget.c_str());
    std::vector<char> arrValue;
    for (std::size_t nAt = 0; nAt < arrNames.size();) {
        const char* pszName = arrNames.data() + nAt;
        nAt += std::strlen(pszName) + 1;
        if (!ReadAttribute(m_strTarget.c_str(), pszName, arrValue)) continue;
        if (Injected(EFileOp::CopyAttr)) return Fail("cannot copy the extended attributes of the file");
        if (fsetxattr(m_fd, pszName, arrValue.data(), arrValue.size(), 0) == 0) continue;
        if (pszName != kAclName && MayBeLeftOut(errno)) continue;
        return Fail(pszName == kAclName ? "cannot copy the access control list of the file"
                                        : "cannot copy the extended attributes of the file");
    }
    return true;
}

bool CAtomicFile::Write(const void* pData, std::size_t nSize)
{
    if (m_fd < 0) return false;
    if (SavesStopped()) return Fail("the save was stopped", EINTR);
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
    if (SavesStopped()) return Fail("the save was stopped", EINTR);
    if (Injected(EFileOp::Sync) || fsync(m_fd) != 0) return Fail("cannot flush the file to disk");
    int fd = m_fd;
    m_fd = -1;
    // The lock stays with m_fdLock until the rename is done.
    if (Injected(EFileOp::Close)) {
        close(fd);
        return Fail("cannot close the file", EIO);
    }
    if (close(fd) != 0) return Fail("cannot close the file");
    if (Injected(EFileOp::OpenDir)) return Fail("cannot open the folder");
    int fdDir = open(FolderOf(m_strTarget).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fdDir < 0) return Fail("cannot open the folder");
    // The last moment a stop leaves the target as it was.
    if (SavesStopped()) {
        close(fdDir);
        return Fail("the save was stopped", EINTR);
    }
    if (Injected(EFileOp::Rename) || rename(m_strTemp.c_str(), m_strTarget.c_str()) != 0) {
        int nErr = errno;
        close(fdDir);
        return Fail("cannot replace the file", nErr);
    }
    m_bOwnTemp = false;
    Abort();
    // The new file is complete and in place; only the durability of the folder
    // entry is left to the system if this flush fails.
    if (!Injected(EFileOp::SyncDir)) (void)fsync(fdDir);
    close(fdDir);
    return true;
}

// Removes the temporary while still holding it, then lets go of the lock.
void CAtomicFile::Abort()
{
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    if (m_bOwnTemp) unlink(m_strTemp.c_str());
    m_bOwnTemp = false;
    if (m_fdLock >= 0) close(m_fdLock);
    m_fdLock = -1;
    m_strTemp.clear();
    if (m_bUnderWay) {
        m_bUnderWay = false;
        detail::SaveEnds();
    }
}

}  // namespace platform
#endif  // !_WIN32
