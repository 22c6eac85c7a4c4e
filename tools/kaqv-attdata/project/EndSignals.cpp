#include "project/EndSignals.h"

#if !defined(_WIN32)
#include <limits.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "platform/SaveStop.h"
#include "project/Progress.h"
#include "text/Output.h"

namespace kaqvtool {
namespace {

volatile std::sig_atomic_t g_nEndSignal = 0;
volatile std::sig_atomic_t g_bSaveWasUnderWay = 0;
// The file to remove: written before g_bHaveFile is set, read by the handler only after.
char g_szFile[PATH_MAX] = {};
volatile std::sig_atomic_t g_bHaveFile = 0;
constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};

const char* SignalName(int nSignal)
{
    return nSignal == SIGINT ? "SIGINT" : nSignal == SIGTERM ? "SIGTERM" : "SIGHUP";
}

// Async-signal-safe from here on.
void RemoveTheFile()
{
    if (g_bHaveFile != 0) unlink(g_szFile);
    g_bHaveFile = 0;
}

// Ends the process as the signal does by default.
[[noreturn]] void EndAsSignalled(int nSignal)
{
    std::signal(nSignal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, nSignal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(nSignal);
    _exit(128 + nSignal);
}

extern "C" void OnEndSignal(int nSignal)
{
    g_nEndSignal = nSignal;
    platform::StopSaves();
    if (platform::SavesUnderWay() > 0) {
        g_bSaveWasUnderWay = 1;
        return;
    }
    // Nothing else to clean up: end now, saying so without allocating.
    RemoveTheFile();
    const char* pszClear = ProgressLineShown() ? "\r\x1b[K" : "";
    for (const char* psz : {pszClear, "kaqv-attdata: interrupted by ", SignalName(nSignal), "\n"})
        (void)!write(STDERR_FILENO, psz, std::strlen(psz));
    EndAsSignalled(nSignal);
}

}  // namespace

void CatchEndSignals()
{
    for (int nSignal : kEndSignals) {
        struct sigaction old {};
        if (sigaction(nSignal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = &OnEndSignal;
        action.sa_flags = SA_RESTART;
        sigfillset(&action.sa_mask);
        sigaction(nSignal, &action, nullptr);
    }
}

bool EndSignalCame() { return g_nEndSignal != 0; }

int EndIfSignalled(int nExit)
{
    const int nSignal = g_nEndSignal;
    if (nSignal == 0) return nExit;
    RemoveTheFile();
    EndProgress();
    Out().flush();
    std::string strLine = std::string("kaqv-attdata: interrupted by ") + SignalName(nSignal);
    if (g_bSaveWasUnderWay != 0) strLine += "; the save was abandoned and the file left as it was";
    WriteErrorLine(strLine);
    EndAsSignalled(nSignal);
}

void RemoveAtEndSignal(const std::string& strPath)
{
    g_bHaveFile = 0;
    if (strPath.empty() || strPath.size() >= sizeof g_szFile) return;
    std::memcpy(g_szFile, strPath.c_str(), strPath.size() + 1);
    g_bHaveFile = 1;
}

}  // namespace kaqvtool

#else

namespace kaqvtool {

void CatchEndSignals() {}
bool EndSignalCame() { return false; }
int EndIfSignalled(int nExit) { return nExit; }
void RemoveAtEndSignal(const std::string&) {}

}  // namespace kaqvtool
#endif
