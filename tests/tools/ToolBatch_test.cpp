// batch and move: several changes in one open and one save, all or nothing;
// and concurrent --in-place edits of one file, none of them lost.
#if !defined(_WIN32)
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#endif

#include "ToolFixture.h"

namespace kaqvtest {
namespace {

class ToolBatchTest : public ToolTest {
protected:
    // Puts the script text into a scratch file and returns its path, because batch takes a script
    // by file name and its error messages repeat that name.
    std::string Script(const std::string& strText)
    {
        std::string strPath = Scratch("script.txt");
        WriteFile(strPath, strText);
        return strPath;
    }
};

TEST_F(ToolBatchTest, AppliesEveryLineAndSavesOnce)
{
    std::string strFile = CopyOfExample();
    std::string strScript = Script(
        "# walls\n"
        "add 墙/混凝土墙 外墙\n"
        "set 墙/混凝土墙/外墙 THICK 320\n"
        "\n"
        "color 墙/混凝土墙 6\n"
        "code 墙 --qd \"Q D\"\n"
        "move 墙/混凝土墙/Q-2 墙/砌体墙/填充墙\n");
    CToolRun run = RunTool({"batch", strFile, strScript, "--in-place"});
    ASSERT_EQ(run.m_nExit, 0) << run.m_strErr;
    // The comment and the blank line are not counted: add, set, color, code and move make the 5
    // changes. One "saved" line at the end stands for the whole script.
    EXPECT_EQ(run.m_strOut,
              "added 墙\\混凝土墙\\外墙\n墙\\混凝土墙\\外墙: THICK = 320 (was 250)\n墙\\混凝土墙: colour 6 "
              "(was 3)\n"
              "墙: QD code Q D (was GB50854-2013)\nmoved 墙\\混凝土墙\\Q-2 to 墙\\砌体墙\\填充墙\\Q-2\n5 "
              "changes\nsaved " +
                  strFile + "\n");
    // Reads the saved file back, so the check covers what was written and not only what was
    // reported. THICK is the first attribute, hence index 0.
    CJson show = Json({"show", strFile, "墙/混凝土墙/外墙", "--json"});
    EXPECT_EQ(show["attributes"][0]["value"].m_str, "320");
    CToolRun ls = RunTool({"ls", strFile, "墙/砌体墙/填充墙"});
    EXPECT_EQ(ls.m_strOut, "Q-2\nTCQ-1\nTCQ-2\n");
}

#if !defined(_WIN32)
TEST_F(ToolBatchTest, ReadsTheScriptFromStandardInput)
{
    std::string strOut = Scratch("out.xml");
    // The script argument "-" selects standard input. The helper's second argument is the path
    // that Script returns, not the script text itself.
    CToolRun run = RunToolWithInput({"batch", ExampleProject(), "-", "-o", strOut}, Script("delete 墙\n"));
    ASSERT_EQ(run.m_nExit, 0) << run.m_strErr;
    EXPECT_EQ(RunTool({"ls", strOut}).m_strOut, "柱\n梁\n门窗\n");
}
#endif

TEST_F(ToolBatchTest, AByteOrderMarkBeginsAScript)
{
    std::string strOut = Scratch("out.xml");
    // The literal is split after the mark because a hex escape takes in every hex digit that
    // follows: joined, \xBF would also swallow the "de" of "delete".
    CToolRun run = RunTool({"batch", ExampleProject(),
                            Script("\xEF\xBB\xBF"
                                   "delete 墙\n"),
                            "-o", strOut});
    ASSERT_EQ(run.m_nExit, 0) << run.m_strErr;
    EXPECT_EQ(RunTool({"ls", strOut}).m_strOut, "柱\n梁\n门窗\n");
}

// A script without a change line leaves the file as it is, not rewritten.
TEST_F(ToolBatchTest, NoChangeLineSavesNothing)
{
    std::string strFile = CopyOfExample();
    // Comparing contents could not tell an untouched file from one rewritten with the same bytes,
    // so the write time is compared instead.
    std::filesystem::file_time_type before = std::filesystem::last_write_time(strFile);
    std::string strOut = Scratch("out.xml");
    // An empty script, then one with only a comment, an empty line and a line of blanks.
    for (const char* pszScript : {"", "# nothing\n\n   \n"}) {
        CToolRun run = RunTool({"batch", strFile, Script(pszScript), "--in-place"});
        EXPECT_EQ(run.m_nExit, 0) << run.m_strErr;
        EXPECT_EQ(run.m_strOut, "0 changes\nnothing saved\n");
        run = RunTool({"batch", strFile, Script(pszScript), "-o", strOut});
        EXPECT_EQ(run.m_strOut, "0 changes\nnothing saved\n");
    }
    EXPECT_EQ(std::filesystem::last_write_time(strFile), before);
    // With no change to save, -o must not create its output file either.
    EXPECT_FALSE(std::filesystem::exists(strOut));
}

// One failing script with the exit code and message it must give. An '@' in m_strError stands for
// the path of the edited file, which is known only once the test has made its copy.
struct CBatchFailCase {
    const char* m_pszName;
    // A std::string and not a const char*, because the NulByte script holds a NUL that would end a
    // C string early.
    std::string m_strScript;
    int m_nExit;
    std::string m_strError;  // after "kaqv-attdata: SCRIPT "
};

void PrintTo(const CBatchFailCase& c, std::ostream* pOut) { *pOut << c.m_pszName; }

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the one from ToolBatchTest.
class ToolBatchFailTest : public ToolBatchTest, public ::testing::WithParamInterface<CBatchFailCase> {};

TEST_P(ToolBatchFailTest, NothingIsSavedAndTheLineIsNamed)
{
    std::string strFile = CopyOfExample();
    std::string strBefore = ReadFile(strFile);
    std::string strScript = Script(GetParam().m_strScript);
    CToolRun run = RunTool({"batch", strFile, strScript, "--in-place"});
    EXPECT_EQ(run.m_nExit, GetParam().m_nExit) << run.m_strErr;
    std::string strError = GetParam().m_strError;
    // Puts the real path in for the first '@'; messages without one stay as they are.
    size_t nAt = strError.find('@');
    if (nAt != std::string::npos) strError.replace(nAt, 1, strFile);
    EXPECT_EQ(run.m_strErr, "kaqv-attdata: " + strScript + " " + strError + "\n");
    // Empty even for MissingPath and NulByte, whose first line is a valid add: changes made before
    // the failing line must not be reported as done.
    EXPECT_EQ(run.m_strOut, "");
    EXPECT_EQ(ReadFile(strFile), strBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToolBatchFailTest,
    ::testing::Values(
        CBatchFailCase{
            "MissingPath", "add 墙/混凝土墙 A\ndelete 墙/没有\n", 3,
            "line 2: no node at 墙\\没有 in @; the deepest part there is 墙, and it holds 混凝土墙, 砌体墙; "
            "nothing was written"},
        CBatchFailCase{
            "WrongKey", "set 墙/混凝土墙/Q-1 NOPE 1\n", 4,
            "line 1: 墙\\混凝土墙\\Q-1 has no attribute with the key NOPE (its keys are THICK, CONC_GRADE, "
            "CONC_TYPE, LE_BOTTOM, LE_TOP); nothing was written"},
        CBatchFailCase{"NoChangeCommand", "tree 墙\n", 1,
                       "line 1: \"tree\" is no change command (add, rename, copy, move, delete, set, color, "
                       "code); nothing was "
                       "written"},
        CBatchFailCase{"OpenQuote", "add 墙 \"a\n", 1,
                       "line 1: a quote \" is not closed; nothing was written"},
        CBatchFailCase{
            "NulByte", "add 墙/混凝土墙 A\nadd 墙 B" + std::string(1, '\0') + "C\n", 1,
            "line 2: the line holds a NUL byte, which no name or value can hold; nothing was written"},
        CBatchFailCase{
            "OptionAsCode", "code 墙 --qd --de\n", 1,
            "line 1: --qd needs a value, and \"--de\" looks like an option (for such a value write "
            "--qd=--de); nothing was written"},
        CBatchFailCase{"MoveIntoItself", "move 墙 墙/混凝土墙\n", 4,
                       "line 1: 墙 cannot be moved into itself (墙\\混凝土墙); nothing was written"}),
    [](const auto& info) { return std::string(info.param.m_pszName); });

// Compares the item before and after the move by attribute count, section width and the names
// listed below it. The move saves to another file, so the example still holds the item at its old
// place for the comparison.
TEST_F(ToolTest, MoveKeepsAttributesAndSystemCopies)
{
    std::string strOut = Scratch("out.xml");
    CJson before = Json({"show", ExampleProject(), kWallItem, "--json"});
    CToolRun run = RunTool({"move", ExampleProject(), kWallItem, "墙/砌体墙/承重墙", "-o", strOut});
    ASSERT_EQ(run.m_nExit, 0) << run.m_strErr;
    EXPECT_EQ(run.m_strOut, "moved 墙\\混凝土墙\\Q-1 to 墙\\砌体墙\\承重墙\\Q-1\nsaved " + strOut + "\n");
    CJson after = Json({"show", strOut, "墙/砌体墙/承重墙/Q-1", "--json"});
    EXPECT_EQ(after["attributes"].m_arr.size(), before["attributes"].m_arr.size());
    EXPECT_EQ(after["section"]["width"].m_d, before["section"]["width"].m_d);
    // Only Q-2 is left in the old folder, so the item was moved and not copied.
    EXPECT_EQ(RunTool({"ls", strOut, kWallFolder}).m_strOut, "Q-2\n");
    EXPECT_EQ(RunTool({"ls", strOut, "墙/砌体墙/承重墙/Q-1"}).m_strOut,
              RunTool({"ls", ExampleProject(), kWallItem}).m_strOut);
}

// The item is renamed to the name it already has, which counts as taken.
TEST_F(ToolTest, RenameToATakenNameSaysSo)
{
    std::string strOut = Scratch("out.xml");
    CToolRun run = RunTool({"rename", ExampleProject(), "墙/混凝土墙/Q-2", "Q-2", "-o", strOut});
    ASSERT_EQ(run.m_nExit, 0) << run.m_strErr;
    // rfind with position 0 can match only at the start, so this is a prefix test. The prefix ends
    // at Q-2 and leaves open what the tool appends to make the name free.
    EXPECT_EQ(run.m_strOut.rfind("renamed 墙\\混凝土墙\\Q-2 to 墙\\混凝土墙\\Q-2", 0), 0u) << run.m_strOut;
    EXPECT_NE(run.m_strOut.find(" (Q-2 is taken; named Q-2"), std::string::npos) << run.m_strOut;
}

#if !defined(_WIN32)
// Two processes add items to one file, each with one run per item, saving in
// place or with -o naming the file itself: every item of both is in the file
// at the end.
class ToolConcurrentTest : public ToolTest, public ::testing::WithParamInterface<CArgsCase> {};

// Forks two writers that each run the tool 25 times on the same file, waits for both, then looks
// for all 50 names. An edit that read the file before the other writer's save and saved after it
// would drop a name.
TEST_P(ToolConcurrentTest, EditsOfOneFileAreAllKept)
{
    constexpr int nEach = 25;
    std::string strFile = CopyOfExample();
    pid_t arrPids[2];
    for (int nWriter = 0; nWriter < 2; ++nWriter) {
        arrPids[nWriter] = fork();
        ASSERT_GE(arrPids[nWriter], 0);
        // The parent goes on to fork the next writer; only the child runs the rest of the loop
        // body.
        if (arrPids[nWriter] != 0) continue;
        int nFailed = 0;
        for (int i = 0; i < nEach; ++i) {
            // Writer 0 adds A0 to A24 and writer 1 adds B0 to B24, so no name is taken and each
            // can be looked up exactly as given.
            std::string strName = std::string(1, static_cast<char>('A' + nWriter)) + std::to_string(i);
            std::vector<std::string> arrArgs = {"add", strFile, kWallFolder, strName};
            // The parameter holds one save option per writer, not a whole command line.
            std::string strSave = GetParam().m_arrArgs[static_cast<size_t>(nWriter)];
            arrArgs.push_back(strSave);
            if (strSave == "-o") arrArgs.push_back(strFile);
            nFailed += RunTool(arrArgs).m_nExit != 0;
        }
        // Leaves without running the exit handlers or flushing the stdio buffers copied from the
        // parent, which would otherwise repeat test output. The status carries the number of
        // failed runs, at most 25, so it fits the 8 bits the parent gets.
        _exit(nFailed);
    }
    // Both writers must have ended before the file is listed, or late items would seem lost.
    for (pid_t pid : arrPids) {
        int nStatus = 0;
        ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
        // WEXITSTATUS means something only after a normal exit, so WIFEXITED is tested first.
        EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0) << nStatus;
    }
    CJson ls = Json({"ls", strFile, kWallFolder, "--json"});
    std::vector<std::string> arrNames;
    for (const CJson& name : ls["names"].m_arr) arrNames.push_back(name.m_str);
    for (int nWriter = 0; nWriter < 2; ++nWriter) {
        for (int i = 0; i < nEach; ++i) {
            std::string strName = std::string(1, static_cast<char>('A' + nWriter)) + std::to_string(i);
            EXPECT_NE(std::find(arrNames.begin(), arrNames.end(), strName), arrNames.end()) << strName;
        }
    }
}

// The second case mixes the two ways of saving, so an edit in place and an -o onto the same file
// must exclude each other.
INSTANTIATE_TEST_SUITE_P(Saves, ToolConcurrentTest,
                         ::testing::Values(CArgsCase{"InPlace", {"--in-place", "--in-place"}},
                                           CArgsCase{"OutputToItself", {"--in-place", "-o"}}),
                         CaseName);

// The test holds the edit lock on a copy of the example, as another edit would.
class ToolLockTest : public ToolTest {
protected:
    // The contents are read first, as the state each refused edit must leave. O_CLOEXEC keeps the
    // descriptor out of programs started by the test: an inherited copy shares the lock and would
    // keep it held after Release closes this one.
    void SetUp() override
    {
        m_strFile = CopyOfExample();
        m_strBefore = ReadFile(m_strFile);
        m_fd = open(m_strFile.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(m_fd, 0);
        ASSERT_EQ(flock(m_fd, LOCK_EX), 0);
    }
    void TearDown() override { Release(); }
    // Closing the only descriptor drops the flock. Resetting m_fd makes a second call harmless, as
    // when a test releases early and TearDown follows.
    void Release()
    {
        if (m_fd >= 0) close(m_fd);
        m_fd = -1;
    }
    // The text by which the tool is expected to name this test process as the holder. A user id
    // without a passwd entry gives an empty name, as getpwuid then returns null.
    static std::string Holder()
    {
        const passwd* pUser = getpwuid(getuid());
        return "process " + std::to_string(getpid()) + " (user " + (pUser != nullptr ? pUser->pw_name : "") +
               ")";
    }

    std::string m_strFile;
    std::string m_strBefore;
    // -1 while no lock is held, also when SetUp fails before opening the file.
    int m_fd = -1;
};

// -o naming FILE, also through a link, is an edit in place: it waits for the lock too.
TEST_F(ToolLockTest, AHeldLockEndsTheWaitWithItsOwnExitAndNamesTheHolder)
{
    std::string strLink = Scratch("link.xml");
    std::filesystem::create_symlink(m_strFile, strLink);
    for (const std::vector<std::string>& arrSave :
         std::vector<std::vector<std::string>>{{"--in-place"}, {"-o", m_strFile}, {"-o", strLink}}) {
        // --wait 0 gives up at once, so the test does not have to sit out a waiting time.
        std::vector<std::string> arrArgs = {"set", m_strFile, kWallItem, "THICK", "301", "--wait", "0"};
        arrArgs.insert(arrArgs.end(), arrSave.begin(), arrSave.end());
        CToolRun run = RunTool(arrArgs);
        EXPECT_EQ(run.m_nExit, 11) << arrSave.back();
        // The message names the file itself in all three cases, also when -o was given the link.
        EXPECT_EQ(run.m_strErr, "kaqv-attdata: " + m_strFile + " is still locked by another edit, " +
                                    Holder() +
                                    ", after 0 s (--wait SECONDS waits longer); nothing was written\n");
        EXPECT_EQ(ReadFile(m_strFile), m_strBefore);
    }
    // A save that replaced the link with a regular file would fail here.
    EXPECT_TRUE(std::filesystem::is_symlink(strLink));
}

// Every command that writes the locked file through -o waits for its lock
// too, so that an edit in place of it by another tool ends first.
TEST_F(ToolLockTest, EveryCommandWritingTheLockedFileWaitsForItsLock)
{
    // The input is a separate copy that nobody locks, so only the -o target can cause the refusal.
    const std::string strOther = CopyOfExample("other.xml");
    const std::string strTable = Scratch("table.csv");
    // Supplies the table that the import case reads.
    CToolRun exported = RunTool({"export", strOther});
    ASSERT_EQ(exported.m_nExit, 0) << exported.m_strErr;
    WriteFile(strTable, exported.m_strOut);
    for (std::vector<std::string> arrArgs :
         std::vector<std::vector<std::string>>{{"set", strOther, kWallItem, "THICK", "301", "-o", m_strFile},
                                               {"import", strOther, strTable, "-o", m_strFile},
                                               {"merge", strOther, strOther, strOther, "-o", m_strFile},
                                               {"salvage", strOther, "-o", m_strFile}}) {
        arrArgs.insert(arrArgs.end(), {"--wait", "0"});
        CToolRun run = RunTool(arrArgs);
        EXPECT_EQ(run.m_nExit, 11) << arrArgs[0] << ": " << run.m_strErr;
        EXPECT_NE(run.m_strErr.find(m_strFile + " is still locked by another edit"), std::string::npos)
            << arrArgs[0] << ": " << run.m_strErr;
        EXPECT_EQ(ReadFile(m_strFile), m_strBefore) << arrArgs[0];
    }
}

// import's -o naming FILE is an edit in place as well.
TEST_F(ToolLockTest, AnImportOntoItsOwnFileWaitsForTheLock)
{
    const std::string strTable = Scratch("table.csv");
    // Exporting must succeed although the lock is held: reading does not wait for it.
    CToolRun exported = RunTool({"export", m_strFile});
    ASSERT_EQ(exported.m_nExit, 0) << exported.m_strErr;
    WriteFile(strTable, exported.m_strOut);
    CToolRun run = RunTool({"import", m_strFile, strTable, "-o", m_strFile, "--wait", "0"});
    EXPECT_EQ(run.m_nExit, 11) << run.m_strErr;
    EXPECT_NE(run.m_strErr.find("is still locked by another edit"), std::string::npos) << run.m_strErr;
    EXPECT_EQ(ReadFile(m_strFile), m_strBefore);
}

TEST_F(ToolLockTest, AWaitLongerThanASecondSaysForWhom)
{
    // Held long enough that a tool slow to start (a sanitizer build on a busy machine) still waits
    // over a second.
    std::thread release([this]() {
        std::this_thread::sleep_for(std::chrono::milliseconds(3000));
        Release();
    });
    CToolRun run = RunTool({"set", m_strFile, kWallItem, "THICK", "301", "--in-place", "--wait", "60"});
    // Joined before any check, so that Release has finished with m_fd before TearDown uses it.
    release.join();
    EXPECT_EQ(run.m_nExit, 0) << run.m_strErr;
    // Compares the whole error output: the waiting notice appears once, with nothing after it when
    // the lock is obtained.
    EXPECT_EQ(run.m_strErr,
              "kaqv-attdata: waiting for the lock on " + m_strFile + ", held by " + Holder() + " ...\n");
    EXPECT_EQ(Json({"show", m_strFile, kWallItem, "--json"})["attributes"][0]["value"].m_str, "301");
}

// Where the system cannot lock, an edit in place is refused unless --no-lock says to go on.
TEST_F(ToolTest, AnEditTheSystemCannotLockIsRefusedUnlessAsked)
{
    std::string strFile = CopyOfExample();
    std::string strBefore = ReadFile(strFile);
    // Options already set are kept and the new one is appended after a colon; an unset variable
    // counts as empty, since building a string from null is not allowed.
    const char* pszAsan = std::getenv("ASAN_OPTIONS");
    // A sanitizer wants its runtime first; the preloaded flock comes before it here.
    CEnvChanges arrEnv = {
        std::string("LD_PRELOAD=") + KAQV_TEST_NOFLOCK,
        std::string("ASAN_OPTIONS=") + (pszAsan != nullptr ? pszAsan : "") + ":verify_asan_link_order=0"};
    CToolRun refused = RunTool({"set", strFile, kWallItem, "THICK", "301", "--in-place"}, arrEnv);
    // 12 is for a lock that cannot be taken at all, distinct from the 11 for one that another edit
    // holds.
    EXPECT_EQ(refused.m_nExit, 12);
    EXPECT_EQ(refused.m_strErr,
              "kaqv-attdata: cannot lock " + strFile +
                  " for the edit (No locks available); nothing was written (--no-lock edits "
                  "without the lock, and an edit by another tool at the same time may then be "
                  "lost)\n");
    EXPECT_EQ(ReadFile(strFile), strBefore);
    // With --no-lock the same failure becomes a warning, and the edit is carried out.
    CToolRun unlocked =
        RunTool({"set", strFile, kWallItem, "THICK", "301", "--in-place", "--no-lock"}, arrEnv);
    EXPECT_EQ(unlocked.m_nExit, 0) << unlocked.m_strErr;
    EXPECT_EQ(unlocked.m_strErr,
              "kaqv-attdata: warning: cannot lock " + strFile +
                  " for the edit (No locks available); editing without the lock (--no-lock)\n");
    EXPECT_EQ(Json({"show", strFile, kWallItem, "--json"})["attributes"][0]["value"].m_str, "301");
}

// The fixture holds the lock here, so exit code 1 instead of 11 shows that the value is rejected
// rather than treated as a wait that ran out. "nan" has its own case because common number parsers
// accept it, and it compares false with every limit.
TEST_F(ToolLockTest, ABadWaitIsRefused)
{
    for (const char* pszWait : {"-1", "nan", "x"}) {
        CToolRun run =
            RunTool({"set", m_strFile, kWallItem, "THICK", "301", "--in-place", "--wait", pszWait});
        EXPECT_EQ(run.m_nExit, 1) << pszWait;
    }
}
#endif

}  // namespace
}  // namespace kaqvtest
