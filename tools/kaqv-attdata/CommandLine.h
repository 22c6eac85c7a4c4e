// The command line: every command's words and options, shared by the tool's
// own command line and the lines of a batch script.
#pragma once

#include <CLI/CLI.hpp>

#include <ostream>
#include <string>
#include <vector>

#include "CommandArgs.h"

namespace kaqvtool {

using RunCommand = int (*)(const CCommandArgs&, std::ostream&);

enum class ECommandKind {
    Read,    // opens FILE and writes what it finds
    Change,  // opens FILE, changes the tree, saves with -o or --in-place
    Own,     // opens what it needs itself (validate, diff, batch)
};

struct CCommandInfo {
    const char* m_pszName;
    RunCommand m_pfnRun;
    ECommandKind m_nKind;
};

// Every command, in the order the help lists them.
const std::vector<CCommandInfo>& CommandList();
// The command named strName, or null.
const CCommandInfo* FindCommand(const std::string& strName);

// Adds every command to app (FILE, -o/--in-place included).
void DefineCommands(CLI::App& app, CCommandArgs& args);
// Adds the change commands as a batch line has them: no FILE, no -o/--in-place.
void DefineBatchLine(CLI::App& app, CCommandArgs& args);

// "unknown option --x for tree", "unexpected argument y for tree", with the
// nearest known word suggested; empty when sub was given nothing extra.
// arrPassedUp: what the parent was left with (the options sub passed up).
std::string ExtrasMessage(CLI::App& sub, const std::vector<std::string>& arrPassedUp = {});
// The known word nearest to strTyped, when it is near enough; empty otherwise.
std::string Nearest(const std::string& strTyped, const std::vector<std::string>& arrKnown);

}  // namespace kaqvtool
