#include "platform/FileBytes.h"

// The Windows form is in FileBytesWin32.cpp.
#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

// The kind first, since reading a folder is no error to every reader.
bool ReadFileBytes(const std::string& strPath, std::string& strBytes, std::string& strWhy)
{
    struct stat st {};
    if (stat(strPath.c_str(), &st) != 0) {
        strWhy = std::strerror(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        strWhy = "it is a folder";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        strWhy = "it is not a regular file";
        return false;
    }
    int fd = open(strPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        strWhy = std::strerror(errno);
        return false;
    }
    strBytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t nDone = 0;
    while (nDone < strBytes.size()) {
        ssize_t n = read(fd, strBytes.data() + nDone, strBytes.size() - nDone);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        nDone += static_cast<std::size_t>(n);
    }
    close(fd);
    strBytes.resize(nDone);
    return true;
}

}  // namespace platform
#endif  // !_WIN32
