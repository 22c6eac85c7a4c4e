// A save killed at a random moment: a child process saves a project of some
// megabytes over an older one and is killed with SIGKILL somewhere in the
// save. Afterwards the file is, byte for byte, either the old project or the
// new one (both verified to open to their trees), and at most one temporary
// file of a killed save is left beside it.
#if !defined(_WIN32)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Reliability_Fixture.h"

namespace {

#if !defined(_WIN32)
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 1000;
// Every so many runs the file is also opened, not only compared.
constexpr int kOpenEvery = 50;

// Items added to the old project and again to the new one (about 5 KB each):
// a few megabytes; less where the sanitizers make every save and every fork
// several times slower, so that the save window stays about as long.
#ifdef KAQV_RELIABILITY_ASAN
constexpr int kItems = 100;
#else
constexpr int kItems = 250;
#endif

#ifdef KAQV_RELIABILITY_ASAN
// Freed memory held back by AddressSanitizer makes every fork copy its page
// tables; handing it back first keeps the forks cheap.
void BeforeFork() { __sanitizer_purge_allocator(); }
#else
void BeforeFork() {}
#endif

class CrashTest : public reliability::CReliabilityTest {
protected:
    // A child that saves the manager's tree to its file and exits.
    static pid_t StartSave()
    {
        BeforeFork();
        const pid_t pid = ::fork();
        if (pid == 0) ::_exit(KAQV::CIAttDataFile::Save() ? 0 : 1);
        return pid;
    }
    static int Reap(pid_t pid)
    {
        int nStatus = 0;
        return ::waitpid(pid, &nStatus, 0) == pid ? nStatus : -1;
    }
    // The dump of the file at strPath read into a tree of its own; empty when
    // it does not open.
    static std::string DumpOfFile(const std::string& strPath)
    {
        CAttDataRoot root;
        return reliability::OpenSeparately(root, strPath) ? reliability::DumpTree(&root) : std::string();
    }
};

TEST_F(CrashTest, KilledSaveLeavesTheOldOrTheNewFile)
{
    const std::string strTarget = LoadExample();
    CAttDataNode* pData = Mng()->GetDataNode();
    reliability::Grow(*pData, "old", kItems);
    ASSERT_TRUE(KAQV::CIAttDataFile::Save());
    const std::string strOld = kaqvtest::ReadFile(strTarget);
    const std::string strOldDump = DumpOfFile(strTarget);
    // The old file is put back as a hard link to this copy; a save replaces
    // the target's name and never writes into its file, which the byte
    // comparison with strOld would show.
    const std::string strOldCopy = m_dir.File("old-copy.xml");
    kaqvtest::WriteFile(strOldCopy, strOld);
    ASSERT_FALSE(strOldDump.empty());

    // The new project: more items, and every old item renamed.
    reliability::Grow(*pData, "new", kItems);
    auto* pOldFolder = KindCast<CXMLComposite>(pData->GetChildAt(pData->GetChildCount() - 2));
    ASSERT_NE(pOldFolder, nullptr);
    for (int i = 0; i < pOldFolder->GetChildCount(); ++i)
        pOldFolder->GetChildAt(i)->SetNodeName(CString("r" + std::to_string(i)));
    ASSERT_TRUE(KAQV::CIAttDataFile::Save());
    const std::string strNew = kaqvtest::ReadFile(strTarget);
    const std::string strNewDump = DumpOfFile(strTarget);
    ASSERT_FALSE(strNewDump.empty());
    ASSERT_NE(strOldDump, strNewDump);

    // How long a whole save takes in a child, so that the kills fall inside it.
    std::vector<Clock::duration> arrTimes;
    for (int i = 0; i < 5; ++i) {
        kaqvtest::WriteFile(strTarget, strOld);
        const Clock::time_point start = Clock::now();
        const int nStatus = Reap(StartSave());
        arrTimes.push_back(Clock::now() - start);
        ASSERT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0) << "a save in a child failed";
        ASSERT_TRUE(kaqvtest::ReadFile(strTarget) == strNew);
    }
    std::sort(arrTimes.begin(), arrTimes.end());
    const auto nWindow = std::chrono::duration_cast<std::chrono::microseconds>(arrTimes[2]).count();

    std::mt19937 rng(20240601);
    std::uniform_int_distribution<long> delay(0, nWindow);
    int nOld = 0;
    int nNew = 0;
    int nWithLeftover = 0;
    std::string strCurrent = strNew;
    for (int nRun = 0; nRun < kRuns; ++nRun) {
        if (strCurrent != strOld) {
            ASSERT_EQ(::unlink(strTarget.c_str()), 0);
            ASSERT_EQ(::link(strOldCopy.c_str(), strTarget.c_str()), 0);
        }
        const pid_t pid = StartSave();
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(rng)));
        ::kill(pid, SIGKILL);
        Reap(pid);

        strCurrent = kaqvtest::ReadFile(strTarget);
        const bool bOld = strCurrent == strOld;
        const bool bNew = strCurrent == strNew;
        ASSERT_TRUE(bOld || bNew) << "run " << nRun << ": the file is neither the old nor the new one ("
                                  << strCurrent.size() << " bytes)";
        nOld += bOld;
        nNew += bNew;
        const size_t nLeft = reliability::TempFilesOf(strTarget).size();
        ASSERT_LE(nLeft, 1u) << "run " << nRun;
        nWithLeftover += nLeft == 1;
        if (nRun % kOpenEvery == 0) {
            ASSERT_TRUE(DumpOfFile(strTarget) == (bOld ? strOldDump : strNewDump)) << "run " << nRun;
        }
    }
    // The kills fell before, inside and after the replacement.
    EXPECT_GT(nOld, 0);
    EXPECT_GT(nNew, 0);
    EXPECT_GT(nWithLeftover, 0);
    RecordProperty("old", nOld);
    RecordProperty("new", nNew);
    RecordProperty("leftover", nWithLeftover);

    // The next save removes what killed saves left.
    ASSERT_TRUE(KAQV::CIAttDataFile::Save());
    EXPECT_TRUE(reliability::TempFilesOf(strTarget).empty());
    EXPECT_TRUE(kaqvtest::ReadFile(strTarget) == strNew);
}

#else
TEST(CrashTest, KilledSaveLeavesTheOldOrTheNewFile)
{
    GTEST_SKIP() << "kills forked saves with SIGKILL and puts the old file back as a hard link";
}

#endif  // !_WIN32

}  // namespace
