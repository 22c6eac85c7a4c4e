#include "project/FileLock.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace kaqvtool {

#if !defined(_WIN32)
void LockForEdit(const std::string& strNative)
{
    // The descriptor stays open (and the lock held) until the process ends.
    static int s_fd = -1;
    if (s_fd >= 0) return;
    while (true) {
        int fd = open(strNative.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        int nResult;
        do {
            nResult = flock(fd, LOCK_EX);
        } while (nResult != 0 && errno == EINTR);
        struct stat held {};
        struct stat now {};
        if (nResult != 0 || fstat(fd, &held) != 0 || stat(strNative.c_str(), &now) != 0) {
            close(fd);
            return;
        }
        if (held.st_dev == now.st_dev && held.st_ino == now.st_ino) {
            s_fd = fd;
            return;
        }
        close(fd);
    }
}
#else
// Windows does not replace a file another process holds open; its save reports that instead.
void LockForEdit(const std::string&) {}
#endif

}  // namespace kaqvtool
