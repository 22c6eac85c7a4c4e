// Files nested as deep as the library opens them: every walk of the tool keeps
// its own stack, so it gets through them even on a small stack.
#include <string>

#include "ToolFixture.h"

namespace kaqvtest {
namespace {

constexpr int kLibraryDepth = 10000;        // deepest nesting a file may have, the root included
constexpr size_t kSmallStack = 128 * 1024;  // far too little for a walk that takes stack per level

// Levels that are not folders: root, data node, the item and its attribute description.
constexpr int kOtherLevels = 4;

// A project of nLevels levels: folders "f" nested below the data node and the
// item "bottom" with one attribute record in the innermost folder.
std::string DeepProject(int nLevels)
{
    const std::string strFolder =
        "<node class=\"QV_3_1_1\" name=\"f\" index=\"1\"><att name=\"ColorIndex\" value=\"3\"/>"
        "<att name=\"MainColor\" value=\"1\"/><att name=\"DeLibCode_QD\" value=\"GB50854-2013\"/>"
        "<att name=\"DeLibCode_DE\" value=\"TY01-31-2015\"/>\n";
    std::string strText =
        "<?xml version=\"1.0\" encoding=\"GBK\"?>\n"
        "<node format=\"1\" class=\"QV_3_0\" name=\"deep\">\n"
        "<node class=\"QV_3_1\" name=\"data\">\n";
    for (int i = 0; i < nLevels - kOtherLevels; ++i) strText += strFolder;
    strText +=
        "<node class=\"QV_3_1_4\" name=\"bottom\" index=\"1\" item=\"x\">"
        "<node class=\"QV_9_1\" name=\"desc\"><v value=\"0\"/><v value=\"n\"/><v value=\"1\"/>"
        "<v value=\"K\"/></node></node>\n";
    for (int i = 0; i < nLevels - kOtherLevels + 2; ++i) strText += "</node>\n";
    return strText;
}

// The item's component path in the file of nLevels levels, with separator strSep.
std::string BottomPath(int nLevels, const std::string& strSep)
{
    std::string strPath;
    for (int i = 0; i < nLevels - kOtherLevels; ++i) strPath += "f" + strSep;
    return strPath + "bottom";
}

class ToolDeepTest : public ToolTest {
protected:
    std::string DeepFile(int nLevels)
    {
        std::string strFile = Scratch("deep" + std::to_string(nLevels) + ".xml");
        WriteFile(strFile, DeepProject(nLevels));
        return strFile;
    }
};

TEST_F(ToolDeepTest, ValidateAndItemsWalkTheDeepestFileTheLibraryOpens)
{
    std::string strFile = DeepFile(kLibraryDepth);
    CToolRun validate = RunToolWithStack({"validate", strFile}, kSmallStack);
    ASSERT_EQ(validate.m_nExit, 0) << validate.m_strErr;
    EXPECT_NE(validate.m_strOut.find("problems: none\n"), std::string::npos) << validate.m_strOut;

    CToolRun json = RunToolWithStack({"validate", strFile, "--json"}, kSmallStack);
    ASSERT_EQ(json.m_nExit, 0) << json.m_strErr;
    CJson report = ParseJson(json.m_strOut);
    EXPECT_EQ(report["folders"].m_d, kLibraryDepth - kOtherLevels);
    EXPECT_EQ(report["items"].m_d, 1);
    EXPECT_EQ(report["systemCopies"].m_d, 1);
    EXPECT_TRUE(report["problems"].m_arr.empty());

    CToolRun items = RunToolWithStack({"items", strFile, "f"}, kSmallStack);
    ASSERT_EQ(items.m_nExit, 0) << items.m_strErr;
    EXPECT_EQ(items.m_strOut, BottomPath(kLibraryDepth, "\\") + "\n");

    // One level more and the library refuses the file: the one above is as deep as files go.
    EXPECT_EQ(RunTool({"validate", DeepFile(kLibraryDepth + 1)}).m_nExit, 2);
}

// The tree is walked node by node, so the deepest file draws in time linear in
// its size: the indent stops at a fixed depth and deeper lines give their depth.
TEST_F(ToolDeepTest, TreeDrawsAndWritesADeepFileOnASmallStack)
{
    constexpr int nLevels = kLibraryDepth;
    constexpr int nIndentLevels = 16;  // the drawing's cap
    std::string strFile = DeepFile(nLevels);
    CToolRun tree = RunToolWithStack({"tree", strFile}, kSmallStack);
    ASSERT_EQ(tree.m_nExit, 0) << tree.m_strErr;
    // The data node, the folders and the item; the attribute description is left out.
    EXPECT_EQ(LineCount(tree.m_strOut), static_cast<size_t>(nLevels - 2));
    const std::string strIndent(4 * nIndentLevels, ' ');
    std::string strLast = strIndent + "(" + std::to_string(nLevels - 3) + ") └── bottom  (1 attribute)\n";
    ASSERT_GE(tree.m_strOut.size(), strLast.size());
    EXPECT_EQ(tree.m_strOut.substr(tree.m_strOut.size() - strLast.size()), strLast);
    // The first line past the cap, and no line indented further than the cap.
    EXPECT_NE(tree.m_strOut.find("\n" + strIndent + "(18) └── f  "), std::string::npos);
    EXPECT_EQ(tree.m_strOut.find("\n" + strIndent + "    "), std::string::npos);

    CToolRun json = RunToolWithStack({"tree", strFile, "--json"}, kSmallStack);
    ASSERT_EQ(json.m_nExit, 0) << json.m_strErr;
    // JSON indents stop too (at 32 levels of two spaces).
    EXPECT_EQ(json.m_strOut.find("\n" + std::string(65, ' ')), std::string::npos);
    std::string strBottom = "\"path\": \"" + BottomPath(nLevels, "\\\\") + "\",";
    EXPECT_NE(json.m_strOut.find(strBottom), std::string::npos);
    size_t nFolders = 0;
    for (size_t n = json.m_strOut.find("\"kind\": \"folder\""); n != std::string::npos;
         n = json.m_strOut.find("\"kind\": \"folder\"", n + 1))
        ++nFolders;
    EXPECT_EQ(nFolders, static_cast<size_t>(nLevels - kOtherLevels));
    EXPECT_EQ(json.m_strOut.substr(json.m_strOut.size() - 2), "}\n");
}

}  // namespace
}  // namespace kaqvtest
