// The tool's exit codes; docs/tool.md lists them for scripts.
#pragma once

namespace kaqvtool {

enum ExitCode : int {
    ExitOk = 0,
    ExitUsage = 1,       // bad command line
    ExitCannotOpen = 2,  // project or definitions file missing or damaged
    ExitNoPath = 3,      // component path names no node of the kind needed
    ExitRefused = 4,     // change without an output, or the library declined it
    ExitCannotSave = 5,  // the library's save failed
    ExitEncoding = 6,    // an argument has no GBK form
    ExitProblems = 7,    // validate: the file opened but holds problems
};

}  // namespace kaqvtool
