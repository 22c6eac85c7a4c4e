// A progress line on standard error while a long open or save runs.
#pragma once

namespace kaqvtool {

// Listens to the library's opens and saves when bWanted (not --quiet),
// standard error is a terminal and NO_COLOR is unset. The line appears once an
// open or save has run for half a second (KAQV_PROGRESS_DELAY_MS sets another
// delay), and is cleared when it ends.
void ShowProgress(bool bWanted);
// Clears the line after an open or a save.
void EndProgress();
// True while the line is on the terminal; safe in a signal handler, which
// clears it itself ("\r\x1b[K") before it writes a line of its own.
bool ProgressLineShown();

}  // namespace kaqvtool
