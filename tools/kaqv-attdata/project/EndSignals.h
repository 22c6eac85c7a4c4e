// Ctrl-C, a hang-up or a kill (SIGINT, SIGHUP, SIGTERM) in the middle of a
// save would leave its temporary file beside the project, and in the middle
// of reading standard input the tool's copy of it. The handler stops the
// saves instead, which then fail on their own and clean up, removes the copy,
// and the tool ends on the signal once it has said so. POSIX only; on Windows
// these do nothing and Ctrl-C ends the tool as it ends any console program.
#pragma once

#include <string>

namespace kaqvtool {

// Catches the three, except those ignored on entry (nohup, a background job
// of a script), which stay ignored.
void CatchEndSignals();

// True once one of them came.
bool EndSignalCame();

// For a helper process of the tool's own (it gets the terminal's Ctrl-C too):
// a signal still removes its files and ends it, without a line of its own.
void EndSignalsQuietly();

// nExit, or, when a signal came meanwhile, no return: one line on standard
// error and the end on that signal.
int EndIfSignalled(int nExit);

// A file of the tool's own that a signal must not leave behind; answers its
// slot for ForgetAtEndSignal, or -1 when it is not kept (a few at a time; a
// path longer than the system's limit).
int RemoveAtEndSignal(const std::string& strPath);
// The file of nSlot is the tool's to remove again (-1: nothing).
void ForgetAtEndSignal(int nSlot);

}  // namespace kaqvtool
