// A file whose names no path can form or a terminal should not see raw: an
// empty name below the data node, a name holding "\", names of escape
// sequences, and a second sibling of one name. Every command shows each node
// exactly once, escapes what a terminal would act on, and ends.
#include "ToolFixture.h"

namespace kaqvtest {
namespace {

// An item with one attribute record THICK (and the value's bytes as hex).
std::string Item(const std::string& strNameAttr, const std::string& strThickHex)
{
    // strNameAttr is a complete XML attribute, name="..." or name-hex="...", so the caller decides
    // whether the name is written as text or as bytes. The attribute's value goes in as hex for
    // the same reason: it can then carry control bytes.
    return "<node class=\"QV_3_1_4\" " + strNameAttr +
           " index=\"1\"><node class=\"QV_9_1\" name=\"desc\"><v value=\"0\"/><v value=\"t\"/><v "
           "value-hex=\"" +
           strThickHex + "\"/><v value=\"THICK\"/></node></node>\n";
}

// ESC [ 2 J clears a screen; ESC ] 0 ; t BEL sets a window title.
const std::string kClearHex = "1B5B324A";
const std::string kTitleHex = "1B5D303B7407";

// Only the THICK of the second item D depends on the parameter, so two projects built with
// different values differ in that single place.
std::string OddProject(const std::string& strLastThickHex = "333030")
{
    // Three folders below the data node hold five items. The hex values are ASCII digits: 323430
    // is 240, 333030 is 300 and 323030 is 200. In file order THICK is 240, 300, a "1" followed by
    // the clear sequence, 200 and the parameter.
    return "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<node format=\"1\" class=\"QV_3_0\" name=\"odd\">\n"
           "<node class=\"QV_3_1\" name=\"data\">\n"
           "<node class=\"QV_3_1_1\" name=\"\" index=\"1\">\n" +
           Item("name=\"E-1\"", "323430") + "</node>\n<node class=\"QV_3_1_1\" name=\"a\\b\" index=\"2\">\n" +
           Item("name=\"B-1\"", "333030") + "</node>\n<node class=\"QV_3_1_1\" name-hex=\"" + kClearHex +
           "\" index=\"3\">\n" + Item("name-hex=\"" + kTitleHex + "\"", "31" + kClearHex) +
           Item("name=\"D\"", "323030") + Item("name=\"D\"", strLastThickHex) + "</node>\n</node>\n</node>\n";
}

// The nodes as the terminal shows them: names, then component paths.
const std::vector<std::string> kShownNames = {"\"\"",           "E-1", "a\\b", "B-1", "\\x1b[2J",
                                              "\\x1b]0;t\\x07", "D",   "D"};
// Inside a path a backslash that belongs to a name is shown as \x5c, so the remaining backslashes
// are separators, and an empty name is shown as "". The last two entries are equal because both
// items D have the same path.
const std::vector<std::string> kShownItems = {"\"\"\\E-1", "a\\x5cb\\B-1", "\\x1b[2J\\\\x1b]0;t\\x07",
                                              "\\x1b[2J\\D", "\\x1b[2J\\D"};

size_t Occurrences(const std::string& strText, const std::string& strPart)
{
    size_t nCount = 0;
    // The search resumes one character after each hit, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    for (size_t n = strText.find(strPart); n != std::string::npos; n = strText.find(strPart, n + 1)) ++nCount;
    return nCount;
}

struct COddCase {
    const char* m_pszName;
    std::vector<std::string> m_arrArgs;   // FILE goes after the first word
    std::vector<std::string> m_arrLines;  // the output's lines, in order (text commands)
    int m_nExit;
};

void PrintTo(const COddCase& c, std::ostream* pOut) { *pOut << c.m_pszName; }

class ToolOddNamesTest : public ToolTest, public ::testing::WithParamInterface<COddCase> {
protected:
    // Each call writes odd.xml again, so a test that needs two versions at once has to choose its
    // own file names.
    std::string OddFile(const std::string& strThickHex = "333030")
    {
        std::string strFile = Scratch("odd.xml");
        WriteFile(strFile, OddProject(strThickHex));
        return strFile;
    }
    // Turns a case into a command line: {"diff", "@"} becomes {"diff", FILE, FILE}. arrArgs must
    // hold at least the command word, since the insert position is one past the start.
    std::vector<std::string> With(const std::vector<std::string>& arrArgs, const std::string& strFile)
    {
        std::vector<std::string> arrOut = arrArgs;
        for (std::string& str : arrOut) {
            if (str == "@") str = strFile;
        }
        arrOut.insert(arrOut.begin() + 1, strFile);
        return arrOut;
    }
};

TEST_P(ToolOddNamesTest, EveryNodeOnceAndNothingRaw)
{
    CToolRun run = RunTool(With(GetParam().m_arrArgs, OddFile()));
    EXPECT_EQ(run.m_nExit, GetParam().m_nExit) << run.m_strErr;
    // Neither an escape nor a bell byte may reach the output as it is, in a name or in a value.
    EXPECT_EQ(run.m_strOut.find('\x1b'), std::string::npos) << run.m_strOut;
    EXPECT_EQ(run.m_strOut.find('\x07'), std::string::npos) << run.m_strOut;
    std::vector<std::string> arrLines = Lines(run.m_strOut);
    // An equal count shows that no node is missing or repeated, and it has to hold before the loop
    // indexes both lists.
    ASSERT_EQ(arrLines.size(), GetParam().m_arrLines.size()) << run.m_strOut;
    for (size_t i = 0; i < arrLines.size(); ++i) {
        // Each expected text only has to occur in its line, so a case can give just the telling
        // part of it.
        EXPECT_NE(arrLines[i].find(GetParam().m_arrLines[i]), std::string::npos) << arrLines[i];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ToolOddNamesTest,
    ::testing::Values(
        COddCase{
            "Tree",
            {"tree"},
            {"data", "├── \"\"  colour", "│   └── E-1  (1 attribute)", "├── a\\b  colour", "│   └── B-1  (1",
             "└── \\x1b[2J  colour", "    ├── \\x1b]0;t\\x07  (1", "    ├── D  (1 attribute)",
             "    └── D  (1 attribute)  (same name as an earlier sibling; not reachable by path)"},
            0},
        COddCase{"Ls", {"ls"}, {"\"\"", "a\\b", "\\x1b[2J"}, 0}, COddCase{"Items", {"items"}, kShownItems, 0},
        COddCase{"Find", {"find", "--attr", "THICK"}, kShownItems, 0},
        COddCase{"FindByNumber", {"find", "--attr", "THICK>250"}, {"a\\x5cb\\B-1", "\\x1b[2J\\D"}, 0},
        COddCase{"FindByName", {"find", "--name", "?-1"}, {"\"\"\\E-1", "a\\x5cb\\B-1"}, 0},
        COddCase{
            "Validate",
            {"validate"},
            {"opened, data node data", "nodes", "───", "folders        3", "items          5",
             "system copies  5", "warnings: 14", "  3 folders that no place of the definitions fits",
             "  5 items in a folder that no place", "  5 items whose system nodes differ",
             "  1 items whose index path comes out empty", "problems: 3",
             "  \"\": a name no component path can reach", "  a\\x5cb: a name no component path can reach",
             "  \\x1b[2J\\D: a second child of this name"},
            7},
        COddCase{"DiffOfItself", {"diff", "@"}, {}, 0},
        COddCase{"MergeOfItself",
                 {"merge", "@", "@"},
                 {"merged: 0 changes taken, 0 conflicts; nothing to write"},
                 0}),
    [](const auto& info) { return std::string(info.param.m_pszName); });

// textconv: one line per node and field, each starting with the node's path as the terminal sees it; the
// second sibling of a name is told apart.
TEST_F(ToolOddNamesTest, TextconvNamesEveryNodeOnce)
{
    CToolRun run = RunTool({"textconv", OddFile()});
    ASSERT_EQ(run.m_nExit, 0) << run.m_strErr;
    EXPECT_EQ(run.m_strOut.find('\x1b'), std::string::npos) << run.m_strOut;
    std::vector<std::string> arrNodes;
    for (const std::string& strLine : Lines(run.m_strOut)) {
        if (strLine.size() > 1 && strLine.back() == ']') arrNodes.push_back(strLine);
    }
    EXPECT_EQ(arrNodes,
              (std::vector<std::string>{"(data node) [data node]", "\"\" [folder 1]", "\"\"\\E-1 [item 1]",
                                        "a\\x5cb [folder 2]", "a\\x5cb\\B-1 [item 1]", "\\x1b[2J [folder 3]",
                                        "\\x1b[2J\\\\x1b]0;t\\x07 [item 1]", "\\x1b[2J\\D [item 1]",
                                        "\\x1b[2J\\D #2 [item 1]"}));
    EXPECT_NE(run.m_strOut.find("\n\\x1b[2J\\D #2: THICK = 300\n"), std::string::npos) << run.m_strOut;
}

// A merge reaches every node, also those no path can: theirs changes the second D.
TEST_F(ToolOddNamesTest, MergeTakesAChangeOfTheSecondSibling)
{
    std::string strBase = OddFile();
    std::string strTheirs = Scratch("theirs.xml");
    WriteFile(strTheirs, OddProject("333031"));
    CToolRun run = RunTool({"merge", strBase, strBase, strTheirs, "-o", Scratch("out.xml")});
    ASSERT_EQ(run.m_nExit, 0) << run.m_strErr;
    CToolRun listing = RunTool({"textconv", Scratch("out.xml")});
    EXPECT_NE(listing.m_strOut.find("\n\\x1b[2J\\D #2: THICK = 301\n"), std::string::npos)
        << listing.m_strOut;
    EXPECT_NE(listing.m_strOut.find("\n\\x1b[2J\\D: THICK = 200\n"), std::string::npos) << listing.m_strOut;
}

TEST_F(ToolOddNamesTest, JsonHoldsEveryNameAsItIs)
{
    std::string strFile = OddFile();
    CJson tree = Json({"tree", strFile, "--json"});
    std::vector<std::string> arrNames;
    // A std::function held by reference lets the lambda call itself. It adds an entry before its
    // children, so the names come out depth first.
    std::function<void(const CJson&)> Collect = [&](const CJson& entry) {
        arrNames.push_back(entry["name"].m_str);
        for (const CJson& child : entry["children"].m_arr) Collect(child);
    };
    Collect(tree);
    EXPECT_EQ(arrNames, (std::vector<std::string>{"data", "", "E-1", "a\\b", "B-1", "\x1b[2J", "\x1b]0;t\x07",
                                                  "D", "D"}));
    CJson items = Json({"items", strFile, "--json"});
    ASSERT_EQ(items["items"].m_arr.size(), 5u);
    // The JSON path keeps the backslash of the name as it is, where the text output shows \x5c.
    EXPECT_EQ(items["items"][1].m_str, "a\\b\\B-1");
    CJson found = Json({"find", strFile, "--name", "\x1b*", "--json"});
    // The folder's name starts with the escape byte as well, but without --folders only the item
    // is a match.
    ASSERT_EQ(found["matches"].m_arr.size(), 1u);
    EXPECT_EQ(found["matches"][0]["path"].m_str, "\x1b[2J\\\x1b]0;t\x07");
}

// A file's bytes are data: the CSV keeps them (quoted where they would break a row), but for a "\" inside a
// name, which its path cells write as \x5c, so that the path is one no other item has.
TEST_F(ToolOddNamesTest, ExportWritesEveryItemWithItsBytes)
{
    CToolRun run = RunTool({"export", OddFile()});
    ASSERT_EQ(run.m_nExit, 0) << run.m_strErr;
    EXPECT_EQ(Occurrences(run.m_strOut, "\r\n"), 6u) << run.m_strOut;
    EXPECT_NE(run.m_strOut.find("\r\n\\E-1,,,240,"), std::string::npos) << run.m_strOut;
    EXPECT_NE(run.m_strOut.find("\r\na\\x5cb\\B-1,a\\x5cb,"), std::string::npos) << run.m_strOut;
    EXPECT_NE(run.m_strOut.find("\r\n\x1b[2J\\\x1b]0;t\x07,\x1b[2J,"), std::string::npos) << run.m_strOut;
}

// import reads the path cells back as export writes them; two siblings of one name share a path, so a row
// for them is refused.
TEST_F(ToolOddNamesTest, ImportFindsEveryPathExportWrites)
{
    std::string strFile = OddFile();
    std::string strTable = RunTool({"export", strFile}).m_strOut;
    size_t nD = strTable.find("\r\n\x1b[2J\\D,");
    ASSERT_NE(nD, std::string::npos) << strTable;
    std::string strWithD = strTable;
    strTable.erase(nD + 2);
    const std::string strB = "B-1,a\\x5cb,\\1,300,";
    size_t nB = strTable.find(strB);
    ASSERT_NE(nB, std::string::npos) << strTable;
    strTable.replace(nB, strB.size(), "B-1,a\\x5cb,\\1,310,");
    WriteFile(Scratch("t.csv"), strTable);
    CToolRun run = RunTool({"import", strFile, Scratch("t.csv"), "-o", Scratch("out.xml")});
    ASSERT_EQ(run.m_nExit, 0) << run.m_strErr;
    EXPECT_EQ(run.m_strOut.substr(0, 30), "set 1 value in 1 item from 3 r") << run.m_strOut;
    EXPECT_NE(RunTool({"export", Scratch("out.xml")}).m_strOut.find("\r\na\\x5cb\\B-1,a\\x5cb,\\1,310,"),
              std::string::npos);
    WriteFile(Scratch("d.csv"), strWithD);
    CToolRun twice = RunTool({"import", strFile, Scratch("d.csv"), "--dry-run"});
    EXPECT_EQ(twice.m_nExit, 4);
    EXPECT_NE(twice.m_strErr.find("row 6, column path: the same path as row 5"), std::string::npos)
        << twice.m_strErr;
}

TEST_F(ToolOddNamesTest, DiffTellsTheSecondOfTwoSiblingsApart)
{
    std::string strOld = Scratch("old.xml");
    std::string strNew = Scratch("new.xml");
    WriteFile(strOld, OddProject());
    // 333031 is 301, so the second D goes from 300 to 301 while the first stays at 200.
    WriteFile(strNew, OddProject("333031"));
    CToolRun run = RunTool({"diff", strOld, strNew});
    EXPECT_EQ(run.m_nExit, 1) << run.m_strErr;
    // The whole output is this one line, so the second D is compared with its own counterpart and
    // not with the first D of the same path.
    EXPECT_EQ(run.m_strOut, "~ item \\x1b[2J\\D: THICK 300 → 301\n");
}

TEST_F(ToolOddNamesTest, TreeOnATerminalShowsNoEscapeOfTheFile)
{
#if defined(_WIN32)
    GTEST_SKIP() << "no pseudo-terminal";
#endif
    // NO_COLOR keeps the tool's own colour sequences out, so an escape byte in the output could
    // only come from the file.
    CToolRun run = RunToolOnTerminal({"tree", OddFile()}, {"NO_COLOR=1"});
    EXPECT_EQ(run.m_nExit, 0) << run.m_strOut;
    EXPECT_EQ(run.m_strOut.find('\x1b'), std::string::npos) << run.m_strOut;
    // The folder's line is the only place for this text: the item that has the same sequence in
    // its THICK value is shown with its attribute count, not the value.
    EXPECT_EQ(Occurrences(run.m_strOut, "\\x1b[2J"), 1u) << run.m_strOut;
}

}  // namespace
}  // namespace kaqvtest

namespace kaqvtest {
namespace {

// An item "x\y" and an item "x5cy" below an item "x": two nodes, two paths,
// and each path names its own node again; -z ends each with a NUL.
TEST_F(ToolTest, LookAlikeNamesShowAsDifferentPathsThatReadBack)
{
    std::string strFile = Scratch("alike.xml");
    auto Item = [](const std::string& strName, const std::string& strInner) {
        return "<node class=\"QV_3_1_4\" name=\"" + strName +
               "\" index=\"1\"><node class=\"QV_9_1\" name=\"desc\"><v value=\"0\"/><v value=\"t\"/><v "
               "value=\"1\"/><v value=\"THICK\"/></node>" +
               strInner + "</node>\n";
    };
    WriteFile(strFile,
              "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<node format=\"1\" class=\"QV_3_0\" name=\"r\">\n"
              "<node class=\"QV_3_1\" name=\"data\">\n<node class=\"QV_3_1_1\" name=\"f\" index=\"1\">\n" +
                  Item("x", Item("x5cy", "") + Item("a/b", "")) + Item("x\\y", "") +
                  "</node>\n</node>\n</node>\n");
    CToolRun items = RunTool({"items", strFile});
    ASSERT_EQ(items.m_nExit, 0) << items.m_strErr;
    // In the library's order; the separator before "\x78" is a "\" of its own.
    const std::vector<std::string> arrShown = {"f\\x", "f\\x\\a\\x2fb", "f\\x\\\\x785cy", "f\\x\\x5cy"};
    EXPECT_EQ(Lines(items.m_strOut), arrShown);
    std::string strNulEnded;
    for (const std::string& str : arrShown) strNulEnded += str + '\0';
    EXPECT_EQ(RunTool({"items", strFile, "-z"}).m_strOut, strNulEnded);
    EXPECT_EQ(RunTool({"find", strFile, "--attr", "THICK", "-z"}).m_strOut, strNulEnded);
    // Each shown path names its node again (the one holding "\" is refused, no path reaches it).
    EXPECT_EQ(Json({"show", strFile, arrShown[2], "--json"})["path"].m_str, "f\\x\\x5cy");
    EXPECT_EQ(Json({"show", strFile, arrShown[1], "--json"})["path"].m_str, "f\\x\\a/b");
    CToolRun backslash = RunTool({"show", strFile, arrShown[3]});
    EXPECT_EQ(backslash.m_nExit, 3);
    EXPECT_NE(backslash.m_strErr.find("no component path reaches a name holding \\"), std::string::npos)
        << backslash.m_strErr;
}

}  // namespace
}  // namespace kaqvtest
