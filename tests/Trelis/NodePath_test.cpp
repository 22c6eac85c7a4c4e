// The node paths every layer splits and joins: one answer for the empty path
// (one empty name), separators found only where a character begins.
#include "Trelis/NodePath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/TestUtil.h"

namespace {

// 誠 is a GBK character whose second byte is 0x5C, the separator's byte.
const std::string g_strSepTrail = kaqvtest::Gbk("誠");

// When SplitLast finds no separator it returns false, and the row then expects an empty parent and
// the whole path as the last name.
struct PathCase {
    const char* pszName;
    std::string strPath;
    std::vector<std::string> arrNames;  // SplitPath
    bool bHasParent;                    // SplitLast's answer
    std::string strParent;
    std::string strLast;
};

std::vector<PathCase> PathCases()
{
    return {
        {"Empty", "", {""}, false, "", ""},
        {"OneName", "Walls", {"Walls"}, false, "", "Walls"},
        {"TwoNames", "Walls\\Outer", {"Walls", "Outer"}, true, "Walls", "Outer"},
        {"ThreeNames", "a\\b\\c", {"a", "b", "c"}, true, "a\\b", "c"},
        {"SeparatorOnly", "\\", {"", ""}, true, "", ""},
        {"LeadingSeparator", "\\a", {"", "a"}, true, "", "a"},
        {"TrailingSeparator", "a\\", {"a", ""}, true, "a", ""},
        {"EmptyNameInside", "a\\\\b", {"a", "", "b"}, true, "a\\", "b"},
        {"TrailByteIsNoSeparator", g_strSepTrail, {g_strSepTrail}, false, "", g_strSepTrail},
        {"TrailByteInsideAName",
         "a\\" + g_strSepTrail + "x",
         {"a", g_strSepTrail + "x"},
         true,
         "a",
         g_strSepTrail + "x"},
        {"LoneLeadByteTakesTheSeparator", "a\x81\\b", {"a\x81\\b"}, false, "", "a\x81\\b"},
    };
}

class NodePathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(NodePathTest, SplitPathKeepsEveryName)
{
    const PathCase& c = GetParam();
    std::vector<std::string> arrGot;
    for (const CString& str : Trelis::SplitPath(CString(c.strPath))) arrGot.push_back(str.Str());
    EXPECT_EQ(arrGot, c.arrNames);
}

TEST_P(NodePathTest, SplitLastSplitsAtTheLastSeparator)
{
    const PathCase& c = GetParam();
    // Both outputs start with text, so that one left unwritten shows even where the expected
    // answer is empty.
    CString strParent("stale");
    CString strLast("stale");
    EXPECT_EQ(Trelis::SplitLast(CString(c.strPath), strParent, strLast), c.bHasParent);
    EXPECT_EQ(strParent.Str(), c.strParent);
    EXPECT_EQ(strLast.Str(), c.strLast);
}

TEST_P(NodePathTest, JoinPathUndoesSplitPath)
{
    const PathCase& c = GetParam();
    EXPECT_EQ(Trelis::JoinPath(Trelis::SplitPath(CString(c.strPath))).Str(), c.strPath);
}

// The row's name becomes part of the test's name unchanged, so it must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Paths, NodePathTest, ::testing::ValuesIn(PathCases()),
                         [](const ::testing::TestParamInfo<PathCase>& info) {
                             return std::string(info.param.pszName);
                         });

TEST(NodePathTest, SplitLastMayWriteIntoItsOwnInput)
{
    CString str("a\\b\\c");
    CString strName;
    // The parent is written into the very string the path is read from; the last name must not be
    // lost by that.
    EXPECT_TRUE(Trelis::SplitLast(str, str, strName));
    EXPECT_EQ(str, "a\\b");
    EXPECT_EQ(strName, "c");
}

TEST(NodePathTest, ChildPathBelowTheTopIsTheNameAlone)
{
    EXPECT_EQ(Trelis::ChildPath(CString(), CString("Walls")), "Walls");
    EXPECT_EQ(Trelis::ChildPath(CString("Walls"), CString("Outer")), "Walls\\Outer");
    // An empty name still gets its separator, so the result splits back into Walls and an empty
    // name.
    EXPECT_EQ(Trelis::ChildPath(CString("Walls"), CString()), "Walls\\");
    EXPECT_EQ(Trelis::JoinPath({}), "");
}

}  // namespace
