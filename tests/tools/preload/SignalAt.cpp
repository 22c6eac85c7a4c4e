// Preloaded into the tool: sends the tool signal KAQV_TEST_SIGNAL (its number)
// at the first call of the function KAQV_TEST_SIGNAL_AT names: "fsync" (in a
// save, the new file written and not yet renamed over the target), "flock"
// (an edit taking its lock, before anything is read or written), "stdin"
// (the first read of standard input) or "read:NAME" (the first read of a file
// whose path ends in NAME).
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void SignalAt(const char* pszCall)
{
    static bool bSent = false;
    const char* pszAt = std::getenv("KAQV_TEST_SIGNAL_AT");
    const char* pszSignal = std::getenv("KAQV_TEST_SIGNAL");
    if (bSent || pszAt == nullptr || pszSignal == nullptr || std::strcmp(pszAt, pszCall) != 0) return;
    bSent = true;
    kill(getpid(), std::atoi(pszSignal));
}

// "read:NAME" when fd's path ends in NAME.
bool ReadsTheNamedFile(int fd)
{
    const char* pszAt = std::getenv("KAQV_TEST_SIGNAL_AT");
    if (pszAt == nullptr || std::strncmp(pszAt, "read:", 5) != 0) return false;
    char szLink[64];
    char szPath[4096];
    std::snprintf(szLink, sizeof szLink, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(szLink, szPath, sizeof szPath - 1);
    if (n <= 0) return false;
    szPath[n] = '\0';
    const size_t nName = std::strlen(pszAt + 5);
    return static_cast<size_t>(n) >= nName && std::strcmp(szPath + n - nName, pszAt + 5) == 0;
}

template <class PFN>
PFN Next(const char* pszName)
{
    return reinterpret_cast<PFN>(dlsym(RTLD_NEXT, pszName));
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int fsync(int fd)
{
    static const auto pfnFsync = Next<int (*)(int)>("fsync");
    const int nResult = pfnFsync(fd);
    SignalAt("fsync");
    return nResult;
}

extern "C" __attribute__((visibility("default"))) int flock(int fd, int nOperation)
{
    static const auto pfnFlock = Next<int (*)(int, int)>("flock");
    SignalAt("flock");
    return pfnFlock(fd, nOperation);
}

// The C++ streams read standard input through these.
extern "C" __attribute__((visibility("default"))) size_t fread(void* pBuffer, size_t nSize, size_t nCount,
                                                               FILE* pFile)
{
    static const auto pfnFread = Next<size_t (*)(void*, size_t, size_t, FILE*)>("fread");
    if (pFile == stdin) SignalAt("stdin");
    return pfnFread(pBuffer, nSize, nCount, pFile);
}

extern "C" __attribute__((visibility("default"))) int getc(FILE* pFile)
{
    static const auto pfnGetc = Next<int (*)(FILE*)>("getc");
    if (pFile == stdin) SignalAt("stdin");
    return pfnGetc(pFile);
}

extern "C" __attribute__((visibility("default"))) ssize_t read(int fd, void* pBuffer, size_t nSize)
{
    static const auto pfnRead = Next<ssize_t (*)(int, void*, size_t)>("read");
    if (ReadsTheNamedFile(fd)) SignalAt(std::getenv("KAQV_TEST_SIGNAL_AT"));
    return pfnRead(fd, pBuffer, nSize);
}
