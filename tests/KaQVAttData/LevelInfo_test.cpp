// Level records of an item, and the conversion between component paths and
// index paths, on a tree built in code (node indexes after the '#'):
//
//   Data
//     Walls #1 (folder; defined, index 1)
//       Outer #2 (folder; defined, index 2)
//         Brick #7 (item)
//       Stone #3, NoIdx #"" (items), 昞 #9 (item; the name ends in the byte 0x5C)
//       Dup1 #8, Dup2 #8 (items with one node index)
//     Top #5 (item directly below the data node)
//     Plain #4 (folder; not defined)
//       Thing #6, Bare #10 (items; Bare without children)
//     "" #11 (folder with an empty name, so that paths starting with "\\" resolve)
//       Top #7 (item)
// Below Walls, index 2 belongs to the folder Outer only. The definitions' top
// folder is named Sys.
// and, for the round trip, examples/project.xml with examples/sysdata.xml.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "FacadeTree.h"

namespace {

using attdatatest::AddNode;
using attdatatest::ToArray;
using attdatatest::ToVector;
using KAQV::CInterItem;
using Strings = std::vector<std::string>;

// Fixture for every test of this file. SetUp runs again for each test and each parameter row, so a
// test may rename nodes or replace Brick's list without affecting the next one. The parameterized
// suites derive from it and add only their case type.
class LevelInfoTest : public facadetest::CFacadeTest {
protected:
    void SetUp() override
    {
        CFacadeTest::SetUp();
        CAttDataNode* pData = AddDataNode();
        CAttDataFold* pWalls = AddNode<CAttDataFold>(*pData, "Walls", "1");
        CAttDataFold* pOuter = AddNode<CAttDataFold>(*pWalls, "Outer", "2");
        // The helper gives Brick the children that SetBrickList writes to. It is called without a
        // node index, so index 7, which the path cases expect, is set separately.
        m_pBrick = AddItemWithCopies(*pOuter, "Brick");
        m_pBrick->SetNodeIndex("7");
        AddNode<KAQV::CAttDataItem>(*pWalls, "Stone", "3");
        // An item that exists but has no index. GetIndexPath must fail for it instead of answering
        // a path that ends in a separator.
        AddNode<KAQV::CAttDataItem>(*pWalls, "NoIdx", "");
        // The second byte of this name equals the path separator. A split that searched single
        // bytes would cut the character in half and find neither folder nor item.
        AddNode<KAQV::CAttDataItem>(*pWalls, kaqvtest::Gbk("昞"), "9");
        // Dup1 must stay ahead of Dup2: both have index 8, and the lookup by index answers the
        // first in child order.
        m_pDup1 = AddNode<KAQV::CAttDataItem>(*pWalls, "Dup1", "8");
        AddNode<KAQV::CAttDataItem>(*pWalls, "Dup2", "8");
        AddNode<KAQV::CAttDataItem>(*pData, "Top", "5");
        CAttDataFold* pPlain = AddNode<CAttDataFold>(*pData, "Plain", "4");
        AddNode<KAQV::CAttDataItem>(*pPlain, "Thing", "6");
        // Bare has no description child, so GetObjLevelInfo finds the item but no attribute list.
        m_pBare = AddNode<KAQV::CAttDataItem>(*pPlain, "Bare", "10");
        CAttDataFold* pNameless = AddNode<CAttDataFold>(*pData, "", "11");
        AddNode<KAQV::CAttDataItem>(*pNameless, "Top", "7");

        KAQV::CISysdata::SetTopName("Sys");
        // Walls is defined before Outer, which is placed below it. Plain stays out on purpose: its
        // node has index 4, but the conversion cases need a folder that the definitions do not
        // know.
        Define("", "Walls", "1");
        Define("Walls", "Outer", "2");
    }

    // Replaces the attribute list in the description object, which has to be Brick's first child.
    // The strings are stored as given, so the caller converts them to GBK first.
    void SetBrickList(const Strings& arrList)
    {
        KindCast<CItemAttDesc>(m_pBrick->GetChildAt(0))->SetAttList(ToArray(arrList));
    }

    KAQV::CAttDataItem* m_pBrick = nullptr;
    KAQV::CAttDataItem* m_pDup1 = nullptr;
    KAQV::CAttDataItem* m_pBare = nullptr;
};

// ---- GetObjLevelInfo ----

struct CLevelCase {
    const char* m_pszLabel;
    Strings m_arrList;             // the item's attribute list (UTF-8)
    // Zero-based record numbers. Record n covers the entries 4n to 4n+3 of the list, so record 2
    // is entries 8 to 11.
    std::vector<int> m_arrPicked;  // the records expected in arrInfo
    friend void PrintTo(const CLevelCase& c, std::ostream* pOut) { *pOut << c.m_pszLabel; }
};

// The table is a local static, built on the first call, so it is complete whenever the suite
// registration asks for it.
const std::vector<CLevelCase>& LevelCases()
{
    // A record counts when its first entry is exactly "1" and its fourth contains "LE_" in
    // capitals, starting at a character boundary. In the first case the flags are 1, 2, 1 and all
    // marks fit, which leaves records 0 and 2. In NineEntries the last "1" begins a record without
    // its other three entries and is ignored.
    static const std::vector<CLevelCase> s_cases = {
        {"FlagOneOtherOne", {"1", "a", "x", "LE_A", "2", "b", "y", "LE_B", "1", "c", "z", "LE_C"}, {0, 2}},
        {"MarkInTheMiddle", {"1", "a", "x", "ADJ_LE_TOP", "0", "b", "y", "ADJ_LE_TOP"}, {0}},
        {"FlagWithSpace", {"1 ", "a", "x", "LE_A", " 1", "b", "y", "LE_B", "1", "c", "z", "LE_C"}, {2}},
        {"NineEntries", {"1", "a", "x", "LE_A", "1", "b", "y", "LE_B", "1"}, {0, 1}},
        {"MarkCaseDiffers", {"1", "a", "x", "le_a", "1", "b", "y", "Le_B"}, {}},
        {"MarkInsideACharacter", {"1", "a", "x", "丩E_", "1", "b", "y", "丩LE_"}, {1}},  // 丩 ends in 'L'
        {"GbkEntriesCopied", {"1", "底标高", "层底", "LE_底", "0", "b", "y", "K"}, {0}},
        {"NoneSelected", {"0", "a", "x", "LE_A", "1", "b", "y", "KEY"}, {}},
        {"EmptyList", {}, {}},
        {"FlagOnlyInOtherEntry", {"0", "1", "x", "LE_A"}, {}},
    };
    return s_cases;
}

class LevelCaseTest : public LevelInfoTest, public ::testing::WithParamInterface<CLevelCase> {};

// The expected list is cut out of the same converted entries that go into Brick, so picked records
// must come back complete, unchanged and in list order.
TEST_P(LevelCaseTest, PicksFlagOneRecordsWithTheMark)
{
    Strings arrList;
    for (const std::string& str : GetParam().m_arrList) {
        arrList.push_back(kaqvtest::Gbk(str));
    }
    SetBrickList(arrList);
    Strings arrExpected;
    for (int nRecord : GetParam().m_arrPicked) {
        for (int j = 0; j < 4; ++j) {
            arrExpected.push_back(arrList[static_cast<size_t>(nRecord * 4 + j)]);
        }
    }
    // The array starts with an entry that belongs to no record. It must be gone afterwards, also
    // when nothing is picked, and the return value tells just whether a record was found.
    CStringArray arrInfo = ToArray({"stale"});
    EXPECT_EQ(CInterItem::GetObjLevelInfo("Walls\\Outer\\Brick", arrInfo), !arrExpected.empty());
    EXPECT_EQ(ToVector(arrInfo), arrExpected);
}

INSTANTIATE_TEST_SUITE_P(Lists, LevelCaseTest, ::testing::ValuesIn(LevelCases()),
                         [](const auto& info) { return std::string(info.param.m_pszLabel); });

TEST_F(LevelInfoTest, NoDescriptionOrNoItemEmptiesTheList)
{
    // In turn an item without a description, a folder, an unknown name and the empty path. The
    // array is preset with a record that would qualify, so forgetting to empty it would show.
    for (const char* pszPath : {"Plain\\Bare", "Walls\\Outer", "Walls\\Nothing", ""}) {
        CStringArray arrInfo = ToArray({"1", "a", "x", "LE_A"});
        EXPECT_FALSE(CInterItem::GetObjLevelInfo(pszPath, arrInfo)) << pszPath;
        EXPECT_TRUE(arrInfo.IsEmpty()) << pszPath;
    }
}

// ---- GetIndexPath ----

struct CPathCase {
    const char* m_pszLabel;
    // The direction depends on the table: component names in kIndexCases, node indexes in
    // kNameCases.
    const char* m_pszFrom;  // UTF-8
    const char* m_pszTo;    // UTF-8; "" for failure
    friend void PrintTo(const CPathCase& c, std::ostream* pOut) { *pOut << c.m_pszLabel; }
};

// The folder part is converted through the definitions, not through the indexes of the folder
// nodes. Plain\Thing shows this: the node Plain has index 4, yet the answer is "\6", an empty head
// and the item's index. A path without a folder part, or with an empty one, gives "".
const CPathCase kIndexCases[] = {
    {"TwoFolders", "Walls\\Outer\\Brick", "1\\2\\7"},
    {"OneFolder", "Walls\\Stone", "1\\3"},
    {"NameEndingInBackslashByte", "Walls\\昞", "1\\9"},
    {"DirectlyBelowDataNode", "Top", ""},
    {"LastSeparatorFirst", "\\Top", ""},
    {"EmptyNodeIndex", "Walls\\NoIdx", ""},
    {"NoSuchItem", "Walls\\Nothing", ""},
    {"Folder", "Walls\\Outer", ""},
    {"UndefinedFolderGivesEmptyHead", "Plain\\Thing", "\\6"},
    {"FirstOfTwoSameNames", "Walls\\Dup1", "1\\8"},
};

class IndexPathTest : public LevelInfoTest, public ::testing::WithParamInterface<CPathCase> {};

TEST_P(IndexPathTest, ConvertsTheFolderAndAppendsTheNodeIndex)
{
    EXPECT_EQ(CInterItem::GetIndexPath(CString(kaqvtest::Gbk(GetParam().m_pszFrom))).Str(),
              kaqvtest::Gbk(GetParam().m_pszTo));
}

INSTANTIATE_TEST_SUITE_P(Paths, IndexPathTest, ::testing::ValuesIn(kIndexCases),
                         [](const auto& info) { return std::string(info.param.m_pszLabel); });

// ---- GetNamePath ----

const CPathCase kNameCases[] = {
    {"TwoFolders", "1\\2\\7", "Walls\\Outer\\Brick"},
    {"OneFolder", "1\\3", "Walls\\Stone"},
    {"NameEndingInBackslashByte", "1\\9", "Walls\\昞"},
    {"SameIndexFirstWins", "1\\8", "Walls\\Dup1"},
    {"EndsInSeparator", "1\\2\\", ""},
    {"IndexOfAFolderOnly", "1\\2", ""},
    {"NoSeparator", "7", ""},
    {"SeparatorFirst", "\\7", ""},
    {"UndefinedIndex", "9\\6", ""},
    // An unconvertible head converts to "", which names the nameless folder.
    {"UndefinedIndexLandsOnTheNamelessFolder", "9\\7", "\\Top"},
    {"NoItemWithThatIndex", "1\\2\\8", ""},
};

class NamePathTest : public LevelInfoTest, public ::testing::WithParamInterface<CPathCase> {};

// The item is searched only in the folder that the head leads to: "1\2\8" fails although index 8
// exists one level up in Walls. With "9\7" and "9\6" the head is unknown and becomes the empty
// name; the nameless folder has an item 7 but no item 6, so only the first succeeds.
TEST_P(NamePathTest, ConvertsTheFolderAndFindsTheItemByIndex)
{
    EXPECT_EQ(CInterItem::GetNamePath(CString(kaqvtest::Gbk(GetParam().m_pszFrom))).Str(),
              kaqvtest::Gbk(GetParam().m_pszTo));
}

INSTANTIATE_TEST_SUITE_P(Paths, NamePathTest, ::testing::ValuesIn(kNameCases),
                         [](const auto& info) { return std::string(info.param.m_pszLabel); });

// After the renaming, Dup2 comes first by name but Dup1's node is still the first child, so the
// answer must not depend on name order.
TEST_F(LevelInfoTest, SameIndexAnswersTheFirstItemInChildOrder)
{
    m_pDup1->SetNodeName("Renamed");
    EXPECT_EQ(CInterItem::GetNamePath("1\\8"), "Walls\\Renamed");
}

// ---- both directions on every item of the example project ----

// Component paths of every item below pNode (itself at strPath), pre-order.
void CollectItems(CXMLBase* pNode, const std::string& strPath, Strings& arrPaths)
{
    // A node that is not a composite has no children to visit, which ends the recursion.
    auto* pComposite = KindCast<CXMLComposite>(pNode);
    if (pComposite == nullptr) {
        return;
    }
    for (int i = 0; i < pComposite->GetChildCount(); ++i) {
        CXMLBase* pChild = pComposite->GetChildAt(i);
        // The first level gets no leading separator, because the data node itself is not part of a
        // component path.
        const std::string strChild = (strPath.empty() ? "" : strPath + "\\") + pChild->GetNodeName().Str();
        if (KindCast<KAQV::CAttDataItem>(pChild) != nullptr) {
            arrPaths.push_back(strChild);
        }
        // Items are descended into as well, so an item nested in another one would also be listed.
        CollectItems(pChild, strChild, arrPaths);
    }
}

TEST_F(LevelInfoTest, IndexAndNamePathsAreInverseOnTheExampleProject)
{
    Reset();
    ASSERT_TRUE(KAQV::CISysdata::LoadDefinitions(CString(kaqvtest::SourcePath("examples/sysdata.xml"))));
    ASSERT_TRUE(KAQV::CIAttDataFile::Open(CString(kaqvtest::SourcePath("examples/project.xml"))));
    Strings arrItems;
    CollectItems(Mng()->GetDataNode(), "", arrItems);
    ASSERT_FALSE(arrItems.empty());
    int nConverted = 0;
    for (const std::string& strItem : arrItems) {
        const CString strIndexPath = CInterItem::GetIndexPath(CString(strItem));
        // An item directly below the data node has no folder to convert. Its index path is "", as
        // for Top above, so there is nothing to convert back.
        if (strItem.find('\\') == std::string::npos) {
            EXPECT_EQ(strIndexPath, "") << kaqvtest::Utf8(strItem);
            continue;
        }
        ASSERT_NE(strIndexPath, "") << kaqvtest::Utf8(strItem);
        EXPECT_EQ(CInterItem::GetNamePath(strIndexPath).Str(), strItem) << kaqvtest::Utf8(strItem);
        ++nConverted;
    }
    // Without this check a project whose items all lie on the first level would pass without a
    // single round trip.
    EXPECT_GT(nConverted, 0);
}

}  // namespace
