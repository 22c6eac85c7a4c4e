// Component paths to nodes: the data node, items by path, nodes of any class
// by path, and the full paths handed to the document.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "AttDataFixture.h"
#include "KaQVAttData/manager/FullPath.h"

namespace {

using attdatatest::AddNode;

// 錦: a double-byte character whose second byte is the separator's byte.
const std::string kJin = "\xE5\x5C";

class PathResolutionTest : public attdatatest::CAttDataTest {
protected:
    // Data\Walls\Outer\Brick, with a system copy below the item.
    void BuildWalls()
    {
        m_pData = AddDataNode("Data");
        m_pWalls = AddFolder(*m_pData, "Walls");
        m_pOuter = AddFolder(*m_pWalls, "Outer");
        m_pBrick = AddItemWithCopies(*m_pOuter, "Brick 240");
    }

    CAttDataNode* m_pData = nullptr;
    CAttDataFold* m_pWalls = nullptr;
    CAttDataFold* m_pOuter = nullptr;
    KAQV::CAttDataItem* m_pBrick = nullptr;
};

TEST_F(PathResolutionTest, NothingResolvesBeforeAnyFileIsOpened)
{
    for (const char* pszPath : {"", "a", "a\\b", "\\"}) {
        EXPECT_EQ(Mng()->GetDataItem(pszPath), nullptr) << pszPath;
        EXPECT_EQ(Mng()->GetAttItem(pszPath), nullptr) << pszPath;
    }
    EXPECT_EQ(Mng()->GetDataNode(), nullptr);
}

TEST_F(PathResolutionTest, DataNodeIsTheFirstDataNodeAmongTheRootsChildren)
{
    AddFolder(*Root(), "Data");  // same name, not a data node
    CAttDataNode* pFirst = AddDataNode("First");
    CAttDataNode* pSecond = AddDataNode("Second");
    AddItem(*pSecond, "x");
    EXPECT_EQ(Mng()->GetDataNode(), pFirst);
    // Only the first is ever used.
    EXPECT_EQ(Mng()->GetDataItem("x"), nullptr);
    EXPECT_EQ(Mng()->GetAttItem("x"), nullptr);
    AddItem(*pFirst, "x");
    EXPECT_NE(Mng()->GetDataItem("x"), nullptr);
}

TEST_F(PathResolutionTest, ComponentPathsResolveBelowTheDataNode)
{
    BuildWalls();
    EXPECT_EQ(Mng()->GetDataItem("Walls\\Outer\\Brick 240"), m_pBrick);
    EXPECT_EQ(Mng()->GetAttItem("Walls\\Outer\\Brick 240"), m_pBrick);
    EXPECT_EQ(Mng()->GetAttItem("Walls\\Outer"), m_pOuter);
    EXPECT_EQ(Mng()->GetAttItem("Walls"), m_pWalls);
    // The data node's own name is no part of a component path.
    EXPECT_EQ(Mng()->GetDataItem("Data\\Walls\\Outer\\Brick 240"), nullptr);
}

TEST_F(PathResolutionTest, OneNameNamesAChildOfTheDataNode)
{
    m_pData = AddDataNode("Data");
    KAQV::CAttDataItem* pItem = AddItem(*m_pData, "Q-1");
    EXPECT_EQ(Mng()->GetDataItem("Q-1"), pItem);
    EXPECT_EQ(Mng()->GetAttItem("Q-1"), pItem);
}

TEST_F(PathResolutionTest, FolderPathGivesNoItemButTheFolderNode)
{
    BuildWalls();
    EXPECT_EQ(Mng()->GetDataItem("Walls\\Outer"), nullptr);
    EXPECT_EQ(Mng()->GetAttItem("Walls\\Outer"), m_pOuter);
}

TEST_F(PathResolutionTest, SystemCopyIsANodeButNoItem)
{
    BuildWalls();
    const std::string strCopy = "Walls\\Outer\\Brick 240\\" + kaqvtest::Gbk("属性描述");
    EXPECT_EQ(Mng()->GetDataItem(CString(strCopy)), nullptr);
    CXMLBase* pCopy = Mng()->GetAttItem(CString(strCopy));
    ASSERT_NE(pCopy, nullptr);
    EXPECT_TRUE(pCopy->IsKindOf(CItemAttDesc::GetThisClass()));
}

TEST_F(PathResolutionTest, EmptyOrTrailingSeparatorGivesNoItem)
{
    BuildWalls();
    EXPECT_EQ(Mng()->GetDataItem(""), nullptr);
    EXPECT_EQ(Mng()->GetDataItem("Walls\\Outer\\"), nullptr);
    EXPECT_EQ(Mng()->GetDataItem("Walls\\Outer\\Brick 240\\"), nullptr);
}

// For the empty path the document is asked for the data node's name and one
// separator, whatever it answers for that.
TEST_F(PathResolutionTest, EmptyPathAsksTheDocumentForDataNameAndSeparator)
{
    BuildWalls();
    EXPECT_EQ(Mng()->GetAttItem(""), Mng()->GetTopXML()->GetNodeItem("Data\\", true));
    EXPECT_EQ(Mng()->GetAttItem("Walls\\"), Mng()->GetTopXML()->GetNodeItem("Data\\Walls\\", true));
}

struct CSiblingCase {
    const char* m_pszLabel;
    bool m_bFolderFirst;  // a folder of the same name stands before the item
    bool m_bFolderAfter;  // ... or after it
    int m_nItems;         // items of that name
};

void PrintTo(const CSiblingCase& c, std::ostream* pOut) { *pOut << c.m_pszLabel; }

class SiblingTest : public PathResolutionTest, public ::testing::WithParamInterface<CSiblingCase> {};

// The first item of the name in child order, nodes of other classes passed over.
TEST_P(SiblingTest, FirstItemOfTheNameWins)
{
    m_pData = AddDataNode("Data");
    CAttDataFold* pParent = AddFolder(*m_pData, "F");
    AddItem(*pParent, "other");
    if (GetParam().m_bFolderFirst) AddFolder(*pParent, "x");
    KAQV::CAttDataItem* pFirst = nullptr;
    for (int i = 0; i < GetParam().m_nItems; ++i) {
        KAQV::CAttDataItem* pItem = AddItem(*pParent, "x");
        if (pFirst == nullptr) pFirst = pItem;
    }
    if (GetParam().m_bFolderAfter) AddFolder(*pParent, "x");
    EXPECT_EQ(Mng()->GetDataItem("F\\x"), pFirst);
}

INSTANTIATE_TEST_SUITE_P(Siblings, SiblingTest,
                         ::testing::Values(CSiblingCase{"ItemBehindFolder", true, false, 1},
                                           CSiblingCase{"ItemBeforeFolder", false, true, 1},
                                           CSiblingCase{"TwoItems", false, false, 2},
                                           CSiblingCase{"FolderThenTwoItems", true, false, 2},
                                           CSiblingCase{"OnlyAFolder", true, false, 0}),
                         [](const auto& info) { return std::string(info.param.m_pszLabel); });

TEST_F(PathResolutionTest, NamesThatDifferInCaseDoNotMatch)
{
    m_pData = AddDataNode("Data");
    CAttDataFold* pFolder = AddFolder(*m_pData, "F");
    KAQV::CAttDataItem* pUpper = AddItem(*pFolder, "KZ-1");
    EXPECT_EQ(Mng()->GetDataItem("F\\kz-1"), nullptr);
    EXPECT_EQ(Mng()->GetDataItem("F\\KZ-1"), pUpper);
}

// A byte 0x5C inside a double-byte character is no separator: the split is
// made at the true separator before it.
TEST_F(PathResolutionTest, DoubleByteCharacterEndingInSeparatorByteIsNotSplit)
{
    m_pData = AddDataNode("Data");
    CAttDataFold* pFolder = AddFolder(*m_pData, "F");
    const std::string kNames[] = {kJin, "a" + kJin, kJin + "1", "x" + kJin + "y" + kJin};
    for (const std::string& strName : kNames) {
        KAQV::CAttDataItem* pItem = AddItem(*pFolder, strName);
        EXPECT_EQ(Mng()->GetDataItem(CString("F\\" + strName)), pItem) << kaqvtest::Utf8(strName);
    }
    // The same for a folder whose name ends in such a character.
    CAttDataFold* pJinFolder = AddFolder(*m_pData, "F" + kJin);
    KAQV::CAttDataItem* pInner = AddItem(*pJinFolder, "i");
    EXPECT_EQ(Mng()->GetDataItem(CString("F" + kJin + "\\i")), pInner);
}

TEST_F(PathResolutionTest, DataNodeWithAnEmptyNameAndOneNameGivesNoItem)
{
    m_pData = AddDataNode("");
    AddItem(*m_pData, "x");
    // "\x": the parent path before the only separator is empty.
    EXPECT_EQ(Mng()->GetDataItem("x"), nullptr);
}

TEST_F(PathResolutionTest, FullPathKeepsTheComponentPathUnchanged)
{
    m_pData = AddDataNode("Data");
    const struct {
        const char* m_pszPath;
        const char* m_pszFull;
    } kCases[] = {{"", "Data\\"},
                  {"a", "Data\\a"},
                  {"a\\\\b", "Data\\a\\\\b"},
                  {"\\a\\", "Data\\\\a\\"},
                  {" a ", "Data\\ a "}};
    for (const auto& c : kCases) {
        EXPECT_EQ(KAQV::Paths::MakeFullPath(*m_pData, c.m_pszPath), c.m_pszFull) << c.m_pszPath;
    }
}

TEST_F(PathResolutionTest, ResolveNodeFindsNodesOfAnyClass)
{
    BuildWalls();
    EXPECT_EQ(KAQV::Paths::ResolveNode("Walls\\Outer\\Brick 240"), m_pBrick);
    EXPECT_EQ(KAQV::Paths::ResolveNode("Walls\\Outer"), m_pOuter);
    EXPECT_EQ(KAQV::Paths::ResolveNode("Walls\\Nothing"), nullptr);
}

TEST_F(PathResolutionTest, ExampleProjectResolves)
{
    ASSERT_TRUE(KAQV::CIAttDataFile::Open(CString(kaqvtest::SourcePath("examples/project.xml"))));
    const std::string strPath = kaqvtest::Gbk("柱\\框架柱\\KZ-10");
    KAQV::CAttDataItem* pItem = Mng()->GetDataItem(CString(strPath));
    ASSERT_NE(pItem, nullptr);
    EXPECT_EQ(pItem->GetItemName(), CString(kaqvtest::Gbk("构件")));
    EXPECT_EQ(Mng()->GetAttItem(CString(strPath)), pItem);
    EXPECT_EQ(Mng()->GetDataItem(CString(kaqvtest::Gbk("柱\\框架柱"))), nullptr);
}

}  // namespace
