// The reading commands on examples/project.xml, text and --json.
#include <functional>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#endif

#include "ToolFixture.h"

namespace kaqvtest {
namespace {

// Every entry of a tree --json document, depth first.
void ForEachEntry(const CJson& entry, const std::function<void(const CJson&)>& fn)
{
    fn(entry);
    for (const CJson& child : entry["children"].m_arr) ForEachEntry(child, fn);
}

// Keeps the array's order, so comparing the result with a literal list checks the sequence as well
// as the names.
std::vector<std::string> Strings(const CJson& arr)
{
    std::vector<std::string> arrOut;
    for (const CJson& v : arr.m_arr) arrOut.push_back(v.m_str);
    return arrOut;
}

// Measures the text form against the JSON form of the same tree: the entries of one must number
// the lines of the other, so no count is fixed here.
TEST_F(ToolTest, TreeDrawsOneLinePerNodeWithBoxCharacters)
{
    CJson tree = Json({"tree", ExampleProject(), "--json"});
    CToolRun run = RunTool({"tree", ExampleProject()});
    ASSERT_EQ(run.m_nExit, 0) << run.m_strErr;
    EXPECT_EQ(tree["name"].m_str, kDataNode);
    EXPECT_EQ(tree["kind"].m_str, "data node");
    size_t nEntries = 0;
    ForEachEntry(tree, [&](const CJson& entry) {
        ++nEntries;
        EXPECT_NE(run.m_strOut.find(entry["name"].m_str), std::string::npos) << entry["name"].m_str;
    });
    EXPECT_EQ(LineCount(run.m_strOut), nEntries);
    EXPECT_EQ(run.m_strOut.rfind(kDataNode + "\n", 0), 0u) << run.m_strOut;
    EXPECT_NE(run.m_strOut.find("├── 墙  colour 3  main 1  QD GB50854-2013  DE TY01-31-2015\n"),
              std::string::npos)
        << run.m_strOut;
    EXPECT_NE(run.m_strOut.find("│   ├── 混凝土墙  "), std::string::npos) << run.m_strOut;
    // A bar stands for a level whose folder has later siblings. Q-1 lies below 墙 and 混凝土墙, which
    // are followed by 柱 and 砌体墙, hence two bars; Q-2 comes after Q-1, hence the tee and not the
    // corner.
    EXPECT_NE(run.m_strOut.find("│   │   ├── Q-1  (5 attributes)\n"), std::string::npos) << run.m_strOut;
    EXPECT_NE(run.m_strOut.find("└── "), std::string::npos);
}

TEST_F(ToolTest, TreeJsonCarriesFolderValuesAndItemCounts)
{
    CJson tree = Json({"tree", ExampleProject(), "--json"});
    int nItems = 0;
    ForEachEntry(tree, [&](const CJson& entry) {
        if (entry["kind"].m_str == "item") {
            ++nItems;
            EXPECT_GT(entry["attributes"].m_d, 0) << entry["path"].m_str;
        }
        if (entry["path"].m_str == "柱\\框架柱") {
            EXPECT_EQ(entry["color"].m_d, 14);
            EXPECT_EQ(entry["mainColor"].m_d, 2);
            EXPECT_EQ(entry["qdCode"].m_str, "GB50854-2013");
            EXPECT_EQ(entry["deCode"].m_str, "TY01-31-2015");
        }
    });
    CJson items = Json({"items", ExampleProject(), "墙", "--json"});
    CJson wall = Json({"tree", ExampleProject(), "墙", "--json"});
    int nWallItems = 0;
    // The comparison adds 1 for an item and 0 for anything else. The items command lists items at
    // any depth, so the sum over the whole subtree has to equal the length of its list.
    ForEachEntry(wall, [&](const CJson& entry) { nWallItems += entry["kind"].m_str == "item"; });
    EXPECT_EQ(static_cast<size_t>(nWallItems), items["items"].m_arr.size());
    EXPECT_GT(nItems, nWallItems);
}

// Natural order compares a run of digits as a number, so KZ-2 comes before KZ-10; a comparison
// character by character would put KZ-10 second.
TEST_F(ToolTest, LsListsChildrenInNaturalOrder)
{
    CToolRun run = RunTool({"ls", ExampleProject(), kColumnFolder});
    ASSERT_EQ(run.m_nExit, 0) << run.m_strErr;
    EXPECT_EQ(run.m_strOut, "KZ-1\nKZ-2\nKZ-10\n");
    CJson ls = Json({"ls", ExampleProject(), kColumnFolder, "--json"});
    EXPECT_EQ(ls["path"].m_str, "柱\\框架柱");
    EXPECT_EQ(Strings(ls["names"]), (std::vector<std::string>{"KZ-1", "KZ-2", "KZ-10"}));
    CJson top = Json({"ls", ExampleProject(), "--json"});
    EXPECT_EQ(Strings(top["names"]), (std::vector<std::string>{"墙", "柱", "梁", "门窗"}));
}

TEST_F(ToolTest, ItemsListsEveryItemBelowAFolderAndShowAcceptsEach)
{
    CToolRun run = RunTool({"items", ExampleProject(), "墙"});
    ASSERT_EQ(run.m_nExit, 0) << run.m_strErr;
    EXPECT_EQ(run.m_strOut,
              "墙\\混凝土墙\\Q-1\n墙\\混凝土墙\\Q-2\n墙\\砌体墙\\填充墙\\TCQ-1\n"
              "墙\\砌体墙\\填充墙\\TCQ-2\n墙\\砌体墙\\承重墙\\CZQ-1\n");
    CJson items = Json({"items", ExampleProject(), "墙", "--json"});
    ASSERT_EQ(items["items"].m_arr.size(), 5u);
    for (const CJson& path : items["items"].m_arr) {
        CToolRun show = RunTool({"show", ExampleProject(), path.m_str});
        EXPECT_EQ(show.m_nExit, 0) << path.m_str << ": " << show.m_strErr;
    }
}

TEST_F(ToolTest, ShowGivesRecordsSectionLevelsAndIndexPath)
{
    CToolRun run = RunTool({"show", ExampleProject(), kWallItem});
    ASSERT_EQ(run.m_nExit, 0) << run.m_strErr;
    EXPECT_NE(run.m_strOut.find("index path  1\\1\\1\n"), std::string::npos) << run.m_strOut;
    EXPECT_NE(run.m_strOut.find("THICK"), std::string::npos);
    EXPECT_NE(run.m_strOut.find("混凝土强度等级"), std::string::npos);

    CJson show = Json({"show", ExampleProject(), kWallItem, "--json"});
    EXPECT_EQ(show["indexPath"].m_str, "1\\1\\1");
    const CJson& atts = show["attributes"];
    ASSERT_EQ(atts.m_arr.size(), 5u);
    EXPECT_EQ(atts[0]["key"].m_str, "THICK");
    EXPECT_EQ(atts[0]["value"].m_str, "250");
    EXPECT_EQ(atts[0]["name"].m_str, "墙厚(mm)");
    EXPECT_EQ(atts[0]["flag"].m_str, "0");
    EXPECT_EQ(show["section"]["shape"].m_str, "矩形");
    EXPECT_EQ(show["section"]["width"].m_d, 250);
    // Level records are the attribute records flagged "1" with "LE_" in the key.
    std::vector<std::string> arrExpected;
    // The expected levels are derived from the attribute records of the same answer, which ties
    // the two parts of the document together. The literal list further down is needed as well: if
    // no record matched, both derived lists could be empty and still agree.
    for (const CJson& att : atts.m_arr) {
        if (att["flag"].m_str == "1" && att["key"].m_str.find("LE_") != std::string::npos)
            arrExpected.push_back(att["key"].m_str);
    }
    std::vector<std::string> arrLevels;
    for (const CJson& level : show["levels"].m_arr) arrLevels.push_back(level["key"].m_str);
    EXPECT_EQ(arrLevels, arrExpected);
    EXPECT_EQ(arrLevels, (std::vector<std::string>{"LE_BOTTOM", "LE_TOP"}));
}

TEST_F(ToolTest, HeaderGivesTheSevenValues)
{
    CJson header = Json({"header", ExampleProject(), "--json"});
    EXPECT_EQ(header["area"].m_str, "北京");
    EXPECT_EQ(header["qdFileName"].m_str, "GB50500-2013.qdk");
    EXPECT_EQ(header["qdCode"].m_str, "010101001");
    EXPECT_EQ(header["qdDeMode"].m_d, 1);
    EXPECT_EQ(header["createVersion"].m_str, "1.0.0");
    EXPECT_EQ(header["unit"].m_d, 1);
    // Compared with a tolerance of a few units in the last place, as -0.45 has no exact binary
    // form; the text output below shows it with three decimals.
    EXPECT_DOUBLE_EQ(header["elevation"].m_d, -0.45);
    CToolRun run = RunTool({"header", ExampleProject()});
    ASSERT_EQ(run.m_nExit, 0) << run.m_strErr;
    EXPECT_NE(run.m_strOut.find("region (地区)"), std::string::npos) << run.m_strOut;
    EXPECT_NE(run.m_strOut.find("-0.450"), std::string::npos) << run.m_strOut;
    // Every save rewrites CreateVer with the saving version: it says who saved last.
    EXPECT_NE(run.m_strOut.find("saved by version (CreateVer)    1.0.0\n"), std::string::npos)
        << run.m_strOut;
}

TEST_F(ToolTest, ValidateFindsNoProblemInTheExample)
{
    CToolRun run = RunTool({"validate", ExampleProject()});
    EXPECT_EQ(run.m_nExit, 0) << run.m_strOut << run.m_strErr;
    EXPECT_NE(run.m_strOut.find("problems: none"), std::string::npos) << run.m_strOut;
    CJson report = Json({"validate", ExampleProject(), "--json"});
    EXPECT_TRUE(report["opened"].m_b);
    EXPECT_EQ(report["dataNode"].m_str, kDataNode);
    EXPECT_EQ(report["items"].m_d, 14);
    EXPECT_EQ(report["folders"].m_d, 16);
    // Three copies for an item, 3 * 14 = 42: an item added to the example changes this number and
    // the item count together.
    EXPECT_EQ(report["systemCopies"].m_d, 3 * 14);
    EXPECT_TRUE(report["problems"].m_arr.empty());
}

// Every reading command answers one JSON document with --json.
class ToolJsonTest : public ToolTest, public ::testing::WithParamInterface<CArgsCase> {};

// Builds the command line from the case: the file goes in second place, straight after the
// command, and --json last. The case with tree and 柱 becomes tree FILE 柱 --json. A case therefore
// needs at least its command.
TEST_P(ToolJsonTest, OutputIsOneJsonDocument)
{
    std::vector<std::string> arrArgs = GetParam().m_arrArgs;
    arrArgs.insert(arrArgs.begin() + 1, ExampleProject());
    arrArgs.push_back("--json");
    CToolRun run = RunTool(arrArgs);
    ASSERT_EQ(run.m_nExit, 0) << run.m_strErr;
    CJson doc = ParseJson(run.m_strOut);
    EXPECT_EQ(doc.m_nType, CJson::EType::Object);
    EXPECT_TRUE(run.m_strErr.empty()) << run.m_strErr;
}

// googletest wants the generated names unique within the suite. The Show case writes its path with
// forward slashes, which the tool takes as well as the backslashes it prints.
INSTANTIATE_TEST_SUITE_P(
    Readers, ToolJsonTest,
    ::testing::Values(CArgsCase{"Tree", {"tree"}}, CArgsCase{"TreeBelowAFolder", {"tree", "柱"}},
                      CArgsCase{"Ls", {"ls"}}, CArgsCase{"LsOfAFolder", {"ls", "门窗"}},
                      CArgsCase{"Items", {"items", "门窗"}}, CArgsCase{"Show", {"show", "门窗/门/木门/M-1"}},
                      CArgsCase{"Header", {"header"}}, CArgsCase{"Validate", {"validate"}}),
    CaseName);

}  // namespace
}  // namespace kaqvtest

namespace kaqvtest {
namespace {

// Plants one node of a class the library does not know as the first child of the data node, then
// follows it through validate, tree and a save made by an unrelated change.
TEST_F(ToolTest, UnknownClassesAreCountedShownAndKeptBySaving)
{
    std::string strFile = Scratch("unknown.xml");
    std::string strText = ReadFile(ExampleProject());
    // The search runs over the raw bytes of the file, so the name goes through Gbk first; the
    // literal has to match the tag as it is written there, attribute order included.
    std::string strData = "<node class=\"QV_3_1\" name=\"" + Gbk(kDataNode) + "\">";
    size_t nAt = strText.find(strData);
    ASSERT_NE(nAt, std::string::npos);
    std::string strForeign = "<node class=\"QV_7_7\" name=\"" + Gbk("外来") + "\"/>";
    strText.insert(nAt + strData.size(), strForeign);
    WriteFile(strFile, strText);

    CJson report = Json({"validate", strFile, "--json"});
    EXPECT_EQ(report["unknownClasses"]["QV_7_7"].m_d, 1);
    EXPECT_TRUE(report["problems"].m_arr.empty());
    CToolRun tree = RunTool({"tree", strFile});
    EXPECT_NE(tree.m_strOut.find("├── 外来  [unknown QV_7_7]\n"), std::string::npos) << tree.m_strOut;

    std::string strOut = Scratch("out.xml");
    ASSERT_EQ(RunTool({"color", strFile, "墙", "9", "-o", strOut}).m_nExit, 0);
    EXPECT_NE(ReadFile(strOut).find("class=\"QV_7_7\" name=\"" + Gbk("外来") + "\""), std::string::npos);
}

// The tool's own options go before the command too, a value after its
// option or joined by "=", and leave the command's output as it is.
TEST_F(ToolTest, ToolOptionsBeforeTheCommand)
{
    const std::string strSysdata = ExampleSysdata();
    CToolRun plain = RunTool({"ls", ExampleProject()});
    ASSERT_EQ(plain.m_nExit, 0) << plain.m_strErr;
    const std::vector<std::vector<std::string>> kLines = {
        {"-q", "ls", ExampleProject()},
        {"--quiet", "--sysdata", strSysdata, "ls", ExampleProject()},
        {"--sysdata=" + strSysdata, "-q", "ls", ExampleProject()},
        {"--sysdata", strSysdata, "--quiet", "ls", ExampleProject(), "-q"},
    };
    for (const std::vector<std::string>& arrArgs : kLines) {
        CToolRun run = RunTool(arrArgs);
        EXPECT_EQ(run.m_nExit, 0) << arrArgs[0] << ": " << run.m_strErr;
        EXPECT_EQ(run.m_strOut, plain.m_strOut) << arrArgs[0];
    }
}

}  // namespace
}  // namespace kaqvtest

namespace kaqvtest {
namespace {

#if !defined(_WIN32)
// "-" as FILE: the reading commands read the project from standard input.
TEST_F(ToolTest, MinusAsFileIsStandardInput)
{
    // The example is the child's standard input in the first run and is named on the command line
    // in the second. The dash has to be at index 1 in each case, because that is the word
    // replaced.
    for (const std::vector<std::string>& arrArgs : std::vector<std::vector<std::string>>{
             {"ls", "-", kWallFolder}, {"items", "-"}, {"header", "-", "--json"}}) {
        CToolRun fromStdin = RunToolWithInput(arrArgs, ExampleProject());
        std::vector<std::string> arrNamed = arrArgs;
        arrNamed[1] = ExampleProject();
        EXPECT_EQ(fromStdin.m_nExit, 0) << fromStdin.m_strErr;
        EXPECT_EQ(fromStdin.m_strOut, RunTool(arrNamed).m_strOut) << arrArgs[0];
    }
    std::string strBroken = Scratch("broken.xml");
    WriteFile(strBroken, "<x");
    CToolRun broken = RunToolWithInput({"tree", "-"}, strBroken);
    EXPECT_EQ(broken.m_nExit, 2);
    EXPECT_EQ(broken.m_strErr.rfind("kaqv-attdata: cannot open standard input: line 1, column ", 0), 0u)
        << broken.m_strErr;
    // No folder for the copy: said as such, not as an unexpected failure.
    CToolRun noFolder =
        RunToolWithSignals({"ls", "-"}, {"TMPDIR=" + Scratch("missing")}, 0, ExampleProject());
    // RunToolWithSignals serves here because it takes both an environment and an input file; with
    // 0 as the ignored signal it leaves all three at their default action.
    EXPECT_EQ(noFolder.m_nExit, 2) << noFolder.m_strErr;
    EXPECT_EQ(
        noFolder.m_strErr.rfind("kaqv-attdata: cannot keep standard input in a temporary file (the folder "
                                "for them, from TMPDIR or the system's default: ",
                                0),
        0u)
        << noFolder.m_strErr;
}

// Writes strBytes into the named pipe strPath once a reader opens it (for up to 20 s).
class CPipeWriter {
public:
    // The pipe is made before the constructor returns, so the tool can be started at once with its
    // path. Writing happens on a thread, because the caller is then busy waiting for the tool that
    // reads.
    CPipeWriter(const std::string& strPath, std::string strBytes) : m_strPath(strPath)
    {
        EXPECT_EQ(mkfifo(strPath.c_str(), 0600), 0);
        m_thread = std::thread([this, strBytes = std::move(strBytes)]() {
            int fd = -1;
            // A non-blocking open for writing fails as long as no reader has the pipe open, so it
            // is tried again after a millisecond, 20000 times at most. A blocking open would wait
            // for ever if the tool never read, and the destructor's join with it.
            for (int nTry = 0; nTry < 20000 && fd < 0; ++nTry) {
                // Close-on-exec keeps this end out of a tool forked meanwhile: a reader that also
                // held a write end would never see the end of the data.
                fd = open(m_strPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (fd < 0) return;
            // Clears the non-blocking flag again, so that write waits while the pipe is full
            // instead of failing; the project may be larger than the pipe's buffer.
            fcntl(fd, F_SETFL, 0);
            // write may take fewer bytes than offered, so the loop goes on from nAt. An error ends
            // it, and the reader then gets a shortened file.
            for (size_t nAt = 0; nAt < strBytes.size();) {
                ssize_t n = write(fd, strBytes.data() + nAt, strBytes.size() - nAt);
                if (n <= 0) break;
                nAt += static_cast<size_t>(n);
            }
            close(fd);
        });
    }
    ~CPipeWriter()
    {
        // The thread must be finished first: it uses m_strPath, and destroying a thread that was
        // not joined ends the process.
        m_thread.join();
        unlink(m_strPath.c_str());
    }
    CPipeWriter(const CPipeWriter&) = delete;
    CPipeWriter& operator=(const CPipeWriter&) = delete;

private:
    std::string m_strPath;
    std::thread m_thread;
};

// A pipe as FILE (the shell's <(git show HEAD:p.xml)) is read through a copy,
// as standard input is, by every command that reads a project, and the copy
// goes; a damaged one is told under the pipe's name.
TEST_F(ToolTest, APipeIsReadThroughACopyThatThenGoes)
{
    // A temporary folder for the tool alone, empty at the start, so that a copy left behind shows
    // up in the emptiness checks.
    const std::string strTemp = Scratch("tmp");
    std::filesystem::create_directory(strTemp);
    const std::string strPipe = Scratch("pipe");
    const std::string strOut = Scratch("out.xml");
    const std::string strExample = ReadFile(ExampleProject());
    // The @ marks where the project under test goes. Each line is run twice, with the pipe there
    // and with the example's own path, and the two runs have to agree.
    for (const std::vector<std::string>& arrArgs : std::vector<std::vector<std::string>>{
             {"ls", "@", kWallFolder},
             {"diff", ExampleProject(), "@"},
             {"merge", ExampleProject(), "@", ExampleProject(), "-o", strOut},
             {"salvage", "@", "-o", strOut},
             {"rename", "@", kWallItem, "Q-9", "-o", strOut}}) {
        std::vector<std::string> arrPiped = arrArgs;
        std::vector<std::string> arrNamed = arrArgs;
        std::replace(arrPiped.begin(), arrPiped.end(), std::string("@"), strPipe);
        std::replace(arrNamed.begin(), arrNamed.end(), std::string("@"), ExampleProject());
        CToolRun piped;
        {
            // The inner block ends the writer, and with it the pipe, before the next round makes
            // one under the same path; mkfifo fails on a name that exists.
            CPipeWriter writer(strPipe, strExample);
            piped = RunTool(arrPiped, {"TMPDIR=" + strTemp});
        }
        // Read now, because the run by name writes to the same OUT. For ls and diff, which do not
        // end in strOut, the text is not compared.
        const std::string strPipedOut = ReadFile(strOut);
        CToolRun named = RunTool(arrNamed);
        EXPECT_EQ(piped.m_nExit, named.m_nExit) << arrArgs[0] << ": " << piped.m_strErr;
        // What names the file names the pipe instead.
        std::string strNamedOut = named.m_strOut;
        for (size_t n = strNamedOut.find(ExampleProject()); n != std::string::npos;
             n = strNamedOut.find(ExampleProject(), n + strPipe.size()))
            strNamedOut.replace(n, ExampleProject().size(), strPipe);
        EXPECT_EQ(piped.m_strOut, strNamedOut) << arrArgs[0];
        if (arrArgs.back() == strOut) {
            EXPECT_EQ(strPipedOut, ReadFile(strOut)) << arrArgs[0];
        }
        EXPECT_TRUE(std::filesystem::is_empty(strTemp)) << arrArgs[0];
    }
    // Saving into a pipe is refused before anything is read: changing it in place would go into the copy.
    ASSERT_EQ(mkfifo(strPipe.c_str(), 0600), 0);
    struct CRefusedCase {
        std::vector<std::string> m_arrArgs;
        // True where the pipe would be the target without being given by -o; the message then adds
        // the advice to give OUT.
        bool m_bInPlace;
    };
    for (const CRefusedCase& c :
         std::vector<CRefusedCase>{{{"rename", strPipe, kWallItem, "Q-9", "--in-place"}, true},
                                   {{"merge", strPipe, ExampleProject(), ExampleProject()}, true},
                                   {{"rename", strPipe, kWallItem, "Q-9", "-o", strPipe}, false},
                                   {{"rename", ExampleProject(), kWallItem, "Q-9", "-o", strPipe}, false},
                                   {{"salvage", ExampleProject(), "-o", strPipe}, false}}) {
        CToolRun refused = RunTool(c.m_arrArgs, {"TMPDIR=" + strTemp});
        EXPECT_EQ(refused.m_nExit, 4) << c.m_arrArgs[0] << ": " << refused.m_strErr;
        EXPECT_EQ(refused.m_strErr, "kaqv-attdata: " + strPipe +
                                        " is no regular file (a pipe?): a project cannot be saved into it" +
                                        (c.m_bInPlace ? "; give -o OUT" : "") + ". Nothing was written\n")
            << c.m_arrArgs[0] << " " << c.m_arrArgs.back();
    }
    // Makes room for the writer below, whose constructor makes the pipe itself.
    unlink(strPipe.c_str());
    CToolRun broken;
    {
        CPipeWriter writer(strPipe, "<x");
        broken = RunTool({"tree", strPipe}, {"TMPDIR=" + strTemp});
    }
    EXPECT_EQ(broken.m_nExit, 2);
    // The message has to carry the pipe's path and not that of the temporary copy. The hint at
    // salvage, which a cut regular file gets, must be absent.
    EXPECT_EQ(broken.m_strErr.rfind("kaqv-attdata: cannot open " + strPipe + ": line 1, column ", 0), 0u)
        << broken.m_strErr;
    EXPECT_EQ(broken.m_strErr.find("salvage"), std::string::npos) << broken.m_strErr;
    EXPECT_TRUE(std::filesystem::is_empty(strTemp));
}
#endif

// "--" ends the options: what follows is a word of its own even when it looks like an option.
TEST_F(ToolTest, DoubleDashEndsTheOptions)
{
    std::string strOut = Scratch("out.xml");
    // The option -o stands before the double dash, so it keeps its meaning; -5 behind it is taken
    // as the new value of THICK.
    CToolRun run = RunTool({"set", ExampleProject(), kWallItem, "THICK", "-o", strOut, "--", "-5"});
    ASSERT_EQ(run.m_nExit, 0) << run.m_strErr;
    EXPECT_EQ(Json({"show", strOut, kWallItem, "--json"})["attributes"][0]["value"].m_str, "-5");
    EXPECT_EQ(RunTool({"ls", "--", ExampleProject(), kWallFolder}).m_strOut, "Q-1\nQ-2\n");
    CToolRun version = RunTool({"-V"});
    EXPECT_EQ(version.m_nExit, 0);
    EXPECT_EQ(version.m_strOut.rfind("kaqv-attdata ", 0), 0u) << version.m_strOut;
}

}  // namespace
}  // namespace kaqvtest
