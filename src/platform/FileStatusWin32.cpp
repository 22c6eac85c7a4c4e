// Windows form of the file status: the file's own attributes and times.
// readOnly, hidden, system and archive are the Win32 attribute bits; a status
// whose attributes are normal is applied as FILE_ATTRIBUTE_NORMAL. m_ctime is
// the creation time here.
#if defined(_WIN32)
#include "platform/FileStatus.h"

#include "platform/Win32Api.h"

#include <cstdint>

namespace {

// 100-nanosecond ticks from 1601-01-01 to 1970-01-01.
constexpr std::uint64_t kEpochTicks = 116444736000000000ull;
constexpr std::uint64_t kTicksPerSecond = 10000000ull;

// The attribute bits both sides share carry the same values.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_ARCHIVE;

struct timespec ToTimespec(const FILETIME& ft)
{
    std::uint64_t nTicks = (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    std::uint64_t nSince = nTicks > kEpochTicks ? nTicks - kEpochTicks : 0;
    struct timespec ts {};
    ts.tv_sec = static_cast<time_t>(nSince / kTicksPerSecond);
    ts.tv_nsec = static_cast<long>((nSince % kTicksPerSecond) * 100);
    return ts;
}

FILETIME ToFiletime(const struct timespec& ts)
{
    std::uint64_t nTicks = kEpochTicks + static_cast<std::uint64_t>(ts.tv_sec) * kTicksPerSecond +
                           static_cast<std::uint64_t>(ts.tv_nsec) / 100;
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(nTicks & 0xFFFFFFFFull);
    ft.dwHighDateTime = static_cast<DWORD>(nTicks >> 32);
    return ft;
}

bool IsSet(const struct timespec& ts) { return ts.tv_sec != 0 || ts.tv_nsec != 0; }

// Writes the times that are set; a time left zero stays as it is.
bool ApplyTimes(const char* pszPath, const CFileStatus& status)
{
    HANDLE hFile =
        ::CreateFileA(pszPath, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) return false;
    FILETIME ftCreation = ToFiletime(status.m_ctime);
    FILETIME ftAccess = ToFiletime(status.m_atime);
    FILETIME ftWrite = ToFiletime(status.m_mtime);
    BOOL bDone = ::SetFileTime(hFile, IsSet(status.m_ctime) ? &ftCreation : nullptr,
                               IsSet(status.m_atime) ? &ftAccess : nullptr,
                               IsSet(status.m_mtime) ? &ftWrite : nullptr);
    ::CloseHandle(hFile);
    return bDone != FALSE;
}

}  // namespace

bool CFile::GetStatus(const char* pszPath, CFileStatus& rStatus)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (pszPath == nullptr || ::GetFileAttributesExA(pszPath, GetFileExInfoStandard, &data) == FALSE)
        return false;
    rStatus.m_ctime = ToTimespec(data.ftCreationTime);
    rStatus.m_mtime = ToTimespec(data.ftLastWriteTime);
    rStatus.m_atime = ToTimespec(data.ftLastAccessTime);
    rStatus.m_size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    rStatus.m_attribute = static_cast<unsigned char>(data.dwFileAttributes & kKeptAttributes);
    return true;
}

bool CFile::SetStatus(const char* pszPath, const CFileStatus& status)
{
    if (pszPath == nullptr) return false;
    DWORD nCurrent = ::GetFileAttributesA(pszPath);
    if (nCurrent == INVALID_FILE_ATTRIBUTES) return false;
    // A read-only file takes new times only once it is writable again.
    if ((nCurrent & FILE_ATTRIBUTE_READONLY) != 0 &&
        ::SetFileAttributesA(pszPath, nCurrent & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)) == FALSE)
        return false;
    bool bTimes = ApplyTimes(pszPath, status);
    DWORD nWanted = status.m_attribute & kKeptAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY);
    if (nWanted == 0) nWanted = FILE_ATTRIBUTE_NORMAL;
    bool bAttributes = ::SetFileAttributesA(pszPath, nWanted) != FALSE;
    return bTimes && bAttributes;
}
#endif  // _WIN32
