/*
 * Defines the words and options of each subcommand with CLI11, keeps the table that ties a
 * command's name to its run function, and words the errors for unknown or misplaced options.
 * DefineCommands and DefineBatchLine bind options to one CCommandArgs by reference, so that object
 * must outlive the CLI::App and is filled while the app parses. RefuseOptionAsValue works on the
 * raw words and belongs before the parse, since afterwards a swallowed option is just a value.
 * ExtrasMessage belongs after the parse, because the subcommands accept unknown words and merely
 * keep them. The name a parse leaves in m_strCommand is one that FindCommand can look up.
 */
#include "cli/CommandLine.h"

#include <algorithm>

#include "cli/ToolError.h"
#include "commands/Batch.h"
#include "commands/Commands.h"
#include "text/Encoding.h"
#include "text/Numbers.h"

namespace kaqvtool {
namespace {

const char* const kPathHelp = "component path below the data node, \"/\" or \"\\\" between names";

// CLI11 fills positionals in the order they were added, so this has to run before a command adds
// its own for FILE to be the first word after the command's name.
void TakeFile(CLI::App* pSub, CCommandArgs& args)
{
    pSub->add_option("FILE", args.m_strFile, "project attribute data file")->required();
}

CLI::App* AddSub(CLI::App& app, const char* pszName, const char* pszHelp, CCommandArgs& args)
{
    CLI::App* pSub = app.add_subcommand(pszName, pszHelp);
    // Without this CLI11 would throw its own error at the first unknown word. The leftovers are
    // kept instead, for ExtrasMessage to report with a suggestion.
    pSub->allow_extras();
    // The lambda keeps the pointer, not a copy of the text, so pszName has to live until the
    // parse; the callers pass string literals. An app has one such callback: a later callback() on
    // the same subcommand replaces this one and must set m_strCommand itself, as "code" does.
    pSub->callback([&args, pszName]() { args.m_strCommand = pszName; });
    return pSub;
}

// FILE is already taken when this returns, so a positional the caller adds to the result comes
// second.
CLI::App* AddReader(CLI::App& app, const char* pszName, const char* pszHelp, CCommandArgs& args)
{
    CLI::App* pSub = AddSub(app, pszName, pszHelp, args);
    TakeFile(pSub, args);
    pSub->add_flag("--json", args.m_bJson, "write JSON for scripts");
    return pSub;
}

// The lock of the file written: how long to wait for it, and --no-lock.
void TakeLockOptions(CLI::App* pSub, CCommandArgs& args)
{
    pSub->add_flag("--no-lock", args.m_bNoLock,
                   "write even when the file written cannot be locked (a warning says so; a parallel edit "
                   "may be lost)");
    pSub->add_option("--wait", args.m_dWaitSeconds,
                     "wait at most this long for another edit's lock (default 30)")
        ->type_name("SECONDS")
        ->check(
            [](const std::string& str) {
                // A CLI11 check answers with an empty string for a good value and with the error
                // text for a bad one. Both ends count as good: 0 and 1000000 pass, -1 and text
                // that is no number do not.
                std::optional<double> seconds = ReadDecimal(str);
                return seconds && *seconds >= 0 && *seconds <= 1e6
                           ? std::string()
                           : "not a number of seconds from 0 to 1000000";
            },
            "SECONDS");
}

// Neither option is required by the parser, which only refuses the two together. Whether a target
// was named at all has to be checked from the filled args.
void TakeSaveTarget(CLI::App* pSub, CCommandArgs& args)
{
    CLI::Option* pOut = pSub->add_option("-o,--output", args.m_strOut, "save the changed project as OUT");
    CLI::Option* pInPlace = pSub->add_flag("--in-place", args.m_bInPlace, "save the change into FILE itself");
    pOut->excludes(pInPlace);
    TakeLockOptions(pSub, args);
    // The count tells an -o with an empty name from no -o, which m_strOut alone cannot. This uses
    // the parse-complete slot because the ordinary callback is taken by AddSub, and setting that
    // one here would lose the command's name.
    pSub->parse_complete_callback([&args, pOut]() { args.m_bOutGiven = pOut->count() > 0; });
}

// -o for a page: a file, or "-" for standard output.
void TakePageOutput(CLI::App* pSub, CCommandArgs& args)
{
    CLI::Option* pOut =
        pSub->add_option("-o,--output", args.m_strOut, "the page to write (\"-\": standard output)")
            ->type_name("PAGE");
    pSub->parse_complete_callback([&args, pOut]() { args.m_bOutGiven = pOut->count() > 0; });
}

// The change commands; bFile adds FILE and the save target to each.
void DefineChanges(CLI::App& app, CCommandArgs& args, bool bFile)
{
    // FILE goes in before the caller's positionals, so "rename FILE PATH NAME" on the command line
    // becomes "rename PATH NAME" in a batch line with the same definitions below. The commands
    // share fields of args (PARENT, PATH and FROM all land in m_strPath), which works because a
    // run carries out one command per CCommandArgs.
    auto Add = [&](const char* pszName, const char* pszHelp) {
        CLI::App* pSub = AddSub(app, pszName, pszHelp, args);
        if (bFile) TakeFile(pSub, args);
        if (bFile) TakeSaveTarget(pSub, args);
        return pSub;
    };
    CLI::App* pAdd = Add("add", "add a component item below PARENT");
    pAdd->add_option("PARENT", args.m_strPath, kPathHelp)->required();
    pAdd->add_option("NAME", args.m_strName, "name (default: the definitions' name for the place)");
    pAdd->add_flag("--numbered", args.m_bNumbered, "number the name even when it is free");

    CLI::App* pRename = Add("rename", "rename a node");
    pRename->add_option("PATH", args.m_strPath, kPathHelp)->required();
    pRename->add_option("NAME", args.m_strName, "new name (made unique among siblings)")->required();

    CLI::App* pCopy = Add("copy", "copy a node with its subtree below TO");
    pCopy->add_option("FROM", args.m_strPath, kPathHelp)->required();
    pCopy->add_option("TO", args.m_strPath2, "component path of the new parent")->required();
    pCopy->add_option("NAME", args.m_strName, "name of the copy (default: the source's)");

    CLI::App* pMove = Add("move", "move a node with its subtree below TO (copy and delete, one save)");
    pMove->add_option("FROM", args.m_strPath, kPathHelp)->required();
    pMove->add_option("TO", args.m_strPath2, "component path of the new parent")->required();
    pMove->add_option("NAME", args.m_strName, "name at the new place (default: the source's)");

    Add("delete", "delete a node with its subtree")
        ->add_option("PATH", args.m_strPath, kPathHelp)
        ->required();

    CLI::App* pSet = Add("set", "set the value of an item's attribute");
    pSet->add_option("PATH", args.m_strPath, kPathHelp)->required();
    pSet->add_option("KEY", args.m_strKey, "attribute key, e.g. THICK")->required();
    pSet->add_option("VALUE", args.m_strValue, "new value")->required();

    CLI::App* pColor = Add("color", "set a folder's detail (or main) colour index");
    pColor->add_option("PATH", args.m_strPath, kPathHelp)->required();
    pColor->add_flag("--main", args.m_bMain, "the main colour instead of the detail colour");
    // VALUE is stored as typed text, so the range in the help is not enforced by the parser here.
    pColor->add_option("VALUE", args.m_strColor, "colour index 0..255 (0: use the default)")->required();

    CLI::App* pCode = Add("code", "set a folder's quota-library code");
    pCode->add_option("PATH", args.m_strPath, kPathHelp)->required();
    CLI::Option* pQd = pCode->add_option("--qd", args.m_strQd, "bill-variant code");
    CLI::Option* pDe = pCode->add_option("--de", args.m_strDe, "quota-variant code");
    pQd->excludes(pDe);
    // Replaces the callback AddSub installed, hence the command's name is set again. Counting the
    // options instead of testing the strings lets an empty code, as in --qd=, still count as
    // given. The excludes above rules out both; this rules out neither, and the RequiredError
    // leaves the parse as a CLI::ParseError like CLI11's own.
    pCode->callback([&args, pQd, pDe, pCode]() {
        args.m_strCommand = "code";
        args.m_bQd = pQd->count() > 0;
        args.m_bDe = pDe->count() > 0;
        // An unknown option is told as such afterwards, not as a missing --qd.
        if (!args.m_bQd && !args.m_bDe && pCode->remaining_size() == 0 &&
            pCode->get_parent()->remaining_size() == 0)
            throw CLI::RequiredError("--qd or --de");
    });
}

// Edit distance (insert, delete or replace one byte, each costing 1), ignoring the case of ASCII
// letters. One row is enough: after round i, arrRow[j] is the distance between the first i bytes
// of a and the first j bytes of b. "mvoe" against "move" gives 2, as a swap counts as two
// replacements.
size_t Distance(const std::string& a, const std::string& b)
{
    std::vector<size_t> arrRow(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) arrRow[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // Holds the previous row's value at j - 1, which the loop has already overwritten by the
        // time it is needed. Column 0 then becomes i, the cost of deleting i bytes to reach an
        // empty b.
        size_t nDiagonal = arrRow[0];
        arrRow[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t nAbove = arrRow[j];
            // The casts matter: std::tolower is undefined for negative values, which the bytes of
            // UTF-8 text can be where char is signed.
            bool bSame = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                         std::tolower(static_cast<unsigned char>(b[j - 1]));
            arrRow[j] = std::min({arrRow[j] + 1, arrRow[j - 1] + 1, nDiagonal + (bSame ? 0 : 1)});
            nDiagonal = nAbove;
        }
    }
    return arrRow[b.size()];
}

}  // namespace

const std::vector<CCommandInfo>& CommandList()
{
    constexpr EOpen Nothing = EOpen::Nothing;
    constexpr EOpen Read = EOpen::Read;
    constexpr EOpen Write = EOpen::Write;
    constexpr EOutput Text = EOutput::Text;
    constexpr bool Line = true;  // a batch line may run it
    // An entry that stops early takes the defaults of CCommandInfo: text output, ExitUsage for a
    // bad line, no batch line, nothing to read before the lock. batch has to spell out false to
    // reach its last field, and that false also keeps a script from running another batch. The
    // names must match those given to AddSub, or a parsed command has no entry here.
    static const std::vector<CCommandInfo> s_arr = {
        {"tree", &RunTree, Read},
        {"ls", &RunLs, Read},
        {"items", &RunItems, Read},
        {"show", &RunShow, Read},
        {"header", &RunHeader, Read},
        {"validate", &RunValidate, Nothing},
        {"find", &RunFind, Read},
        {"export", &RunExport, Read, EOutput::Bytes},
        {"view", &RunView, Nothing, EOutput::Bytes},
        {"diff", &RunDiff, Nothing, Text, ExitCannotOpen},
        {"add", &RunAdd, Write, Text, ExitUsage, Line},
        {"rename", &RunRename, Write, Text, ExitUsage, Line},
        {"copy", &RunCopy, Write, Text, ExitUsage, Line},
        {"move", &RunMove, Write, Text, ExitUsage, Line},
        {"delete", &RunDelete, Write, Text, ExitUsage, Line},
        {"set", &RunSet, Write, Text, ExitUsage, Line},
        {"color", &RunColor, Write, Text, ExitUsage, Line},
        {"code", &RunCode, Write, Text, ExitUsage, Line},
        {"batch", &RunBatchLines, Write, Text, ExitUsage, false, &ReadBatchScript},
        // merge answers 1 for conflicts, so a bad command line is 2, as for diff.
        {"merge", &RunMerge, Nothing, Text, ExitCannotOpen},
        // The listing is UTF-8 whatever the terminal speaks, for git.
        {"textconv", &RunTextconv, Read, EOutput::Bytes},
        // It opens the project itself: --dry-run and an unchanged table save nothing.
        {"import", &RunImport, Nothing},
        // It reads the damaged file itself; 1 says something was lost, so a bad command line is 2.
        {"salvage", &RunSalvage, Nothing, Text, ExitCannotOpen},
    };
    return s_arr;
}

// The match is exact and case-sensitive. The pointer stays valid until the program ends, because
// it points into the static table, which is const.
const CCommandInfo* FindCommand(const std::string& strName)
{
    for (const CCommandInfo& info : CommandList()) {
        if (strName == info.m_pszName) return &info;
    }
    return nullptr;
}

// The order of the add_option calls for positionals is the order the user types them in, so moving
// one changes the command's syntax.
void DefineCommands(CLI::App& app, CCommandArgs& args)
{
    AddReader(app, "tree", "draw the component tree", args)->add_option("PATH", args.m_strPath, kPathHelp);
    AddReader(app, "ls", "names of the children of a node", args)
        ->add_option("PATH", args.m_strPath, kPathHelp);
    CLI::App* pItems = AddReader(app, "items", "paths of every item below a folder (or the data node)", args);
    pItems->add_option("PATH", args.m_strPath, kPathHelp);
    pItems->add_flag("-z", args.m_bNulEnded, "end each path with a NUL byte instead of a line end");
    AddReader(app, "show", "an item's attributes, section, levels and index path", args)
        ->add_option("PATH", args.m_strPath, kPathHelp)
        ->required();
    AddReader(app, "header", "the project header", args);
    AddReader(app, "validate", "what the file holds and what a host would trip on", args);

    CLI::App* pFind = AddReader(app, "find", "items (and folders) by name, attribute, colour or code", args);
    pFind->add_option("FOLDER", args.m_strPath, "where to look (default: everywhere)");
    pFind->add_option("--name", args.m_strGlob, "name pattern: * ? [abc]")->type_name("GLOB");
    // A vector option would by default take the following words too. With one value per --attr and
    // TakeAll, "find FILE --attr THICK=200 walls" leaves walls for FOLDER, while a repeated --attr
    // adds another test.
    pFind
        ->add_option("--attr", args.m_arrAttr,
                     "KEY, KEY=VALUE, KEY<N, KEY>N, KEY<=N, KEY>=N or KEY~REGEX; all must hold")
        ->type_name("TEST")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    pFind
        ->add_option("--colour,--color", args.m_strFindColor,
                     "the folder's (or the item's folder's) colour index")
        ->type_name("N");
    CLI::Option* pCode =
        pFind->add_option("--code", args.m_strFindCode, "the folder's QD or DE code")->type_name("TEXT");
    pFind->add_flag("--folders", args.m_bFolders, "folders match too");
    pFind->add_flag("-z", args.m_bNulEnded, "end each path with a NUL byte instead of a line end");
    // Keeps --code with an empty text apart from no --code, since m_strFindCode is empty in both
    // cases.
    pFind->parse_complete_callback([&args, pCode]() { args.m_bFindCode = pCode->count() > 0; });

    CLI::App* pExport =
        AddSub(app, "export", "every item with its attributes, one row each (CSV or JSON lines)", args);
    TakeFile(pExport, args);
    pExport->add_option("FOLDER", args.m_strPath, "the items below this folder (default: all)");
    pExport->add_option("--format", args.m_strFormat, "csv (default) or jsonl")
        ->check(CLI::IsMember({"csv", "jsonl"}));
    // The parser refuses other spellings, so m_strEncoding holds one of these three or its default
    // after a good parse. The same goes for m_strFormat above.
    pExport->add_option("--encoding", args.m_strEncoding, "utf-8 (default), utf-8-bom (for Excel) or gbk")
        ->check(CLI::IsMember({"utf-8", "utf-8-bom", "gbk"}));

    CLI::App* pDiff =
        AddSub(app, "diff", "what differs between two project files (exit 1 when they differ)", args);
    pDiff->add_option("OLD", args.m_strFile, "the first project file")->required();
    pDiff->add_option("NEW", args.m_strFile2, "the second project file")->required();
    CLI::Option* pJson = pDiff->add_flag("--json", args.m_bJson, "write JSON for scripts");
    // A page and JSON are two forms of the same answer, so asking for both is a parse error.
    pDiff->add_flag("--html", args.m_bHtml, "write the differences as an HTML page (to -o)")->excludes(pJson);
    TakePageOutput(pDiff, args);

    CLI::App* pView = AddSub(app, "view", "the project as one HTML page to open in a browser", args);
    TakeFile(pView, args);
    TakePageOutput(pView, args);

    CLI::App* pMerge =
        AddSub(app, "merge",
               "three-way merge of two edited copies (git merge-file's order; exit 1 on conflicts)", args);
    // BASE is the second word but goes to m_strFile2, and THEIRS to m_strFile3. There is no
    // --in-place as TakeSaveTarget would add, because writing to OURS is already what happens
    // without -o.
    pMerge->add_option("OURS", args.m_strFile, "our copy; the result goes here unless -o")->required();
    pMerge->add_option("BASE", args.m_strFile2, "the common ancestor")->required();
    pMerge->add_option("THEIRS", args.m_strFile3, "their copy")->required();
    CLI::Option* pMergeOut =
        pMerge->add_option("-o,--output", args.m_strOut, "write the result as OUT instead");
    pMerge->add_flag("--json", args.m_bJson, "write the conflicts as JSON for scripts");
    TakeLockOptions(pMerge, args);
    pMerge->parse_complete_callback([&args, pMergeOut]() { args.m_bOutGiven = pMergeOut->count() > 0; });

    CLI::App* pTextconv =
        AddSub(app, "textconv", "the project one line per field, for line diffs (git textconv)", args);
    TakeFile(pTextconv, args);

    CLI::App* pImport =
        AddSub(app, "import", "set the values of an edited export back, all or nothing", args);
    TakeFile(pImport, args);
    pImport->add_option("TABLE", args.m_strTable, "a table export wrote: CSV (UTF-8 or GBK) or JSON lines")
        ->required();
    // Brings -o, --in-place and the lock options; none is required here, so a dry run parses
    // without naming a target.
    TakeSaveTarget(pImport, args);
    pImport->add_flag("--exact", args.m_bExact, "also set numbers the table only spells differently");
    pImport->add_flag("--dry-run", args.m_bDryRun, "list the values it would set and save nothing");

    CLI::App* pSalvage = AddSub(
        app, "salvage",
        "what a damaged or cut-short project still holds, as a new project (exit 1: something lost)", args);
    pSalvage->add_option("DAMAGED", args.m_strFile, "the damaged project file (only read)")->required();
    // Required by the parser, unlike the -o of the change commands, so there is no --in-place to
    // choose instead.
    CLI::Option* pSalvageOut =
        pSalvage->add_option("-o,--output", args.m_strOut, "the new project file (never DAMAGED itself)")
            ->required();
    pSalvage->add_flag("--json", args.m_bJson, "write what was kept and lost as JSON for scripts");
    TakeLockOptions(pSalvage, args);
    pSalvage->parse_complete_callback(
        [&args, pSalvageOut]() { args.m_bOutGiven = pSalvageOut->count() > 0; });

    DefineChanges(app, args, true);

    CLI::App* pBatch =
        AddSub(app, "batch", "change commands from a script, one a line, saved once (all or nothing)", args);
    // FILE before SCRIPT: "batch FILE" alone leaves m_strScript empty, which means standard input.
    TakeFile(pBatch, args);
    TakeSaveTarget(pBatch, args);
    pBatch->add_option("SCRIPT", args.m_strScript, "the script file (default, or \"-\": standard input)");
}

// A batch line acts on the project its batch command has open, so FILE, the save target and the
// lock are settled once there and not offered per line.
void DefineBatchLine(CLI::App& app, CCommandArgs& args) { DefineChanges(app, args, false); }

namespace {

// "-x" or "--x" (a lone "-" names standard input; "-5" is a number).
bool LooksLikeOption(const std::string& str)
{
    return str.size() > 1 && str[0] == '-' && !std::isdigit(static_cast<unsigned char>(str[1])) &&
           str[1] != '.';
}

// The first app that knows the word wins, so the order of arrApps matters when two of them define
// the same name.
const CLI::Option* OptionNamed(const std::vector<const CLI::App*>& arrApps, const std::string& strWord)
{
    for (const CLI::App* pApp : arrApps) {
        if (const CLI::Option* pOption = pApp->get_option_no_throw(strWord)) return pOption;
    }
    return nullptr;
}

}  // namespace

// Walks the words as CLI11 will pair them. With "code P --qd --in-place" the word --qd takes a
// value and the next one looks like an option, so it throws; with "--wait 5" the pair is stepped
// over together. An option that is the last word has nothing after it to judge and is left to the
// parser.
void RefuseOptionAsValue(const std::vector<const CLI::App*>& arrApps,
                         const std::vector<std::string>& arrWords, size_t nFrom)
{
    for (size_t i = nFrom; i + 1 < arrWords.size(); ++i) {
        const std::string& strWord = arrWords[i];
        // After "--" the rest is positional, so nothing there can be an option missing its value.
        if (strWord == "--") return;
        if (!LooksLikeOption(strWord) || strWord.find('=') != std::string::npos) continue;
        const CLI::Option* pOption = OptionNamed(arrApps, strWord);
        // Flags expect no value, and unknown words are left for ExtrasMessage to report.
        if (pOption == nullptr || pOption->get_items_expected_min() == 0) continue;
        const std::string& strNext = arrWords[i + 1];
        if (!LooksLikeOption(strNext)) {
            // Steps over the value as well, so it is not itself examined as an option.
            ++i;
            continue;
        }
        // get_name prefers the long name, so a typed -o is answered with the form --output=VALUE.
        std::string strName = pOption->get_name();
        throw CToolError(ExitUsage, strWord + " needs a value, and \"" + Shorten(ShowText(strNext), 40) +
                                        "\" looks like an option (for such a value write " + strName + "=" +
                                        Shorten(ShowText(strNext), 40) + ")");
    }
}

// Ties keep the earlier word, unless the later one begins with what was typed. For "co" the change
// commands give copy at distance 2, then code, also at 2, replaces it as a longer word starting
// with "co".
std::string Nearest(const std::string& strTyped, const std::vector<std::string>& arrKnown)
{
    std::string strBest;
    // One more than the largest distance accepted: 4 typed bytes give 3, so up to 2 edits pass; 12
    // give 5, so up to 4 pass. A word that starts with the typed text may reach the limit itself,
    // as "ba" does for "batch" at distance 3.
    size_t nBest = std::max<size_t>(2, strTyped.size() / 3) + 1;
    for (const std::string& str : arrKnown) {
        size_t n = Distance(strTyped, str);
        if (n < nBest ||
            (str.size() > strTyped.size() && str.compare(0, strTyped.size(), strTyped) == 0 && n <= nBest)) {
            nBest = n;
            strBest = str;
        }
    }
    return strBest;
}

// Only the first leftover word is reported, those of sub coming before those passed up.
std::string ExtrasMessage(CLI::App& sub, const std::vector<std::string>& arrPassedUp)
{
    // CLI11 keeps the "--" that ends the options among the words left over.
    auto WithoutMark = [](std::vector<std::string> arr) {
        auto it = std::find(arr.begin(), arr.end(), "--");
        if (it != arr.end()) arr.erase(it);
        return arr;
    };
    std::vector<std::string> arrExtra = WithoutMark(sub.remaining());
    std::vector<std::string> arrUp = WithoutMark(arrPassedUp);
    arrExtra.insert(arrExtra.end(), arrUp.begin(), arrUp.end());
    if (arrExtra.empty()) return {};
    const std::string& strFirst = arrExtra.front();
    std::string strFor = " for " + sub.get_name();
    // A lone "-" and an empty word count as arguments here, not as options.
    if (strFirst.size() < 2 || strFirst[0] != '-') {
        return "unexpected argument \"" + Shorten(ShowText(strFirst), 40) + "\"" + strFor;
    }
    std::vector<std::string> arrOptions;
    for (const CLI::Option* pOption : sub.get_options()) {
        for (const std::string& str : pOption->get_lnames()) arrOptions.push_back("--" + str);
        for (const std::string& str : pOption->get_snames()) arrOptions.push_back("-" + str);
    }
    // Drops an attached value, so "--jsn=1" is compared as "--jsn" and finds "--json" one edit
    // away. Without "=" the whole word stays.
    std::string strName = strFirst.substr(0, strFirst.find('='));
    std::string strNear = Nearest(strName, arrOptions);
    return "unknown option " + Shorten(ShowText(strName), 40) + strFor +
           (strNear.empty() ? "" : "; did you mean " + strNear + "?");
}

}  // namespace kaqvtool
