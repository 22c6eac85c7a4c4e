// Preloaded into the tool: sends the tool signal KAQV_TEST_SIGNAL (its number)
// at the first call of the function KAQV_TEST_SIGNAL_AT names: "fsync" (in a
// save, the new file written and not yet renamed over the target), "flock"
// (an edit taking its lock, before anything is read or written) or "stdin"
// (the first read of standard input).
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
