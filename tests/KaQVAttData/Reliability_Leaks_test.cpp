// A long day in one process: 1,000 cycles of open, edits through every
// facade, a refused file, a failed save and a save. Memory stays flat: the
// heap in use and the resident size after the last cycle are those after
// cycle 100 within a small bound, and under LeakSanitizer nothing is
// unreachable afterwards (iterators and index arrays handed back included).
#if !defined(_WIN32)
#include <malloc.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "FacadeTree.h"
#include "Reliability_Fixture.h"
#include "common/HeapInUse.h"

namespace {

using KAQV::CIAttData;
using KAQV::CInterItem;

#if !defined(_WIN32)
// Bytes of heap in use by live allocations.
long LiveHeapBytes() { return kaqvtest::HeapInUse(); }

// Resident size in KiB, after freed memory has been handed back to the system.
long ResidentKiB()
{
#ifdef KAQV_RELIABILITY_ASAN
    __sanitizer_purge_allocator();
#else
    ::malloc_trim(0);
#endif
    std::ifstream statm("/proc/self/statm");
    long nSize = 0;
    long nResident = 0;
    statm >> nSize >> nResident;
    return nResident * (::sysconf(_SC_PAGESIZE) / 1024);
}

#endif  // !_WIN32

class LeakTest : public facadetest::CFacadeTest {
protected:
    static CString P(const std::string& strUtf8) { return CString(kaqvtest::Gbk(strUtf8)); }

    // One working cycle on the project at strPath; every step must succeed
    // (or fail, where it is meant to).
    void Cycle(int nCycle, const std::string& strPath)
    {
        ASSERT_TRUE(KAQV::CIAttDataFile::Open(CString(strPath)));
        const CString strFolder = P("墙\\混凝土墙");
        const CString strName = CIAttData::AddNewItem(strFolder, "", false);
        ASSERT_FALSE(strName.IsEmpty());
        const CString strItem = strFolder + "\\" + strName;
        CStringArray arrAtt;
        ASSERT_TRUE(CInterItem::GetAttList(strItem, arrAtt));
        ASSERT_TRUE(CInterItem::SetAttList(strItem, arrAtt));
        SectInfoStruct sect;
        CInterItem::GetSectInfo(strItem, sect);
        const CString strCopy = CIAttData::Copy(strItem, P("梁\\圈梁"), "");
        ASSERT_FALSE(strCopy.IsEmpty());
        const CString strRenamed =
            CIAttData::ReSetName(P("梁\\圈梁\\") + strCopy, CString("tmp" + std::to_string(nCycle)));
        ASSERT_FALSE(strRenamed.IsEmpty());

        CStringArray arr;
        ASSERT_TRUE(CIAttData::GetAllItem(P("墙"), arr));
        ASSERT_TRUE(CIAttData::GetSubNodeNames("", arr));
        ASSERT_TRUE(CIAttData::GetComTreePaths(arr, P("墙")));
        CInterItem::GetObjLevelInfo(strItem, arr);
        const CString strIndexPath = CInterItem::GetIndexPath(strItem);
        ASSERT_EQ(CInterItem::GetNamePath(strIndexPath), strItem);
        ASSERT_TRUE(CIAttData::SetDetailColorIndex(P("墙"), 1 + nCycle % 7));
        CIAttData::GetDeLibCode(P("墙"), true);
        ASSERT_TRUE(CIAttData::IsExistNode(strItem));

        ASSERT_TRUE(CIAttData::Delete(strItem));
        ASSERT_TRUE(CIAttData::Delete(P("梁\\圈梁\\") + strRenamed));
        ASSERT_FALSE(KAQV::CIAttDataFile::Open(CString(m_strBad)));
        ASSERT_FALSE(KAQV::CIAttDataFile::SaveAs(CString(m_dir.File("missing/x.xml"))));
        ASSERT_TRUE(KAQV::CIAttDataFile::Save());
        attdatatest::Boxes().clear();
    }

    kaqvtest::CTempDir m_dir;
    std::string m_strBad;
};

TEST_F(LeakTest, ThousandCyclesStayFlat)
{
#if defined(_WIN32)
    GTEST_SKIP() << "measures the heap and the resident size through glibc's mallinfo2 and /proc";
#else
    ASSERT_TRUE(KAQV::CISysdata::LoadDefinitions(CString(kaqvtest::SourcePath("examples/sysdata.xml"))));
    const std::string strPath = m_dir.File("project.xml");
    kaqvtest::WriteFile(strPath, kaqvtest::ReadFile(kaqvtest::SourcePath("examples/project.xml")));
    m_strBad = m_dir.File("bad.xml");
    kaqvtest::WriteFile(m_strBad, kaqvtest::ReadFile(strPath).substr(0, 9000));

    long nHeapAt100 = 0;
    long nResidentAt100 = 0;
    long nResident = 0;
    size_t nSizeAt100 = 0;
    for (int nCycle = 1; nCycle <= 1000; ++nCycle) {
        Cycle(nCycle, strPath);
        if (HasFatalFailure()) FAIL() << "cycle " << nCycle;
        // Measured every 100 cycles: under AddressSanitizer this also keeps
        // freed memory from piling up in its quarantine between measurements.
        if (nCycle % 100 == 0) nResident = ResidentKiB();
        if (nCycle == 100) {
            nHeapAt100 = LiveHeapBytes();
            nResidentAt100 = nResident;
            nSizeAt100 = kaqvtest::ReadFile(strPath).size();
        }
    }
    const long nHeapGrowth = LiveHeapBytes() - nHeapAt100;
    const long nResidentGrowth = nResident - nResidentAt100;
    // One lost iterator per cycle would be 900 allocations of some 30 bytes.
    EXPECT_LT(nHeapGrowth, 8 * 1024) << "heap in use grew by " << nHeapGrowth << " bytes in 900 cycles";
    // The sanitizer's own bookkeeping grows a little with every allocation.
#ifdef KAQV_RELIABILITY_ASAN
    const long nResidentBound = 4096;
#else
    const long nResidentBound = 1024;
#endif
    EXPECT_LT(nResidentGrowth, nResidentBound)
        << "resident size grew by " << nResidentGrowth << " KiB in 900 cycles";
    EXPECT_EQ(kaqvtest::ReadFile(strPath).size(), nSizeAt100) << "the project itself grew";
    RecordProperty("heap_growth_bytes", static_cast<int>(nHeapGrowth));
    RecordProperty("resident_growth_kib", static_cast<int>(nResidentGrowth));
#ifdef KAQV_RELIABILITY_ASAN
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "LeakSanitizer found memory no one can reach";
#endif
#endif
}

}  // namespace
