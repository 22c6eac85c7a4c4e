// view and diff --html: the data block of the page (what the page's script
// shows) against what tree, show and diff answer, and where pages may go. The
// browser tests (tests/browser/) check what the page makes of it.
#include <csignal>
#include <filesystem>
#include <functional>

#include "ToolFixture.h"

namespace kaqvtest {
namespace {

// Matched as plain text, so the page must write this tag with the same attributes in the same
// order, or every test built on DataOf fails with "no data block".
constexpr const char* kBlockStart = "<script type=\"application/json\" id=\"data\">";

// The page's data block, as written (its text) and parsed.
struct CPageData {
    std::string m_strBlock;
    CJson m_json;
};

// Cuts the text between the opening tag and the next closing script tag out of the page and parses
// it. The raw text is kept beside the parsed form because escaping can only be checked before
// parsing.
CPageData DataOf(const std::string& strPage)
{
    size_t nStart = strPage.find(kBlockStart);
    EXPECT_NE(nStart, std::string::npos) << "no data block";
    // EXPECT_NE notes the failure but does not stop the function, and adding to npos would give a
    // wrong offset. The empty result lets the calling test go on to its own checks.
    if (nStart == std::string::npos) return {};
    nStart += std::string(kBlockStart).size();
    // The first closing tag ends the block, as it does for a browser. A text from the project that
    // held this tag unescaped would cut the JSON short here.
    size_t nEnd = strPage.find("</script>", nStart);
    std::string strBlock = strPage.substr(nStart, nEnd - nStart);
    return {strBlock, ParseJson(strBlock)};
}

// With "-o -" the page comes on standard output, so no file is left in the scratch folder. Tests
// that count the files there depend on that.
CPageData ViewOf(const std::string& strProject)
{
    CToolRun run = RunTool({"view", strProject, "-o", "-"});
    EXPECT_EQ(run.m_nExit, 0) << run.m_strErr;
    return DataOf(run.m_strOut);
}

// Every node below the data node of tree --json, in its order.
std::vector<const CJson*> TreeNodes(const CJson& tree)
{
    std::vector<const CJson*> arr;
    // A std::function, since a lambda held in auto cannot call itself by its own name.
    std::function<void(const CJson&)> walk = [&](const CJson& node) {
        for (const CJson& child : node["children"].m_arr) {
            // Each node is taken before its children, so the list runs parent first, in the order
            // the page's flat node list is compared with. The pointers lead into the caller's
            // tree, which must outlive the list.
            arr.push_back(&child);
            walk(child);
        }
    };
    walk(tree);
    return arr;
}

// A record's text: its number in the page's table, or itself.
std::string Text(const CPageData& page, const CJson& j)
{
    // A text in the block is either written out or given as an index into "texts", so a reader has
    // to look at the type first.
    if (j.m_nType == CJson::EType::String) return j.m_str;
    return page.m_json["texts"][static_cast<size_t>(j.m_d)].m_str;
}

// An item's records as flag, name, value, key: its layout's flags, names and keys with its values.
std::vector<std::vector<std::string>> Records(const CPageData& page, const CJson& item)
{
    std::vector<std::vector<std::string>> arr;
    // Element 4 starts with the number of the layout, followed by one value for each record. That
    // shifts the values by one against the records.
    const CJson& values = item[4];
    const CJson& layout = page.m_json["layouts"][static_cast<size_t>(values[0].m_d)];
    // A layout is a flat list of threes: flag, name, key. One with 9 entries gives 3 records, and
    // the last of them (i = 2) takes entries 6, 7 and 8 and values[3].
    for (size_t i = 0; 3 * i < layout.m_arr.size(); ++i) {
        arr.push_back({Text(page, layout[3 * i]), Text(page, layout[3 * i + 1]), Text(page, values[i + 1]),
                       Text(page, layout[3 * i + 2])});
    }
    return arr;
}

using ToolViewTest = ToolTest;

TEST_F(ToolViewTest, DataHoldsEveryNodeTreeShowsWithItsColoursAndCounts)
{
    CPageData page = ViewOf(ExampleProject());
    CJson tree = Json({"tree", ExampleProject(), "--json"});
    std::vector<const CJson*> arrTree = TreeNodes(tree);
    const CJson& nodes = page.m_json["nodes"];
    // Must stop the test when the counts differ, since the loop uses one index for both lists.
    ASSERT_EQ(nodes.m_arr.size(), arrTree.size());
    for (size_t i = 0; i < arrTree.size(); ++i) {
        const CJson& want = *arrTree[i];
        const CJson& node = nodes[i];
        SCOPED_TRACE(want["path"].m_str);
        EXPECT_EQ(node[2].m_str, want["name"].m_str);
        // The depth is the number of separators in the path: a top folder such as 墙 has 0, and
        // 墙\混凝土墙\Q-1 has 2.
        EXPECT_EQ(node[0].m_d, static_cast<double>(
                                   std::count(want["path"].m_str.begin(), want["path"].m_str.end(), '\\')));
        // The page marks a folder with 1 and an item with 3. From element 4 on the two are laid
        // out differently, so the kind has to be known before those elements are read.
        if (want["kind"].m_str == "folder") {
            EXPECT_EQ(node[1].m_d, 1);
            EXPECT_EQ(node[4].m_d, want["color"].m_d);
            EXPECT_EQ(node[5].m_d, want["mainColor"].m_d);
            EXPECT_EQ(node[6].m_str, want["qdCode"].m_str);
            EXPECT_EQ(node[7].m_str, want["deCode"].m_str);
        } else {
            ASSERT_EQ(want["kind"].m_str, "item");
            EXPECT_EQ(node[1].m_d, 3);
            EXPECT_EQ(Records(page, node).size(), static_cast<size_t>(want["attributes"].m_d));
        }
    }
    EXPECT_EQ(page.m_json["palette"].m_arr.size(), 256u);
    EXPECT_EQ(page.m_json["palette"][0].m_nType, CJson::EType::Null);
}

TEST_F(ToolViewTest, AnItemsRecordsSectionLevelsAndIndexPathAreShowsAnswer)
{
    CPageData page = ViewOf(ExampleProject());
    CJson show = Json({"show", ExampleProject(), kWallItem, "--json"});
    const CJson* pItem = nullptr;
    std::vector<std::string> arrNames;
    for (const CJson& node : page.m_json["nodes"].m_arr) {
        // The flat list gives only depths, so the path is rebuilt on the way. Cutting to the depth
        // drops what is left of the previous branch: after Q-1 at depth 2, a folder at depth 1
        // keeps just the top name before adding its own. This holds only while parents come before
        // their children.
        arrNames.resize(static_cast<size_t>(node[0].m_d));
        arrNames.push_back(node[2].m_str);
        if (arrNames == std::vector<std::string>{"墙", "混凝土墙", "Q-1"}) pItem = &node;
    }
    ASSERT_NE(pItem, nullptr);
    std::vector<std::vector<std::string>> arrRecords = Records(page, *pItem);
    const CJson& attributes = show["attributes"];
    ASSERT_EQ(arrRecords.size(), attributes.m_arr.size());
    for (size_t i = 0; i < attributes.m_arr.size(); ++i) {
        const CJson& want = attributes[i];
        EXPECT_EQ(arrRecords[i], (std::vector<std::string>{want["flag"].m_str, want["name"].m_str,
                                                           want["value"].m_str, want["key"].m_str}));
    }
    EXPECT_EQ((*pItem)[5][0].m_str, show["section"]["shape"].m_str);
    // The page holds the width as text and show --json as a number, so they are compared as
    // numbers. Text that is no number makes std::stod throw, which fails the test.
    EXPECT_EQ(std::stod((*pItem)[5][1].m_str), show["section"]["width"].m_d);
    const CJson& levels = (*pItem)[6];
    ASSERT_EQ(levels.m_arr.size(), show["levels"].m_arr.size());
    for (size_t i = 0; i < levels.m_arr.size(); ++i) {
        // A level in the page is the index of one of the item's records, not a copy of it. The key
        // is the fourth field that Records gives.
        EXPECT_EQ(arrRecords[static_cast<size_t>(levels[i].m_d)][3], show["levels"][i]["key"].m_str);
    }
    EXPECT_EQ((*pItem)[7].m_str, show["indexPath"].m_str);
}

TEST_F(ToolViewTest, NoTextFromTheFileCanEndTheDataBlock)
{
    // The name has no closing tag because a node name may not hold a slash. The value has no such
    // limit and carries the closing tag instead.
    std::string strName = "<script>x=1&\"'";
    std::string strValue = "</script><script>x=2</script>";
    std::string strAdded = Scratch("added.xml");
    std::string strSet = Scratch("set.xml");
    ASSERT_EQ(RunTool({"add", ExampleProject(), kWallFolder, strName, "-o", strAdded}).m_nExit, 0);
    ASSERT_EQ(
        RunTool({"set", strAdded, kWallFolder + "/" + strName, "THICK", strValue, "-o", strSet}).m_nExit, 0);
    CPageData page = ViewOf(strSet);
    // Checked on the raw block, since parsing turns escapes back into the characters. The loop
    // below then shows that the name and the value still come back unchanged.
    EXPECT_EQ(page.m_strBlock.find('<'), std::string::npos);
    EXPECT_EQ(page.m_strBlock.find('>'), std::string::npos);
    // Without these two flags the test would pass even if the added item were absent from the
    // page.
    bool bName = false;
    bool bValue = false;
    for (const CJson& node : page.m_json["nodes"].m_arr) {
        if (node[2].m_str != strName) continue;
        bName = true;
        for (const auto& arrRecord : Records(page, node)) bValue = bValue || arrRecord[2] == strValue;
    }
    EXPECT_TRUE(bName);
    EXPECT_TRUE(bValue);
}

TEST_F(ToolViewTest, DiffPageTellsRenamesAndMovesAndValuesOldAndNew)
{
    std::string strScript = Scratch("edits.txt");
    // One edit of each kind the diff tells apart. The script writes paths with / while the page
    // answers with \.
    WriteFile(strScript,
              "set 墙/混凝土墙/Q-1 THICK 300\nrename 梁/框架梁/KL-2 KL-20\n"
              "move 墙/砌体墙/填充墙/TCQ-2 墙/砌体墙/承重墙\nadd 墙/混凝土墙 外墙\n");
    std::string strNew = Scratch("new.xml");
    ASSERT_EQ(RunTool({"batch", ExampleProject(), strScript, "-o", strNew}).m_nExit, 0);
    CToolRun run = RunTool({"diff", ExampleProject(), strNew, "--html", "-o", "-"});
    // The exit code 1 is the expected answer here: the two projects differ and the page was still
    // written.
    ASSERT_EQ(run.m_nExit, 1) << run.m_strErr;
    CPageData page = DataOf(run.m_strOut);
    std::vector<std::vector<std::string>> arrRows;
    for (const CJson& change : page.m_json["changes"].m_arr) {
        // A row is the kind, the path and the old path, which is empty unless the node was moved
        // or renamed. The changed fields follow flattened as key, old, new, for example THICK,
        // 250, 300.
        std::vector<std::string> arrRow = {change[0].m_str, change[2].m_str, change[3].m_str};
        for (const CJson& field : change[4].m_arr) {
            for (const CJson& text : field.m_arr) arrRow.push_back(text.m_str);
        }
        arrRows.push_back(arrRow);
    }
    // The order counts, and it is not that of the script: the rename is its second line but comes
    // last here. A move or a rename must be a single row, not a deletion and an addition.
    std::vector<std::vector<std::string>> arrExpected = {
        {"changed", "墙\\混凝土墙\\Q-1", "", "THICK", "250", "300"},
        {"added", "墙\\混凝土墙\\外墙", ""},
        {"moved", "墙\\砌体墙\\承重墙\\TCQ-2", "墙\\砌体墙\\填充墙\\TCQ-2"},
        {"renamed", "梁\\框架梁\\KL-20", "梁\\框架梁\\KL-2"},
    };
    EXPECT_EQ(arrRows, arrExpected);
}

TEST_F(ToolViewTest, PageOnStandardOutputIsUtf8WhateverTheTerminalSpeaks)
{
    CToolRun utf8 = RunTool({"view", ExampleProject(), "-o", "-"}, {"LC_ALL=C.UTF-8"});
    CToolRun gbk = RunTool({"view", ExampleProject(), "-o", "-"}, {"LC_ALL=zh_CN.GBK"});
    ASSERT_EQ(utf8.m_nExit, 0) << utf8.m_strErr;
    ASSERT_EQ(gbk.m_nExit, 0) << gbk.m_strErr;
    // Equal output alone would also pass if both pages were wrong in the same way, so one of them
    // is checked for the UTF-8 text.
    EXPECT_NE(utf8.m_strOut.find("混凝土墙"), std::string::npos);
    EXPECT_EQ(gbk.m_strOut, utf8.m_strOut);
}

#if !defined(_WIN32)
// A page written as a project is saved: one that cannot be written whole
// (past a file-size limit, or stopped by a signal) leaves the page that was
// there and nothing beside it; a whole one replaces it.
TEST_F(ToolViewTest, APageNotWrittenWholeLeavesTheOldOne)
{
    const std::string strPage = Scratch("page.html");
    WriteFile(strPage, "the old page");
    for (const char* pszCommand : {"view", "diff"}) {
        std::vector<std::string> arrArgs = {pszCommand, ExampleProject(), "-o", strPage};
        // Turns the arguments into "diff FILE FILE --html -o PAGE". Comparing the example with
        // itself is enough, as a page is written even without differences.
        if (std::string(pszCommand) == "diff")
            arrArgs.insert(arrArgs.begin() + 2, {ExampleProject(), "--html"});
        CToolRun cut = RunToolWithFileSizeLimit(arrArgs, 4096);
        EXPECT_EQ(cut.m_nExit, 8) << cut.m_strErr;
        EXPECT_EQ(cut.m_strErr,
                  "kaqv-attdata: cannot write " + strPage + ": cannot write the file: File too large\n");
        // The signal arrives when the new page has been written but has not yet taken the old
        // one's place, the last moment at which the save can still be dropped.
        CToolRun stopped = RunToolWithSignals(arrArgs, SignalAt(SIGTERM, "fsync"), 0);
        EXPECT_EQ(stopped.m_nExit, 128 + SIGTERM) << stopped.m_strErr;
        EXPECT_EQ(
            stopped.m_strErr,
            "kaqv-attdata: interrupted by SIGTERM; the save was abandoned and the file left as it was\n");
        // A plain truth check, so a failure does not print a whole page.
        EXPECT_TRUE(ReadFile(strPage) == "the old page") << pszCommand;
        // The old page must be the only entry in the folder; a leftover temporary file would make
        // it 2.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.Path()), {}), 1) << pszCommand;
    }
    CToolRun run = RunTool({"view", ExampleProject(), "-o", strPage});
    ASSERT_EQ(run.m_nExit, 0) << run.m_strErr;
    EXPECT_EQ(DataOf(ReadFile(strPage)).m_strBlock, ViewOf(ExampleProject()).m_strBlock);
}

// Interrupted while it reads the project, before the page is begun, the tool
// ends at once: no page, nothing beside it.
TEST_F(ToolViewTest, InterruptedWhileReadingItEndsAtOnceAndWritesNoPage)
{
    const std::string strProject = CopyOfExample("site.xml");
    const std::string strPage = Scratch("page.html");
    // The slash in "read:/site.xml" ties the signal to a file of exactly that name, so reading
    // other files, such as the definitions, does not set it off.
    CToolRun run =
        RunToolWithSignals({"view", strProject, "-o", strPage}, SignalAt(SIGINT, "read:/site.xml"), 0);
    EXPECT_EQ(run.m_nExit, 128 + SIGINT) << run.m_strErr;
    // No save had begun, so the message says nothing of an abandoned one.
    EXPECT_EQ(run.m_strErr, "kaqv-attdata: interrupted by SIGINT\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.Path()), {}), 1);
}
#endif

// The page never goes over a file the command reads, by any name.
struct CRefusal {
    const char* m_pszName;
    std::vector<std::string> m_arrArgs;  // "@" is the copy of the example, "=" the output named
};
// GoogleTest finds this by argument lookup, so it has to stay in the namespace of CRefusal.
// Failures then show the case's name.
void PrintTo(const CRefusal& c, std::ostream* pOut) { *pOut << c.m_pszName; }

class ToolViewRefusalTest : public ToolTest, public ::testing::WithParamInterface<CRefusal> {};

TEST_P(ToolViewRefusalTest, OutputNamingAFileReadIsRefused)
{
    std::string strProject = CopyOfExample();
    std::string strBefore = ReadFile(strProject);
    std::vector<std::string> arrArgs;
    for (const std::string& str : GetParam().m_arrArgs) {
        // "=" becomes another spelling of the path of the copy, which comparing the two path
        // strings alone would not recognise.
        arrArgs.push_back(str == "@" ? strProject : str == "=" ? m_dir.File("./project.xml") : str);
    }
    CToolRun run = RunTool(arrArgs);
    EXPECT_EQ(run.m_nExit, 4) << run.m_strErr;
    EXPECT_NE(run.m_strErr.find("the file read"), std::string::npos) << run.m_strErr;
    // The exit code does not show whether the project was touched before the refusal, so its
    // content is compared as well.
    EXPECT_EQ(ReadFile(strProject), strBefore);
}

// For diff both the old and the new file are tried as the output, since the command reads both.
INSTANTIATE_TEST_SUITE_P(
    Pages, ToolViewRefusalTest,
    ::testing::Values(CRefusal{"view", {"view", "@", "-o", "@"}},
                      CRefusal{"viewOtherName", {"view", "@", "-o", "="}},
                      CRefusal{"diffOld", {"diff", "@", ExampleProject(), "--html", "-o", "@"}},
                      CRefusal{"diffNew", {"diff", ExampleProject(), "@", "--html", "-o", "="}}),
    [](const ::testing::TestParamInfo<CRefusal>& info) { return std::string(info.param.m_pszName); });

}  // namespace
}  // namespace kaqvtest
