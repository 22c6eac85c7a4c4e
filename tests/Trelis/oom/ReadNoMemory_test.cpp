// A read that finds no memory at any allocation leaves nothing allocated: the
// part of the tree it made goes, and with it the blocks that held it.
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>

#include "StringSource.h"
#include "Trelis/CTreeReader.h"
#include "Trelis/CXMLComposite.h"
#include "common/FailingAlloc.h"

namespace {

using kaqvtest::CFailingAlloc;
using kaqvtest::CFailingScope;

class CTop : public CXMLComposite {
public:
    CTop() = default;
    CObject* CreateNew() const override { return new CTop; }
};

// Nodes of a class index that nothing registered, long enough that its text
// and its look-up take memory of their own.
std::string File()
{
    std::string str = "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<node format=\"1\">\n";
    for (int i = 0; i < 3; ++i) {
        str += "<node class=\"a-class-index-long-enough-for-the-heap\" name=\"n" + std::to_string(i) +
               "\"><att name=\"k\" value=\"v\"/><v value=\"x\"/><v value=\"y\"/></node>\n";
    }
    return str + "</node>\n";
}

// Loads strFile into a new top, failing allocation nCall (0: none); the
// number of failures.
long LoadFailing(const std::string& strFile, long nCall)
{
    auto pTop = std::make_unique<CTop>();
    trelistest::CStringSource source(strFile);
    std::string strError;
    CFailingScope scope(nCall);
    try {
        Trelis::LoadTree(*pTop, source, strFile.size(), "p.xml", strError);
    } catch (const std::bad_alloc&) {
    }
    return CFailingAlloc::Failures();
}

TEST(ReadNoMemoryTest, AReadThatFindsNoMemoryLeavesNothingAllocated)
{
    if (!CFailingAlloc::ReachesLibraries())
        GTEST_SKIP() << "each Windows DLL keeps the allocator it was linked with";
    const std::string strFile = File();
    LoadFailing(strFile, 0);  // what a first read makes once for the process
    long nFailed = 0;
    for (long nCall = 1;; ++nCall) {
        const long nLive = CFailingAlloc::LiveBlocks();
        const long nFailures = LoadFailing(strFile, nCall);
        EXPECT_EQ(CFailingAlloc::LiveBlocks(), nLive) << "allocation " << nCall << ": blocks left behind";
        if (nFailures == 0) break;
        ++nFailed;
    }
    EXPECT_GT(nFailed, 0);
}

}  // namespace
