/*
 * Turns an end signal into an immediate end or a deferred one. Once CatchEndSignals has installed
 * the handler, a signal that finds no save under way removes the registered files and ends the
 * process there. During a save the handler only leaves flags, and normal code must reach
 * EndIfSignalled to finish. Both sides share sig_atomic_t flags and fixed path slots, so the
 * handler needs no allocation.
 */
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
volatile std::sig_atomic_t g_bQuiet = 0;
// The files to remove: a slot's name is written before its flag is set, and
// the handler reads it only after.
constexpr int kFileSlots = 4;
char g_arrFiles[kFileSlots][PATH_MAX] = {};
volatile std::sig_atomic_t g_arrHaveFile[kFileSlots] = {};
constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};

const char* SignalName(int nSignal)
{
    return nSignal == SIGINT ? "SIGINT" : nSignal == SIGTERM ? "SIGTERM" : "SIGHUP";
}

// Async-signal-safe from here on.
void RemoveTheFiles()
{
    for (int n = 0; n < kFileSlots; ++n) {
        if (g_arrHaveFile[n] != 0) unlink(g_arrFiles[n]);
        g_arrHaveFile[n] = 0;
    }
}

// Ends the process as the signal does by default.
[[noreturn]] void EndAsSignalled(int nSignal)
{
    std::signal(nSignal, SIG_DFL);
    // The signal is blocked while its own handler runs, so raising it would only leave it pending;
    // unblocking lets the default action take effect here.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, nSignal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(nSignal);
    // Reached only if the raise did not end the process; the status follows the shells'
    // convention, 130 for SIGINT (2).
    _exit(128 + nSignal);
}

extern "C" void OnEndSignal(int nSignal)
{
    g_nEndSignal = nSignal;
    platform::StopSaves();
    // The save has to unwind in normal code, so the handler returns and the files stay until
    // EndIfSignalled removes them.
    if (platform::SavesUnderWay() > 0) {
        g_bSaveWasUnderWay = 1;
        return;
    }
    // Nothing else to clean up: end now, saying so without allocating.
    RemoveTheFiles();
    if (g_bQuiet != 0) EndAsSignalled(nSignal);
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
        // Holds back the other signals while the handler runs, so a second one cannot cut into the
        // removal or the message.
        sigfillset(&action.sa_mask);
        sigaction(nSignal, &action, nullptr);
    }
}

bool EndSignalCame() { return g_nEndSignal != 0; }

void EndSignalsQuietly() { g_bQuiet = 1; }

int EndIfSignalled(int nExit)
{
    // Read once, so the message and the final raise name the same signal even if another arrives
    // in between.
    const int nSignal = g_nEndSignal;
    if (nSignal == 0) return nExit;
    RemoveTheFiles();
    if (g_bQuiet != 0) EndAsSignalled(nSignal);
    EndProgress();
    // The default action ends the process without flushing any stream, so buffered output has to
    // leave first.
    Out().flush();
    std::string strLine = std::string("kaqv-attdata: interrupted by ") + SignalName(nSignal);
    if (g_bSaveWasUnderWay != 0) strLine += "; the save was abandoned and the file left as it was";
    WriteErrorLine(strLine);
    EndAsSignalled(nSignal);
}

int RemoveAtEndSignal(const std::string& strPath)
{
    // The terminating null needs room too: the longest path kept has PATH_MAX - 1 bytes.
    if (strPath.empty() || strPath.size() >= sizeof g_arrFiles[0]) return -1;
    for (int n = 0; n < kFileSlots; ++n) {
        if (g_arrHaveFile[n] != 0) continue;
        std::memcpy(g_arrFiles[n], strPath.c_str(), strPath.size() + 1);
        g_arrHaveFile[n] = 1;
        return n;
    }
    return -1;
}

void ForgetAtEndSignal(int nSlot)
{
    // Accepts the -1 of a file that got no slot. Clearing the flag is enough, as the stale name is
    // not read without it.
    if (nSlot >= 0 && nSlot < kFileSlots) g_arrHaveFile[nSlot] = 0;
}

}  // namespace kaqvtool

#else

namespace kaqvtool {

void CatchEndSignals() {}
bool EndSignalCame() { return false; }
void EndSignalsQuietly() {}
int EndIfSignalled(int nExit) { return nExit; }
int RemoveAtEndSignal(const std::string&) { return -1; }
void ForgetAtEndSignal(int) {}

}  // namespace kaqvtool
#endif
