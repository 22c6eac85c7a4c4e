// The allocation-failure sweep: every operation of the three facades and of
// the file facade, on a small project, with the 1st, 2nd, ... allocation
// failing until it completes, once with cold caches (as opened) and once with
// every name index and numbering built. Each run's counts are printed and
// recorded as test properties; the program prints the totals at its end.
#include <cstdio>
#include <ostream>
#include <string>

#include "NoMemoryFixture.h"

namespace {

using KAQV::CIAttData;
using KAQV::CIAttDataFile;
using KAQV::CInterItem;

// The answer of an operation as text, made with the allocator paused: only
// the library's own allocations are swept.
void Put(std::string& strOut, bool b) { strOut += b ? "true|" : "false|"; }
// Each value ends with a bar, so that neighbouring values cannot run together: 1 and 23 give
// 1|23|, not 123.
void Put(std::string& strOut, int n) { strOut += std::to_string(n) + "|"; }
void Put(std::string& strOut, const CString& str) { strOut += str.Str() + "|"; }
void Put(std::string& strOut, const CStringArray& arr)
{
    // The number of elements is not written, so an empty array adds nothing to the text.
    for (const CString& str : arr) Put(strOut, str);
}
void Put(std::string& strOut, const SectInfoStruct& sect)
{
    // std::to_string writes a double with six decimals, so a width of 400.5 becomes 400.500000.
    strOut +=
        sect.m_strShape.Str() + "|" + std::to_string(sect.m_dWidth) + "|" + sect.m_strMaterial.Str() + "|";
}

// The arguments are evaluated before the body begins, so facade calls written inside Answer(...)
// still run with the allocator armed; only the making of the text is paused.
template <class... Parts>
std::string Answer(const Parts&... parts)
{
    kaqvtest::CPausedScope pause;
    std::string strOut;
    (Put(strOut, parts), ...);
    return strOut;
}

// The fixture's files that operations name.
struct CFiles {
    std::string m_strOther;   // another project, to open
    std::string m_strBroken;  // a damaged project, refused
    std::string m_strSaveAs;  // not there before
};

struct COp {
    const char* m_pszLabel;
    // A plain function pointer, so the lambdas of the table cannot capture anything; the fixture's
    // file names reach them through the parameter.
    std::string (*m_run)(const CFiles& f);
};

// Two records of four strings each, the first a level record. Building them is paused, because a
// failure in the test's own preparation would say nothing about the library.
CStringArray NewAttList()
{
    kaqvtest::CPausedScope pause;
    CStringArray arr;
    for (const char* psz : {"1", "Level top of the wall", "3.000", "LE_TOP", "0", "Grade", "C35", "GRADE"})
        arr.Add(CString(psz));
    return arr;
}

// Makes an argument without using up one of the counted allocations. The pause ends on return, so
// what the called operation allocates for the text still counts.
CString Text(const char* psz)
{
    kaqvtest::CPausedScope pause;
    return CString(psz);
}

// An entry is run many times, on a restored project and once more after a reported failure, so it
// must keep no state of its own and give the same text from the same starting point.
const COp kOps[] = {
    {"Open", [](const CFiles& f) { return Answer(CIAttDataFile::Open(Text(f.m_strOther.c_str()))); }},
    {"OpenRefused", [](const CFiles& f) { return Answer(CIAttDataFile::Open(Text(f.m_strBroken.c_str()))); }},
    {"Save", [](const CFiles&) { return Answer(CIAttDataFile::Save()); }},
    {"SaveAsNew", [](const CFiles& f) { return Answer(CIAttDataFile::SaveAs(Text(f.m_strSaveAs.c_str()))); }},
    {"SaveAsOver", [](const CFiles& f) { return Answer(CIAttDataFile::SaveAs(Text(f.m_strOther.c_str()))); }},
    {"IsExistNode",
     [](const CFiles&) {
         // The first call has a statement of its own because the order in which function arguments
         // are evaluated is unspecified; the Nth allocation must fall in the same place in every
         // run. The wanted answer is true|false|, as the folder holds W0 to W9.
         const bool bFound = CIAttData::IsExistNode(Text("Walls\\W7"));
         return Answer(bFound, CIAttData::IsExistNode(Text("Walls\\X")));
     }},
    {"GetAllItem",
     [](const CFiles&) {
         CStringArray arrAll;
         CStringArray arrBeams;
         const bool bAll = CIAttData::GetAllItem("", arrAll);
         const bool bBeams = CIAttData::GetAllItem("Beams", arrBeams);
         // Both lists and both flags go into the answer, so a list cut short by an absorbed
         // failure differs from the wanted text and is not taken for success.
         return Answer(bAll, arrAll, bBeams, arrBeams);
     }},
    {"GetSubNodeNames",
     [](const CFiles&) {
         // Local to the operation, so every run starts with an empty list.
         CStringArray arr;
         const bool b = CIAttData::GetSubNodeNames(Text("Walls"), arr);
         return Answer(b, arr);
     }},
    {"AddNewItem", [](const CFiles&) { return Answer(CIAttData::AddNewItem("Walls", "", false)); }},
    {"AddNewItemTakenName",
     [](const CFiles&) { return Answer(CIAttData::AddNewItem("Walls", "W3", false)); }},
    {"AddNewItemNumbered",
     [](const CFiles&) {
         return Answer(CIAttData::AddNewItem("Beams\\Ring", Text("a-rather-long-new-item-name"), true));
     }},
    {"GetUniqueName", [](const CFiles&) { return Answer(CIAttData::GetUniqueName("Walls", "W")); }},
    {"CopyItem", [](const CFiles&) { return Answer(CIAttData::Copy("Walls\\W1", Text("Beams\\Ring"), "")); }},
    {"CopyFolderNamed",
     [](const CFiles&) {
         // Copies a large subtree: the folder, ten items and three system nodes for each item make
         // 41 nodes. A failure at any of them must not leave a partial copy below Beams.
         return Answer(CIAttData::Copy("Walls", "Beams", Text("a-copy-of-the-walls-folder")));
     }},
    {"ReSetName",
     [](const CFiles&) {
         return Answer(CIAttData::ReSetName("Walls\\W2", Text("a-new-name-long-enough-for-the-heap")));
     }},
    {"ReSetNameTaken", [](const CFiles&) { return Answer(CIAttData::ReSetName("Walls\\W2", "W3")); }},
    {"DeleteItem", [](const CFiles&) { return Answer(CIAttData::Delete("Walls\\W4")); }},
    {"DeleteFolder", [](const CFiles&) { return Answer(CIAttData::Delete("Walls")); }},
    {"GetComTreePaths",
     [](const CFiles&) {
         CStringArray arr;
         // The wanted list is Ring once and then Ring\B1 four times, for the item and its three
         // system nodes.
         const bool b = CIAttData::GetComTreePaths(arr, "Beams");
         return Answer(b, arr);
     }},
    {"Colours",
     [](const CFiles&) {
         const int nDetail = CIAttData::GetDetailColorIndex("Walls");
         return Answer(nDetail, CIAttData::GetDetailColorIndex_Main("Beams"));
     }},
    {"SetDetailColorIndex",
     [](const CFiles&) { return Answer(CIAttData::SetDetailColorIndex("Walls", 12345678)); }},
    {"SetDetailColorIndex_Main",
     [](const CFiles&) { return Answer(CIAttData::SetDetailColorIndex_Main(Text("Beams\\Ring"), 5)); }},
    {"GetDeLibCode",
     [](const CFiles&) {
         const CString strQD = CIAttData::GetDeLibCode("Walls", true);
         return Answer(strQD, CIAttData::GetDeLibCode("Walls", false));
     }},
    {"SetDeLibCode",
     [](const CFiles&) {
         return Answer(CIAttData::SetDeLibCode("Walls", Text("a-quota-library-code-long-enough"), false));
     }},
    {"GetAttList",
     [](const CFiles&) {
         CStringArray arr;
         const bool b = CInterItem::GetAttList("Walls\\W5", arr);
         return Answer(b, arr);
     }},
    {"SetAttList",
     [](const CFiles&) {
         // Built before the setter is called, so the failing allocation falls in the setter's work
         // and not in the making of its input.
         const CStringArray arr = NewAttList();
         return Answer(CInterItem::SetAttList("Walls\\W5", arr));
     }},
    {"GetSectInfo",
     [](const CFiles&) {
         SectInfoStruct sect;
         const bool b = CInterItem::GetSectInfo("Walls\\W5", sect);
         return Answer(b, sect);
     }},
    {"SetSectInfo",
     [](const CFiles&) {
         SectInfoStruct sect;
         {
             // The inner block ends the pause before SetSectInfo runs; without the block the
             // setter's allocations would be paused too and the sweep would inject no failure.
             kaqvtest::CPausedScope pause;
             sect.m_strShape = "a-circle-of-a-long-name";
             sect.m_dWidth = 400.5;
             sect.m_strMaterial = "steel-of-some-grade";
         }
         return Answer(CInterItem::SetSectInfo("Walls\\W5", sect));
     }},
    {"GetAttVal",
     [](const CFiles&) {
         CString str;
         // W5 has the index 6, so its record KEY_1 was written with the value 100 * 1 + 6 = 106.
         const bool b = CInterItem::GetAttVal("Walls\\W5", "KEY_1", str);
         return Answer(b, str);
     }},
    {"SetAttVal",
     [](const CFiles&) {
         return Answer(CInterItem::SetAttVal("Walls\\W5", "KEY_1", Text("a-value-long-enough-for-the-heap")));
     }},
    {"GetObjLevelInfo",
     [](const CFiles&) {
         CStringArray arr;
         const bool b = CInterItem::GetObjLevelInfo("Walls\\W5", arr);
         return Answer(b, arr);
     }},
    {"GetIndexPath", [](const CFiles&) { return Answer(CInterItem::GetIndexPath("Beams\\Ring\\B1")); }},
    {"GetNamePath", [](const CFiles&) { return Answer(CInterItem::GetNamePath("2\\1\\1")); }},
};

// Totals over the program's run, printed at its end.
oomtest::CSweepCounts g_total;
// Stays 0 when the sweeps are skipped, and then TearDown prints no totals.
long g_nSweeps = 0;

// GoogleTest calls an environment's TearDown once after the tests have run, when the totals are
// complete.
class CTotals : public ::testing::Environment {
public:
    void TearDown() override
    {
        if (g_nSweeps == 0) return;
        std::printf(
            "allocation-failure sweep: %ld sweeps, %ld runs, %ld failures injected, %ld thrown, %ld "
            "answered\n",
            g_nSweeps, g_total.m_nCalls, g_total.m_nFailures, g_total.m_nThrown,
            g_total.m_nFailures - g_total.m_nThrown);
    }
};

// The variable exists so that the registration runs during static initialisation, before the tests
// start. GoogleTest takes over the object and deletes it, so nothing here may.
[[maybe_unused]] ::testing::Environment* const g_pTotals = ::testing::AddGlobalTestEnvironment(new CTotals);

struct CSweepCase {
    COp m_op;
    bool m_bWarm;
};

// GoogleTest finds this overload through the parameter's namespace and uses it to show the case in
// its messages.
void PrintTo(const CSweepCase& c, std::ostream* pOut)
{
    *pOut << c.m_op.m_pszLabel << (c.m_bWarm ? "Warm" : "Cold");
}

std::vector<CSweepCase> AllCases()
{
    std::vector<CSweepCase> arrCases;
    // Each label yields two cases. Labels must differ from one another, since they become the test
    // names and GoogleTest refuses duplicates.
    for (const COp& op : kOps) {
        arrCases.push_back({op, false});
        arrCases.push_back({op, true});
    }
    return arrCases;
}

class SweepTest : public oomtest::CNoMemoryTest, public ::testing::WithParamInterface<CSweepCase> {};

TEST_P(SweepTest, EveryFailedAllocationLeavesEverythingAsItWas)
{
    KAQV_SKIP_WITHOUT_FAILING_ALLOC();
    const COp& op = GetParam().m_op;
    const CFiles files{m_strOther, m_strBroken, m_strSaveAs};
    // The lambda holds references to op and files, which is enough because Sweep calls it only
    // before returning.
    const oomtest::CSweepCounts counts = Sweep([&] { return op.m_run(files); }, GetParam().m_bWarm);
    // In a sweep that passes there is one run more than there are failures, the last run being the
    // one that completes without any.
    std::printf("sweep %s%s: %ld runs, %ld failures injected, %ld thrown\n", op.m_pszLabel,
                GetParam().m_bWarm ? " (warm)" : "", counts.m_nCalls, counts.m_nFailures, counts.m_nThrown);
    RecordProperty("runs", static_cast<int>(counts.m_nCalls));
    RecordProperty("failures", static_cast<int>(counts.m_nFailures));
    ++g_nSweeps;
    g_total.m_nCalls += counts.m_nCalls;
    g_total.m_nFailures += counts.m_nFailures;
    // Runs that failed without throwing are not counted separately; the totals get them as
    // failures minus thrown.
    g_total.m_nThrown += counts.m_nThrown;
    EXPECT_GT(counts.m_nFailures, 0) << "the operation allocated nothing: the sweep proved nothing";
}

INSTANTIATE_TEST_SUITE_P(Facades, SweepTest, ::testing::ValuesIn(AllCases()), [](const auto& info) {
    return std::string(info.param.m_op.m_pszLabel) + (info.param.m_bWarm ? "Warm" : "Cold");
});

}  // namespace
