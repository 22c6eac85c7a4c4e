// kaqv-attdata: look into a project's attribute data file and change it,
// through the library's exported interface only.
#include <CLI/CLI.hpp>

#include <functional>
#include <iostream>
#include <map>
#include <sstream>

#include "Commands.h"
#include "Console.h"
#include "Session.h"
#include "ToolError.h"

using namespace kaqvtool;

namespace {

constexpr const char* kToolName = "kaqv-attdata";

struct CCommand {
    int (*m_pfnRun)(const CCommandArgs&, std::ostream&);
    bool m_bChanges;  // needs -o or --in-place, and saves afterwards
};

const std::map<std::string, CCommand>& CommandTable()
{
    static const std::map<std::string, CCommand> s_map = {
        {"tree", {&RunTree, false}},    {"ls", {&RunLs, false}},         {"items", {&RunItems, false}},
        {"show", {&RunShow, false}},    {"header", {&RunHeader, false}}, {"validate", {&RunValidate, false}},
        {"add", {&RunAdd, true}},       {"rename", {&RunRename, true}},  {"copy", {&RunCopy, true}},
        {"delete", {&RunDelete, true}}, {"set", {&RunSet, true}},        {"color", {&RunColor, true}},
        {"code", {&RunCode, true}},
    };
    return s_map;
}

CLI::App* AddCommand(CLI::App& app, const char* pszName, const char* pszHelp, CCommandArgs& args)
{
    CLI::App* pSub = app.add_subcommand(pszName, pszHelp);
    pSub->add_option("FILE", args.m_strFile, "project attribute data file")->required();
    pSub->callback([&args, pszName]() { args.m_strCommand = pszName; });
    return pSub;
}

CLI::App* AddReader(CLI::App& app, const char* pszName, const char* pszHelp, CCommandArgs& args)
{
    CLI::App* pSub = AddCommand(app, pszName, pszHelp, args);
    pSub->add_flag("--json", args.m_bJson, "write JSON for scripts");
    return pSub;
}

CLI::App* AddChanger(CLI::App& app, const char* pszName, const char* pszHelp, CCommandArgs& args)
{
    CLI::App* pSub = AddCommand(app, pszName, pszHelp, args);
    CLI::Option* pOut = pSub->add_option("-o,--output", args.m_strOut, "save the changed project as OUT");
    CLI::Option* pInPlace = pSub->add_flag("--in-place", args.m_bInPlace, "save the change into FILE itself");
    pOut->excludes(pInPlace);
    return pSub;
}

void DefineCommands(CLI::App& app, CCommandArgs& args)
{
    const char* pszPath = "component path below the data node, \"/\" or \"\\\" between names";
    AddReader(app, "tree", "draw the component tree", args)->add_option("PATH", args.m_strPath, pszPath);
    AddReader(app, "ls", "names of the children of a node", args)
        ->add_option("PATH", args.m_strPath, pszPath);
    AddReader(app, "items", "paths of every item below a folder", args)
        ->add_option("PATH", args.m_strPath, pszPath)
        ->required();
    AddReader(app, "show", "an item's attributes, section, levels and index path", args)
        ->add_option("PATH", args.m_strPath, pszPath)
        ->required();
    AddReader(app, "header", "the project header", args);
    AddReader(app, "validate", "what the file holds and what a host would trip on", args);

    CLI::App* pAdd = AddChanger(app, "add", "add a component item below PARENT", args);
    pAdd->add_option("PARENT", args.m_strPath, pszPath)->required();
    pAdd->add_option("NAME", args.m_strName, "name (default: the definitions' name for the place)");
    pAdd->add_flag("--numbered", args.m_bNumbered, "number the name even when it is free");

    CLI::App* pRename = AddChanger(app, "rename", "rename a node", args);
    pRename->add_option("PATH", args.m_strPath, pszPath)->required();
    pRename->add_option("NAME", args.m_strName, "new name (made unique among siblings)")->required();

    CLI::App* pCopy = AddChanger(app, "copy", "copy a node with its subtree below TO", args);
    pCopy->add_option("FROM", args.m_strPath, pszPath)->required();
    pCopy->add_option("TO", args.m_strPath2, "component path of the new parent")->required();
    pCopy->add_option("NAME", args.m_strName, "name of the copy (default: the source's)");

    AddChanger(app, "delete", "delete a node with its subtree", args)
        ->add_option("PATH", args.m_strPath, pszPath)
        ->required();

    CLI::App* pSet = AddChanger(app, "set", "set the value of an item's attribute", args);
    pSet->add_option("PATH", args.m_strPath, pszPath)->required();
    pSet->add_option("KEY", args.m_strKey, "attribute key, e.g. THICK")->required();
    pSet->add_option("VALUE", args.m_strValue, "new value")->required();

    CLI::App* pColor = AddChanger(app, "color", "set a folder's detail (or main) colour index", args);
    pColor->add_option("PATH", args.m_strPath, pszPath)->required();
    pColor->add_flag("--main", args.m_bMain, "the main colour instead of the detail colour");
    pColor->add_option("VALUE", args.m_nColor, "colour index 0..255 (0: use the default)")
        ->required()
        ->check(CLI::Range(0, 255));

    CLI::App* pCode = AddChanger(app, "code", "set a folder's quota-library code", args);
    pCode->add_option("PATH", args.m_strPath, pszPath)->required();
    CLI::Option* pQd = pCode->add_option("--qd", args.m_strQd, "bill-variant code");
    CLI::Option* pDe = pCode->add_option("--de", args.m_strDe, "quota-variant code");
    pQd->excludes(pDe);
    pCode->callback([&args, pQd, pDe]() {
        args.m_strCommand = "code";
        args.m_bQd = pQd->count() > 0;
        args.m_bDe = pDe->count() > 0;
        if (!args.m_bQd && !args.m_bDe) throw CLI::RequiredError("--qd or --de");
    });
}

int Run(const CCommandArgs& args)
{
    const CCommand& cmd = CommandTable().at(args.m_strCommand);
    LoadDefinitions(args);
    if (cmd.m_bChanges) RequireSaveTarget(args);
    if (args.m_strCommand != "validate") OpenProject(args);
    if (!cmd.m_bChanges) return cmd.m_pfnRun(args, std::cout);
    // What a change did is told only once it is saved.
    std::ostringstream done;
    int nExit = cmd.m_pfnRun(args, done);
    std::string strSaved = SaveProject(args);
    std::cout << done.str() << "saved " << strSaved << '\n';
    return nExit;
}

}  // namespace

int main(int argc, char** argv)
{
    CCommandArgs args;
    CLI::App app{"Look into and change a project's attribute data file (GBK XML).", kToolName};
    app.require_subcommand(1);
    // Options are "--name" everywhere: a Windows build would otherwise take
    // "/x" for an option, and "/" is a component path (and starts POSIX paths).
    app.allow_windows_style_options(false);
    app.footer(
        "Exit codes: 0 done, 1 bad command line, 2 cannot open a file, 3 no such node, 4 refused,\n"
        "5 cannot save, 6 no GBK form, 7 validate found problems (docs/tool.md).");
    app.fallthrough();
    app.add_option("--sysdata", args.m_strSysdata,
                   "system definitions file (default: the installed examples/sysdata.xml)")
        ->type_name("FILE");
    DefineCommands(app, args);
    UseUtf8Console();
    std::vector<std::string> arrArgs = Utf8Arguments(argc, argv);
    std::vector<char*> arrArgv;
    for (std::string& str : arrArgs) arrArgv.push_back(str.data());
    try {
        app.parse(static_cast<int>(arrArgv.size()), arrArgv.data());
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << kToolName << ": " << e.what() << " (see " << kToolName << " --help)\n";
        return ExitUsage;
    }
    try {
        return Run(args);
    } catch (const CToolError& e) {
        std::cout.flush();
        std::cerr << kToolName << ": " << e.what() << '\n';
        return e.Exit();
    }
}
