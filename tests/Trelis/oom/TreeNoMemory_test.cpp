// The tree's own operations when an allocation fails: each either completes or
// leaves the nodes, their texts and the name index exactly as they were, and
// freeing a tree allocates nothing at all.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <ostream>
#include <string>

#include "Trelis/CXMLComposite.h"
#include "Trelis/NodeState.h"
#include "common/FailingAlloc.h"

namespace {

using kaqvtest::CFailingAlloc;
using kaqvtest::CFailingScope;

#define SKIP_WITHOUT_FAILING_ALLOC()                                                                       \
    if (!CFailingAlloc::ReachesLibraries())                                                                \
    GTEST_SKIP() << "each Windows DLL keeps the allocator it was linked with, so a replaced operator new " \
                    "in the test program does not reach the libraries"

// A plain composite that tests can make directly.
class CNode : public CXMLComposite {
public:
    CNode() = default;
};

CNode* AddChild(CXMLComposite& parent, const std::string& strName, const std::string& strIndex = "")
{
    auto* pNode = new CNode;
    pNode->SetNodeName(CString(strName));
    pNode->SetNodeIndex(CString(strIndex));
    EXPECT_TRUE(parent.Add(pNode));
    return pNode;
}

// Access to the attribute texts in their order.
class CPeek : public CXMLBase {
public:
    static std::string Atts(const CXMLBase& node)
    {
        std::string strOut;
        const CExtra* pExtra = node.*(&CPeek::m_pExtra);
        if (pExtra == nullptr) return strOut;
        for (const auto& att : Trelis::AttList(pExtra->m_atts))
            strOut += " @" + att.first.Str() + "=" + att.second.Str();
        for (std::string_view str : pExtra->m_data) strOut += " v" + std::string(str);
        return strOut;
    }
};

// Every node below pTop with its texts, and what the name index answers for
// each child's name (the first child of that name, by position).
std::string Dump(CXMLComposite& top)
{
    std::string strOut;
    std::function<void(CXMLComposite&, int)> walk = [&](CXMLComposite& node, int nDepth) {
        for (int i = 0; i < node.GetChildCount(); ++i) {
            CXMLBase* pChild = node.GetChildAt(i);
            int nFirst = 0;
            while (node.GetChildAt(nFirst) != node.FindChildByName(pChild->GetNodeName())) ++nFirst;
            strOut += std::to_string(nDepth) + " " + pChild->GetNodeName().Str() + " #" +
                      pChild->GetNodeIndex().Str() + " (" + pChild->GetItemName().Str() + "/" +
                      pChild->GetItemVal().Str() + ")" + CPeek::Atts(*pChild) +
                      " first=" + std::to_string(nFirst) +
                      (pChild->GetParent() == &node ? "" : " BAD-PARENT") + "\n";
            if (auto* pComposite = dynamic_cast<CXMLComposite*>(pChild)) walk(*pComposite, nDepth + 1);
        }
    };
    walk(top, 0);
    return strOut;
}

// A parent with 13 children (enough for the name index), two of them named
// alike, and a little below some of them.
std::unique_ptr<CNode> MakeParent()
{
    auto pTop = std::make_unique<CNode>();
    for (int i = 0; i < 13; ++i) {
        CNode* pChild = AddChild(*pTop, i == 9 ? "c3" : "c" + std::to_string(i), std::to_string(i + 1));
        pChild->SetAttText("colour", CString("a-rather-long-text-for-the-heap-" + std::to_string(i)));
        if (i % 4 == 0) AddChild(*AddChild(*pChild, "sub"), "leaf");
    }
    return pTop;
}

// ---- freeing ----

struct CShape {
    const char* m_pszLabel;
    int m_nDepth;  // levels below the top
    int m_nWidth;  // children of each node
};

void PrintTo(const CShape& shape, std::ostream* pOut) { *pOut << shape.m_pszLabel; }

void Grow(CXMLComposite& node, int nDepth, int nWidth)
{
    if (nDepth == 0) return;
    for (int i = 0; i < nWidth; ++i) Grow(*AddChild(node, "n" + std::to_string(i)), nDepth - 1, nWidth);
}

class FreeTest : public ::testing::TestWithParam<CShape> {};

// A destructor may not throw: an allocation while a tree is freed would end
// the process, and a host that catches bad_alloc loses its unsaved work.
TEST_P(FreeTest, FreeingATreeAllocatesNothing)
{
    SKIP_WITHOUT_FAILING_ALLOC();
    const long nBefore = CFailingAlloc::LiveBlocks();
    auto* pTop = new CNode;
    Grow(*pTop, GetParam().m_nDepth, GetParam().m_nWidth);
    {
        CFailingScope noMemory(1, true);
        delete pTop;
    }
    EXPECT_EQ(CFailingAlloc::Failures(), 0);
    EXPECT_EQ(CFailingAlloc::LiveBlocks(), nBefore);
}

TEST_P(FreeTest, RemovingASubtreeAllocatesNothing)
{
    SKIP_WITHOUT_FAILING_ALLOC();
    CNode top;
    CNode* pBranch = AddChild(top, "branch");
    Grow(*pBranch, GetParam().m_nDepth, GetParam().m_nWidth);
    AddChild(top, "kept");
    {
        CFailingScope noMemory(1, true);
        EXPECT_TRUE(top.Remove(pBranch, true));
    }
    EXPECT_EQ(CFailingAlloc::Failures(), 0);
    ASSERT_EQ(top.GetChildCount(), 1);
    EXPECT_EQ(top.GetChildAt(0)->GetNodeName(), "kept");
}

INSTANTIATE_TEST_SUITE_P(Shapes, FreeTest,
                         ::testing::Values(CShape{"Chain", 300, 1}, CShape{"Flat", 1, 40},
                                           CShape{"Bushy", 3, 5}),
                         [](const auto& info) { return std::string(info.param.m_pszLabel); });

// ---- the name index ----

// A lookup builds the index; when that finds no memory no half-built index
// may stay behind to deny children that are there.
TEST(NameIndexNoMemoryTest, ALookupThatFindsNoMemoryLeavesNoHalfBuiltIndex)
{
    SKIP_WITHOUT_FAILING_ALLOC();
    long nFailed = 0;
    for (long nCall = 1;; ++nCall) {
        std::unique_ptr<CNode> pTop = MakeParent();
        bool bThrew = false;
        {
            CFailingScope scope(nCall);
            try {
                pTop->FindChildByName("c5");
            } catch (const std::bad_alloc&) {
                bThrew = true;
            }
        }
        if (CFailingAlloc::Failures() == 0) break;
        nFailed += bThrew;
        for (int i = 0; i < pTop->GetChildCount(); ++i) {
            CXMLBase* pChild = pTop->GetChildAt(i);
            CXMLBase* pFound = pTop->FindChildByName(pChild->GetNodeName());
            EXPECT_EQ(pFound, i == 9 ? pTop->GetChildAt(3) : pChild)
                << "allocation " << nCall << ", child " << i;
        }
    }
    EXPECT_GT(nFailed, 0);
}

// A child added when the index is full grows it; without memory for that the
// child does not come and every other is still found.
TEST(NameIndexNoMemoryTest, AChildThatWouldGrowTheIndexComesWholeOrNotAtAll)
{
    SKIP_WITHOUT_FAILING_ALLOC();
    constexpr int kKept = 16;  // a full index of 32 places: the next entry grows it
    long nFailed = 0;
    for (long nCall = 1;; ++nCall) {
        auto pTop = std::make_unique<CNode>();
        for (int i = 0; i < kKept; ++i) AddChild(*pTop, "c" + std::to_string(i));
        pTop->FindChildByName("c0");
        auto pNode = std::make_unique<CNode>();
        pNode->SetNodeName("c16");
        bool bAdded = false;
        {
            CFailingScope scope(nCall);
            try {
                bAdded = pTop->Add(pNode.get());
            } catch (const std::bad_alloc&) {
            }
        }
        CXMLBase* pAdded = bAdded ? pNode.release() : nullptr;
        const bool bFailed = CFailingAlloc::Failures() != 0;
        nFailed += bFailed;
        EXPECT_EQ(bAdded, !bFailed) << "allocation " << nCall;
        EXPECT_EQ(pTop->GetChildCount(), kKept + (bAdded ? 1 : 0)) << "allocation " << nCall;
        EXPECT_EQ(pTop->FindChildByName("c16"), pAdded) << "allocation " << nCall;
        for (int i = 0; i < kKept; ++i)
            EXPECT_EQ(pTop->FindChildByName(CString("c" + std::to_string(i))), pTop->GetChildAt(i))
                << "allocation " << nCall << ", child " << i;
        if (!bFailed) break;
    }
    EXPECT_GT(nFailed, 0);
}

// ---- every operation that changes a node ----

struct CTreeOp {
    const char* m_pszLabel;
    bool m_bAllocates;  // false: the operation must not allocate at all
    // Runs the operation on the parent from MakeParent; answers what it answered.
    std::function<std::string(CNode&)> m_run;
};

void PrintTo(const CTreeOp& op, std::ostream* pOut) { *pOut << op.m_pszLabel; }

std::string Flag(bool b) { return b ? "true" : "false"; }

const CTreeOp kTreeOps[] = {
    {"AddNewChild", true,
     [](CNode& top) {
         auto pNode = std::make_unique<CNode>();
         pNode->SetNodeName("fresh-and-long-enough-for-the-heap");
         const bool bAdded = top.Add(pNode.get());
         if (bAdded) static_cast<void>(pNode.release());
         return Flag(bAdded);
     }},
    {"AddChildOfATakenName", true,
     [](CNode& top) {
         auto pNode = std::make_unique<CNode>();
         pNode->SetNodeName("c4");
         const bool bAdded = top.Add(pNode.get());
         if (bAdded) static_cast<void>(pNode.release());
         return Flag(bAdded);
     }},
    {"RemoveFirstOfTwoAlike", false, [](CNode& top) { return Flag(top.Remove(top.GetChildAt(3), true)); }},
    {"RemoveWithItsSubtree", false, [](CNode& top) { return Flag(top.Remove(top.GetChildAt(4), true)); }},
    {"RenameToAFreeName", true,
     [](CNode& top) {
         top.GetChildAt(5)->SetNodeName("a-new-name-long-enough-for-the-heap");
         return std::string();
     }},
    {"RenameToASiblingsName", false,
     [](CNode& top) {
         top.GetChildAt(12)->SetNodeName("c1");
         return std::string();
     }},
    {"RenameTheFirstOfTwoAlike", false,  // a short name, and the index has room
     [](CNode& top) {
         top.GetChildAt(3)->SetNodeName("c30");
         return std::string();
     }},
    {"RenameEarlierOntoALaterName", false,
     [](CNode& top) {
         top.GetChildAt(0)->SetNodeName("c11");
         return std::string();
     }},
    {"CopyDataFromASibling", true,
     [](CNode& top) { return Flag(top.GetChildAt(2)->CopyData(top.GetChildAt(8))); }},
    {"SetAttTexts", true,
     [](CNode& top) {
         CStringArray arrNames;
         CStringArray arrTexts;
         for (const char* psz : {"colour", "width-of-the-thing", "height-of-the-thing"}) {
             arrNames.Add(CString(psz));
             arrTexts.Add(CString(std::string(psz) + "-value-long-enough-for-the-heap"));
         }
         return Flag(top.GetChildAt(1)->SetAttTexts(arrNames, arrTexts));
     }},
    {"SetDataList", true,
     [](CNode& top) {
         CStringArray arrData;
         for (int i = 0; i < 5; ++i)
             arrData.Add(CString("entry-long-enough-for-the-heap-" + std::to_string(i)));
         return Flag(top.GetChildAt(1)->SetDataList(arrData));
     }},
    {"Clone", true,
     [](CNode& top) {
         std::unique_ptr<CXMLBase> pCopy(top.Clone());
         return pCopy == nullptr ? std::string("null") : Dump(*dynamic_cast<CXMLComposite*>(pCopy.get()));
     }},
    {"IndexArray", true,
     [](CNode& top) {
         CCpsIndexAry* pAry = top.CreateIndexAry();
         if (pAry == nullptr) return std::string("null");
         const std::string strSize = std::to_string(pAry->GetSize());
         for (int i = 0; i < pAry->GetSize(); ++i) delete pAry->GetAt(i);
         delete pAry;
         return strSize;
     }},
};

class TreeOpNoMemoryTest : public ::testing::TestWithParam<CTreeOp> {};

// With the index built (a lookup first), the operation runs with the 1st,
// 2nd, ... allocation failing until it completes: after each failure the tree
// and what the index answers are as before, and the operation then works.
TEST_P(TreeOpNoMemoryTest, CompletesOrChangesNothing)
{
    SKIP_WITHOUT_FAILING_ALLOC();
    std::string strWanted;
    std::string strWantedTree;
    {
        std::unique_ptr<CNode> pTop = MakeParent();
        pTop->FindChildByName("c1");
        strWanted = GetParam().m_run(*pTop);
        strWantedTree = Dump(*pTop);
    }
    long nFailed = 0;
    for (long nCall = 1;; ++nCall) {
        std::unique_ptr<CNode> pTop = MakeParent();
        pTop->FindChildByName("c1");
        const std::string strBefore = Dump(*pTop);
        const long nLive = CFailingAlloc::LiveBlocks();
        std::string strAnswer;
        bool bThrew = false;
        {
            CFailingScope scope(nCall);
            try {
                strAnswer = GetParam().m_run(*pTop);
            } catch (const std::bad_alloc&) {
                bThrew = true;
            }
        }
        if (CFailingAlloc::Failures() == 0) {
            EXPECT_EQ(strAnswer, strWanted);
            EXPECT_EQ(Dump(*pTop), strWantedTree);
            break;
        }
        ++nFailed;
        // A failure either throws or is answered (null); the answer of an
        // operation that absorbed it must be the whole result.
        const bool bWhole = !bThrew && strAnswer == strWanted;
        // Fewer blocks is no leak: a rename may drop the index to rebuild it later.
        if (!bWhole) {
            EXPECT_LE(CFailingAlloc::LiveBlocks(), nLive) << "allocation " << nCall << ": blocks left behind";
        }
        ASSERT_EQ(Dump(*pTop), bWhole ? strWantedTree : strBefore) << "allocation " << nCall;
        if (bWhole) continue;
        EXPECT_EQ(GetParam().m_run(*pTop), strWanted) << "allocation " << nCall;
        EXPECT_EQ(Dump(*pTop), strWantedTree) << "allocation " << nCall;
    }
    EXPECT_EQ(nFailed > 0, GetParam().m_bAllocates) << nFailed << " allocations failed";
}

INSTANTIATE_TEST_SUITE_P(Ops, TreeOpNoMemoryTest, ::testing::ValuesIn(kTreeOps),
                         [](const auto& info) { return std::string(info.param.m_pszLabel); });

}  // namespace
