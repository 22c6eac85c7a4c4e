// Saving replaces the file whole or not at all: a failed save leaves the
// target byte for byte and no temporary file; the mode of the old file stays.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>

#include "TrelisTestNodes.h"
#include "common/TestUtil.h"
#include "platform/AtomicFile.h"

using namespace trelistest;

namespace {

// A top that answers bAnswer without writing anything.
class CSilentRoot : public CXMLComposite {
public:
    explicit CSilentRoot(bool bAnswer) : m_bAnswer(bAnswer) {}
    // Leaves the node pointer as it was given, so the document gets no root element whichever
    // answer is returned.
    bool Serialize(IXMLDOMNodePtr&, IXMLDOMDocument*, bool, bool) override { return m_bAnswer; }
    bool m_bAnswer;
};

// Each test starts with a sample tree and a target whose old text is not XML, so a file left alone
// is easily told from a saved one, which begins with <?xml.
class SaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BuildSample(m_root);
        m_strTarget = m_dir.File("project.xml");
        kaqvtest::WriteFile(m_strTarget, "old content, not even XML");
    }
    // The fault setting lives outside the fixture, so it is cleared here lest it reach the next
    // test.
    void TearDown() override { platform::SetFileFaultAt(0, false); }

    // Names in the folder other than the target.
    std::vector<std::string> Others() const
    {
        std::vector<std::string> arr;
        // The order of directory entries is unspecified, so the tests compare the result with no
        // more than one name.
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
            if (entry.path().string() != m_strTarget) arr.push_back(entry.path().filename().string());
        return arr;
    }

    kaqvtest::CTempDir m_dir;
    CTestRoot m_root;
    // Takes the address of m_root, which must stay declared above it: members are destroyed in
    // reverse order, so the root outlives the document.
    CTopXML m_doc{&m_root};
    std::string m_strTarget;
};

TEST_F(SaveTest, ReplacesTheFileAndKeepsItsMode)
{
#if defined(_WIN32)
    GTEST_SKIP() << "POSIX permission bits; SaveWin32Test checks the attributes Windows keeps";
#else
    // 0640 differs from the 0644 that a new file gets under a umask of 022, so a save that merely
    // made a new file would normally be noticed.
    chmod(m_strTarget.c_str(), 0640);
    ASSERT_TRUE(m_doc.SaveXMLData(m_strTarget.c_str())) << m_doc.GetLastError().Str();
    struct stat st {};
    ASSERT_EQ(stat(m_strTarget.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(kaqvtest::ReadFile(m_strTarget).rfind("<?xml", 0), 0u);
    EXPECT_TRUE(Others().empty());
#endif
}

TEST_F(SaveTest, NewFileGetsTheUsualMode)
{
#if defined(_WIN32)
    GTEST_SKIP() << "no umask on Windows";
#else
    // Sets the mask so that the result is known: 0666 without 022 is 0644. The mask belongs to the
    // whole process, so it is put back before the first ASSERT can leave the test.
    mode_t nOld = umask(022);
    std::string strNew = m_dir.File("new.xml");
    bool bOk = m_doc.SaveXMLData(strNew.c_str());
    umask(nOld);
    ASSERT_TRUE(bOk);
    struct stat st {};
    ASSERT_EQ(stat(strNew.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
#endif
}

TEST_F(SaveTest, TargetIsAFolder)
{
    std::string strFolder = m_dir.File("folder.xml");
    std::filesystem::create_directory(strFolder);
    EXPECT_FALSE(m_doc.SaveXMLData(strFolder.c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(strFolder));
    EXPECT_NE(m_doc.GetLastError().Str().find("folder"), std::string::npos);
    EXPECT_EQ(m_doc.GetFileName(), "");
    // Only the folder itself may be listed, so no temporary file was left beside it.
    EXPECT_EQ(Others(), std::vector<std::string>{"folder.xml"});
}

TEST_F(SaveTest, ATopThatWritesNoElementFails)
{
    // With true the top claims success, yet the save must still fail, because there is no element
    // to write.
    for (bool bAnswer : {true, false}) {
        CSilentRoot root(bAnswer);
        CTopXML doc(&root);
        EXPECT_FALSE(doc.SaveXMLData(m_strTarget.c_str()));
        EXPECT_EQ(kaqvtest::ReadFile(m_strTarget), "old content, not even XML");
        EXPECT_TRUE(Others().empty());
    }
}

TEST_F(SaveTest, MissingFolder)
{
    // A save does not create missing folders; it returns false and sets an error text.
    EXPECT_FALSE(m_doc.SaveXMLData(m_dir.File("no/such/x.xml").c_str()));
    EXPECT_FALSE(m_doc.GetLastError().IsEmpty());
}

TEST_F(SaveTest, LeftoversOfAKilledSaveAreRemoved)
{
    // The prefix is derived from the target's path, which marks this file as a leftover of that
    // target. unrelated.txt lacks the prefix and must stay.
    std::string strLeft = platform::CAtomicFile::TempPrefix(m_strTarget) + "slot00";
    kaqvtest::WriteFile(strLeft, "half a file");
    kaqvtest::WriteFile(m_dir.File("unrelated.txt"), "keep");
    ASSERT_TRUE(m_doc.SaveXMLData(m_strTarget.c_str()));
    EXPECT_EQ(Others(), std::vector<std::string>{"unrelated.txt"});
}

TEST_F(SaveTest, TooDeepATreeIsRefused)
{
    BuildChain(&m_root, 10000);  // with the root, one level too many
    EXPECT_FALSE(m_doc.SaveXMLData(m_strTarget.c_str()));
    EXPECT_NE(m_doc.GetLastError().Str().find("deeper"), std::string::npos);
    EXPECT_EQ(kaqvtest::ReadFile(m_strTarget), "old content, not even XML");
    EXPECT_TRUE(Others().empty());
}

// Each file operation of a save failing, once or for good: false, the old
// file intact, no temporary file; the next save succeeds.
class SaveFaultTest : public SaveTest, public ::testing::WithParamInterface<bool> {};

// Moves the fault one file operation further on each pass. Once nCall is past the last operation,
// nothing fails, the save succeeds and the loop ends: with nine operations, passes 1 to 9 fail and
// pass 10 gets through.
TEST_P(SaveFaultTest, EveryOperationFailing)
{
    bool bForGood = GetParam();
    int nFaults = 0;
    for (int nCall = 1;; ++nCall) {
        platform::SetFileFaultAt(nCall, bForGood);
        bool bOk = m_doc.SaveXMLData(m_strTarget.c_str());
        // Switched off before the checks, so that they and the code after the loop run without a
        // fault.
        platform::SetFileFaultAt(0, false);
        if (bOk) break;
        ++nFaults;
        EXPECT_EQ(kaqvtest::ReadFile(m_strTarget), "old content, not even XML") << "fault at " << nCall;
        EXPECT_TRUE(Others().empty()) << "fault at " << nCall;
        EXPECT_EQ(m_doc.GetFileName(), "");
        EXPECT_NE(m_doc.GetLastError().Str().find("Input/output error"), std::string::npos)
            << m_doc.GetLastError().Str();
        // Ends the loop should the save never succeed.
        ASSERT_LT(nCall, 100);
    }
#if defined(_WIN32)
    // open, set attributes, write, flush, close, open folder, rename
    EXPECT_EQ(nFaults, 7);
#else
    // open, check, chown, chmod, write, fsync, close, open folder, rename
    EXPECT_EQ(nFaults, 9);
#endif
    EXPECT_EQ(kaqvtest::ReadFile(m_strTarget).rfind("<?xml", 0), 0u);
    ASSERT_TRUE(m_doc.SaveXMLData(m_strTarget.c_str()));
}

INSTANTIATE_TEST_SUITE_P(OnceAndForGood, SaveFaultTest, ::testing::Bool());

TEST_F(SaveTest, FolderNotWritable)
{
#if defined(_WIN32)
    GTEST_SKIP() << "needs fork and giving up root; Windows folders have no write permission bit";
#else
    // Without write permission on the folder no temporary file can be created in it, though the
    // target itself could be written.
    chmod(m_dir.Path().c_str(), 0555);
    // Root writes anywhere: the save runs in a child that gives up root.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The group goes first, since a process that has given up root may no longer change it.
        // Status 2 tells this failure from a wrong result of the save.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        bool bOk = m_doc.SaveXMLData(m_strTarget.c_str());
        // _exit runs no destructors, so the child neither removes the folder the parent still uses
        // nor goes on with other tests. Status 0 means the save was refused with the expected
        // message.
        _exit(!bOk && m_doc.GetLastError().Str().find("Permission denied") != std::string::npos ? 0 : 1);
    }
    int nStatus = 0;
    waitpid(pid, &nStatus, 0);
    // Restored before the checks, so that the folder can be cleaned up even if an ASSERT ends the
    // test.
    chmod(m_dir.Path().c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(nStatus));
    EXPECT_EQ(WEXITSTATUS(nStatus), 0);
    EXPECT_EQ(kaqvtest::ReadFile(m_strTarget), "old content, not even XML");
    EXPECT_TRUE(Others().empty());
#endif
}

}  // namespace
