// kaqv-attdata: look into a project's attribute data file and change it,
// through the library's exported interface only.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <new>
#include <optional>
#include <sstream>

#include "cli/CommandLine.h"
#include "cli/ToolError.h"
#include "commands/Commands.h"
#include "project/EndSignals.h"
#include "project/Progress.h"
#include "project/Session.h"
#include "text/Console.h"
#include "text/Encoding.h"
#include "text/Output.h"

using namespace kaqvtool;

namespace {

// Turns a command line into one command run and one exit code. A first pass over the UTF-8
// arguments finds the command word, so that a misspelled one is answered with a suggestion before
// CLI11 parses anything. CLI11 then fills a single CCommandArgs, which Run passes on to definition
// loading, opening, the command and saving. Commands that change a project are wrapped so that
// nothing is reported until the save has returned. Failures arrive at Fail either by a direct call
// or as exceptions caught in main.
constexpr const char* kToolName = "kaqv-attdata";

// An option of the tool itself, as CLI11 defines it, by one of its names.
struct CGlobalOption {
    const CLI::Option* m_pOption;
    std::vector<std::string> m_arrNames;  // "--long" names first, then "-s" ones
};

// The options of app itself, the help option last.
std::vector<CGlobalOption> GlobalOptions(const CLI::App& app)
{
    std::vector<CGlobalOption> arrOptions;
    for (const CLI::Option* pOption : app.get_options()) {
        CGlobalOption option{pOption, {}};
        for (const std::string& str : pOption->get_lnames()) option.m_arrNames.push_back("--" + str);
        for (const std::string& str : pOption->get_snames()) option.m_arrNames.push_back("-" + str);
        if (pOption == app.get_help_ptr()) std::reverse(option.m_arrNames.begin(), option.m_arrNames.end());
        arrOptions.push_back(std::move(option));
    }
    std::stable_partition(arrOptions.begin(), arrOptions.end(), [&app](const CGlobalOption& option) {
        return option.m_pOption != app.get_help_ptr();
    });
    return arrOptions;
}

const CLI::Option* GlobalOption(const std::vector<CGlobalOption>& arrOptions, const std::string& strArg)
{
    std::string strName = strArg.substr(0, strArg.find('='));
    for (const CGlobalOption& option : arrOptions) {
        for (const std::string& str : option.m_arrNames) {
            if (strName == str) return option.m_pOption;
        }
    }
    return nullptr;
}

std::vector<std::string> CommandNames()
{
    std::vector<std::string> arrNames;
    for (const CCommandInfo& info : CommandList()) arrNames.emplace_back(info.m_pszName);
    return arrNames;
}

// What the words before the command say: the command word's position (0 when none).
struct CFirstWords {
    // Zero can mean none because index 0 of the arguments is the program name.
    size_t m_nCommand = 0;
    bool m_bVersion = false;
    bool m_bHelp = false;
};

[[noreturn]] void UnknownOption(const std::vector<CGlobalOption>& arrOptions, const std::string& strArg)
{
    std::vector<std::string> arrKnown;
    for (const CGlobalOption& option : arrOptions) {
        arrKnown.insert(arrKnown.end(), option.m_arrNames.begin(), option.m_arrNames.end());
    }
    // -v means "verbose" to some tools and "version" to others: say which option is which.
    if (strArg == "-v") throw CToolError(ExitUsage, "unknown option -v; the version is -V or --version");
    std::string strNear = Nearest(strArg.substr(0, strArg.find('=')), arrKnown);
    throw CToolError(ExitUsage, "unknown option " + Shorten(ShowText(strArg), 40) +
                                    (strNear.empty() ? "" : "; did you mean " + strNear + "?"));
}

[[noreturn]] void UnknownCommand(const std::string& strArg)
{
    std::string strNear = Nearest(strArg, CommandNames());
    throw CToolError(ExitUsage, "unknown command \"" + Shorten(ShowText(strArg), 40) + "\"" +
                                    (strNear.empty() ? "" : "; did you mean " + strNear + "?"));
}

// Reads the words before the command with app's own options; throws
// CToolError(ExitUsage) for an unknown option or command, naming the nearest
// known one.
CFirstWords ReadFirstWords(const std::vector<std::string>& arrArgs, const CLI::App& app)
{
    const std::vector<CGlobalOption> arrOptions = GlobalOptions(app);
    CFirstWords words;
    for (size_t i = 1; i < arrArgs.size(); ++i) {
        const std::string& strArg = arrArgs[i];
        if (strArg.size() > 1 && strArg[0] == '-') {
            const CLI::Option* pOption = GlobalOption(arrOptions, strArg);
            if (pOption == nullptr) UnknownOption(arrOptions, strArg);
            words.m_bVersion = words.m_bVersion || pOption == app.get_version_ptr();
            words.m_bHelp = words.m_bHelp || pOption == app.get_help_ptr();
            if (pOption->get_items_expected_min() > 0 && strArg.find('=') == std::string::npos) ++i;
            continue;
        }
        if (strArg == "help") {
            words.m_bHelp = true;
            words.m_nCommand = i + 1 < arrArgs.size() && FindCommand(arrArgs[i + 1]) != nullptr ? i + 1 : 0;
            return words;
        }
        if (FindCommand(strArg) == nullptr) UnknownCommand(strArg);
        words.m_nCommand = i;
        return words;
    }
    return words;
}

// Writes what a change did once the file is saved. -o naming FILE itself
// is an edit in place; either way the file written is locked first.
int RunChange(const CCommandArgs& argsTyped, const CCommandInfo& info)
{
    RequireSaveTarget(argsTyped);
    CCommandArgs args = argsTyped;
    if (!args.m_bInPlace && NamesSameFile(args.m_strOut, args.m_strFile)) args.m_bInPlace = true;
    if (info.m_pfnBeforeLock != nullptr) info.m_pfnBeforeLock(args);
    LockSaveTarget(args);
    OpenProject(args);
    std::ostringstream done;
    int nExit = info.m_pfnRun(args, done);
    if (args.m_bNothingToSave) {
        Out() << done.str() << "nothing saved\n";
        return nExit;
    }
    std::string strSaved = SaveProject(args);
    Out() << done.str() << "saved " << ShowText(strSaved) << '\n';
    return nExit;
}

int Run(const CCommandArgs& args)
{
    const CCommandInfo& info = *FindCommand(args.m_strCommand);
    ShowProgress(!args.m_bQuiet);
    LoadDefinitions(args);
    ConvertOutput(!args.m_bJson && info.m_nOutput == EOutput::Text);
    switch (info.m_nOpen) {
        case EOpen::Write:
            return RunChange(args, info);
        case EOpen::Read:
            OpenProject(args);
            break;
        case EOpen::Nothing:
            break;
    }
    return info.m_pfnRun(args, Out());
}

int Fail(ExitCode nExit, const std::string& strMessage)
{
    // Flushed first so that output already written comes before the error line.
    Out().flush();
    WriteErrorLine(std::string(kToolName) + ": " + strMessage);
    return nExit;
}

// The help of app (the tool or one command): the one place it is written.
int ShowHelp(const CLI::App& app)
{
    Out() << ForTerminal(app.help());
    FlushOutput();
    return ExitOk;
}

std::string VersionLine() { return std::string(kToolName) + " " + KAQV_TOOL_VERSION; }

int ShowVersion()
{
    Out() << VersionLine() << '\n';
    FlushOutput();
    return ExitOk;
}

// The tool's own options, then every command.
void DefineTool(CLI::App& app, CCommandArgs& args)
{
    // Options are "--name" everywhere: a Windows build would otherwise take
    // "/x" for an option, and "/" is a component path (and starts POSIX paths).
    app.allow_windows_style_options(false);
    app.footer(
        "Exit codes: 0 done (diff: the same; merge: clean; salvage: the file was whole), 1 bad command line\n"
        "(diff: they differ; merge: conflicts; salvage: something was lost; a bad command line of these\n"
        "three is 2), 2 cannot open a file (salvage: nothing recoverable),\n"
        "3 no such node, 4 refused, 5 cannot save, 6 not in the character set, 7 validate found problems,\n"
        "8 cannot write the output, 9 out of memory, 10 unexpected failure, 11 the lock stayed held\n"
        "(--wait), 12 cannot lock (--no-lock); 128 + N ended by signal N (SIGINT, SIGTERM, SIGHUP), a save\n"
        "under way abandoned (docs/tool.md).");
    app.fallthrough();
    // Unknown words are told by ExtrasMessage, with a suggestion.
    app.allow_extras();
    std::string strDefault = DefaultSysdataPath();
    app.add_option("--sysdata", args.m_strSysdata,
                   "system definitions file (default: " +
                       (strDefault.empty() ? std::string("none found") : strDefault) + ")")
        ->type_name("FILE");
    app.add_flag("-q,--quiet", args.m_bQuiet, "no progress line for long opens and saves");
    app.set_version_flag("-V,--version", VersionLine());
    DefineCommands(app, args);
}

// What the words before any command answer on their own (help, the
// version, no command at all); nothing when the command line goes on.
std::optional<int> AnswerFirstWords(const CFirstWords& words, const std::vector<std::string>& arrArgs,
                                    CLI::App& app)
{
    if (words.m_bVersion && words.m_nCommand == 0) return ShowVersion();
    if (words.m_bHelp && (words.m_nCommand == 0 || arrArgs[words.m_nCommand - 1] == "help")) {
        return ShowHelp(words.m_nCommand == 0 ? app : *app.get_subcommand(arrArgs[words.m_nCommand]));
    }
    if (words.m_nCommand == 0) {
        std::string strList;
        for (const std::string& str : CommandNames()) strList += (strList.empty() ? "" : ", ") + str;
        throw CToolError(ExitUsage,
                         "no command given; the commands are " + strList + " (see " + kToolName + " --help)");
    }
    return std::nullopt;
}

// Parses the whole command line into args; an exit when it is answered
// (help, version) or bad.
std::optional<int> Parse(CLI::App& app, std::vector<std::string>& arrArgs, const std::string& strCommand,
                         const CCommandArgs& args)
{
    const ExitCode nBadUsage = FindCommand(strCommand)->m_nBadUsage;
    std::vector<char*> arrArgv;
    for (std::string& str : arrArgs) arrArgv.push_back(str.data());
    try {
        RefuseOptionAsValue({app.get_subcommand(strCommand), &app}, arrArgs, 1);
    } catch (const CToolError& e) {
        return Fail(nBadUsage, e.what());
    }
    try {
        app.parse(static_cast<int>(arrArgv.size()), arrArgv.data());
    } catch (const CLI::CallForHelp&) {
        return ShowHelp(*app.get_subcommand(strCommand));
    } catch (const CLI::CallForAllHelp&) {
        return ShowHelp(app);
    } catch (const CLI::CallForVersion&) {
        return ShowVersion();
    } catch (const CLI::ParseError& e) {
        return Fail(nBadUsage,
                    strCommand + ": " + e.what() + " (see " + kToolName + " " + strCommand + " --help)");
    }
    for (CLI::App* pSub : app.get_subcommands()) {
        std::string strExtra = ExtrasMessage(*pSub, app.remaining());
        if (!strExtra.empty()) return Fail(nBadUsage, strExtra);
    }
    if (app.get_option("--sysdata")->count() > 0 && args.m_strSysdata.empty()) {
        return Fail(nBadUsage, "--sysdata needs the name of a definitions file, not an empty one");
    }
    if (args.m_bOutGiven && args.m_strOut.empty()) {
        return Fail(nBadUsage,
                    args.m_strCommand + ": -o needs the name of the file to write, not an empty one");
    }
    return std::nullopt;
}

int Main(int argc, char** argv)
{
    SetUpTerminalCharset();
    UseUtf8Console();
    std::vector<std::string> arrArgs = ArgumentsAsUtf8(Utf8Arguments(argc, argv));
    CCommandArgs args;
    CLI::App app{"Look into and change a project's attribute data file (GBK XML).", kToolName};
    DefineTool(app, args);
    CFirstWords words = ReadFirstWords(arrArgs, app);
    if (std::optional<int> nAnswered = AnswerFirstWords(words, arrArgs, app)) return *nAnswered;
    const std::string strCommand = arrArgs[words.m_nCommand];
    if (std::optional<int> nAnswered = Parse(app, arrArgs, strCommand, args)) return *nAnswered;
    int nExit = Run(args);
    FlushOutput();
    return nExit;
}

// Every failure ends in one line and an exit code, whatever threw.
int RunCaught(int argc, char** argv)
{
    try {
        return Main(argc, argv);
    } catch (const CToolError& e) {
        // A save a signal stopped: the line about the signal says it.
        if (EndSignalCame()) return e.Exit();
        return Fail(e.Exit(), e.what());
    } catch (const std::bad_alloc&) {
        return Fail(ExitNoMemory, "out of memory");
    } catch (const std::exception& e) {
        return Fail(ExitInternal, std::string("unexpected failure: ") + Shorten(e.what(), 200));
    } catch (...) {
        return Fail(ExitInternal, "unexpected failure");
    }
}

}  // namespace

int main(int argc, char** argv)
{
#if !defined(_WIN32)
    // Past a file-size limit (ulimit -f) a write then fails with EFBIG, which
    // the save and the output report, instead of the signal ending the tool
    // before it can say so or clean up.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    CatchEndSignals();
    return EndIfSignalled(RunCaught(argc, argv));
}
