// Windows form of the file replacement. The temporary file is flushed with
// FlushFileBuffers and moved over the target with MoveFileExA and write-through,
// which also makes the new folder entry durable: there is no folder to open
// and flush, so OpenDir checks that the folder is there and SyncDir has nothing
// left to do (both still pass the seam, so operations count alike everywhere).
// The new file takes the old one's hidden, system and archive attributes; a
// read-only target is refused at Open (Windows does not replace one, and the
// save clears the flag first). Names are split at '\' (multibyte-aware) and '/'; new names are
// joined with '\'.
#if defined(_WIN32)
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>
#include <string_view>

#include "platform/FileFault.h"
#include "platform/Mbcs.h"
#include "platform/Win32Api.h"

namespace platform {
namespace {

using detail::Injected;

// Longest part of the target's name kept in a temporary name, so that the
// temporary name stays within the usual 255-byte limit.
constexpr std::size_t kMaxBaseInTemp = 200;
constexpr const char* kTempMark = ".tmp-";
constexpr std::size_t kRandomLength = 6;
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

std::string RandomSuffix()
{
    static std::mt19937_64 s_engine{std::random_device{}() ^
                                    (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 32)};
    static const char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string str;
    for (std::size_t i = 0; i < kRandomLength; ++i) str += kDigits[s_engine() % 36];
    return str;
}

// Removes temporary files of earlier, killed saves of the same target.
void RemoveLeftovers(const std::string& strPrefix)
{
    std::string strFolder = FolderOf(strPrefix);
    std::string strStart = NameOf(strPrefix);
    WIN32_FIND_DATAA found;
    HANDLE hFind = ::FindFirstFileA(Joined(strFolder, strStart + "*").c_str(), &found);
    if (hFind == INVALID_HANDLE_VALUE) return;
    do {
        std::string strName = found.cFileName;
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
            continue;
        if (strName.size() != strStart.size() + kRandomLength) continue;
        if (strName.compare(0, strStart.size(), strStart) != 0) continue;
        ::DeleteFileA(Joined(strFolder, strName).c_str());
    } while (::FindNextFileA(hFind, &found) != FALSE);
    ::FindClose(hFind);
}

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

}  // namespace

CAtomicFile::~CAtomicFile() { Abort(); }

std::string CAtomicFile::TempPrefix(const std::string& strTarget)
{
    std::string strName = NameOf(strTarget);
    if (strName.size() > kMaxBaseInTemp) strName.resize(kMaxBaseInTemp);
    return Joined(FolderOf(strTarget), "." + strName + kTempMark);
}

// The Win32 error of the step that just failed.
bool CAtomicFile::Fail(const char* pszWhat)
{
    DWORD nError = ::GetLastError();
    m_strError = std::string(pszWhat) + ": " + detail::Win32Message(nError);
    Abort();
    return false;
}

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
    std::string strPrefix = TempPrefix(m_strTarget);
    RemoveLeftovers(strPrefix);
    for (int nTry = 0; nTry < 100 && m_fd < 0; ++nTry) {
        std::string strTemp = strPrefix + RandomSuffix();
        if (Injected(EFileOp::Open)) return Fail("cannot create the temporary file", EIO);
        HANDLE hFile = ::CreateFileA(strTemp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        if (hFile == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_EXISTS) continue;
        if (hFile == INVALID_HANDLE_VALUE) return Fail("cannot create the temporary file");
        m_strTemp = strTemp;
        m_fd = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(hFile), _O_WRONLY | _O_BINARY);
        if (m_fd < 0) {
            ::CloseHandle(hFile);
            return Fail("cannot create the temporary file", EMFILE);
        }
    }
    if (m_fd < 0) return Fail("cannot create the temporary file", EEXIST);
    if (!m_bHaveMode) return true;
    if (Injected(EFileOp::Chmod)) return Fail("cannot set the file attributes", EIO);
    if (::SetFileAttributesA(m_strTemp.c_str(), m_nMode != 0 ? m_nMode : FILE_ATTRIBUTE_NORMAL) == FALSE)
        return Fail("cannot set the file attributes");
    return true;
}

bool CAtomicFile::Write(const void* pData, std::size_t nSize)
{
    if (m_fd < 0) return false;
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
    if (Injected(EFileOp::Rename)) return Fail("cannot replace the file", EIO);
    if (::MoveFileExA(m_strTemp.c_str(), m_strTarget.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == FALSE)
        return Fail("cannot replace the file");
    m_strTemp.clear();
    // Write-through has made the move durable; nothing is left to flush.
    (void)Injected(EFileOp::SyncDir);
    return true;
}

void CAtomicFile::Abort()
{
    if (m_fd >= 0) ::_close(m_fd);
    m_fd = -1;
    if (!m_strTemp.empty()) ::DeleteFileA(m_strTemp.c_str());
    m_strTemp.clear();
}

}  // namespace platform
#endif  // _WIN32
