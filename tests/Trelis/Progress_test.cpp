// The progress hook hears an open and a save of a file large enough for
// several reports, with positions that only grow and end at the file's size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Trelis/CProgress.h"
#include "TrelisTestNodes.h"
#include "common/TestUtil.h"

using namespace trelistest;

namespace {

// One call of the hook as it was heard, kept in order of arrival so that the tests can look at the
// whole sequence afterwards.
struct CHeard {
    bool m_bSave;
    unsigned long long m_nDone;
    unsigned long long m_nTotal;
};

void Listen(void* pContext, bool bSave, unsigned long long nDone, unsigned long long nTotal)
{
    // The context must point to a vector of CHeard; each SetHook call that installs Listen passes
    // one.
    static_cast<std::vector<CHeard>*>(pContext)->push_back({bSave, nDone, nTotal});
}

class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Enough nodes and bytes for more than one report of each kind.
        CXMLComposite* pData = AddNode<CTestFold>(&m_root, "Data", "1");
        // The 20000 names have over 300 bytes each, so the file is larger than 6 MB.
        std::string strLong(300, 'x');
        for (int i = 0; i < 20000; ++i)
            AddNode<CTestItem>(pData, "I" + std::to_string(i) + strLong, std::to_string(i));
        m_strFile = m_dir.File("p.xml");
    }
    // The hook is shared by the whole program and its context is a local vector of the test, so it
    // must not outlast the test.
    void TearDown() override { CProgress::SetHook(nullptr, nullptr); }

    static bool Grows(const std::vector<CHeard>& arr, bool bSave)
    {
        unsigned long long nLast = 0;
        for (const CHeard& heard : arr) {
            // Equal neighbouring positions pass, and so does an empty list, which is why the tests
            // check the number of reports themselves.
            if (heard.m_bSave != bSave || heard.m_nDone < nLast) return false;
            nLast = heard.m_nDone;
        }
        return true;
    }

    kaqvtest::CTempDir m_dir;
    CTestRoot m_root;
    CTopXML m_doc{&m_root};
    std::string m_strFile;
};

TEST_F(ProgressTest, SaveAndOpenReportGrowingPositions)
{
    std::vector<CHeard> arrSave;
    CProgress::SetHook(&Listen, &arrSave);
    ASSERT_TRUE(m_doc.SaveXMLData(m_strFile.c_str())) << m_doc.GetLastError().Str();
    unsigned long long nSize = kaqvtest::ReadFile(m_strFile).size();
    ASSERT_GE(arrSave.size(), 2u);
    EXPECT_TRUE(Grows(arrSave, true));
    EXPECT_EQ(arrSave.back().m_nDone, nSize);

    std::vector<CHeard> arrOpen;
    // This replaces the first hook, so reports of the open go to arrOpen and arrSave stays as it
    // was.
    CProgress::SetHook(&Listen, &arrOpen);
    CTestRoot other;
    CTopXML doc(&other);
    ASSERT_TRUE(doc.InitXMLData(m_strFile.c_str(), false)) << doc.GetLastError().Str();
    ASSERT_GE(arrOpen.size(), 3u);
    EXPECT_TRUE(Grows(arrOpen, false));
    EXPECT_EQ(arrOpen.back().m_nDone, nSize);
    // While opening, the total is the full file size from the first report on. For the save only
    // the final position is compared with the size.
    for (const CHeard& heard : arrOpen) EXPECT_EQ(heard.m_nTotal, nSize);
}

TEST_F(ProgressTest, ClearedHookHearsNothing)
{
    std::vector<CHeard> arr;
    CProgress::SetHook(&Listen, &arr);
    // A null function turns reporting off even though a context is still given.
    CProgress::SetHook(nullptr, &arr);
    ASSERT_TRUE(m_doc.SaveXMLData(m_strFile.c_str()));
    EXPECT_TRUE(arr.empty());
}

}  // namespace
