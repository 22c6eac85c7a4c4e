// Windows form of the file reads: binary, through the Win32 file calls.
#if defined(_WIN32)
#include "platform/FileBytes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/FileFault.h"

#include "platform/Win32Api.h"

namespace platform {
namespace {

// Sets the reason and yields false, so that a caller can refuse in a single return statement.
bool Refuse(std::string& strWhy, const char* pszWhy) { return (strWhy = pszWhy), false; }

}  // namespace

CFileReader::~CFileReader() { Close(); }

bool CFileReader::Open(const std::string& strPath, std::string& strWhy)
{
    Close();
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
    m_hFile = hFile;
    m_nSize = static_cast<unsigned long long>(size.QuadPart);
    m_bFailed = false;
    m_strError.clear();
    return true;
}

std::size_t CFileReader::Read(char* p, std::size_t nMax)
{
    if (m_hFile == nullptr || m_bFailed) return 0;
    if (detail::Injected(EFileOp::Read)) return Failure(std::strerror(errno));
    DWORD nRead = 0;
    DWORD nWant = static_cast<DWORD>(std::min<std::size_t>(nMax, 1u << 30));
    if (::ReadFile(static_cast<HANDLE>(m_hFile), p, nWant, &nRead, nullptr) == FALSE)
        return Failure(detail::Win32Message(::GetLastError()));
    return nRead;
}

void CFileReader::Close()
{
    if (m_hFile != nullptr) ::CloseHandle(static_cast<HANDLE>(m_hFile));
    m_hFile = nullptr;
}

}  // namespace platform
#endif  // _WIN32
