// Windows form of the file replacement. The temporary file is flushed with
// FlushFileBuffers and moved over the target with MoveFileExA and write-through,
// which also makes the new folder entry durable: there is no folder to open
// and flush, so OpenDir checks that the folder is there and SyncDir has nothing
// left to do (both still pass the seam, so operations count alike everywhere).
// The new file takes the old one's hidden, system and archive attributes (its
// security is inherited from the folder); a read-only target is refused at
// Open (Windows does not replace one, and the save clears the flag first).
// From its creation until the move the temporary file is held by a second
// handle (shared with the move); the clean-up removes a leftover only when it
// can open it sharing nothing, which no held file allows. Names are split at '\' (multibyte-aware) and '/';
// new names are joined with '\'.
#if defined(_WIN32)
#include "platform/AtomicFile.h"
#include "platform/SaveStop.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/FileFault.h"
#include "platform/Mbcs.h"
#include "platform/SaveCount.h"
#include "platform/TempName.h"
#include "platform/Win32Api.h"

namespace platform {
namespace {

using detail::Injected;

constexpr DWORD kCarriedAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

// Position of the last separator, or npos.
std::size_t LastSeparator(const std::string& strPath)
{
    int nBack = MbReverseFind(strPath, '\\');
    std::size_t nSlash = strPath.rfind('/');
    if (nBack < 0) return nSlash;
    if (nSlash == std::string::npos) return static_cast<std::size_t>(nBack);
    return std::max(nSlash, static_cast<std::size_t>(nBack));
}

std::string FolderOf(const std::string& strPath)
{
    std::size_t nSep = LastSeparator(strPath);
    if (nSep == std::string::npos) return ".";
    // "\x" and "C:\x" live in a root, which keeps its separator.
    if (nSep == 0 || (nSep == 2 && strPath[1] == ':')) return strPath.substr(0, nSep + 1);
    return strPath.substr(0, nSep);
}

std::string NameOf(const std::string& strPath)
{
    std::size_t nSep = LastSeparator(strPath);
    return nSep == std::string::npos ? strPath : strPath.substr(nSep + 1);
}

std::string Joined(const std::string& strFolder, const std::string& strName)
{
    if (strFolder.empty() || strFolder.back() == '\\' || strFolder.back() == '/') return strFolder + strName;
    return strFolder + "\\" + strName;
}

// Removes the file strPath unless a save holds it: a save keeps a handle open
// on its temporary until the rename, and this open shares nothing, so it
// fails while any handle is open. The file goes when the handle is closed.
void RemoveIfUnheld(const char* pszPath)
{
    HANDLE hFile = ::CreateFileA(pszPath, DELETE, 0, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (hFile != INVALID_HANDLE_VALUE) ::CloseHandle(hFile);
}

// Removes temporary files of earlier, killed saves of the same target, trying
// each slot's name: the folder is never listed.
void RemoveLeftovers(const std::string& strFolder, const std::string& strMark)
{
    std::string strPath = Joined(strFolder, strMark);
    const std::size_t nSlotAt = strPath.size();
    strPath.append(detail::kSlotLength, '0');
    for (int nSlot = 0; nSlot < detail::kTempSlots; ++nSlot) {
        detail::SlotName(strPath.data() + nSlotAt, nSlot);
        const DWORD nAttributes = ::GetFileAttributesA(strPath.c_str());
        if (nAttributes == INVALID_FILE_ATTRIBUTES ||
            (nAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
            continue;
        RemoveIfUnheld(strPath.c_str());
    }
}

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

}  // namespace

CAtomicFile::~CAtomicFile() { Abort(); }

std::string CAtomicFile::TempPrefix(const std::string& strTarget)
{
    return Joined(FolderOf(strTarget), detail::TempMark(NameOf(strTarget)));
}

// The Win32 error of the step that just failed.
bool CAtomicFile::Fail(const char* pszWhat)
{
    DWORD nError = ::GetLastError();
    // Cleaned first: building the message may throw.
    Abort();
    m_strError = std::string(pszWhat) + ": " + detail::Win32Message(nError);
    return false;
}

bool CAtomicFile::Fail(const char* pszWhat, int nErr)
{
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
    m_strTarget = strTarget;
    m_bHaveMode = false;
    DWORD nAttributes = ::GetFileAttributesA(m_strTarget.c_str());
    if (nAttributes != INVALID_FILE_ATTRIBUTES) {
        if ((nAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Fail("the target is a folder", EISDIR);
        // Windows does not replace a read-only file (wine would): say so before writing.
        if ((nAttributes & FILE_ATTRIBUTE_READONLY) != 0) return Fail("the target is read-only", EACCES);
        m_bHaveMode = true;
        m_nMode = nAttributes & kCarriedAttributes;
    }
    const std::string strFolder = FolderOf(m_strTarget);
    const std::string strMark = detail::TempMark(NameOf(m_strTarget));
    RemoveLeftovers(strFolder, strMark);
    if (!CreateTemp(Joined(strFolder, ""), strMark)) return false;
    if (!m_bHaveMode) return true;
    if (Injected(EFileOp::Chmod)) return Fail("cannot set the file attributes", EIO);
    if (::SetFileAttributesA(m_strTemp.c_str(), m_nMode != 0 ? m_nMode : FILE_ATTRIBUTE_NORMAL) == FALSE)
        return Fail("cannot set the file attributes");
    return true;
}

bool CAtomicFile::CreateTemp(const std::string& strFolder, const std::string& strMark)
{
    m_strTemp = strFolder + strMark;
    m_strTemp.append(detail::kSlotLength, '0');
    char* pSlot = m_strTemp.data() + m_strTemp.size() - detail::kSlotLength;
    if (Injected(EFileOp::Open)) return Fail("cannot create the temporary file", EIO);
    // Every slot held by a live save: they are waited for, up to ten seconds.
    for (int nRound = 0; nRound < 2000; ++nRound) {
        if (nRound > 0) ::Sleep(5);
        int nDenied = 0;
        for (int nSlot = 0; nSlot < detail::kTempSlots; ++nSlot) {
            detail::SlotName(pSlot, nSlot);
            // Shared for reading only, so that the lock handle can be opened beside it.
            HANDLE hFile = ::CreateFileA(m_strTemp.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            const DWORD nError = hFile == INVALID_HANDLE_VALUE ? ::GetLastError() : ERROR_SUCCESS;
            if (nError == ERROR_FILE_EXISTS) continue;
            // A slot another save's clean-up is deleting refuses access for a moment.
            if (nError == ERROR_ACCESS_DENIED && ++nDenied < detail::kTempSlots) continue;
            if (hFile == INVALID_HANDLE_VALUE) {
                ::SetLastError(nError);
                return Fail("cannot create the temporary file");
            }
            m_bOwnTemp = true;
            m_fd = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(hFile), _O_WRONLY | _O_BINARY);
            if (m_fd < 0) {
                ::CloseHandle(hFile);
                return Fail("cannot create the temporary file", EMFILE);
            }
            return HoldTemp();
        }
    }
    return Fail("cannot create the temporary file", EEXIST);
}

// A second handle, kept until the rename: while it is open no clean-up can
// remove the file, and it shares deleting so that the rename can move it.
bool CAtomicFile::HoldTemp()
{
    HANDLE hLock =
        ::CreateFileA(m_strTemp.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hLock == INVALID_HANDLE_VALUE) return Fail("cannot create the temporary file");
    m_fdLock = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(hLock), _O_RDONLY | _O_BINARY);
    if (m_fdLock < 0) {
        ::CloseHandle(hLock);
        return Fail("cannot create the temporary file", EMFILE);
    }
    return true;
}

bool CAtomicFile::Write(const void* pData, std::size_t nSize)
{
    if (m_fd < 0) return false;
    if (SavesStopped()) return Fail("the save was stopped", EINTR);
    const char* p = static_cast<const char*>(pData);
    while (nSize > 0) {
        if (Injected(EFileOp::Write)) return Fail("cannot write the file", EIO);
        DWORD nWritten = 0;
        DWORD nChunk = nSize > (1u << 30) ? (1u << 30) : static_cast<DWORD>(nSize);
        if (::WriteFile(HandleOf(m_fd), p, nChunk, &nWritten, nullptr) == FALSE)
            return Fail("cannot write the file");
        if (nWritten == 0) return Fail("cannot write the file", ENOSPC);
        p += nWritten;
        nSize -= nWritten;
    }
    return true;
}

bool CAtomicFile::Commit()
{
    if (m_fd < 0) return false;
    if (SavesStopped()) return Fail("the save was stopped", EINTR);
    if (Injected(EFileOp::Sync)) return Fail("cannot flush the file to disk", EIO);
    if (::FlushFileBuffers(HandleOf(m_fd)) == FALSE) return Fail("cannot flush the file to disk");
    int fd = m_fd;
    m_fd = -1;
    if (Injected(EFileOp::Close)) {
        ::_close(fd);
        return Fail("cannot close the file", EIO);
    }
    if (::_close(fd) != 0) return Fail("cannot close the file", errno);
    if (Injected(EFileOp::OpenDir)) return Fail("cannot open the folder", EIO);
    DWORD nFolder = ::GetFileAttributesA(FolderOf(m_strTarget).c_str());
    if (nFolder == INVALID_FILE_ATTRIBUTES || (nFolder & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return Fail("cannot open the folder", ENOENT);
    // The last moment a stop leaves the target as it was.
    if (SavesStopped()) return Fail("the save was stopped", EINTR);
    if (Injected(EFileOp::Rename)) return Fail("cannot replace the file", EIO);
    if (::MoveFileExA(m_strTemp.c_str(), m_strTarget.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == FALSE)
        return Fail("cannot replace the file");
    m_bOwnTemp = false;
    Abort();
    // Write-through has made the move durable; nothing is left to flush.
    (void)Injected(EFileOp::SyncDir);
    return true;
}

// The write handle is closed first; the lock handle shares deleting, so the
// file goes while it is still held, and then the lock.
void CAtomicFile::Abort()
{
    if (m_fd >= 0) ::_close(m_fd);
    m_fd = -1;
    if (m_bOwnTemp) ::DeleteFileA(m_strTemp.c_str());
    m_bOwnTemp = false;
    if (m_fdLock >= 0) ::_close(m_fdLock);
    m_fdLock = -1;
    m_strTemp.clear();
    if (m_bUnderWay) {
        m_bUnderWay = false;
        detail::SaveEnds();
    }
}

}  // namespace platform
#endif  // _WIN32
