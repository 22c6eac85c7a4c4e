// The subcommands. Each runs on the opened project, writes its answer on out
// and answers the exit code; a failure throws CToolError.
#pragma once

#include <ostream>

#include "cli/CommandArgs.h"

namespace kaqvtool {

// Reading.
int RunTree(const CCommandArgs& args, std::ostream& out);
int RunLs(const CCommandArgs& args, std::ostream& out);
int RunItems(const CCommandArgs& args, std::ostream& out);
int RunShow(const CCommandArgs& args, std::ostream& out);
int RunHeader(const CCommandArgs& args, std::ostream& out);
int RunValidate(const CCommandArgs& args, std::ostream& out);
int RunFind(const CCommandArgs& args, std::ostream& out);
int RunExport(const CCommandArgs& args, std::ostream& out);
// Opens FILE itself once it knows the page can be written (-o).
int RunView(const CCommandArgs& args, std::ostream& out);
// Opens both files itself; answers ExitOk when they hold the same, ExitDiffer otherwise.
int RunDiff(const CCommandArgs& args, std::ostream& out);
// Opens all three files itself and saves the result; answers ExitOk when it
// merged cleanly, ExitDiffer when it merged with conflicts.
int RunMerge(const CCommandArgs& args, std::ostream& out);
// The project one line per field, for git's textconv.
int RunTextconv(const CCommandArgs& args, std::ostream& out);
// Opens the project and the table itself; saves only what the table changes.
int RunImport(const CCommandArgs& args, std::ostream& out);
// Reads the damaged file itself and saves what it holds as -o OUT; answers
// ExitOk when the file was whole, ExitDiffer when something was lost.
int RunSalvage(const CCommandArgs& args, std::ostream& out);

// Changing the tree in memory; the caller saves afterwards.
int RunAdd(const CCommandArgs& args, std::ostream& out);
int RunRename(const CCommandArgs& args, std::ostream& out);
int RunCopy(const CCommandArgs& args, std::ostream& out);
int RunDelete(const CCommandArgs& args, std::ostream& out);
int RunSet(const CCommandArgs& args, std::ostream& out);
int RunColor(const CCommandArgs& args, std::ostream& out);
int RunCode(const CCommandArgs& args, std::ostream& out);
int RunMove(const CCommandArgs& args, std::ostream& out);

}  // namespace kaqvtool
