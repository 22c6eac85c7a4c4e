// A project larger than the address space left to the process: Open throws
// std::bad_alloc, and the project that was open stays whole and saves the same
// bytes as before. Runs in a child under RLIMIT_AS, as a 32-bit host meets it.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <fstream>
#include <new>
#include <string>

#include "Reliability_Fixture.h"

namespace {

using reliability::CReliabilityTest;

#if !defined(_WIN32) && !defined(KAQV_RELIABILITY_ASAN)
// Bytes of address space the process has mapped now.
unsigned long MappedBytes()
{
    std::ifstream statm("/proc/self/statm");
    unsigned long nPages = 0;
    statm >> nPages;
    return nPages * static_cast<unsigned long>(::sysconf(_SC_PAGESIZE));
}

// What the child found, as its exit status.
enum EOutcome {
    kThrew = 0,
    kOpened = 10,
    kRefused = 11,
    kTreeChanged = 12,
    kSaveFailed = 13,
    kOtherBytes = 14,
    kNoLimit = 15
};

int OpenUnderLimit(const std::string& strBig, const std::string& strCopy, const std::string& strBefore,
                   const std::string& strDump)
{
    // Room for the small project's save, far too little for the large one.
    const rlim_t nLimit = MappedBytes() + 16ul * 1024 * 1024;
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0) return kNoLimit;
    limit.rlim_cur = nLimit;
    if (::setrlimit(RLIMIT_AS, &limit) != 0) return kNoLimit;
    try {
        if (!KAQV::CIAttDataFile::Open(CString(strBig))) return kRefused;
        return kOpened;
    } catch (const std::bad_alloc&) {
    }
    if (reliability::DumpTree(CAttDataMng::instance()->GetBuild()) != strDump) return kTreeChanged;
    if (!KAQV::CIAttDataFile::SaveAs(CString(strCopy))) return kSaveFailed;
    return kaqvtest::ReadFile(strCopy) == strBefore ? kThrew : kOtherBytes;
}
#endif

#if !defined(_WIN32) && !defined(KAQV_RELIABILITY_ASAN)
bool MakeBig(const std::string& strBig)
{
    CAttDataRoot big;
    auto* pData = attdatatest::AddNode<CAttDataNode>(big, "Data");
    reliability::Grow(*pData, "many", 20000);
    CTopXML doc(&big);
    return doc.SaveXMLData(CString(strBig));
}
#endif

TEST_F(CReliabilityTest, OpenBeyondTheAddressSpaceThrowsAndKeepsTheOpenProject)
{
#if defined(_WIN32)
    GTEST_SKIP() << "needs fork and setrlimit(RLIMIT_AS); the 32-bit capacity script shows it under wine";
#elif defined(KAQV_RELIABILITY_ASAN)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit leaves";
#else
    // The large project: about 100 MB of items, built and saved in a child of
    // its own, so that the heap it leaves behind is not address space the
    // limited child could open it in.
    const std::string strBig = m_dir.File("big.xml");
    const pid_t pidMaker = ::fork();
    ASSERT_GE(pidMaker, 0);
    if (pidMaker == 0) ::_exit(MakeBig(strBig) ? 0 : 1);
    int nMade = 0;
    ASSERT_EQ(::waitpid(pidMaker, &nMade, 0), pidMaker);
    ASSERT_TRUE(WIFEXITED(nMade) && WEXITSTATUS(nMade) == 0) << "the large project was not made";
    LoadExample();
    const std::string strBefore = m_dir.File("before.xml");
    ASSERT_TRUE(KAQV::CIAttDataFile::SaveAs(CString(strBefore)));
    const std::string strBytes = kaqvtest::ReadFile(strBefore);
    const std::string strDump = reliability::DumpTree(Root());

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) ::_exit(OpenUnderLimit(strBig, m_dir.File("after.xml"), strBytes, strDump));
    int nStatus = 0;
    ASSERT_EQ(::waitpid(pid, &nStatus, 0), pid);
    ASSERT_TRUE(WIFEXITED(nStatus)) << "the child was killed by signal " << WTERMSIG(nStatus);
    EXPECT_EQ(WEXITSTATUS(nStatus), kThrew) << "10: it opened, 11: refused without throwing, 12: the tree "
                                               "changed, 13: SaveAs failed, 14: other bytes, 15: no limit";
    // Without the limit the same file opens.
    EXPECT_TRUE(KAQV::CIAttDataFile::Open(CString(strBig)));
#endif
}

}  // namespace
