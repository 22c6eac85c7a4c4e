// The tool's exit codes; docs/tool.md lists them for scripts.
#pragma once

namespace kaqvtool {

enum ExitCode : int {
    ExitOk = 0,
    ExitDiffer = 1,       // diff: the files differ
    ExitUsage = 1,        // bad command line (2 for diff, where 1 says the files differ)
    ExitCannotOpen = 2,   // project or definitions file missing or damaged
    ExitNoPath = 3,       // component path names no node of the kind needed
    ExitRefused = 4,      // change without an output, or the library declined it
    ExitCannotSave = 5,   // the library's save failed
    ExitEncoding = 6,     // an argument has no GBK form
    ExitProblems = 7,     // validate: the file opened but holds problems
    ExitOutput = 8,       // writing the output failed (disk full, closed pipe, ...)
    ExitNoMemory = 9,     // memory ran out
    ExitInternal = 10,    // any other unexpected failure
    ExitLocked = 11,      // another edit held the file's lock for longer than --wait
    ExitCannotLock = 12,  // the system cannot lock the file (and --no-lock was not given)
};

}  // namespace kaqvtool
