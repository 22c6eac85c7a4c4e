// Faults found with a failing allocator, each run at every allocation of the
// operation: an added item freed while its parent still held it, a failed open
// that kept the refused file's header, a name index left half built by a
// lookup, the partly read tree of a failed open left behind, and the former
// tree freed with no memory to spare.
#include <gtest/gtest.h>

#include <string>

#include "NoMemoryFixture.h"

namespace {

using KAQV::CIAttData;

class FaultTest : public oomtest::CNoMemoryTest {
protected:
    // Runs op at each allocation until it completes; calls check after each
    // run that threw. Answers the number of runs that threw.
    template <class Op, class Check>
    long EveryAllocation(bool bWarm, Op op, Check check)
    {
        long nThrown = 0;
        for (long nCall = 1;; ++nCall) {
            Restore(bWarm);
            bool bThrew = false;
            {
                oomtest::CFailingScope scope(nCall);
                try {
                    op();
                } catch (const std::bad_alloc&) {
                    bThrew = true;
                }
            }
            if (oomtest::CFailingAlloc::Failures() == 0) return nThrown;
            if (!bThrew) continue;
            ++nThrown;
            check(nCall);
            if (HasFailure()) return nThrown;
        }
    }
};

// The parent holds ten items, so its name index is built; the item must not
// be freed while the parent still lists it.
TEST_F(FaultTest, AddNewItemThatFindsNoMemoryLeavesNoFreedChildBehind)
{
    KAQV_SKIP_WITHOUT_FAILING_ALLOC();
    const long nThrown = EveryAllocation(
        true, [] { CIAttData::AddNewItem("Walls", "W", false); },
        [](long nCall) {
            CStringArray arrNames;
            ASSERT_TRUE(CIAttData::GetSubNodeNames("Walls", arrNames)) << nCall;
            EXPECT_EQ(arrNames.GetSize(), 10) << nCall;
            for (const CString& strName : arrNames)
                EXPECT_TRUE(CIAttData::IsExistNode("Walls\\" + strName)) << nCall;
        });
    EXPECT_GT(nThrown, 0);
}

// Reading a file hands its header to the common parameters; a failure after
// that must still give the open project's header back.
TEST_F(FaultTest, OpenThatFindsNoMemoryKeepsTheOpenProjectsHeader)
{
    KAQV_SKIP_WITHOUT_FAILING_ALLOC();
    Restore(false);
    const reliability::CHeader header = reliability::CHeader::Current();
    const long nThrown = EveryAllocation(
        false, [this] { KAQV::CIAttDataFile::Open(CString(m_strOther)); },
        [&header](long nCall) { EXPECT_TRUE(reliability::CHeader::Current() == header) << nCall; });
    EXPECT_GT(nThrown, 0);
}

// A sound file that an open cannot read for want of memory is not reported as
// a fault of the file (a node that "makes no node", say): the open throws, or
// its answer names no place in the file.
TEST_F(FaultTest, OpenThatFindsNoMemoryDoesNotBlameTheFile)
{
    KAQV_SKIP_WITHOUT_FAILING_ALLOC();
    long nFailures = 0;
    for (long nCall = 1;; ++nCall) {
        Restore(false);
        bool bOpened = false;
        bool bThrew = false;
        {
            oomtest::CFailingScope scope(nCall);
            try {
                bOpened = KAQV::CIAttDataFile::Open(CString(m_strOther));
            } catch (const std::bad_alloc&) {
                bThrew = true;
            }
        }
        if (oomtest::CFailingAlloc::Failures() == 0) break;
        ++nFailures;
        if (bThrew || bOpened) continue;
        const std::string strError = Mng()->GetTopXML()->GetLastError().Str();
        EXPECT_EQ(strError.find(": line "), std::string::npos) << "allocation " << nCall << ": " << strError;
    }
    EXPECT_GT(nFailures, 0);
}

// The partly read tree of an open that finds no memory is freed, and so is
// the former tree of one that completes: nothing stays allocated.
TEST_F(FaultTest, OpenThatFindsNoMemoryLeavesNothingAllocated)
{
    KAQV_SKIP_WITHOUT_FAILING_ALLOC();
    long nThrown = 0;
    for (long nCall = 1;; ++nCall) {
        Restore(false);
        // Once, unarmed, so that every lazily made state of an open exists.
        ASSERT_TRUE(KAQV::CIAttDataFile::Open(CString(m_strProject)));
        const long nLive = oomtest::CFailingAlloc::LiveBlocks();
        bool bThrew = false;
        {
            oomtest::CFailingScope scope(nCall);
            try {
                KAQV::CIAttDataFile::Open(CString(m_strProject));
            } catch (const std::bad_alloc&) {
                bThrew = true;
            }
        }
        if (oomtest::CFailingAlloc::Failures() == 0) break;
        if (!bThrew) continue;
        ++nThrown;
        ASSERT_EQ(oomtest::CFailingAlloc::LiveBlocks(), nLive)
            << "allocation " << nCall << ": blocks left behind";
    }
    EXPECT_GT(nThrown, 0);
}

// Freeing the project (here with the manager; an open frees the former tree
// the same way) may not ask for memory: a destructor that allocates would end
// the process, even in a host that catches std::bad_alloc.
TEST_F(FaultTest, TheProjectIsFreedWithoutMemory)
{
    KAQV_SKIP_WITHOUT_FAILING_ALLOC();
    Restore(true);
    {
        oomtest::CFailingScope noMemory(1, true);
        CAttDataMng::DeleteInst();
    }
    EXPECT_EQ(oomtest::CFailingAlloc::Failures(), 0);
}

// Lookups build the name index lazily; one that finds no memory must not
// leave an index that denies children or hands out taken names.
TEST_F(FaultTest, LookupThatFindsNoMemoryLeavesTheIndexWhole)
{
    KAQV_SKIP_WITHOUT_FAILING_ALLOC();
    const long nThrown = EveryAllocation(
        false, [] { CIAttData::IsExistNode("Walls\\W7"); },
        [](long nCall) {
            for (int i = 0; i < 10; ++i)
                EXPECT_TRUE(CIAttData::IsExistNode(CString("Walls\\W" + std::to_string(i))))
                    << nCall << " W" << i;
            EXPECT_EQ(CIAttData::AddNewItem("Walls", "W3", false), "W31") << nCall;
        });
    EXPECT_GT(nThrown, 0);
}

}  // namespace
