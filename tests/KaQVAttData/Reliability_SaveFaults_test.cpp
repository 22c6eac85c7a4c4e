// Saves that cannot complete: a full disk, a file size limit, a folder that
// may not be written, a folder as target, a missing folder, a SaveAs target
// without write permission, and every single file operation of a save
// failing in turn. Each answers false with the one message of the library,
// leaves the old file byte for byte as it was and no temporary file beside
// it; the next save that can complete does. And two processes saving one
// file at once: each save completes, the file is always one whole version.
#if !defined(_WIN32)
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "Reliability_Fixture.h"
#include "common/TwoProcesses.h"

namespace {

using reliability::CReliabilityTest;
using reliability::SaveFailedText;
using reliability::TempFilesOf;

class SaveFaultTest : public CReliabilityTest {
protected:
    void SetUp() override
    {
        CReliabilityTest::SetUp();
        m_strTarget = LoadExample();
        m_strOld = kaqvtest::ReadFile(m_strTarget);
        // Enough to need several writes of the writer's chunks.
        reliability::Grow(*Mng()->GetDataNode(), "big", 600);
    }
    void TearDown() override
    {
        platform::SetFileFaultInjector(nullptr, nullptr);
        CReliabilityTest::TearDown();
    }

    // What a save of the tree in memory writes, made without touching the
    // manager's document or the target.
    std::string NewBytes() const
    {
        const std::string strPath = m_dir.File("expected.xml");
        CTopXML doc(Root());
        EXPECT_TRUE(doc.SaveXMLData(CString(strPath)));
        return kaqvtest::ReadFile(strPath);
    }
    // A failed save: false, the one message naming strPath, strFile still
    // holds strBytes (absent when strBytes is null), no temporary file.
    static void ExpectFailed(bool bSaved, const std::string& strPath, const std::string& strFile,
                             const std::string* pBytes, const std::string& strWhat)
    {
        EXPECT_FALSE(bSaved) << strWhat;
        ASSERT_EQ(attdatatest::Boxes().size(), 1u) << strWhat;
        EXPECT_EQ(attdatatest::Boxes()[0], SaveFailedText(strPath)) << strWhat;
        if (pBytes == nullptr) {
            EXPECT_FALSE(std::filesystem::exists(strFile)) << strWhat;
        } else {
            EXPECT_TRUE(kaqvtest::ReadFile(strFile) == *pBytes) << strWhat << ": the old file changed";
        }
        EXPECT_TRUE(TempFilesOf(strFile).empty()) << strWhat;
    }

    std::string m_strTarget;
    std::string m_strOld;
};

#if !defined(_WIN32)
// The checks of a child process, answered by its exit status: 0 when the
// save failed with the one right message, 1 when it succeeded, 2 when the
// messages were wrong.
int FailedInChild(bool bSaved, const std::string& strPath)
{
    if (bSaved) return 1;
    const bool bRight =
        attdatatest::Boxes().size() == 1 && attdatatest::Boxes()[0] == SaveFailedText(strPath);
    attdatatest::Boxes().clear();
    return bRight ? 0 : 2;
}

void ExpectChildExit(pid_t pid, const char* pszWhat)
{
    int nStatus = 0;
    ASSERT_EQ(::waitpid(pid, &nStatus, 0), pid);
    ASSERT_TRUE(WIFEXITED(nStatus)) << pszWhat << ": the child was killed by signal " << WTERMSIG(nStatus);
    EXPECT_EQ(WEXITSTATUS(nStatus), 0) << pszWhat << " (1: it saved, 2: wrong message, 3: no setup)";
}

#endif  // !_WIN32

// A 1 MiB file system of its own, mounted for the test (root only).
TEST_F(SaveFaultTest, FullDisk)
{
#if defined(_WIN32)
    GTEST_SKIP() << "mounts a small tmpfs";
#else
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
    const std::string strMount = m_dir.File("small");
    ASSERT_TRUE(std::filesystem::create_directory(strMount));
    if (::mount("tmpfs", strMount.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "tmpfs not mountable: " << std::strerror(errno);
    struct CUnmount {
        std::string m_strPath;
        ~CUnmount() { ::umount2(m_strPath.c_str(), MNT_DETACH); }
    } unmount{strMount};

    const std::string strTarget = strMount + "/project.xml";
    kaqvtest::WriteFile(strTarget, m_strOld);
    ASSERT_TRUE(KAQV::CIAttDataFile::Open(CString(strTarget)));
    reliability::Grow(*Mng()->GetDataNode(), "big", 400);
    const std::string strDump = reliability::DumpTree(Root(), true);

    ExpectFailed(KAQV::CIAttDataFile::Save(), strTarget, strTarget, &m_strOld, "Save");
    attdatatest::Boxes().clear();
    const std::string strOther = strMount + "/other.xml";
    ExpectFailed(KAQV::CIAttDataFile::SaveAs(CString(strOther)), strOther, strOther, nullptr, "SaveAs");
    EXPECT_TRUE(reliability::DumpTree(Root(), true) == strDump) << "a failed save changed the tree";

    // With room again, the same project saves and reads back whole.
    CAttDataNode* pData = Mng()->GetDataNode();
    ASSERT_TRUE(pData->Remove(pData->GetChildAt(pData->GetChildCount() - 1), true));
    EXPECT_TRUE(KAQV::CIAttDataFile::Save());
    CAttDataRoot again;
    ASSERT_TRUE(reliability::OpenSeparately(again, strTarget));
    EXPECT_TRUE(reliability::DumpTree(&again) == reliability::DumpTree(Root()));
#endif
}

// A file size limit below the new file's size, in a child so that the limit
// stays there; SIGXFSZ ignored, so the write fails with EFBIG instead.
TEST_F(SaveFaultTest, FileSizeLimit)
{
#if defined(_WIN32)
    GTEST_SKIP() << "needs fork and setrlimit(RLIMIT_FSIZE)";
#else
    const std::string strOther = m_dir.File("other.xml");
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{256 * 1024, 256 * 1024};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
        attdatatest::Boxes().clear();
        int nResult = FailedInChild(KAQV::CIAttDataFile::Save(), m_strTarget);
        if (nResult == 0) nResult = FailedInChild(KAQV::CIAttDataFile::SaveAs(CString(strOther)), strOther);
        ::_exit(nResult);
    }
    ExpectChildExit(pid, "save under RLIMIT_FSIZE");
    EXPECT_TRUE(kaqvtest::ReadFile(m_strTarget) == m_strOld);
    EXPECT_TRUE(TempFilesOf(m_strTarget).empty());
    EXPECT_FALSE(std::filesystem::exists(strOther));
    EXPECT_TRUE(TempFilesOf(strOther).empty());
    EXPECT_TRUE(KAQV::CIAttDataFile::Save()) << "without the limit the save completes";
#endif
}

// The folder may be read but not written. Root writes everywhere, so the save
// runs in a child that has given up root for the "nobody" account.
TEST_F(SaveFaultTest, FolderWithoutWritePermission)
{
#if defined(_WIN32)
    GTEST_SKIP() << "needs fork and giving up root; Windows folders have no write permission bit";
#else
    const std::string strOther = m_dir.File("other.xml");
    const bool bRoot = ::geteuid() == 0;
    ASSERT_EQ(::chmod(m_dir.Path().c_str(), bRoot ? 0755 : 0555), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (bRoot && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        attdatatest::Boxes().clear();
        int nResult = FailedInChild(KAQV::CIAttDataFile::Save(), m_strTarget);
        if (nResult == 0) nResult = FailedInChild(KAQV::CIAttDataFile::SaveAs(CString(strOther)), strOther);
        ::_exit(nResult);
    }
    ExpectChildExit(pid, "save into a read-only folder");
    ASSERT_EQ(::chmod(m_dir.Path().c_str(), 0700), 0);
    EXPECT_TRUE(kaqvtest::ReadFile(m_strTarget) == m_strOld);
    EXPECT_TRUE(TempFilesOf(m_strTarget).empty());
    EXPECT_FALSE(std::filesystem::exists(strOther));
#endif
}

TEST_F(SaveFaultTest, TargetIsAFolder)
{
    const std::string strFolder = m_dir.File("folder.xml");
    ASSERT_TRUE(std::filesystem::create_directory(strFolder));
    kaqvtest::WriteFile(strFolder + "/inside.txt", "kept");
    ExpectFailed(KAQV::CIAttDataFile::SaveAs(CString(strFolder)), strFolder, m_strTarget, &m_strOld,
                 "SaveAs");
    EXPECT_TRUE(std::filesystem::is_directory(strFolder));
    EXPECT_EQ(kaqvtest::ReadFile(strFolder + "/inside.txt"), "kept");
    EXPECT_TRUE(TempFilesOf(strFolder).empty());
    EXPECT_EQ(Mng()->GetTopXML()->GetFileName().Str(), m_strTarget) << "a failed SaveAs keeps the file name";
}

TEST_F(SaveFaultTest, PathInAMissingFolder)
{
    const std::string strPath = m_dir.File("missing") + "/" + kaqvtest::Gbk("工程.xml");
    ExpectFailed(KAQV::CIAttDataFile::SaveAs(CString(strPath)), strPath, strPath, nullptr, "SaveAs");
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("missing")));
    EXPECT_TRUE(kaqvtest::ReadFile(m_strTarget) == m_strOld);
}

// SaveAs leaves the attributes of its target alone: a file without any write
// permission stays as it is, even for root. Save clears the flag of its own
// file first and completes.
TEST_F(SaveFaultTest, SaveAsOntoAFileWithoutWritePermission)
{
#if defined(_WIN32)
    GTEST_SKIP() << "permission bits; the read-only attribute is checked with the Windows form";
#else
    const std::string strOther = m_dir.File("other.xml");
    const std::string strTheirs = "someone else's";
    kaqvtest::WriteFile(strOther, strTheirs);
    ASSERT_EQ(::chmod(strOther.c_str(), 0444), 0);
    ExpectFailed(KAQV::CIAttDataFile::SaveAs(CString(strOther)), strOther, strOther, &strTheirs, "SaveAs");
    struct stat st {};
    ASSERT_EQ(::stat(strOther.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(Mng()->GetTopXML()->GetFileName().Str(), m_strTarget) << "a failed SaveAs keeps the file name";
#endif
}

TEST_F(SaveFaultTest, SaveClearsTheReadOnlyFlagOfItsOwnFile)
{
#if defined(_WIN32)
    GTEST_SKIP() << "permission bits; the read-only attribute is checked with the Windows form";
#else
    ASSERT_EQ(::chmod(m_strTarget.c_str(), 0444), 0);
    const std::string strNew = NewBytes();
    EXPECT_TRUE(KAQV::CIAttDataFile::Save());
    EXPECT_TRUE(attdatatest::Boxes().empty());
    EXPECT_TRUE(kaqvtest::ReadFile(m_strTarget) == strNew);
    struct stat st {};
    ASSERT_EQ(::stat(m_strTarget.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u) << "the owner may write again, nothing else changed";
#endif
}

#if !defined(_WIN32)
// Two processes with the same project open save it over and over, each
// marking its own versions; after every save the file opens and is one
// whole version of either.
class ConcurrentSaveTest : public CReliabilityTest {
protected:
    static constexpr int kRounds = 300;

    void SetUp() override
    {
        CReliabilityTest::SetUp();
        m_strTarget = LoadExample();
    }

    // Marks the tree as version nRound of cWho ("#A0042#"); the mark sits in a
    // folder of its own and is as long for every version.
    static std::string Mark(CAttDataFold& mark, char cWho, int nRound)
    {
        char sz[16];
        std::snprintf(sz, sizeof sz, "#%c%04d#", cWho, nRound);
        mark.SetAttText("ColorIndex", sz);
        return sz;
    }
    // The file holds a whole version: it opens, and its tree is this
    // process's tree with some version's mark.
    static bool IsWholeVersion(const std::string& strPath, const std::string& strOwnMark)
    {
        CAttDataRoot again;
        if (!reliability::OpenSeparately(again, strPath)) return false;
        const std::string strFound = reliability::DumpTree(&again, true);
        std::string strExpected = reliability::DumpTree(Root(), true);
        const std::size_t nAt =
            strFound.find("#A") != std::string::npos ? strFound.find("#A") : strFound.find("#B");
        const std::size_t nOwn = strExpected.find(strOwnMark);
        if (nAt == std::string::npos || nOwn == std::string::npos) return false;
        strExpected.replace(nOwn, strOwnMark.size(), strFound.substr(nAt, strOwnMark.size()));
        return strFound == strExpected;
    }
    // Saves every round. Answers 0, -1 when a failed save showed no message
    // or a wrong one, -2 when the file was no whole version; nFailed counts
    // the saves that failed with the message.
    int SaveRounds(CAttDataFold& mark, char cWho, int& nFailed) const
    {
        nFailed = 0;
        for (int nRound = 0; nRound < kRounds; ++nRound) {
            const std::string strMark = Mark(mark, cWho, nRound);
            attdatatest::Boxes().clear();
            if (!KAQV::CIAttDataFile::Save()) {
                if (attdatatest::Boxes().size() != 1 ||
                    attdatatest::Boxes()[0] != SaveFailedText(m_strTarget))
                    return -1;
                ++nFailed;
            }
            if (!IsWholeVersion(m_strTarget, strMark)) return -2;
        }
        return 0;
    }

    std::string m_strTarget;
};

TEST_F(ConcurrentSaveTest, TwoProcessesSavingOneFile)
{
    auto* pMark = attdatatest::AddNode<CAttDataFold>(*Mng()->GetDataNode(), "mark", "9000");
    Mark(*pMark, 'A', 0);
    ASSERT_TRUE(KAQV::CIAttDataFile::Save());
    kaqvtest::CWorkResult a;
    kaqvtest::CWorkResult b;
    ASSERT_TRUE(kaqvtest::RunInTwoProcesses(
        [this, pMark](char cWho, int& nFailed) { return SaveRounds(*pMark, cWho, nFailed); }, a, b))
        << "the second process did not report";
    kaqvtest::ExpectEverySaveDone(a, b, kRounds);
    EXPECT_TRUE(TempFilesOf(m_strTarget).empty());
}
#endif  // !_WIN32

// The fault seam: the Nth file operation of a save fails (only that one, or
// it and all after it), for N = 1, 2, ... until a save no longer reaches the
// Nth operation. The one operation whose failure is no failure is the flush
// of the folder after the rename: the new file is whole and in place by then.
struct CInjected {
    int m_nAt = 0;
    bool m_bForGood = false;
    platform::EFileOp m_eHit = platform::EFileOp::Open;
    bool m_bHit = false;
};

bool Inject(platform::EFileOp eOp, int nCall, void* pContext)
{
    auto& injected = *static_cast<CInjected*>(pContext);
    const bool bFail = injected.m_bForGood ? nCall >= injected.m_nAt : nCall == injected.m_nAt;
    if (bFail && !injected.m_bHit) {
        injected.m_bHit = true;
        injected.m_eHit = eOp;
    }
    return bFail;
}

class SaveSeamTest : public SaveFaultTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SaveSeamTest, EveryOperationFailingInTurn)
{
    const std::string strNew = NewBytes();
    ASSERT_NE(strNew, m_strOld);
    int nFailed = 0;
    int nCompletedAnyway = 0;
    std::map<platform::EFileOp, int> mapFailedOps;
    for (int n = 1;; ++n) {
        ASSERT_LT(n, 1000) << "the save never completes";
        kaqvtest::WriteFile(m_strTarget, m_strOld);
        attdatatest::Boxes().clear();
        CInjected injected{n, GetParam()};
        platform::SetFileFaultInjector(&Inject, &injected);
        const bool bSaved = KAQV::CIAttDataFile::Save();
        platform::SetFileFaultInjector(nullptr, nullptr);
        const std::string strWhat = "fault at operation " + std::to_string(n);
        if (!injected.m_bHit) {
            EXPECT_TRUE(bSaved) << strWhat << " was never reached, yet the save failed";
            EXPECT_TRUE(kaqvtest::ReadFile(m_strTarget) == strNew);
            break;
        }
        if (injected.m_eHit == platform::EFileOp::SyncDir) {
            EXPECT_TRUE(bSaved) << strWhat;
            EXPECT_TRUE(kaqvtest::ReadFile(m_strTarget) == strNew) << strWhat;
            EXPECT_TRUE(TempFilesOf(m_strTarget).empty()) << strWhat;
            EXPECT_TRUE(attdatatest::Boxes().empty()) << strWhat;
            ++nCompletedAnyway;
            continue;
        }
        ExpectFailed(bSaved, m_strTarget, m_strTarget, &m_strOld, strWhat);
        ++nFailed;
        ++mapFailedOps[injected.m_eHit];
        attdatatest::Boxes().clear();
        EXPECT_TRUE(KAQV::CIAttDataFile::Save()) << "the save after " << strWhat;
        EXPECT_TRUE(kaqvtest::ReadFile(m_strTarget) == strNew) << "the save after " << strWhat;
        EXPECT_TRUE(TempFilesOf(m_strTarget).empty()) << "the save after " << strWhat;
        if (HasFailure()) return;
    }
    // Every kind of operation but the last was made to fail, the writes more than once.
    using platform::EFileOp;
    for (EFileOp eOp :
         {EFileOp::Open, EFileOp::Chmod, EFileOp::Sync, EFileOp::Close, EFileOp::OpenDir, EFileOp::Rename})
        EXPECT_EQ(mapFailedOps[eOp], 1) << static_cast<int>(eOp);
#if !defined(_WIN32)
    for (EFileOp eOp : {EFileOp::Check, EFileOp::Chown})
        EXPECT_EQ(mapFailedOps[eOp], 1) << static_cast<int>(eOp);
#endif
    EXPECT_GE(mapFailedOps[EFileOp::Write], 2);
    EXPECT_EQ(nCompletedAnyway, 1);
    RecordProperty("faults_injected", nFailed + nCompletedAnyway);
}

INSTANTIATE_TEST_SUITE_P(Faults, SaveSeamTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "ForGood" : "Once"); });

}  // namespace
