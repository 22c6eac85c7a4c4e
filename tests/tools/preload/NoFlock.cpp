// Preloaded into the tool: flock fails as on a file system without locks.
#include <cerrno>

extern "C" __attribute__((visibility("default"))) int flock(int, int)
{
    errno = ENOLCK;
    return -1;
}
