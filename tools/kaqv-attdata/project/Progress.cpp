/*
 * Keeps one line on standard error, rewritten in place as the library reports how far it is.
 * ShowProgress registers Hook, which notes in g_state when the current run began and draws only
 * after the delay and at a limited rate. EndProgress wipes the line and ends the run, so that the
 * next report starts a new delay.
 */
#include "project/Progress.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include "Trelis/CProgress.h"

namespace kaqvtool {
namespace {

using CClock = std::chrono::steady_clock;

struct CProgressState {
    std::chrono::milliseconds m_delay{500};
    bool m_bRunning = false;  // an open or a save is under way
    bool m_bSave = false;
    bool m_bShown = false;  // the line is on the terminal
    CClock::time_point m_start;
    CClock::time_point m_lastDrawn;
};

CProgressState g_state;
// m_bShown as a signal handler may read it.
volatile std::sig_atomic_t g_bLineShown = 0;

bool StderrIsTerminal()
{
#if defined(_WIN32)
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) == 1;
#endif
}

void Draw(bool bSave, unsigned long long nDone, unsigned long long nTotal)
{
    constexpr double kMB = 1024.0 * 1024.0;
    char szLine[128];
    if (nTotal > 0) {
        // With 52428800 of 209715200 bytes done this reads 25% (50 of 200 MB). The division rounds
        // down, so 100% waits for the last byte. The closing escape erases what a longer earlier
        // line left behind.
        std::snprintf(szLine, sizeof szLine, "\r%s %3d%% (%.0f of %.0f MB)\x1b[K",
                      bSave ? "saving" : "reading", static_cast<int>(nDone * 100 / nTotal), nDone / kMB,
                      nTotal / kMB);
    } else {
        std::snprintf(szLine, sizeof szLine, "\r%s %.0f MB\x1b[K", bSave ? "saving" : "reading", nDone / kMB);
    }
    // Nothing can be done about a failed write here: the line is only a courtesy.
    std::fputs(szLine, stderr);
    std::fflush(stderr);
}

void Hook(void*, bool bSave, unsigned long long nDone, unsigned long long nTotal)
{
    CClock::time_point now = CClock::now();
    // A switch between reading and saving counts as a new run even without EndProgress in between,
    // so its delay is measured afresh.
    if (!g_state.m_bRunning || g_state.m_bSave != bSave) {
        g_state.m_bRunning = true;
        g_state.m_bSave = bSave;
        g_state.m_start = now;
    }
    if (now - g_state.m_start < g_state.m_delay) return;
    bool bEnd = nTotal > 0 && nDone >= nTotal;
    // At most about ten redraws a second, except that the final report always passes.
    if (g_state.m_bShown && !bEnd && now - g_state.m_lastDrawn < std::chrono::milliseconds(100)) return;
    // Set before drawing and reset only after the wipe in EndProgress, so a signal in the middle
    // of either still clears the line.
    g_bLineShown = 1;
    Draw(bSave, nDone, nTotal);
    g_state.m_bShown = true;
    g_state.m_lastDrawn = now;
}

}  // namespace

void ShowProgress(bool bWanted)
{
    if (!bWanted || !StderrIsTerminal() || std::getenv("NO_COLOR") != nullptr) return;
    if (const char* pszDelay = std::getenv("KAQV_PROGRESS_DELAY_MS")) {
        // Text that is no number gives 0, which shows the line at the first report.
        g_state.m_delay = std::chrono::milliseconds(std::strtol(pszDelay, nullptr, 10));
    }
    CProgress::SetHook(&Hook, nullptr);
}

void EndProgress()
{
    g_state.m_bRunning = false;
    if (!g_state.m_bShown) return;
    g_state.m_bShown = false;
    std::fputs("\r\x1b[K", stderr);
    std::fflush(stderr);
    g_bLineShown = 0;
}

bool ProgressLineShown() { return g_bLineShown != 0; }

}  // namespace kaqvtool
