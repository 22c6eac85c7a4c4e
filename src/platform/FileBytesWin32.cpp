// Windows form of the whole-file read: binary, through the Win32 file calls.
#if defined(_WIN32)
#include "platform/FileBytes.h"

#include <algorithm>

#include "platform/Win32Api.h"

namespace platform {
namespace {

bool Refuse(std::string& strWhy, const char* pszWhy) { return (strWhy = pszWhy), false; }

}  // namespace

bool ReadFileBytes(const std::string& strPath, std::string& strBytes, std::string& strWhy)
{
    DWORD nAttributes = ::GetFileAttributesA(strPath.c_str());
    if (nAttributes == INVALID_FILE_ATTRIBUTES)
        return (strWhy = detail::Win32Message(::GetLastError())), false;
    if ((nAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Refuse(strWhy, "it is a folder");
    HANDLE hFile =
        ::CreateFileA(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) return (strWhy = detail::Win32Message(::GetLastError())), false;
    LARGE_INTEGER size{};
    if (::GetFileType(hFile) != FILE_TYPE_DISK || ::GetFileSizeEx(hFile, &size) == FALSE) {
        ::CloseHandle(hFile);
        return Refuse(strWhy, "it is not a regular file");
    }
    strBytes.resize(static_cast<std::size_t>(size.QuadPart));
    std::size_t nDone = 0;
    while (nDone < strBytes.size()) {
        DWORD nRead = 0;
        DWORD nWant = static_cast<DWORD>(std::min<std::size_t>(strBytes.size() - nDone, 1u << 30));
        if (::ReadFile(hFile, strBytes.data() + nDone, nWant, &nRead, nullptr) == FALSE || nRead == 0) break;
        nDone += nRead;
    }
    ::CloseHandle(hFile);
    strBytes.resize(nDone);
    return true;
}

}  // namespace platform
#endif  // _WIN32
