// The node-keyed answers behind the facades: asked by the node, they give
// what the facades give for its path, and also for nodes no path reaches.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "FacadeTree.h"
#include "KaQVAttData/facade/NodeFacts.h"
#include "KaQVAttData/facade/NodeNameOrder.h"

namespace {

using attdatatest::AddNode;
using attdatatest::ToArray;
using attdatatest::ToVector;
using KAQV::CIAttData;
using KAQV::CInterItem;
using Names = std::vector<std::string>;

// Builds small trees of folders and items and puts the same question twice: to a function that
// takes the node and to the facade call that takes its path. The two answers must agree, and rows
// for null, the root, leaves or folders pin what the node functions give in the odd cases. Output
// arrays and structs are often filled with stale content beforehand, so that a replaced result can
// be told from an untouched one.
class NodeFactsTest : public facadetest::CWallsTest {};

// The exchange sort (for each i, for each j > i, swap when entry i compares
// above entry j) on the nodes themselves, so that equal names keep track of
// which node is which.
std::vector<CXMLBase*> ExchangeSorted(std::vector<CXMLBase*> arrNodes)
{
    // Equal names can change places here, so a stable sort is no substitute. With b, b', a and a
    // ranking lowest, i = 0 swaps b with a and leaves a, b', b: the two equal nodes end up
    // reversed.
    for (size_t i = 0; i < arrNodes.size(); ++i) {
        for (size_t j = i + 1; j < arrNodes.size(); ++j) {
            if (KAQV::CompareNodeNames(arrNodes[i]->NodeName(), arrNodes[j]->NodeName()) > 0)
                std::swap(arrNodes[i], arrNodes[j]);
        }
    }
    return arrNodes;
}

// One set of children for folder F, added in the listed order. A single item among them makes the
// expected order sorted, folders included; folders alone stay as added.
struct COrderCase {
    const char* m_pszLabel;
    std::vector<std::pair<std::string, bool>> m_arrChildren;  // name, an item (else a folder)
};

const COrderCase kOrderCases[] = {
    {"EqualDigitRuns", {{"a1", true}, {"a01", true}, {"0", true}}},
    {"EqualAndCaseApart", {{"b2", true}, {"B2", true}, {"b02", true}}},
    {"RepeatedNames", {{"x", true}, {"x", true}, {"x01", false}, {"x1", true}, {"x", false}}},
    {"FoldersOnlyKeepChildOrder", {{"10", false}, {"9", false}, {"2", false}}},
    {"FolderAmongItems", {{"x10", true}, {"x9", false}, {"x2", true}, {"x-1", true}, {"x_1", false}}},
    {"Empty", {}},
};

class SubNodesOrderTest : public NodeFactsTest, public ::testing::WithParamInterface<COrderCase> {};

TEST_P(SubNodesOrderTest, IsTheOrderOfGetSubNodeNames)
{
    CAttDataFold* pF = AddNode<CAttDataFold>(*m_pData, "F");
    std::vector<CXMLBase*> arrAdded;
    bool bHoldsItems = false;
    for (const auto& [strName, bItem] : GetParam().m_arrChildren) {
        bHoldsItems = bHoldsItems || bItem;
        // The cast gives both branches a common pointer type; an item pointer and a folder pointer
        // do not convert to each other.
        arrAdded.push_back(bItem ? static_cast<CXMLBase*>(AddNode<KAQV::CAttDataItem>(*pF, strName))
                                 : AddNode<CAttDataFold>(*pF, strName));
    }
    std::vector<CXMLBase*> arrNodes = {m_pBrick};  // filled before: must be replaced
    ASSERT_TRUE(KAQV::SubNodesOf(pF, arrNodes));
    // Compares pointers, not names, so two nodes of the same name in the wrong order fail too; the
    // facade's names below could not show that.
    EXPECT_EQ(arrNodes, bHoldsItems ? ExchangeSorted(arrAdded) : arrAdded);
    CStringArray arrNames;
    ASSERT_TRUE(CIAttData::GetSubNodeNames("F", arrNames));
    Names names;
    for (CXMLBase* pNode : arrNodes) names.push_back(pNode->NodeName().Str());
    EXPECT_EQ(names, ToVector(arrNames));
}

INSTANTIATE_TEST_SUITE_P(NodeFacts, SubNodesOrderTest, ::testing::ValuesIn(kOrderCases),
                         [](const auto& info) { return std::string(info.param.m_pszLabel); });

TEST_F(NodeFactsTest, SubNodesOfALeafOrNothingFailsEmpty)
{
    facadetest::CLeafNode leaf;
    for (CXMLBase* pNode : {static_cast<CXMLBase*>(&leaf), static_cast<CXMLBase*>(nullptr)}) {
        std::vector<CXMLBase*> arrNodes = {m_pBrick};
        EXPECT_FALSE(KAQV::SubNodesOf(pNode, arrNodes));
        EXPECT_TRUE(arrNodes.empty());
    }
}

TEST_F(NodeFactsTest, ComponentPathsFromBelowTheDataNode)
{
    CAttDataFold* pOdd = AddNode<CAttDataFold>(*m_pOuter, "a\\b");  // no path can name it
    // The data node and the root both give no names; only the returned bool tells that component
    // paths start at the first and that the second lies above them.
    const struct {
        CXMLBase* m_pNode;
        bool m_bBelowData;
        Names m_names;
    } kCases[] = {
        {m_pBrick, true, {"Walls", "Brick"}},
        {pOdd, true, {"Walls", "Outer", "a\\b"}},
        {m_pData, true, {}},
        {Root(), false, {}},
        {nullptr, false, {}},
    };
    for (const auto& c : kCases) {
        CStringArray arrNames = ToArray({"stale"});
        EXPECT_EQ(KAQV::ComponentNamesOf(c.m_pNode, arrNames), c.m_bBelowData);
        EXPECT_EQ(ToVector(arrNames), c.m_names);
        std::string strJoined;
        // Joining loses the borders between names: pOdd gives Walls\Outer\a\b, which reads as four
        // components, while the array still holds three.
        for (const std::string& strName : c.m_names) strJoined += (strJoined.empty() ? "" : "\\") + strName;
        EXPECT_EQ(KAQV::ComponentPathOf(c.m_pNode).Str(), strJoined);
    }
    EXPECT_EQ(KAQV::ComponentPathOf(m_pBrick), CString("Walls\\Brick"));
}

TEST_F(NodeFactsTest, ColoursAndCodesAreTheFacadesAnswers)
{
    Define("", "Walls", "1", "", 3, 4);
    // Set on Outer alone and only for the detail colour, so its main colour still comes from the
    // definitions: 12 and 4.
    m_pOuter->SetAttText("ColorIndex", "12");
    m_pOuter->SetAttText("DeLibCode_QD", "Q9");
    m_pOuter->SetAttText("DeLibCode_DE", "D9");
    const struct {
        CXMLBase* m_pNode;
        const char* m_pszPath;
        int m_nDetail;
        int m_nMain;
        const char* m_pszQd;
    } kCases[] = {
        {m_pWalls, "Walls", 3, 4, ""},            // the definitions' defaults
        {m_pOuter, "Walls\\Outer", 12, 4, "Q9"},  // stored beats the default
        {m_pPlain, "Plain", 7, 7, ""},            // neither
        {m_pBrick, "Walls\\Brick", 7, 7, ""},     // no folder: the definitions are not asked
        {nullptr, "Walls", 7, 7, ""},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(KAQV::DetailColorOf(c.m_pNode, c.m_pszPath), c.m_nDetail) << c.m_pszPath;
        EXPECT_EQ(KAQV::MainColorOf(c.m_pNode, c.m_pszPath), c.m_nMain) << c.m_pszPath;
        EXPECT_EQ(KAQV::DeLibCodeOf(c.m_pNode, true).Str(), c.m_pszQd) << c.m_pszPath;
        // Without a node the answer is the fallback 7, yet the facade would find the real Walls
        // folder by this path and answer 3 and 4, so the comparison stops here.
        if (c.m_pNode == nullptr) continue;
        EXPECT_EQ(CIAttData::GetDetailColorIndex(c.m_pszPath), c.m_nDetail) << c.m_pszPath;
        EXPECT_EQ(CIAttData::GetDetailColorIndex_Main(c.m_pszPath), c.m_nMain) << c.m_pszPath;
        EXPECT_EQ(CIAttData::GetDeLibCode(c.m_pszPath, true).Str(), c.m_pszQd) << c.m_pszPath;
    }
    EXPECT_EQ(KAQV::DeLibCodeOf(m_pOuter, false), CString("D9"));
}

TEST_F(NodeFactsTest, AttributeRecordsAndSectionOfItemsOnly)
{
    // Two records of four strings each, in the order flag, name, value, key.
    const Names arrAtt = {"1", "Level", "B1", "LE_FLOOR", "0", "Name", "x", "NAME"};
    KAQV::CAttDataItem* pFull = AddItemWithCopies(*m_pWalls, "Full", arrAtt);
    SectInfoStruct stored;
    stored.m_strShape = "rect";
    stored.m_dWidth = 240;
    KindCast<CItemAttSect>(pFull->GetChildAt(1))->SetSectInfo(stored);
    CAttDataFold* pFake = AddNode<CAttDataFold>(*m_pWalls, "Fake");
    AddNode<CItemAttDesc>(*pFake, "desc")->SetAttList(ToArray(arrAtt));  // below a folder: not an item's
    const struct {
        CXMLBase* m_pNode;
        bool m_bHas;
    } kCases[] = {{pFull, true}, {m_pBrick, false}, {pFake, false}, {nullptr, false}};
    for (const auto& c : kCases) {
        CStringArray arrRead = ToArray({"untouched"});
        EXPECT_EQ(KAQV::AttRecordsOf(c.m_pNode, arrRead), c.m_bHas);
        EXPECT_EQ(ToVector(arrRead), c.m_bHas ? arrAtt : Names{"untouched"});
        SectInfoStruct sect;
        sect.m_strMaterial = "untouched";
        EXPECT_EQ(KAQV::SectionOf(c.m_pNode, sect), c.m_bHas);
        // The stored section has no material, so a successful read must blank the earlier text; a
        // failed one must leave the struct as it was.
        EXPECT_EQ(sect.m_strMaterial, CString(c.m_bHas ? "" : "untouched"));
        EXPECT_EQ(sect.m_strShape, CString(c.m_bHas ? "rect" : ""));
    }
    CStringArray arrFacade;
    ASSERT_TRUE(CInterItem::GetAttList("Walls\\Full", arrFacade));
    EXPECT_EQ(ToVector(arrFacade), arrAtt);
}

TEST_F(NodeFactsTest, LevelRecordRule)
{
    const Names arrAtt = {"1", "a", "v1", "LE_A",   // level
                          "0", "b", "v2", "LE_B",   // flag 0
                          "1", "c", "v3", "XLE_C",  // the mark anywhere in the key
                          "1", "d", "v4", "le_d",   // the mark in capitals only
                          "1", "e", "v5"};          // no whole record
    const CStringArray arr = ToArray(arrAtt);
    const bool kExpected[] = {true, false, true, false, false};
    // The index counts records, not strings. Record 4 would need strings 16 to 19, but the array
    // ends at 18, so it is no level record although its flag is 1.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(KAQV::IsLevelRecord(arr, i), kExpected[i]) << i;
    EXPECT_FALSE(KAQV::IsLevelRecord(arr, -1));
    CStringArray arrLevels = ToArray({"stale"});
    EXPECT_TRUE(KAQV::LevelRecordsIn(arr, arrLevels));
    EXPECT_EQ(ToVector(arrLevels), (Names{"1", "a", "v1", "LE_A", "1", "c", "v3", "XLE_C"}));
    // The only record has flag 0, so nothing is found; the records left in arrLevels by the call
    // before must be cleared all the same.
    EXPECT_FALSE(KAQV::LevelRecordsIn(ToArray({"0", "b", "v2", "LE_B"}), arrLevels));
    EXPECT_TRUE(arrLevels.IsEmpty());
}

TEST_F(NodeFactsTest, IndexPathsAreTheFacadesAnswers)
{
    Define("", "Walls", "1");
    KAQV::CAttDataItem* pTop = AddNode<KAQV::CAttDataItem>(*m_pData, "Top", "5");
    KAQV::CAttDataItem* pNoIndex = AddNode<KAQV::CAttDataItem>(*m_pWalls, "NoIndex");
    // Brick's path joins the folder's index 1 and its own index 1. A missing index on the item, or
    // no folder above it, gives an empty path, not a partial one.
    const struct {
        CXMLBase* m_pNode;
        const char* m_pszFolder;
        const char* m_pszItem;
        const char* m_pszExpected;
    } kCases[] = {
        {m_pBrick, "Walls", "Walls\\Brick", "1\\1"},
        {pTop, "", "Top", ""},  // right below the data node
        {pNoIndex, "Walls", "Walls\\NoIndex", ""},
        {m_pOuter, "Walls", "Walls\\Outer", ""},  // a folder
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(KAQV::IndexPathOf(c.m_pNode, c.m_pszFolder).Str(), c.m_pszExpected) << c.m_pszItem;
        EXPECT_EQ(CInterItem::GetIndexPath(c.m_pszItem).Str(), c.m_pszExpected) << c.m_pszItem;
    }
    EXPECT_EQ(KAQV::FolderIndexPathOf("Walls"), CString("1"));
    // The third argument replaces the folder's index path, so the definitions' 1 does not appear;
    // a null node still gives an empty path with it.
    EXPECT_EQ(KAQV::IndexPathOf(m_pBrick, "Walls", "given"), CString("given\\1"));
    EXPECT_EQ(KAQV::IndexPathOf(nullptr, "Walls", "given"), CString());
}

}  // namespace
