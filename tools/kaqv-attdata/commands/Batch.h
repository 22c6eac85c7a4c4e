// batch: change commands from a script, applied in one open and saved once.
#pragma once

#include <ostream>

#include "cli/CommandArgs.h"

namespace kaqvtool {

// Reads the script (args.m_strScript, standard input for "-" or none) into
// args.m_strScriptText; throws CToolError(ExitCannotOpen) when it cannot.
// A script without a change line sets args.m_bNothingToSave.
void ReadBatchScript(CCommandArgs& args);

// Runs every line of the script on the open tree, writing what each did to
// out; throws CToolError naming the line and the reason at the first failure
// (nothing is then saved).
int RunBatchLines(const CCommandArgs& args, std::ostream& out);

// The words of one script line: split at spaces and tabs, "..." or '...'
// keeping spaces inside a word. Throws CToolError(ExitUsage) for an open quote.
std::vector<std::string> SplitLine(const std::string& strLine);

}  // namespace kaqvtool
