// The changing commands: refused without an output, saved through the
// library with -o or --in-place, and read back from the saved file.
#include "ToolFixture.h"
#include "platform/TextCodec.h"

#include <csignal>
#include <cstdlib>

namespace kaqvtest {
namespace {

// Each change command with its own arguments, without -o/--in-place.
class ToolChangeRefusedTest : public ToolTest, public ::testing::WithParamInterface<CArgsCase> {};

// Runs each command with a file but no place to save, and checks the refusal, the file's bytes and
// the directory around it.
TEST_P(ToolChangeRefusedTest, WithoutOutputNothingIsWritten)
{
    std::string strFile = CopyOfExample();
    std::string strBefore = ReadFile(strFile);
    std::vector<std::string> arrArgs = GetParam().m_arrArgs;
    // The cases leave the file out; it goes right after the command word, where the tool expects
    // it.
    arrArgs.insert(arrArgs.begin() + 1, strFile);
    CToolRun run = RunTool(arrArgs);
    EXPECT_EQ(run.m_nExit, 4);
    EXPECT_EQ(run.m_strErr,
              "kaqv-attdata: " + arrArgs[0] + " changes " + strFile +
                  ": give -o OUT to save a copy or --in-place to change it; nothing was written\n");
    EXPECT_EQ(ReadFile(strFile), strBefore);
    // Counts the entries of the scratch directory. The copy is the only one allowed, so a stray
    // output or temporary file would make it 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.Path()), {}), 1);
}

INSTANTIATE_TEST_SUITE_P(Changes, ToolChangeRefusedTest,
                         ::testing::Values(CArgsCase{"Add", {"add", kWallFolder, "外墙"}},
                                           CArgsCase{"Rename", {"rename", kWallItem, "Q-9"}},
                                           CArgsCase{"Copy", {"copy", kWallItem, "墙/砌体墙/填充墙"}},
                                           CArgsCase{"Delete", {"delete", kWallItem}},
                                           CArgsCase{"Set", {"set", kWallItem, "THICK", "300"}},
                                           CArgsCase{"Color", {"color", kWallFolder, "5"}},
                                           CArgsCase{"Code", {"code", kWallFolder, "--qd", "X"}}),
                         CaseName);

TEST_F(ToolTest, ChineseNameIsSavedAsGbkAndReadBack)
{
    std::string strOut = Scratch("out.xml");
    std::string strBefore = ReadFile(ExampleProject());
    CToolRun run = RunTool({"add", ExampleProject(), kWallFolder, "外墙甲", "-o", strOut});
    ASSERT_EQ(run.m_nExit, 0) << run.m_strErr;
    EXPECT_EQ(run.m_strOut, "added 墙\\混凝土墙\\外墙甲\nsaved " + strOut + "\n");
    // With -o the source is only read, so its bytes must be the same after the run.
    EXPECT_EQ(ReadFile(ExampleProject()), strBefore);
    std::string strSaved = ReadFile(strOut);
    // The file is searched as raw bytes, so the expected name has to be converted to GBK first.
    EXPECT_NE(strSaved.find("name=\"" + Gbk("外墙甲") + "\""), std::string::npos);
    EXPECT_EQ(strSaved.find("外墙甲"), std::string::npos);  // no UTF-8 bytes in the file
    CToolRun ls = RunTool({"ls", strOut, kWallFolder});
    // The new item is listed after the ones that were there.
    EXPECT_EQ(ls.m_strOut, "Q-1\nQ-2\n外墙甲\n");
    // The new item received the definitions' system nodes for its place.
    CJson show = Json({"show", strOut, kWallFolder + "/外墙甲", "--json"});
    // Five is also the number of keys that Q-1 in the same folder has, from THICK to LE_TOP.
    EXPECT_EQ(show["attributes"].m_arr.size(), 5u);
}

TEST_F(ToolTest, AddWithoutNameTakesTheDefinitionsName)
{
    std::string strOut = Scratch("out.xml");
    CToolRun run = RunTool({"add", ExampleProject(), "墙/砌体墙", "-o", strOut});
    ASSERT_EQ(run.m_nExit, 0) << run.m_strErr;
    CJson ls = Json({"ls", strOut, "墙/砌体墙", "--json"});
    // The folder held 填充墙 and 承重墙 before, so the item just added makes three.
    ASSERT_EQ(ls["names"].m_arr.size(), 3u);
    // rfind with position 0 can match only at the start, which makes this a "starts with" test.
    // What follows QTQ in the name is left open.
    EXPECT_EQ(run.m_strOut.rfind("added 墙\\砌体墙\\QTQ", 0), 0u) << run.m_strOut;
}

TEST_F(ToolTest, SetWritesTheValueAndShowReadsItFromTheSavedFile)
{
    std::string strFile = CopyOfExample();
    CToolRun run = RunTool({"set", strFile, kWallItem, "CONC_TYPE", "现浇混凝土", "--in-place"});
    ASSERT_EQ(run.m_nExit, 0) << run.m_strErr;
    // The message gives the new value and the one it replaced, so the old value has to be read
    // before it is overwritten.
    EXPECT_EQ(run.m_strOut,
              "墙\\混凝土墙\\Q-1: CONC_TYPE = 现浇混凝土 (was 商品混凝土)\nsaved " + strFile + "\n");
    EXPECT_NE(ReadFile(strFile).find(Gbk("现浇混凝土")), std::string::npos);
    CJson show = Json({"show", strFile, kWallItem, "--json"});
    // The key is checked along with the value, so that index 2 is known to be the attribute that
    // was set.
    EXPECT_EQ(show["attributes"][2]["key"].m_str, "CONC_TYPE");
    EXPECT_EQ(show["attributes"][2]["value"].m_str, "现浇混凝土");
    // The other item of the folder keeps its own value.
    CJson other = Json({"show", strFile, kWallFolder + "/Q-2", "--json"});
    EXPECT_EQ(other["attributes"][2]["value"].m_str, "商品混凝土");
}

TEST_F(ToolTest, SetOfAMissingKeyIsRefused)
{
    std::string strOut = Scratch("out.xml");
    // The key is mistyped on purpose while the item exists, so the refusal can list the keys the
    // item does have.
    CToolRun run = RunTool({"set", ExampleProject(), kWallItem, "NO_SUCH_KEY", "1", "-o", strOut});
    EXPECT_EQ(run.m_nExit, 4);
    EXPECT_EQ(
        run.m_strErr,
        "kaqv-attdata: 墙\\混凝土墙\\Q-1 has no attribute with the key NO_SUCH_KEY (its keys are THICK, "
        "CONC_GRADE, CONC_TYPE, LE_BOTTOM, LE_TOP); nothing was written\n");
    // The refusal has to come before the output is opened; even an empty file here would be a
    // failure.
    EXPECT_FALSE(std::filesystem::exists(strOut));
}

TEST_F(ToolTest, RenameCopyAndDeleteReshapeTheTree)
{
    std::string strFile = CopyOfExample();
    // Each step saves in place, so the ones below work on the tree left by those above.
    CToolRun rename = RunTool({"rename", strFile, kWallItem, "Q-2", "--in-place"});
    ASSERT_EQ(rename.m_nExit, 0) << rename.m_strErr;
    // Q-2 is taken, so the library makes the name unique.
    CJson afterRename = Json({"ls", strFile, kWallFolder, "--json"});
    ASSERT_EQ(afterRename["names"].m_arr.size(), 2u);
    // Q-1 used to be listed before Q-2; after the rename the untouched Q-2 comes first and the
    // renamed item second.
    EXPECT_EQ(afterRename["names"][0].m_str, "Q-2");
    // The name the library picks is not fixed by this test. It is read from the listing, checked
    // against both old names, and then expected in the tool's message.
    std::string strRenamed = afterRename["names"][1].m_str;
    EXPECT_NE(strRenamed, "Q-1");
    EXPECT_NE(strRenamed, "Q-2");
    EXPECT_EQ(rename.m_strOut, "renamed 墙\\混凝土墙\\Q-1 to 墙\\混凝土墙\\" + strRenamed +
                                   " (Q-2 is taken; named " + strRenamed + ")\nsaved " + strFile + "\n");

    // Copies Q-2 because Q-1 is gone by now. The last word before the option names the copy.
    CToolRun copy = RunTool({"copy", strFile, kWallFolder + "/Q-2", kColumnFolder, "复制", "--in-place"});
    ASSERT_EQ(copy.m_nExit, 0) << copy.m_strErr;
    CJson copied = Json({"show", strFile, kColumnFolder + "/复制", "--json"});
    // THICK in first place shows that the wall item's attributes came along into the column
    // folder.
    EXPECT_EQ(copied["attributes"][0]["key"].m_str, "THICK");

    // A top-level folder goes with everything below it, in one command and with one line of
    // output.
    CToolRun del = RunTool({"delete", strFile, "梁", "--in-place"});
    ASSERT_EQ(del.m_nExit, 0) << del.m_strErr;
    EXPECT_EQ(del.m_strOut, "deleted 梁\nsaved " + strFile + "\n");
    CJson top = Json({"ls", strFile, "--json"});
    ASSERT_EQ(top["names"].m_arr.size(), 3u);
    // Looking up the deleted path must now fail with 3, the status for a path that is not there,
    // and not with an empty listing.
    EXPECT_EQ(RunTool({"ls", strFile, "梁"}).m_nExit, 3);
}

TEST_F(ToolTest, ColorAndCodeChangeOnlyTheirFolderValue)
{
    std::string strFile = CopyOfExample();
    // Three separate runs on one file, each changing one value. The checks come only after the
    // last one, so they also show that a later save keeps what an earlier one wrote.
    ASSERT_EQ(RunTool({"color", strFile, kWallFolder, "7", "--in-place"}).m_nExit, 0);
    ASSERT_EQ(RunTool({"color", strFile, kWallFolder, "--main", "250", "--in-place"}).m_nExit, 0);
    ASSERT_EQ(RunTool({"code", strFile, kWallFolder, "--de", "定额-1", "--in-place"}).m_nExit, 0);
    CJson tree = Json({"tree", strFile, "墙", "--json"});
    const CJson& wall = tree["children"][0];
    // Makes sure the first child is the folder that was changed before its values are read.
    ASSERT_EQ(wall["path"].m_str, "墙\\混凝土墙");
    EXPECT_EQ(wall["color"].m_d, 7);
    EXPECT_EQ(wall["mainColor"].m_d, 250);
    // Only --de was given, so the QD code has to keep the value from the example.
    EXPECT_EQ(wall["qdCode"].m_str, "GB50854-2013");
    EXPECT_EQ(wall["deCode"].m_str, "定额-1");
    EXPECT_EQ(tree["children"][1]["color"].m_d, 4);  // 砌体墙 as it was
    EXPECT_NE(ReadFile(strFile).find(Gbk("定额-1")), std::string::npos);
}

TEST_F(ToolTest, ColourZeroFallsBackToTheDefinitionsDefault)
{
    std::string strFile = CopyOfExample();
    // The 0 is accepted as an argument, but the tree read back afterwards must not show it as the
    // colour.
    CToolRun run = RunTool({"color", strFile, kColumnFolder, "0", "--in-place"});
    ASSERT_EQ(run.m_nExit, 0) << run.m_strErr;
    CJson tree = Json({"tree", strFile, "柱", "--json"});
    // 14 was stored; examples/sysdata.xml gives 框架柱 the default colour 1.
    EXPECT_EQ(tree["children"][0]["color"].m_d, 1);
}

TEST_F(ToolTest, FailedSaveReportsTheLibraryMessageAndLeavesNoFile)
{
    // The parent directory does not exist, so the save cannot create its file while the edit
    // before it still succeeds.
    std::string strOut = Scratch("no-such-dir/out.xml");
    CToolRun run = RunTool({"color", ExampleProject(), kWallFolder, "5", "-o", strOut});
    EXPECT_EQ(run.m_nExit, 5);
    // Only the start of the message is fixed; the text after it may differ.
    EXPECT_EQ(run.m_strErr.rfind("kaqv-attdata: 保存" + strOut + "失败!", 0), 0u) << run.m_strErr;
    EXPECT_EQ(LineCount(run.m_strErr), 1u);
    // The line telling of the change must not be printed either, since the change never reached a
    // file.
    EXPECT_TRUE(run.m_strOut.empty()) << run.m_strOut;
    EXPECT_FALSE(std::filesystem::exists(strOut));
}

}  // namespace
}  // namespace kaqvtest

namespace kaqvtest {
namespace {

#if !defined(_WIN32)
// Past ulimit -f the save fails and says so; no signal, no temporary left.
TEST_F(ToolTest, AFileSizeLimitFailsTheSaveWithItsReason)
{
    std::string strFile = CopyOfExample();
    std::string strBefore = ReadFile(strFile);
    // The limit has to be below the size of the saved project, or the save would simply succeed.
    CToolRun run = RunToolWithFileSizeLimit({"set", strFile, kWallItem, "THICK", "301", "--in-place"}, 1024);
    EXPECT_EQ(run.m_nExit, 5) << run.m_strErr;
    EXPECT_NE(run.m_strErr.find("File too large"), std::string::npos) << run.m_strErr;
    // In place, the old file may be replaced only by a complete new one, so a save that breaks off
    // must leave its bytes alone.
    EXPECT_EQ(ReadFile(strFile), strBefore);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.Path()), {}), 1);
}

// One signal and the moment it arrives, which together decide the expected exit status and
// message.
struct CSignalCase {
    const char* m_pszName;
    int m_nSignal;
    const char* m_pszSignal;  // as the tool names it
    const char* m_pszAt;      // where the preload sends it: "fsync" is in the save
};

// Lets GoogleTest name the case in its messages instead of dumping the struct's bytes.
void PrintTo(const CSignalCase& c, std::ostream* pOut) { *pOut << c.m_pszName; }

class ToolSignalTest : public ToolTest, public ::testing::WithParamInterface<CSignalCase> {};

// Interrupted in an edit, in its save or before it, the tool says so and ends
// on the signal; the file stays as it was and nothing is left beside it.
TEST_P(ToolSignalTest, TheFileStaysAndNothingIsLeftBesideIt)
{
    const CSignalCase& c = GetParam();
    std::string strFile = CopyOfExample();
    std::string strBefore = ReadFile(strFile);
    // The last argument is the signal that is already ignored when the tool starts; 0 means none,
    // so the signal sent here takes effect.
    CToolRun run = RunToolWithSignals({"set", strFile, kWallItem, "THICK", "301", "--in-place"},
                                      SignalAt(c.m_nSignal, c.m_pszAt), 0);
    // The shell's convention of 128 plus the signal number: 130 for SIGINT, 143 for SIGTERM, 129
    // for SIGHUP.
    EXPECT_EQ(run.m_nExit, 128 + c.m_nSignal) << run.m_strErr;
    // Only a signal that arrives during the save has a save to abandon; at "flock" the message
    // ends after the signal's name. The std::string is needed because comparing the two char
    // pointers would compare addresses.
    const std::string strAbandoned =
        std::string(c.m_pszAt) == "fsync" ? "; the save was abandoned and the file left as it was" : "";
    EXPECT_EQ(run.m_strErr,
              std::string("kaqv-attdata: interrupted by ") + c.m_pszSignal + strAbandoned + "\n");
    EXPECT_EQ(ReadFile(strFile), strBefore);
    // The project must be the only entry left, so the half-written temporary file has to be
    // removed before the process ends.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.Path()), {}), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, ToolSignalTest,
                         ::testing::Values(CSignalCase{"InterruptInTheSave", SIGINT, "SIGINT", "fsync"},
                                           CSignalCase{"TerminateInTheSave", SIGTERM, "SIGTERM", "fsync"},
                                           CSignalCase{"HangUpInTheSave", SIGHUP, "SIGHUP", "fsync"},
                                           CSignalCase{"InterruptTakingTheLock", SIGINT, "SIGINT", "flock"}),
                         [](const ::testing::TestParamInfo<CSignalCase>& info) {
                             // Becomes part of the test's name, so each m_pszName must be unique
                             // and purely alphanumeric.
                             return std::string(info.param.m_pszName);
                         });

// The copy of standard input that the tool reads the project from goes too.
TEST_F(ToolTest, ASignalWhileStandardInputIsReadLeavesNoCopyOfIt)
{
    // A temporary directory of its own makes the check at the end exact: whatever is found in it
    // was left by this run.
    const std::string strTemp = Scratch("tmp");
    std::filesystem::create_directory(strTemp);
    CEnvChanges arrEnv = SignalAt(SIGINT, "stdin");
    // Added to the variables that SignalAt returns, so the run gets both the signal and the
    // directory.
    arrEnv.push_back("TMPDIR=" + strTemp);
    // The "-" makes the tool read the project from standard input, which is fed from the example.
    CToolRun run = RunToolWithSignals({"ls", "-"}, arrEnv, 0, ExampleProject());
    EXPECT_EQ(run.m_nExit, 128 + SIGINT) << run.m_strErr;
    EXPECT_EQ(run.m_strErr, "kaqv-attdata: interrupted by SIGINT\n");
    EXPECT_TRUE(std::filesystem::is_empty(strTemp));
}

// A signal ignored when the tool starts (nohup, a script's background job)
// stays ignored: the edit is saved.
TEST_F(ToolTest, ASignalIgnoredOnEntryStaysIgnored)
{
    std::string strFile = CopyOfExample();
    // SIGHUP appears twice: it is sent at the fsync, and it is also set to be ignored before the
    // tool starts.
    CToolRun run = RunToolWithSignals({"set", strFile, kWallItem, "THICK", "301", "--in-place"},
                                      SignalAt(SIGHUP, "fsync"), SIGHUP);
    EXPECT_EQ(run.m_nExit, 0) << run.m_strErr;
    // Reading 301 back from the file shows that the save ran to its end; exit status 0 alone would
    // not.
    EXPECT_EQ(Json({"show", strFile, kWallItem, "--json"})["attributes"][0]["value"].m_str, "301");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.Path()), {}), 1);
}
#endif

// The euro sign has no GBK form: every argument is refused with exit 6 and the file stays.
class ToolNoGbkFormTest : public ToolTest, public ::testing::WithParamInterface<CArgsCase> {};

// Unlike the refusal without an output, these runs do get --in-place, so the character is the only
// reason left to refuse.
TEST_P(ToolNoGbkFormTest, RefusedAndTheFileUnchanged)
{
    // The tool converts through the library's own GBK conversion; until that refuses U+20AC there is
    // nothing for the tool to refuse with.
    std::string strGbk;
    size_t nDone = 0;
    if (platform::ConvertText("GBK", "UTF-8", "€", strGbk, nDone) == platform::ECodecResult::Done)
        GTEST_SKIP() << "the library's GBK conversion still gives the euro sign a byte (" << Escaped(strGbk)
                     << ")";
    std::string strFile = CopyOfExample();
    std::string strBefore = ReadFile(strFile);
    std::vector<std::string> arrArgs = GetParam().m_arrArgs;
    arrArgs.insert(arrArgs.begin() + 1, strFile);
    arrArgs.push_back("--in-place");
    CToolRun run = RunTool(arrArgs);
    EXPECT_EQ(run.m_nExit, 6) << run.m_strErr;
    // The message has to name the character by its code point, so it can be identified where the
    // sign itself does not display.
    EXPECT_NE(run.m_strErr.find("U+20AC"), std::string::npos) << run.m_strErr;
    EXPECT_EQ(ReadFile(strFile), strBefore);
}

// One case puts the sign in a value and the other in a name, since both end up as text in the GBK
// file.
INSTANTIATE_TEST_SUITE_P(Euro, ToolNoGbkFormTest,
                         ::testing::Values(CArgsCase{"Set", {"set", kWallItem, "THICK", "€"}},
                                           CArgsCase{"Rename", {"rename", kWallItem, "Q€"}}),
                         CaseName);

}  // namespace
}  // namespace kaqvtest
