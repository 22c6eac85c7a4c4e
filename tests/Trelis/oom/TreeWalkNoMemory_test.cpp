// The tree walk when an allocation fails: Next throws and the walk stays where
// it was, so that asking again carries on with the same events.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "Trelis/CTreeWalk.h"
#include "common/FailingAlloc.h"

namespace {

class CNode : public CXMLComposite {
public:
    CNode() = default;
};

// A chain of 40 levels (deeper than the walk's first stack) with a leaf beside each.
void Build(CXMLComposite& top)
{
    CXMLComposite* pNode = &top;
    for (int i = 0; i < 40; ++i) {
        auto* pChild = new CNode;
        pChild->SetNodeName(CString("n" + std::to_string(i)));
        pNode->Add(pChild);
        auto* pLeaf = new CNode;
        pLeaf->SetNodeName(CString("l" + std::to_string(i)));
        pNode->Add(pLeaf);
        pNode = pChild;
    }
}

std::string Event(const CTreeWalk& walk)
{
    kaqvtest::CPausedScope pause;
    return (walk.IsEnter() ? "+" : "-") + walk.Current().NodeName().Str() + std::to_string(walk.Depth()) +
           " ";
}

TEST(TreeWalkNoMemoryTest, AFailedStepIsTakenAgainWithTheSameEvents)
{
    CNode top;
    Build(top);
    std::string strWanted;
    for (CTreeWalk walk(top); walk.Next();) strWanted += Event(walk);
    // Each step's first allocation fails; the step is then asked again.
    std::string strGot;
    long nThrown = 0;
    CTreeWalk walk(top);
    for (;;) {
        bool bMore = false;
        try {
            kaqvtest::CFailingScope scope(1);
            bMore = walk.Next();
        } catch (const std::bad_alloc&) {
            ++nThrown;
            bMore = walk.Next();
        }
        if (!bMore) break;
        strGot += Event(walk);
    }
    EXPECT_EQ(strGot, strWanted);
    // The walk is compiled into this program, so the failing allocator reaches it.
    EXPECT_GE(nThrown, 2) << "the first stack and one growth";
}

}  // namespace
