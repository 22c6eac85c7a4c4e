// Tree queries of the component tree facade: existence, the items below a
// folder, and the names of a node's children.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AttDataFixture.h"

namespace {

using attdatatest::AddNode;
using attdatatest::ToVector;
using Names = std::vector<std::string>;

// Runs the facade's tree queries on small trees and compares the whole answer, order included.
// SetUp creates the data node that the query paths start from; a test adds nodes below it and then
// asks through AllItems or SubNames. Both helpers pass in a list that is already filled, check the
// returned flag and hand the list back as names, so that one comparison covers emptying, contents
// and order. Tests that call ResetManager go on with a tree of their own and must not rely on
// m_pData.
class TreeQueryTest : public attdatatest::CAttDataTest {
protected:
    void SetUp() override
    {
        CAttDataTest::SetUp();
        m_pData = AddDataNode("Data");
    }
    // The list holds something before each call, so that emptying shows.
    static CStringArray Stale()
    {
        CStringArray arr;
        arr.Add("stale");
        return arr;
    }
    static Names AllItems(const std::string& strPath, bool bExpected = true)
    {
        CStringArray arr = Stale();
        EXPECT_EQ(KAQV::CIAttData::GetAllItem(CString(strPath), arr), bExpected) << strPath;
        return ToVector(arr);
    }
    static Names SubNames(const std::string& strPath, bool bExpected = true)
    {
        CStringArray arr = Stale();
        EXPECT_EQ(KAQV::CIAttData::GetSubNodeNames(CString(strPath), arr), bExpected) << strPath;
        return ToVector(arr);
    }

    CAttDataNode* m_pData = nullptr;
};

TEST_F(TreeQueryTest, ExistenceOfNodesOfEveryClass)
{
    CAttDataFold* pFolder = AddFolder(*m_pData, "F");
    AddItemWithCopies(*pFolder, "Q-1");
    // Q-1 alone is not found because a path must name every step from the data node down, and f is
    // not found because names are compared with their case.
    const struct {
        std::string m_strPath;
        bool m_bExists;
    } kCases[] = {{"F", true},       {"F\\Q-1", true}, {"F\\Q-1\\" + kaqvtest::Gbk("截面信息"), true},
                  {"F\\Q-2", false}, {"Q-1", false},   {"f", false}};
    for (const auto& c : kCases) {
        EXPECT_EQ(KAQV::CIAttData::IsExistNode(CString(c.m_strPath)), c.m_bExists) << c.m_strPath;
    }
}

TEST_F(TreeQueryTest, NothingExistsWithoutADataNode)
{
    ResetManager();
    // The folder is put below the root, so a lookup that fell back to the root would find it and
    // the test would fail.
    AddFolder(*Root(), "F");
    EXPECT_FALSE(KAQV::CIAttData::IsExistNode("F"));
    EXPECT_EQ(AllItems("F", false), Names{});
    EXPECT_EQ(SubNames("", false), Names{});
}

TEST_F(TreeQueryTest, AllItemOfAnItemIsItsPathAsGiven)
{
    AddItemWithCopies(*AddFolder(*m_pData, "F"), "Q-1");
    // The three nodes below the item are not listed; the answer is the one path that was asked
    // for.
    EXPECT_EQ(AllItems("F\\Q-1"), Names{"F\\Q-1"});
}

TEST_F(TreeQueryTest, AllItemListsNestedFoldersInPreOrder)
{
    CAttDataFold* pF = AddFolder(*m_pData, "F");
    AddItem(*pF, "a");
    CAttDataFold* pS = AddFolder(*pF, "S");
    AddItem(*pS, "x");
    CMyComposite* pDeep = AddNode<CMyComposite>(*pS, "T");  // a generic composite counts as a folder
    AddItem(*pDeep, "y");
    AddItem(*pS, "z");
    AddItem(*pF, "b");
    // The folders themselves give no entries. The contents of S stand between a and b, where S was
    // added, so the items must not be gathered level by level.
    EXPECT_EQ(AllItems("F"), (Names{"F\\a", "F\\S\\x", "F\\S\\T\\y", "F\\S\\z", "F\\b"}));
    EXPECT_EQ(AllItems("F\\S"), (Names{"F\\S\\x", "F\\S\\T\\y", "F\\S\\z"}));
}

TEST_F(TreeQueryTest, AllItemPassesOverWhatIsNeitherItemNorFolder)
{
    CAttDataFold* pF = AddFolder(*m_pData, "F");
    CAttDataNode* pOther = AddNode<CAttDataNode>(*pF, "N");  // its children are not visited
    AddItem(*pOther, "hidden");
    KAQV::CAttDataItem* pOuter = AddItemWithCopies(*pF, "outer");
    AddItem(*pOuter, "inner");  // an item below an item
    // Neither hidden nor inner may appear: the walk goes down through folders only, and an item
    // ends its branch.
    EXPECT_EQ(AllItems("F"), Names{"F\\outer"});
    EXPECT_EQ(AllItems("F\\outer"), Names{"F\\outer"});
}

TEST_F(TreeQueryTest, AllItemOfEmptySubFoldersIsEmpty)
{
    CAttDataFold* pF = AddFolder(*m_pData, "F");
    AddFolder(*pF, "A");
    AddFolder(*AddFolder(*pF, "B"), "C");
    // The call still answers true; an empty list alone does not mean failure.
    EXPECT_EQ(AllItems("F"), Names{});
}

TEST_F(TreeQueryTest, AllItemFailsOnOtherNodesAndEmptiesTheList)
{
    KAQV::CAttDataItem* pItem = AddItemWithCopies(*AddFolder(*m_pData, "F"), "Q-1");
    // The item now has an item among its children, yet its description node, being neither item
    // nor folder, must still be refused.
    AddItem(*pItem, "inner");
    EXPECT_EQ(AllItems("F\\Q-1\\" + kaqvtest::Gbk("属性描述"), false), Names{});
    EXPECT_EQ(AllItems("F\\nothing", false), Names{});
}

// A trailing separator names a child with an empty name, and the entries
// keep the path as given: two separators in a row.
TEST_F(TreeQueryTest, CallersPathIsThePrefixOfEveryEntry)
{
    CAttDataFold* pUnnamed = AddFolder(*AddFolder(*m_pData, "F"), "");
    AddItem(*pUnnamed, "a");
    AddItem(*AddFolder(*pUnnamed, "S"), "x");
    ASSERT_TRUE(KAQV::CIAttData::IsExistNode("F\\"));
    EXPECT_EQ(AllItems("F\\"), (Names{"F\\\\a", "F\\\\S\\x"}));
}

TEST_F(TreeQueryTest, AllItemWalksDeeplyNestedFolders)
{
    CXMLComposite* pParent = AddFolder(*m_pData, "F");
    std::string strExpected = "F";
    // A walk that called itself for each level would need 10000 nested calls here. The expected
    // path has 1 + 2 * 10000 + 5 = 20006 characters.
    constexpr int kDepth = 10000;
    for (int i = 0; i < kDepth; ++i) {
        pParent = AddFolder(*pParent, "d");
        strExpected += "\\d";
    }
    AddItem(*pParent, "leaf");
    EXPECT_EQ(AllItems("F"), Names{strExpected + "\\leaf"});
}

TEST_F(TreeQueryTest, SubNodeNamesOfTheDataNodeForTheEmptyPath)
{
    AddFolder(*m_pData, "10");
    AddFolder(*m_pData, "9");
    // Neither a sort by text (10, 2, 9) nor one by number (2, 9, 10) gives the order in which
    // these were added, so any sorting would show.
    AddFolder(*m_pData, "2");
    // Only folders: iterator order, unsorted.
    EXPECT_EQ(SubNames(""), (Names{"10", "9", "2"}));
}

TEST_F(TreeQueryTest, SubNodeNamesSortsAllNamesWhenOneChildIsAnItem)
{
    CAttDataFold* pF = AddFolder(*m_pData, "F");
    AddItem(*pF, "x10");
    AddFolder(*pF, "x9");
    AddItem(*pF, "x2");
    // Digits are compared by their value, since by text x10 would come first. The folder x9 is
    // sorted in among the items.
    EXPECT_EQ(SubNames("F"), (Names{"x2", "x9", "x10"}));
}

TEST_F(TreeQueryTest, SubNodeNamesListsEveryChildAndRepeats)
{
    CAttDataFold* pF = AddFolder(*m_pData, "F");
    AddItem(*pF, "b");
    AddItem(*pF, "a");
    AddItem(*pF, "b");
    // A child that is neither item nor folder is listed as well, unlike in GetAllItem.
    AddNode<CAttDataNode>(*pF, "c");
    EXPECT_EQ(SubNames("F"), (Names{"a", "b", "b", "c"}));
}

TEST_F(TreeQueryTest, SubNodeNamesOfAnItemSortsOnlyWhenAnItemIsBelowIt)
{
    KAQV::CAttDataItem* pItem = AddItemWithCopies(*m_pData, "Q");
    const Names copies = {kaqvtest::Gbk("属性描述"), kaqvtest::Gbk("截面信息"), kaqvtest::Gbk("默认定额库")};
    EXPECT_EQ(SubNames("Q"), copies);
    // A single item among the children switches sorting on for all of them, so the three system
    // nodes change their order too.
    AddItem(*pItem, "0");
    // Double-byte characters by their bytes: 截 (BD D8), 默 (C4 AC), 属 (CA F4).
    EXPECT_EQ(SubNames("Q"), (Names{"0", kaqvtest::Gbk("截面信息"), kaqvtest::Gbk("默认定额库"),
                                    kaqvtest::Gbk("属性描述")}));
}

TEST_F(TreeQueryTest, SubNodeNamesOfAChildlessNodeIsEmpty)
{
    AddFolder(*m_pData, "F");
    EXPECT_EQ(SubNames("F"), Names{});
    // The flag tells the two empty answers apart: true for a node without children, false for a
    // path that names nothing.
    EXPECT_EQ(SubNames("nothing", false), Names{});
}

TEST_F(TreeQueryTest, SubNodeNamesInTheExchangeSortsOrderOfEqualNames)
{
    CAttDataFold* pF = AddFolder(*m_pData, "F");
    AddItem(*pF, "a1");
    AddItem(*pF, "a01");
    AddItem(*pF, "a");
    // When a1 and a01 compare as equal, an exchange sort swaps a1 with the a at the end and so
    // leaves a01 in front of a1; a stable sort would keep a1 first.
    EXPECT_EQ(SubNames("F"), (Names{"a", "a01", "a1"}));
}

TEST_F(TreeQueryTest, ExampleProjectListsItsItems)
{
    ResetManager();
    ASSERT_TRUE(KAQV::CIAttDataFile::Open(CString(kaqvtest::SourcePath("examples/project.xml"))));
    const std::string strColumns = kaqvtest::Gbk("柱\\框架柱");
    // The same three items in two orders: the names are sorted by number here, while GetAllItem
    // below keeps the order of the tree.
    EXPECT_EQ(SubNames(strColumns), (Names{"KZ-1", "KZ-2", "KZ-10"}));
    EXPECT_EQ(AllItems(strColumns),
              (Names{strColumns + "\\KZ-10", strColumns + "\\KZ-2", strColumns + "\\KZ-1"}));
    EXPECT_EQ(AllItems(kaqvtest::Gbk("墙")).size(), 5u);
}

}  // namespace
