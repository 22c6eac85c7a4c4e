// diff: equal files exit 0, different ones 1 with what changed, errors 2 and up.
#include "ToolFixture.h"

namespace kaqvtest {
namespace {

// A change made with the tool itself, and the line diff tells for it.
struct CDiffCase {
    const char* m_pszName;
    std::vector<std::string> m_arrChange;  // the change command; the file goes after its first word
    // Held without its newline, which the test adds. It is the whole expected output, not just a
    // part of it.
    std::string m_strLine;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in its messages;
// without it, it would dump the bytes of the struct.
void PrintTo(const CDiffCase& c, std::ostream* pOut) { *pOut << c.m_pszName; }

class ToolDiffTest : public ToolTest, public ::testing::WithParamInterface<CDiffCase> {};

// Applies the case's change to a copy of the example, then compares the untouched example with
// that copy, once as text and once as JSON.
TEST_P(ToolDiffTest, TellsWhatChangedByPath)
{
    std::string strNew = CopyOfExample("new.xml");
    std::vector<std::string> arrChange = GetParam().m_arrChange;
    // The file becomes the second word: {"set", item, "THICK", "300"} runs as set new.xml item
    // THICK 300 --in-place. A case needs at least its command word, or begin() + 1 would lie past
    // the end.
    arrChange.insert(arrChange.begin() + 1, strNew);
    arrChange.push_back("--in-place");
    ASSERT_EQ(RunTool(arrChange).m_nExit, 0);
    CToolRun run = RunTool({"diff", ExampleProject(), strNew});
    EXPECT_EQ(run.m_nExit, 1) << run.m_strErr;
    // Compared whole, so a folder that is renamed, moved or removed must give one line for itself
    // and none for the nodes inside it.
    EXPECT_EQ(run.m_strOut, GetParam().m_strLine + "\n");
    CJson json = Json({"diff", ExampleProject(), strNew, "--json"}, 1);
    EXPECT_FALSE(json["equal"].m_b);
    // Text and JSON have to agree on the count: one entry in "changes" for each printed line.
    EXPECT_EQ(json["changes"].m_arr.size(), LineCount(run.m_strOut));
}

// Paths are given with slashes, while diff prints them with backslashes. The names produced by the
// lambda become part of the test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolDiffTest,
    ::testing::Values(
        CDiffCase{
            "Attribute", {"set", kWallItem, "THICK", "300"}, "~ item 墙\\混凝土墙\\Q-1: THICK 250 → 300"},
        CDiffCase{"Colour", {"color", kColumnFolder, "5"}, "~ folder 柱\\框架柱: colour 14 → 5"},
        CDiffCase{
            "Code", {"code", kWallFolder, "--de", "X"}, "~ folder 墙\\混凝土墙: DE code TY01-31-2015 → X"},
        CDiffCase{"ItemAdded", {"add", kWallFolder, "新"}, "+ item 墙\\混凝土墙\\新"},
        CDiffCase{"FolderRemoved", {"delete", "墙/砌体墙"}, "- folder 墙\\砌体墙"},
        CDiffCase{"Renamed", {"rename", "梁/圈梁/QL-1", "QL-9"}, "r item 梁\\圈梁\\QL-1 → 梁\\圈梁\\QL-9"},
        CDiffCase{"FolderRenamed", {"rename", "墙/砌体墙", "砖墙"}, "r folder 墙\\砌体墙 → 墙\\砖墙"},
        CDiffCase{"Moved", {"move", "墙/砌体墙/填充墙", "柱"}, "m folder 墙\\砌体墙\\填充墙 → 柱\\填充墙"},
        CDiffCase{"ItemMoved",
                  {"move", kWallItem, "墙/砌体墙/承重墙"},
                  "m item 墙\\混凝土墙\\Q-1 → 墙\\砌体墙\\承重墙\\Q-1"},
        // A copy is no move: the source is still there.
        CDiffCase{"Copied", {"copy", kWallItem, "墙/砌体墙/承重墙"}, "+ item 墙\\砌体墙\\承重墙\\Q-1"}),
    [](const auto& info) { return std::string(info.param.m_pszName); });

// A renamed node's own changes follow its rename line; JSON tells both paths.
TEST_F(ToolTest, DiffRenameWithEditAndItsJson)
{
    std::string strNew = CopyOfExample("new.xml");
    ASSERT_EQ(RunTool({"rename", strNew, kWallItem, "Q-9", "--in-place"}).m_nExit, 0);
    // The second edit has to use the new name, because the first one is already saved and Q-1 no
    // longer exists in this file.
    ASSERT_EQ(RunTool({"set", strNew, "墙/混凝土墙/Q-9", "THICK", "1", "--in-place"}).m_nExit, 0);
    CToolRun run = RunTool({"diff", ExampleProject(), strNew});
    EXPECT_EQ(run.m_nExit, 1) << run.m_strErr;
    EXPECT_EQ(run.m_strOut,
              "r item 墙\\混凝土墙\\Q-1 → 墙\\混凝土墙\\Q-9\n~ item 墙\\混凝土墙\\Q-9: THICK 250 → 1\n");
    CJson json = Json({"diff", ExampleProject(), strNew, "--json"}, 1);
    // An ASSERT, since the next lines index into the array and must not run on a shorter one.
    ASSERT_EQ(json["changes"].m_arr.size(), 2u);
    const CJson& renamed = json["changes"].m_arr[0];
    EXPECT_EQ(renamed["change"].m_str, "renamed");
    // "path" is the place in the new file and "oldPath" the one in the old file.
    EXPECT_EQ(renamed["path"].m_str, "墙\\混凝土墙\\Q-9");
    EXPECT_EQ(renamed["oldPath"].m_str, "墙\\混凝土墙\\Q-1");
    // The edits add up in new.xml: the rename and the value change are still there, so the moved
    // folder becomes the third entry, listed after them. The items that travelled with it get no
    // entries of their own.
    ASSERT_EQ(RunTool({"move", strNew, "墙/砌体墙", "柱", "--in-place"}).m_nExit, 0);
    CJson moved = Json({"diff", ExampleProject(), strNew, "--json"}, 1);
    ASSERT_EQ(moved["changes"].m_arr.size(), 3u);
    EXPECT_EQ(moved["changes"].m_arr[2]["change"].m_str, "moved");
    EXPECT_EQ(moved["changes"].m_arr[2]["path"].m_str, "柱\\砌体墙");
}

TEST_F(ToolTest, DiffOfEqualFilesSaysNothing)
{
    std::string strCopy = CopyOfExample();
    CToolRun run = RunTool({"diff", ExampleProject(), strCopy});
    EXPECT_EQ(run.m_nExit, 0) << run.m_strErr;
    EXPECT_EQ(run.m_strOut, "");
    // The last argument is the exit status expected of the run: 0 here, 1 where the files differ.
    CJson json = Json({"diff", ExampleProject(), strCopy, "--json"}, 0);
    EXPECT_TRUE(json["equal"].m_b);
    EXPECT_TRUE(json["changes"].m_arr.empty());
}

TEST_F(ToolTest, DiffTellsHeaderFields)
{
    std::string strNew = Scratch("new.xml");
    std::string strText = ReadFile(ExampleProject());
    size_t nAt = strText.find("name=\"unit\" value=\"1\"");
    // Stops here if the field is not found, because replace() at npos would throw.
    ASSERT_NE(nAt, std::string::npos);
    // 21 is the length of the text searched for, name="unit" value="1". It is plain ASCII, so the
    // bytes can be swapped without decoding the file.
    strText.replace(nAt, 21, "name=\"unit\" value=\"2\"");
    WriteFile(strNew, strText);
    CToolRun run = RunTool({"diff", ExampleProject(), strNew});
    EXPECT_EQ(run.m_nExit, 1) << run.m_strErr;
    EXPECT_EQ(run.m_strOut, "~ header: unit 1 → 2\n");
}

// 1 says "they differ", so failures start at 2, as diff's do.
TEST_F(ToolTest, DiffFailuresAreTwoAndUp)
{
    CToolRun missing = RunTool({"diff", ExampleProject(), "/nonexistent/new.xml"});
    EXPECT_EQ(missing.m_nExit, 2);
    EXPECT_EQ(missing.m_strErr,
              "kaqv-attdata: cannot open /nonexistent/new.xml: cannot be read: No such file or directory\n");
    // The missing file is now the old one, so a failure on either side has to give 2.
    CToolRun missingOld = RunTool({"diff", "/nonexistent/old.xml", ExampleProject()});
    EXPECT_EQ(missingOld.m_nExit, 2);
    // With a single file named, the usage error also has to stay clear of 1, and it takes one
    // line.
    CToolRun usage = RunTool({"diff", ExampleProject()});
    EXPECT_EQ(usage.m_nExit, 2) << usage.m_strErr;
    EXPECT_EQ(LineCount(usage.m_strErr), 1u);
}

}  // namespace
}  // namespace kaqvtest

namespace kaqvtest {
namespace {

#if !defined(_WIN32)
// Without a second process diff reads both files in its own and answers the same.
TEST_F(ToolTest, DiffWithoutASecondProcessAnswersTheSame)
{
    std::string strNew = Scratch("new.xml");
    ASSERT_EQ(RunTool({"set", ExampleProject(), kWallItem, "THICK", "301", "-o", strNew}).m_nExit, 0);
    // Readable by "nobody", whom the run becomes when the test runs as root.
    std::filesystem::permissions(m_dir.Path(),
                                 std::filesystem::perms::others_read | std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add);
    // The directory needs read and search permission and the file needs read; "add" keeps the bits
    // that are already set.
    std::filesystem::permissions(strNew, std::filesystem::perms::others_read,
                                 std::filesystem::perm_options::add);
    CToolRun usual = RunTool({"diff", ExampleProject(), strNew});
    CToolRun alone = RunToolWithoutProcesses({"diff", ExampleProject(), strNew});
    EXPECT_EQ(usual.m_nExit, 1) << usual.m_strErr;
    EXPECT_EQ(alone.m_nExit, 1) << alone.m_strErr;
    EXPECT_EQ(alone.m_strOut, usual.m_strOut);
    // Two empty outputs would also be equal, so this makes sure that the change was really told.
    EXPECT_NE(alone.m_strOut.find("THICK"), std::string::npos);
}
#endif

}  // namespace
}  // namespace kaqvtest
