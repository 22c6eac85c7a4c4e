#include "platform/FileBytes.h"

// The Windows form is in FileBytesWin32.cpp.
#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/FileFault.h"

namespace platform {
namespace {

// The kind first, since reading a folder is no error to every reader.
int OpenRegular(const std::string& strPath, unsigned long long& nSize, std::string& strWhy)
{
    struct stat st {};
    if (stat(strPath.c_str(), &st) != 0) {
        strWhy = std::strerror(errno);
        return -1;
    }
    if (S_ISDIR(st.st_mode)) {
        strWhy = "it is a folder";
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        strWhy = "it is not a regular file";
        return -1;
    }
    // Opened after the kind check, because opening a pipe for reading can block until a writer
    // appears.
    int fd = open(strPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        strWhy = std::strerror(errno);
        return -1;
    }
    nSize = static_cast<unsigned long long>(st.st_size);
    return fd;
}

int Descriptor(void* hFile) { return static_cast<int>(reinterpret_cast<std::intptr_t>(hFile)) - 1; }

}  // namespace

CFileReader::~CFileReader() { Close(); }

bool CFileReader::Open(const std::string& strPath, std::string& strWhy)
{
    Close();
    int fd = OpenRegular(strPath, m_nSize, strWhy);
    if (fd < 0) return false;
    m_hFile = reinterpret_cast<void*>(static_cast<std::intptr_t>(fd) + 1);
    m_bFailed = false;
    m_strError.clear();
    return true;
}

std::size_t CFileReader::Read(char* p, std::size_t nMax)
{
    if (m_hFile == nullptr || m_bFailed) return 0;
    if (detail::Injected(EFileOp::Read)) return Failure(std::strerror(errno));
    for (;;) {
        ssize_t n = read(Descriptor(m_hFile), p, nMax);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Failure(std::strerror(errno));
        return static_cast<std::size_t>(n);
    }
}

void CFileReader::Close()
{
    if (m_hFile != nullptr) close(Descriptor(m_hFile));
    m_hFile = nullptr;
}

}  // namespace platform
#endif  // !_WIN32
