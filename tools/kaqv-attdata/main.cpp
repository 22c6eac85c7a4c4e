// kaqv-attdata: look into a project's attribute data file and change it,
// through the library's exported interface only.
#include <CLI/CLI.hpp>

#include <iostream>
#include <new>
#include <sstream>

#include "Batch.h"
#include "CommandLine.h"
#include "Commands.h"
#include "Console.h"
#include "Encoding.h"
#include "FileLock.h"
#include "Output.h"
#include "Progress.h"
#include "Session.h"
#include "ToolError.h"

using namespace kaqvtool;

namespace {

constexpr const char* kToolName = "kaqv-attdata";

// Options of the tool itself, before or after the command.
struct CGlobalOption {
    const char* m_pszName;
    bool m_bTakesValue;
};
constexpr CGlobalOption kGlobalOptions[] = {{"--sysdata", true},  {"--quiet", false}, {"-q", false},
                                            {"--version", false}, {"--help", false},  {"-h", false}};

const CGlobalOption* GlobalOption(const std::string& strArg)
{
    std::string strName = strArg.substr(0, strArg.find('='));
    for (const CGlobalOption& option : kGlobalOptions) {
        if (strName == option.m_pszName) return &option;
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
    size_t m_nCommand = 0;
    bool m_bVersion = false;
    bool m_bHelp = false;
};

// Reads the options before the command; throws CToolError(ExitUsage) for an
// unknown option or command, naming the nearest known one.
CFirstWords ReadFirstWords(const std::vector<std::string>& arrArgs)
{
    CFirstWords words;
    for (size_t i = 1; i < arrArgs.size(); ++i) {
        const std::string& strArg = arrArgs[i];
        if (strArg.size() > 1 && strArg[0] == '-') {
            const CGlobalOption* pOption = GlobalOption(strArg);
            if (pOption == nullptr) {
                std::vector<std::string> arrKnown;
                for (const CGlobalOption& option : kGlobalOptions) arrKnown.emplace_back(option.m_pszName);
                std::string strNear = Nearest(strArg.substr(0, strArg.find('=')), arrKnown);
                throw CToolError(ExitUsage, "unknown option " + Shorten(ShowText(strArg), 40) +
                                                (strNear.empty() ? "" : "; did you mean " + strNear + "?"));
            }
            words.m_bVersion = words.m_bVersion || std::string(pOption->m_pszName) == "--version";
            words.m_bHelp =
                words.m_bHelp || pOption->m_pszName[1] == 'h' || std::string(pOption->m_pszName) == "--help";
            if (pOption->m_bTakesValue && strArg.find('=') == std::string::npos) ++i;
            continue;
        }
        if (strArg == "help") {
            words.m_bHelp = true;
            words.m_nCommand = i + 1 < arrArgs.size() && FindCommand(arrArgs[i + 1]) != nullptr ? i + 1 : 0;
            return words;
        }
        if (FindCommand(strArg) == nullptr) {
            std::string strNear = Nearest(strArg, CommandNames());
            throw CToolError(ExitUsage, "unknown command \"" + Shorten(ShowText(strArg), 40) + "\"" +
                                            (strNear.empty() ? "" : "; did you mean " + strNear + "?"));
        }
        words.m_nCommand = i;
        return words;
    }
    return words;
}

// Writes what a change did once the file is saved.
int RunChange(const CCommandArgs& args, RunCommand pfnRun)
{
    RequireSaveTarget(args);
    if (args.m_bInPlace) LockForEdit(NativePath(args.m_strFile));
    OpenProject(args);
    std::ostringstream done;
    int nExit = pfnRun(args, done);
    std::string strSaved = SaveProject(args);
    Out() << done.str() << "saved " << ShowText(strSaved) << '\n';
    return nExit;
}

int Run(const CCommandArgs& args)
{
    const CCommandInfo& info = *FindCommand(args.m_strCommand);
    ShowProgress(!args.m_bQuiet);
    LoadDefinitions(args);
    // Exports and the line listing are UTF-8 whatever the terminal speaks.
    bool bText = !args.m_bJson && info.m_pfnRun != &RunExport && info.m_pfnRun != &RunTextconv;
    ConvertOutput(bText);
    if (args.m_strCommand == "batch") return RunChange(args, &RunBatchLines);
    switch (info.m_nKind) {
        case ECommandKind::Change:
            return RunChange(args, info.m_pfnRun);
        case ECommandKind::Read:
            OpenProject(args);
            return info.m_pfnRun(args, Out());
        case ECommandKind::Own:
            break;
    }
    return info.m_pfnRun(args, Out());
}

int Fail(ExitCode nExit, const std::string& strMessage)
{
    Out().flush();
    WriteErrorLine(std::string(kToolName) + ": " + strMessage);
    return nExit;
}

std::string Usage(CLI::App& app)
{
    std::string strHelp = app.help();
    return ForTerminal(strHelp);
}

int Main(int argc, char** argv)
{
    SetUpTerminalCharset();
    UseUtf8Console();
    std::vector<std::string> arrArgs = ArgumentsAsUtf8(Utf8Arguments(argc, argv));
    CFirstWords words = ReadFirstWords(arrArgs);
    CCommandArgs args;
    CLI::App app{"Look into and change a project's attribute data file (GBK XML).", kToolName};
    // Options are "--name" everywhere: a Windows build would otherwise take
    // "/x" for an option, and "/" is a component path (and starts POSIX paths).
    app.allow_windows_style_options(false);
    app.footer(
        "Exit codes: 0 done (diff: the same), 1 bad command line (diff: they differ), 2 cannot open a file,\n"
        "3 no such node, 4 refused, 5 cannot save, 6 not in the character set, 7 validate found problems,\n"
        "8 cannot write the output, 9 out of memory, 10 unexpected failure (docs/tool.md).");
    app.fallthrough();
    // Unknown words are told by ExtrasMessage, with a suggestion.
    app.allow_extras();
    std::string strDefault = DefaultSysdataPath();
    app.add_option("--sysdata", args.m_strSysdata,
                   "system definitions file (default: " +
                       (strDefault.empty() ? std::string("none found") : strDefault) + ")")
        ->type_name("FILE");
    app.add_flag("-q,--quiet", args.m_bQuiet, "no progress line for long opens and saves");
    app.set_version_flag("--version", std::string(kToolName) + " " + KAQV_TOOL_VERSION);
    DefineCommands(app, args);
    if (words.m_bVersion && words.m_nCommand == 0) {
        Out() << kToolName << ' ' << KAQV_TOOL_VERSION << '\n';
        FlushOutput();
        return ExitOk;
    }
    if (words.m_bHelp && (words.m_nCommand == 0 || arrArgs[words.m_nCommand - 1] == "help")) {
        CLI::App* pSub = words.m_nCommand == 0 ? &app : app.get_subcommand(arrArgs[words.m_nCommand]);
        Out() << Usage(*pSub);
        FlushOutput();
        return ExitOk;
    }
    if (words.m_nCommand == 0) {
        std::string strList;
        for (const std::string& str : CommandNames()) strList += (strList.empty() ? "" : ", ") + str;
        throw CToolError(ExitUsage,
                         "no command given; the commands are " + strList + " (see " + kToolName + " --help)");
    }
    // diff and merge answer 1 for what they found, so a bad command line is 2 there.
    bool bDiff = arrArgs[words.m_nCommand] == "diff" || arrArgs[words.m_nCommand] == "merge";
    std::vector<char*> arrArgv;
    for (std::string& str : arrArgs) arrArgv.push_back(str.data());
    try {
        app.parse(static_cast<int>(arrArgv.size()), arrArgv.data());
    } catch (const CLI::CallForHelp&) {
        CLI::App* pSub = app.get_subcommand(arrArgs[words.m_nCommand]);
        Out() << Usage(*pSub);
        FlushOutput();
        return ExitOk;
    } catch (const CLI::CallForAllHelp&) {
        Out() << Usage(app);
        FlushOutput();
        return ExitOk;
    } catch (const CLI::CallForVersion&) {
        Out() << kToolName << ' ' << KAQV_TOOL_VERSION << '\n';
        FlushOutput();
        return ExitOk;
    } catch (const CLI::ParseError& e) {
        std::string strCommand = arrArgs[words.m_nCommand];
        return Fail(bDiff ? ExitCannotOpen : ExitUsage,
                    strCommand + ": " + e.what() + " (see " + kToolName + " " + strCommand + " --help)");
    }
    for (CLI::App* pSub : app.get_subcommands()) {
        std::string strExtra = ExtrasMessage(*pSub, app.remaining());
        if (!strExtra.empty()) return Fail(bDiff ? ExitCannotOpen : ExitUsage, strExtra);
    }
    if (args.m_bOutGiven && args.m_strOut.empty()) {
        return Fail(bDiff ? ExitCannotOpen : ExitUsage,
                    args.m_strCommand + ": -o needs the name of the file to write, not an empty one");
    }
    int nExit = Run(args);
    FlushOutput();
    return nExit;
}

}  // namespace

int main(int argc, char** argv)
{
    // Every failure ends in one line and an exit code, whatever threw.
    try {
        return Main(argc, argv);
    } catch (const CToolError& e) {
        return Fail(e.Exit(), e.what());
    } catch (const std::bad_alloc&) {
        return Fail(ExitNoMemory, "out of memory");
    } catch (const std::exception& e) {
        return Fail(ExitInternal, std::string("unexpected failure: ") + Shorten(e.what(), 200));
    } catch (...) {
        return Fail(ExitInternal, "unexpected failure");
    }
}
