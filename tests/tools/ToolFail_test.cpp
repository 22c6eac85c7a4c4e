// Failures: each gives one line on standard error and its exit code.
#include "ToolFixture.h"

namespace kaqvtest {
namespace {

// Runs the command-line tool with input it has to refuse and checks the exit code and standard
// error, then what validate says of damaged projects. GoogleTest hands each table row to a
// parameterized test, which builds the arguments, runs the tool once and compares. The rows of
// this struct fix the whole message, while the usage cases further down check just the exit code
// and the shape of the error. The usage cases work on a copy of the example and the validate cases
// on files in the scratch folder, so the example's bytes can serve as the starting point each
// time.
struct CFailCase {
    const char* m_pszName;
    std::vector<std::string> m_arrArgs;  // "@" stands for the example project
    int m_nExit;
    std::string m_strError;  // the whole line, "@" for the project's path
};

// Works on its own copy of str, so const table entries can be passed in. Text without "@" comes
// back unchanged, and an empty argument stays an empty argument, which cases such as
// EmptyOutputName depend on.
std::string Expand(std::string str, const std::string& strProject)
{
    // The search goes on behind the inserted path. If it started at n again, a project path that
    // itself holds "@" would be found and expanded without end.
    for (size_t n = str.find('@'); n != std::string::npos; n = str.find('@', n + strProject.size())) {
        str.replace(n, 1, strProject);
    }
    return str;
}

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// CFailCase. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const CFailCase& c, std::ostream* pOut) { *pOut << c.m_pszName; }

// ToolTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class ToolFailTest : public ToolTest, public ::testing::WithParamInterface<CFailCase> {};

TEST_P(ToolFailTest, OneLineOnStandardErrorAndTheExitCode)
{
#if defined(_WIN32)
    const std::string strName = GetParam().m_pszName;
    // The names are compared as std::string because == on two const char* would compare addresses.
    // They must match the table below: a case renamed there but not here would run on Windows
    // again.
    if (strName == "NotUtf8" || strName == "OverlongUtf8" || strName == "FindNameNotUtf8")
        GTEST_SKIP() << "Windows hands the arguments over as UTF-16: bytes that are not UTF-8 cannot arrive";
#endif
    std::vector<std::string> arrArgs;
    for (const std::string& str : GetParam().m_arrArgs) arrArgs.push_back(Expand(str, ExampleProject()));
    CToolRun run = RunTool(arrArgs);
    // Both checks are EXPECT, not ASSERT, so a wrong exit code does not hide a wrong message.
    EXPECT_EQ(run.m_nExit, GetParam().m_nExit) << run.m_strErr;
    // The whole stream is compared, so a second line or a missing line end fails as well. For a
    // project at /p.xml, ShowOfAFolder expects "kaqv-attdata: 墙 in /p.xml is a folder, not an
    // item" and one line end.
    EXPECT_EQ(run.m_strErr, "kaqv-attdata: " + Expand(GetParam().m_strError, ExampleProject()) + "\n");
}

// The exit codes form four groups: 1 for a refused command line, 2 for a file that cannot be read,
// 3 for a path that is missing or of the wrong kind, 6 for text that is not valid UTF-8 or has no
// GBK form. In LongNameIsCut, 300 x are echoed as 119 and an ellipsis, 120 characters together. In
// EscapeInAPath the echo has two backslashes in a row: the first is the separator, since a typed /
// is echoed as a backslash, and the second begins the written form of the escape byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolFailTest,
    ::testing::Values(
        CFailCase{"MissingPath",
                  {"show", "@", "墙/没有"},
                  3,
                  "no node at 墙\\没有 in @; the deepest part there is 墙, and it holds 混凝土墙, 砌体墙"},
        CFailCase{
            "MissingLsPath",
            {"ls", "@", "没有"},
            3,
            "no node at 没有 in @; the deepest part there is (data node), and it holds 墙, 柱, 梁, 门窗"},
        CFailCase{"MissingBelowAnItem",
                  {"tree", "@", "墙/混凝土墙/Q-1/x"},
                  3,
                  "no node at 墙\\混凝土墙\\Q-1\\x in @; the deepest part there is 墙\\混凝土墙\\Q-1, and it "
                  "holds nothing"},
        CFailCase{"ColourNotANumber",
                  {"color", "@", "墙", "abc", "--in-place"},
                  1,
                  "the colour index \"abc\" is not a whole number from 0 to 255"},
        CFailCase{"UnknownCommand", {"tre", "@"}, 1, "unknown command \"tre\"; did you mean tree?"},
        CFailCase{
            "UnknownCommandInCapitals", {"Tree", "@"}, 1, "unknown command \"Tree\"; did you mean tree?"},
        CFailCase{"UnknownOption",
                  {"tree", "@", "--jsn"},
                  1,
                  "unknown option --jsn for tree; did you mean --json?"},
        CFailCase{"UnknownToolOption", {"--frob", "tree", "@"}, 1, "unknown option --frob"},
        CFailCase{"EmptyOutputName",
                  {"delete", "@", "墙", "-o", ""},
                  1,
                  "delete: -o needs the name of the file to write, not an empty one"},
        CFailCase{"LongNameIsCut",
                  {"show", "@", std::string(300, 'x')},
                  3,
                  "no node at " + std::string(119, 'x') +
                      "… in @; the deepest part there is (data node), and it "
                      "holds 墙, 柱, 梁, 门窗"},
        CFailCase{
            "EscapeInAPath",
            {"show", "@", "墙/\x1b[2J"},
            3,
            "no node at 墙\\\\x1b[2J in @; the deepest part there is 墙, and it holds 混凝土墙, 砌体墙"},
        CFailCase{"ItemsOfASystemCopy",
                  {"items", "@", "墙/混凝土墙/Q-1/属性描述"},
                  3,
                  "墙\\混凝土墙\\Q-1\\属性描述 in @ is a system copy, neither a folder nor an item"},
        CFailCase{"ShowOfAFolder", {"show", "@", "墙"}, 3, "墙 in @ is a folder, not an item"},
        CFailCase{"ColourOfAnItem",
                  {"color", "@", "墙/混凝土墙/Q-1", "3", "-o", "/tmp/x"},
                  3,
                  "墙\\混凝土墙\\Q-1 in @ is an item, not a folder"},
        CFailCase{"MissingFile",
                  {"tree", "/nonexistent/p.xml"},
                  2,
                  "cannot open /nonexistent/p.xml: cannot be read: No such file or directory"},
        CFailCase{
            "MissingDefinitions",
            {"tree", "@", "--sysdata", "/nonexistent/s.xml"},
            2,
            "cannot read the definitions /nonexistent/s.xml: cannot be read: No such file or directory"},
        CFailCase{"NoGbkForm",
                  {"add", "@", "墙", "墙😀", "-o", "/tmp/x"},
                  6,
                  "name \"墙😀\" has a character with no GBK form: U+1F600 '😀'"},
        // Bytes the terminal cannot show are written as \xHH, in the echo and in the character.
        CFailCase{"NotUtf8", {"ls", "@", "\xff"}, 6, "path \"\\xff\" is not valid UTF-8"},
        CFailCase{"OverlongUtf8",
                  {"ls", "@", "a\xc0\xaf"},
                  6,
                  "path \"a\\xc0\\xaf\" is not valid UTF-8 (it reads as GBK \"a蜡\": if the terminal sends "
                  "GBK, say so "
                  "in LANG, e.g. LANG=zh_CN.GBK)"},
        CFailCase{"FindNameNotUtf8",
                  {"find", "@", "--name", "\xff*"},
                  6,
                  "name pattern \"\\xff*\" is not valid UTF-8"},
        // An option's value that looks like an option is refused, not stored.
        CFailCase{"OptionAsCode",
                  {"code", "@", "墙", "--qd", "--in-place", "--in-place"},
                  1,
                  "--qd needs a value, and \"--in-place\" looks like an option (for such a value write "
                  "--qd=--in-place)"},
        CFailCase{"OptionAsOutput",
                  {"add", "@", "墙", "X", "-o", "--in-place"},
                  1,
                  "-o needs a value, and \"--in-place\" looks like an option (for such a value write "
                  "--output=--in-place)"},
        CFailCase{"OptionAsDefinitions",
                  {"--sysdata", "--quiet", "tree", "@"},
                  1,
                  "--sysdata needs a value, and \"--quiet\" looks like an option (for such a value write "
                  "--sysdata=--quiet)"},
        CFailCase{"EmptyDefinitions",
                  {"--sysdata", "", "tree", "@"},
                  1,
                  "--sysdata needs the name of a definitions file, not an empty one"},
        CFailCase{"UnknownCodeOption",
                  {"code", "@", "墙", "--zz", "X", "--in-place"},
                  1,
                  "unknown option --zz for code; did you mean --qd?"},
        CFailCase{"MinusV", {"-v"}, 1, "unknown option -v; the version is -V or --version"},
        // find --colour reads as color does.
        CFailCase{"FindColourHex",
                  {"find", "@", "--colour", "0x3"},
                  1,
                  "the colour index \"0x3\" is not a whole number from 0 to 255"},
        CFailCase{"FindColourSpace",
                  {"find", "@", "--colour", " 3"},
                  1,
                  "the colour index \" 3\" is not a whole number from 0 to 255"},
        CFailCase{"FindColourPlus",
                  {"find", "@", "--colour", "+3"},
                  1,
                  "the colour index \"+3\" is not a whole number from 0 to 255"},
        CFailCase{"FindColourMinusZero",
                  {"find", "@", "--colour=-0"},
                  1,
                  "the colour index \"-0\" is not a whole number from 0 to 255"},
        CFailCase{"FindAttrNan",
                  {"find", "@", "--attr", "THICK>nan"},
                  1,
                  "--attr THICK>nan: \"nan\" is not a number"},
        CFailCase{"FindAttrHex",
                  {"find", "@", "--attr", "THICK<0x10"},
                  1,
                  "--attr THICK<0x10: \"0x10\" is not a number"},
        CFailCase{"FindAttrHuge",
                  {"find", "@", "--attr", "THICK>=1e999"},
                  1,
                  "--attr THICK>=1e999: \"1e999\" is not a number"},
        CFailCase{"FindAttrBadRegex",
                  {"find", "@", "--attr", "THICK~(a"},
                  1,
                  "--attr THICK~(a: not a regular expression (missing ): (a)"}),
    [](const auto& info) { return std::string(info.param.m_pszName); });

}  // namespace
}  // namespace kaqvtest

namespace kaqvtest {
namespace {

// Shares CArgsCase with the refused find cases, as these rows need just a name and arguments. The
// wording of the message is left open here; a case whose text matters belongs in the CFailCase
// table.
class ToolUsageTest : public ToolTest, public ::testing::WithParamInterface<CArgsCase> {};

TEST_P(ToolUsageTest, BadCommandLineIsExitOne)
{
    // A copy, since some cases would change the file if they were taken.
    std::string strFile = CopyOfExample();
    // Read before the tool runs, so the comparison below is with the bytes the tool was given.
    std::string strBefore = ReadFile(strFile);
    std::vector<std::string> arrArgs = GetParam().m_arrArgs;
    // "@" becomes the path of the copy, not of the example, so a case with --in-place that was
    // wrongly accepted would change the copy and show up in the next check.
    for (std::string& str : arrArgs) str = Expand(str, strFile);
    CToolRun run = RunTool(arrArgs);
    EXPECT_EQ(ReadFile(strFile), strBefore);
    EXPECT_EQ(run.m_nExit, 1) << run.m_strErr;
    // rfind with position 0 can match just at the start, so this is a "starts with" test that does
    // not search the rest of the text.
    EXPECT_EQ(run.m_strErr.rfind("kaqv-attdata: ", 0), 0u) << run.m_strErr;
    // LineCount counts line ends, so a message without its final line end would give 0 and fail
    // too.
    EXPECT_EQ(LineCount(run.m_strErr), 1u) << run.m_strErr;
    EXPECT_TRUE(run.m_strOut.empty());
}

// Rows with --in-place are complete but for the one fault they test, so the refusal cannot come
// from a missing output option. ColourOutOfRange uses 256, one past the highest index of 255. The
// two separators, / and the backslash, are each tried inside a new name. CaseName fits here
// because the rows are CArgsCase; the tables of other types bring their own lambda.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolUsageTest,
    ::testing::Values(CArgsCase{"NoArguments", {}}, CArgsCase{"UnknownCommand", {"frobnicate", "@"}},
                      CArgsCase{"NoFile", {"tree"}}, CArgsCase{"NoPath", {"show", "@"}},
                      CArgsCase{"ExtraArgument", {"tree", "@", "墙", "extra"}},
                      CArgsCase{"ColourOutOfRange", {"color", "@", "墙", "256", "--in-place"}},
                      CArgsCase{"ColourNotANumber", {"color", "@", "墙", "red", "--in-place"}},
                      CArgsCase{"CodeWithoutCodes", {"code", "@", "墙", "--in-place"}},
                      CArgsCase{"CodeBothKinds", {"code", "@", "墙", "--qd", "a", "--de", "b", "--in-place"}},
                      CArgsCase{"OutputAndInPlace", {"delete", "@", "墙", "-o", "/tmp/x", "--in-place"}},
                      CArgsCase{"EmptyNewName", {"rename", "@", "墙", "", "--in-place"}},
                      CArgsCase{"NameWithSlash", {"add", "@", "墙", "a/b", "--in-place"}},
                      CArgsCase{"NameWithBackslash", {"copy", "@", "墙", "柱", "a\\b", "--in-place"}}),
    CaseName);

// Help that was asked for goes to standard output with exit 0, whereas the NoArguments case above
// is a failure with exit 1.
TEST_F(ToolTest, HelpIsNoFailure)
{
    CToolRun run = RunTool({"--help"});
    EXPECT_EQ(run.m_nExit, 0);
    for (const char* pszCommand : {"tree", "ls", "items", "show", "header", "validate", "add", "rename",
                                   "copy", "delete", "set", "color", "code"}) {
        EXPECT_NE(run.m_strOut.find(pszCommand), std::string::npos) << pszCommand;
    }
}

TEST_F(ToolTest, DamagedFileNamesLineAndColumn)
{
    std::string strFile = Scratch("bad.xml");
    WriteFile(strFile,
              "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<node class=\"QV_3_0\" name=\"p\">\n  <node "
              "class=\"QV_3_1\"\n</node>\n");
    // validate must fail like the other commands when the file cannot be parsed at all: exit 2,
    // not the 7 it gives for a project that opens but has problems.
    for (const char* pszCommand : {"tree", "validate"}) {
        CToolRun run = RunTool({pszCommand, strFile});
        EXPECT_EQ(run.m_nExit, 2) << pszCommand;
        EXPECT_EQ(run.m_strErr.rfind("kaqv-attdata: cannot open " + strFile + ": ", 0), 0u) << run.m_strErr;
        EXPECT_NE(run.m_strErr.find("line 4"), std::string::npos) << run.m_strErr;
        EXPECT_NE(run.m_strErr.find("column"), std::string::npos) << run.m_strErr;
        EXPECT_EQ(LineCount(run.m_strErr), 1u) << run.m_strErr;
    }
    // Calls RunTool and not the Json helper, because the helper returns just the parsed standard
    // output and the last check also needs standard error.
    CToolRun json = RunTool({"validate", strFile, "--json"});
    EXPECT_EQ(json.m_nExit, 2);
    CJson report = ParseJson(json.m_strOut);
    EXPECT_FALSE(report["opened"].m_b);
    // The report's error field is the line on standard error without the tool's prefix and line
    // end, so a script can read either.
    EXPECT_EQ("kaqv-attdata: " + report["error"].m_str + "\n", json.m_strErr);
}

// What the library's own AddNewItem makes and saves is a warning, not a failed validation.
TEST_F(ToolTest, ValidateWarnsOfItemsBelowItemsAndPasses)
{
    std::string strOut = Scratch("out.xml");
    // Writes to a scratch file with -o, which leaves the example itself alone. The place given,
    // Q-1, is an item and not a folder, and that is what the warning is about.
    CToolRun add = RunTool({"add", ExampleProject(), kWallItem, "内", "-o", strOut});
    // ASSERT, since without the output file the validate runs below would have nothing to read.
    ASSERT_EQ(add.m_nExit, 0) << add.m_strErr;
    EXPECT_NE(add.m_strOut.find("note: 墙\\混凝土墙\\Q-1 is an item"), std::string::npos) << add.m_strOut;
    CToolRun run = RunTool({"validate", strOut});
    EXPECT_EQ(run.m_nExit, 0) << run.m_strOut << run.m_strErr;
    // The leading line end ties "warnings: 1" to the start of a line, and the text runs on through
    // "problems: none", so another warning or problem in between would fail the match.
    EXPECT_NE(
        run.m_strOut.find("\nwarnings: 1\n  墙\\混凝土墙\\Q-1\\内: item below another item (folder listings "
                          "leave it out)\nproblems: none\n"),
        std::string::npos)
        << run.m_strOut;
    CJson report = Json({"validate", strOut, "--json"}, 0);
    // The 14 items of the example and the one added: validate counts the item below Q-1 although
    // folder listings leave it out.
    EXPECT_EQ(report["items"].m_d, 15);
    EXPECT_TRUE(report["problems"].m_arr.empty());
    // ASSERT guards the [0] accesses that follow.
    ASSERT_EQ(report["warnings"].m_arr.size(), 1u);
    EXPECT_EQ(report["warnings"][0]["path"].m_str, "墙\\混凝土墙\\Q-1\\内");
    EXPECT_EQ(report["warnings"][0]["warning"].m_str.rfind("item below another item", 0), 0u);
}

}  // namespace
}  // namespace kaqvtest

namespace kaqvtest {
namespace {

// A damage done to the text of examples/project.xml and the problem line it causes.
struct CProblemCase {
    const char* m_pszName;
    std::string m_strFind;  // UTF-8; replaced (as GBK) by m_strReplace, first occurrence
    std::string m_strReplace;
    std::string m_strProblem;  // a line of validate's report
};

void PrintTo(const CProblemCase& c, std::ostream* pOut) { *pOut << c.m_pszName; }

// Each row makes one damage that still leaves well-formed XML, so the tool gets past opening the
// file and reports on the structure.
class ToolValidateTest : public ToolTest, public ::testing::WithParamInterface<CProblemCase> {};

TEST_P(ToolValidateTest, ReportsWhatAHostWouldTripOn)
{
    std::string strText = ReadFile(ExampleProject());
    // The example's bytes are GBK, so the text to find and its replacement are both converted. A
    // Chinese name searched for as UTF-8 would not be found.
    std::string strFind = Gbk(GetParam().m_strFind);
    size_t nAt = strText.find(strFind);
    // Must stop the test here: replace at npos would throw, and a stale search text should be
    // reported as itself.
    ASSERT_NE(nAt, std::string::npos) << GetParam().m_strFind;
    strText.replace(nAt, strFind.size(), Gbk(GetParam().m_strReplace));
    std::string strFile = Scratch("damaged.xml");
    WriteFile(strFile, strText);
    CToolRun run = RunTool({"validate", strFile});
    EXPECT_EQ(run.m_nExit, 7) << run.m_strErr;
    // The two spaces before and the line end after make this a match of one whole report line.
    // Other lines are allowed, since one damage can cause more than one problem.
    EXPECT_NE(run.m_strOut.find("\n  " + GetParam().m_strProblem + "\n"), std::string::npos) << run.m_strOut;
}

// The first occurrence decides which node is damaged: the first QV_9_1 is the description below
// Q-1, so that is the item reported. The closing quote in class="QV_3_1" keeps the search from
// stopping at QV_3_1_1. Two cases insert a node by ending the replacement with the very text that
// was found, which leaves the original node in place behind the new one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolValidateTest,
    ::testing::Values(
        CProblemCase{"NoDataNode", "class=\"QV_3_1\" name=\"构件数据\"", "class=\"QV_3_9\" name=\"构件数据\"",
                     "(root): no data node: every component path fails"},
        CProblemCase{
            "ItemBelowTheDataNode", "<node class=\"QV_3_1_1\" name=\"墙\"",
            "<node class=\"QV_3_1_4\" name=\"散件\" index=\"9\"/><node class=\"QV_3_1_1\" name=\"墙\"",
            "散件: item directly below the data node, outside any folder (it has no index path)"},
        CProblemCase{"DuplicateName", "name=\"Q-2\"", "name=\"Q-1\"",
                     "墙\\混凝土墙\\Q-1: a second child of this name; only the first is reachable by path"},
        CProblemCase{"NoAttributeDescription", "class=\"QV_9_1\"", "class=\"QV_9_5\"",
                     "墙\\混凝土墙\\Q-1: item without an attribute description (its attribute calls fail)"},
        CProblemCase{"NodeOutsideTheDataNode", "<node class=\"QV_3_1\"",
                     "<node class=\"QV_3_1_1\" name=\"外\"/><node class=\"QV_3_1\"",
                     "(root)\\外: node outside the data node; no component path reaches it"}),
    [](const auto& info) { return std::string(info.param.m_pszName); });

}  // namespace
}  // namespace kaqvtest
