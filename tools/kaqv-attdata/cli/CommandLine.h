// The command line: every command's words and options, shared by the tool's
// own command line and the lines of a batch script.
#pragma once

#include <CLI/CLI.hpp>

#include <ostream>
#include <string>
#include <vector>

#include "cli/CommandArgs.h"
#include "cli/ExitCode.h"

namespace kaqvtool {

using RunCommand = int (*)(const CCommandArgs&, std::ostream&);

// What a command opens before it runs.
enum class EOpen {
    Nothing,  // opens what it needs itself (validate, diff)
    Read,     // opens FILE
    Write,    // needs -o or --in-place, locks FILE when in place, opens it, saves after the run
};

// How its output reaches standard output.
enum class EOutput {
    Text,   // text for the terminal, converted to its character set (JSON with --json is not)
    Bytes,  // bytes in the encoding the command chose (export's --encoding)
};

struct CCommandInfo {
    const char* m_pszName;
    RunCommand m_pfnRun;
    EOpen m_nOpen;
    EOutput m_nOutput = EOutput::Text;
    // The exit of a bad command line: diff keeps 1 for "they differ", and it
    // opens a second reader, so a bad line is told as a file it cannot open.
    ExitCode m_nBadUsage = ExitUsage;
    bool m_bBatchLine = false;  // a line of a batch script may run it
    // Reads what the command takes from outside before the file is locked
    // (batch: its script, which may come from standard input); or null.
    void (*m_pfnBeforeLock)(CCommandArgs& args) = nullptr;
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
// Throws CToolError(ExitUsage) when, in arrWords from nFrom on, an option of
// one of arrApps that takes a value is followed by a word that looks like an
// option ("--qd --in-place" would store "--in-place"): such a value is
// written "--qd=--in-place", or after "--" for a positional one.
void RefuseOptionAsValue(const std::vector<const CLI::App*>& arrApps,
                         const std::vector<std::string>& arrWords, size_t nFrom);

// The known word nearest to strTyped, when it is near enough; empty otherwise.
std::string Nearest(const std::string& strTyped, const std::vector<std::string>& arrKnown);

}  // namespace kaqvtool
