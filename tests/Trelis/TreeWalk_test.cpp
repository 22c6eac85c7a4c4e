// The pre-order walk: the order of its events, their depths, passing over a
// node's children, another child order, a const tree and a very deep chain.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <type_traits>

#include "Trelis/CTreeWalk.h"
#include "TrelisTestNodes.h"

using namespace trelistest;

namespace {

// r { a { a1 a2 } b(leaf) c { c1 { c11 } } e { } }, e a folder without children.
struct CSample {
    CTestRoot m_root;
    CSample()
    {
        m_root.SetNodeName("r");
        CTestFold* pA = AddNode<CTestFold>(&m_root, "a");
        AddNode<CTestFold>(pA, "a1");
        AddNode<CTestLeaf>(pA, "a2");
        AddNode<CTestLeaf>(&m_root, "b");
        CTestFold* pC1 = AddNode<CTestFold>(AddNode<CTestFold>(&m_root, "c"), "c1");
        AddNode<CTestItem>(pC1, "c11");
        AddNode<CTestFold>(&m_root, "e");
    }
};

// "+name/depth" for an enter, "-name" for a leave; the names in skip have their
// children passed over.
template <class Walk>
std::string Events(Walk& walk, const std::set<std::string>& skip = {})
{
    std::string strOut;
    while (walk.Next()) {
        const std::string strName = walk.Current().NodeName().Str();
        if (!walk.IsEnter()) {
            strOut += "-" + strName + " ";
            continue;
        }
        strOut += "+" + strName + "/" + std::to_string(walk.Depth()) + " ";
        if (skip.count(strName) != 0) walk.SkipChildren();
    }
    return strOut;
}

struct CSkipCase {
    std::set<std::string> m_skip;
    const char* m_pszEvents;
};

const CSkipCase kSkipCases[] = {
    {{}, "+r/0 +a/1 +a1/2 -a1 +a2/2 -a2 -a +b/1 -b +c/1 +c1/2 +c11/3 -c11 -c1 -c +e/1 -e -r "},
    {{"a", "c1"}, "+r/0 +a/1 -a +b/1 -b +c/1 +c1/2 -c1 -c +e/1 -e -r "},
    {{"b", "e", "c11"}, "+r/0 +a/1 +a1/2 -a1 +a2/2 -a2 -a +b/1 -b +c/1 +c1/2 +c11/3 -c11 -c1 -c +e/1 -e -r "},
    {{"r"}, "+r/0 -r "},
};

TEST(TreeWalkTest, EntersBeforeAndLeavesAfterTheChildrenInChildOrder)
{
    CSample sample;
    for (const CSkipCase& c : kSkipCases) {
        CTreeWalk walk(sample.m_root);
        EXPECT_EQ(Events(walk, c.m_skip), c.m_pszEvents) << "skipping " << c.m_skip.size() << " nodes";
        EXPECT_FALSE(walk.Next()) << "a walk that has ended stays ended";
    }
}

TEST(TreeWalkTest, WalksASubtreeAndALeafAlone)
{
    CSample sample;
    CXMLComposite* pC = static_cast<CXMLComposite*>(sample.m_root.GetChildAt(2));
    CTreeWalk below(*pC);
    EXPECT_EQ(Events(below), "+c/0 +c1/1 +c11/2 -c11 -c1 -c ");
    CTreeWalk leaf(*sample.m_root.GetChildAt(1));
    EXPECT_EQ(Events(leaf), "+b/0 -b ");
}

TEST(TreeWalkTest, AConstTreeWalksTheSameWithConstNodes)
{
    CSample sample;
    const CXMLBase& root = sample.m_root;
    CConstTreeWalk walk(root);
    static_assert(std::is_same<decltype(walk.Current()), const CXMLBase&>::value,
                  "a const walk hands out const nodes");
    EXPECT_EQ(Events(walk), kSkipCases[0].m_pszEvents);
}

// Children from the last to the first, with the name of the parent of each
// child handed out, to show that an order of its own keeps a level per node.
class CReversed {
public:
    struct Level {
        const CXMLComposite* m_pComposite = nullptr;
        int m_nNext = 0;
        std::string m_strName;
    };
    void Open(const CXMLBase& node, Level& level) const
    {
        level.m_pComposite = KindCast<const CXMLComposite>(&node);
        level.m_nNext = level.m_pComposite == nullptr ? 0 : level.m_pComposite->GetChildCount();
        level.m_strName = node.NodeName().Str();
    }
    const CXMLBase* Next(Level& level) const
    {
        return level.m_nNext == 0 ? nullptr : level.m_pComposite->GetChildAt(--level.m_nNext);
    }
};

TEST(TreeWalkTest, AnOrderOfItsOwnDecidesTheChildOrderAndKeepsALevelPerNode)
{
    CSample sample;
    CTreeWalkOf<const CXMLBase, CReversed> walk(sample.m_root);
    std::string strOut;
    while (walk.Next()) {
        if (!walk.IsEnter()) continue;
        const CReversed::Level* pParent = walk.ParentLevel();
        strOut +=
            walk.Current().NodeName().Str() + "<" + (pParent == nullptr ? "none" : pParent->m_strName) + " ";
    }
    EXPECT_EQ(strOut, "r<none e<r c<r c1<c c11<c1 b<r a<r a2<a a1<a ");
}

TEST(TreeWalkTest, AVeryDeepChainWalksWithoutUsingTheCallStack)
{
    constexpr int kDepth = 100000;
    CTestRoot root;
    CXMLComposite* pDeepest = BuildChain(&root, kDepth);
    int nEnters = 0;
    int nLeaves = 0;
    int nDeepest = 0;
    const CXMLBase* pLeftFirst = nullptr;
    for (CTreeWalk walk(root); walk.Next();) {
        if (walk.IsEnter()) {
            ++nEnters;
            nDeepest = std::max(nDeepest, walk.Depth());
            continue;
        }
        if (nLeaves++ == 0) pLeftFirst = &walk.Current();
        EXPECT_EQ(walk.Depth(), kDepth - nLeaves + 1) << "leaves come back up one level at a time";
        if (walk.Depth() != kDepth - nLeaves + 1) break;
    }
    EXPECT_EQ(nEnters, kDepth + 1);
    EXPECT_EQ(nLeaves, kDepth + 1);
    EXPECT_EQ(nDeepest, kDepth);
    EXPECT_EQ(pLeftFirst, pDeepest);
}

}  // namespace
