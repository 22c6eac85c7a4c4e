// The reason for a Win32 error, for the Windows forms' failure texts. The usual
// file errors are told in the C library's words (as on POSIX), so that a
// message reads the same on both systems; others in the system's own.
#if defined(_WIN32)
#include <cerrno>
#include <cstring>

#include "platform/Win32Api.h"

namespace {

struct CErrno {
    DWORD nWin32;
    int nErrno;
};

constexpr CErrno kUsual[] = {{ERROR_FILE_NOT_FOUND, ENOENT},
                             {ERROR_PATH_NOT_FOUND, ENOENT},
                             {ERROR_INVALID_NAME, ENOENT},
                             {ERROR_BAD_PATHNAME, ENOENT},
                             {ERROR_INVALID_DRIVE, ENOENT},
                             {ERROR_ACCESS_DENIED, EACCES},
                             {ERROR_SHARING_VIOLATION, EACCES},
                             {ERROR_LOCK_VIOLATION, EACCES},
                             {ERROR_WRITE_PROTECT, EROFS},
                             {ERROR_FILE_EXISTS, EEXIST},
                             {ERROR_ALREADY_EXISTS, EEXIST},
                             {ERROR_DISK_FULL, ENOSPC},
                             {ERROR_HANDLE_DISK_FULL, ENOSPC},
                             {ERROR_TOO_MANY_OPEN_FILES, EMFILE},
                             {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
                             {ERROR_DIRECTORY, ENOTDIR},
                             {ERROR_NOT_SAME_DEVICE, EXDEV},
                             {ERROR_DIR_NOT_EMPTY, ENOTEMPTY},
                             {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
                             {ERROR_OUTOFMEMORY, ENOMEM}};

}  // namespace

std::string platform::detail::Win32Message(unsigned long nError)
{
    for (const CErrno& usual : kUsual)
        if (usual.nWin32 == nError) return std::strerror(usual.nErrno);
    char* pszText = nullptr;
    DWORD nLength = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        nError, 0, reinterpret_cast<char*>(&pszText), 0, nullptr);
    std::string str = nLength > 0 && pszText != nullptr ? std::string(pszText, nLength) : std::string();
    if (pszText != nullptr) ::LocalFree(pszText);
    // Without its line break and full stop, so that it can end a sentence of ours.
    while (!str.empty() &&
           (str.back() == '\n' || str.back() == '\r' || str.back() == ' ' || str.back() == '.'))
        str.pop_back();
    return str.empty() ? "error " + std::to_string(nError) : str;
}
#endif  // _WIN32
