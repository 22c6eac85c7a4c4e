// Short tree paths of the nodes in a node's index.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "AttDataFixture.h"

namespace {

using attdatatest::AddNode;
using attdatatest::ToVector;
using Names = std::vector<std::string>;

// 錦: a double-byte character whose second byte is the separator's byte.
const std::string kJin = "\xE5\x5C";

// A composite that answers a directory path of the test's choosing, so that
// every shape of path can be fed through the whole operation.
class CDirNode : public CXMLComposite {
public:
    // The argument is ignored, so the path under test reaches the operation unchanged, whatever
    // the node's real place in the tree.
    CString GetDir(const CString&) const override { return m_strDir; }
    CString m_strDir;
};

// A node that is no composite; the operation passes over it.
class CLeafNode : public CXMLBase {
public:
    // Four names, which would reduce to the entry c: a leaf that was not passed over would show up
    // in the list.
    CString GetDir(const CString&) const override { return "leaf\\a\\b\\c"; }
};

class TreePathsTest : public attdatatest::CAttDataTest {
protected:
    void SetUp() override
    {
        CAttDataTest::SetUp();
        Root()->SetNodeName("R");
        m_pData = AddDataNode("D");
        m_pStart = AddFolder(*m_pData, "F");
    }
    // Calls the operation on a list that already holds an entry, so a call that fails to empty it
    // shows up as a leftover "stale". The path is relative to the data node D.
    static Names Paths(const std::string& strPath, bool bExpected = true)
    {
        CStringArray arr;
        arr.Add("stale");
        EXPECT_EQ(KAQV::CIAttData::GetComTreePaths(arr, CString(strPath)), bExpected) << strPath;
        return ToVector(arr);
    }
    // The nodes may all be called "n", since the entries come from GetDir and not from the node
    // names.
    void AddDir(const std::string& strDir) { AddNode<CDirNode>(*m_pStart, "n")->m_strDir = CString(strDir); }

    CAttDataNode* m_pData = nullptr;
    CAttDataFold* m_pStart = nullptr;
};

struct CReduceCase {
    const char* m_pszLabel;
    std::string m_strDir;
    // Tells a path without an entry from one whose entry is the empty string; m_strEntry is not
    // looked at when this is false.
    bool m_bEntry;
    std::string m_strEntry;
};

void PrintTo(const CReduceCase& c, std::ostream* pOut) { *pOut << c.m_pszLabel; }

class ReduceTest : public TreePathsTest, public ::testing::WithParamInterface<CReduceCase> {};

TEST_P(ReduceTest, DirectoryPathGivesItsEntry)
{
    AddDir(GetParam().m_strDir);
    EXPECT_EQ(Paths("F"), GetParam().m_bEntry ? Names{GetParam().m_strEntry} : Names{});
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ReduceTest,
    ::testing::Values(CReduceCase{"One", "R", true, "R"}, CReduceCase{"Two", "R\\D", true, "D"},
                      CReduceCase{"Three", "R\\D\\F", false, ""},
                      CReduceCase{"Four", "R\\D\\F\\G", true, "G"},
                      CReduceCase{"Five", "R\\D\\F\\G\\H", true, "G\\H"},
                      CReduceCase{"Six", "R\\D\\F\\G\\H\\I", true, "G\\H"},
                      CReduceCase{"LeadingSeparator", "\\R\\D\\F\\G\\H", true, "\\R\\D\\F\\G\\H"},
                      CReduceCase{"LeadingSeparatorOnly", "\\", true, "\\"},
                      CReduceCase{"Empty", "", true, ""},
                      CReduceCase{"SeparatorAfterThird", "R\\D\\F\\", true, ""},
                      CReduceCase{"SeparatorAfterSecond", "R\\D\\", false, ""},
                      CReduceCase{"ThreeThenDoubleSeparator", "R\\D\\F\\\\H", true, "\\H"},
                      CReduceCase{"FourThenDoubleSeparator", "R\\D\\F\\G\\\\I", true, "G\\"},
                      CReduceCase{"DoubleByteFourth", "R\\D\\F\\" + kJin + "\\H", true, kJin + "\\H"},
                      CReduceCase{"DoubleByteFirst", "R" + kJin + "D\\F\\G\\H", true, "H"},
                      CReduceCase{"DoubleByteSixth", "R\\D\\F\\G\\" + kJin + "\\I", true, "G\\" + kJin}),
    [](const auto& info) { return std::string(info.param.m_pszLabel); });

TEST_F(TreePathsTest, RealTreeGivesTheFourthAndFifthNamesInIndexOrder)
{
    CAttDataFold* pG = AddFolder(*m_pStart, "G");
    CAttDataFold* pH = AddFolder(*pG, "H");
    AddItemWithCopies(*pH, "I");
    AddItem(*pG, "J");
    // Directory paths start at the root: R\D\F\G, R\D\F\G\H, R\D\F\G\H\I and
    // its three copies below, R\D\F\G\J.
    ASSERT_EQ(pG->GetDir(""), "R\\D\\F\\G");
    EXPECT_EQ(Paths("F"), (Names{"G", "G\\H", "G\\H", "G\\H", "G\\H", "G\\H", "G\\J"}));
}

TEST_F(TreePathsTest, RecordsOfNodesThatAreNoCompositesArePassedOver)
{
    AddDir("R\\D\\F\\G");
    // The leaf stands between two composites, so the expected K also shows that the loop goes on
    // after passing it over.
    ASSERT_TRUE(m_pStart->Add(new CLeafNode));
    AddDir("R\\D\\F\\K");
    EXPECT_EQ(Paths("F"), (Names{"G", "K"}));
}

// A start node with nothing below it is a success with no entries, unlike a path that cannot be
// found.
TEST_F(TreePathsTest, EmptyIndexGivesAnEmptyList) { EXPECT_EQ(Paths("F"), Names{}); }

TEST_F(TreePathsTest, PathThatNamesNothingFailsWithAnEmptyList)
{
    EXPECT_EQ(Paths("nothing", false), Names{});
}

TEST_F(TreePathsTest, NoDataNodeFailsWithAnEmptyList)
{
    ResetManager();
    // F exists, but directly below the root; finding it there would be wrong, since paths start at
    // the data node.
    AddFolder(*Root(), "F");
    EXPECT_EQ(Paths("F", false), Names{});
}

}  // namespace
