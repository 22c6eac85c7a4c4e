// What the tool does at its edges: output that cannot be written, memory that
// runs out, the progress line, the terminal's character set, version and help.
#include <filesystem>

#include "ToolFixture.h"

namespace kaqvtest {
namespace {

#if !defined(_WIN32)
// Every command's output write is checked: a full disk is a failure with its own code.
class ToolFullOutputTest : public ToolTest, public ::testing::WithParamInterface<CArgsCase> {};

TEST_P(ToolFullOutputTest, FullDiskIsExitEight)
{
    std::vector<std::string> arrArgs = GetParam().m_arrArgs;
    for (std::string& str : arrArgs) {
        if (str == "@") str = ExampleProject();
        if (str == "OUT") str = Scratch("out.xml");
        if (str == "NEW") {
            // A copy with another header value, so that diff has something to write.
            str = Scratch("new.xml");
            std::string strText = ReadFile(ExampleProject());
            strText.replace(strText.find("name=\"unit\" value=\"1\""), 21, "name=\"unit\" value=\"2\"");
            WriteFile(str, strText);
        }
    }
    CToolRun run = RunToolWithOutput(arrArgs, "/dev/full");
    EXPECT_EQ(run.m_nExit, 8);
    EXPECT_EQ(run.m_strErr, "kaqv-attdata: cannot write the output: No space left on device\n");
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ToolFullOutputTest,
    ::testing::Values(CArgsCase{"Tree", {"tree", "@"}}, CArgsCase{"TreeJson", {"tree", "@", "--json"}},
                      CArgsCase{"Ls", {"ls", "@"}}, CArgsCase{"Show", {"show", "@", kWallItem}},
                      CArgsCase{"Validate", {"validate", "@"}},
                      CArgsCase{"Find", {"find", "@", "--name", "*"}}, CArgsCase{"Export", {"export", "@"}},
                      CArgsCase{"Diff", {"diff", "@", "NEW"}},
                      CArgsCase{"AddReport", {"add", "@", kWallFolder, "-o", "OUT"}},
                      CArgsCase{"Version", {"--version"}}, CArgsCase{"Help", {"--help"}}),
    CaseName);

bool UnderAddressSanitizer()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
}

// A project much larger than the memory the run may have: the library's
// bad_alloc ends in one line and its own code, not in a silent end.
TEST_F(ToolTest, OutOfMemoryIsOneLineAndExitNine)
{
    if (UnderAddressSanitizer()) GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
    std::string strItem = ReadFile(ExampleProject());
    size_t nFirst = strItem.find("<node class=\"QV_3_1_4\"");
    size_t nEnd = strItem.find("</node>\n      </node>", nFirst);
    ASSERT_NE(nEnd, std::string::npos);
    std::string strOneItem = strItem.substr(nFirst, nEnd - nFirst);
    std::string strText =
        "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<node format=\"1\" class=\"QV_3_0\" name=\"p\">"
        "<node class=\"QV_3_1\" name=\"d\"><node class=\"QV_3_1_1\" name=\"f\" index=\"1\">\n";
    for (int i = 0; i < 60000; ++i) strText += strOneItem + "</node>\n";
    strText += "</node></node></node>\n";
    std::string strFile = Scratch("big.xml");
    WriteFile(strFile, strText);
    CToolRun run = RunToolWithMemory({"validate", strFile}, 160u << 20);
    EXPECT_EQ(run.m_nExit, 9) << run.m_strErr;
    EXPECT_EQ(run.m_strErr, "kaqv-attdata: out of memory\n");
}
#endif

#if !defined(_WIN32)
// A copy of the executable away from its build folder does not take the source
// tree's definitions: it looks beside itself and says where it looked.
TEST_F(ToolTest, CopiedExecutableFindsTheDefinitionsBesideIt)
{
    std::string strExe = Scratch("kaqv-attdata");
    std::filesystem::copy_file(KAQV_TOOL_PATH, strExe);
    std::filesystem::permissions(strExe, std::filesystem::perms::owner_all);
    CToolRun alone = RunToolAt(strExe, {"ls", ExampleProject()});
    EXPECT_EQ(alone.m_nExit, 2);
    EXPECT_EQ(alone.m_strErr.rfind("kaqv-attdata: no definitions file found (looked for ", 0), 0u)
        << alone.m_strErr;
    EXPECT_NE(alone.m_strErr.find(Scratch("sysdata.xml")), std::string::npos) << alone.m_strErr;
    EXPECT_EQ(alone.m_strErr.find("examples/sysdata.xml"), std::string::npos) << alone.m_strErr;
    EXPECT_NE(RunToolAt(strExe, {"--help"}).m_strOut.find("default: none found"), std::string::npos);
    WriteFile(Scratch("sysdata.xml"), ReadFile(ExampleSysdata()));
    CToolRun beside = RunToolAt(strExe, {"ls", ExampleProject()});
    EXPECT_EQ(beside.m_nExit, 0) << beside.m_strErr;
    EXPECT_NE(RunToolAt(strExe, {"--help"}).m_strOut.find("default: " + Scratch("sysdata.xml")),
              std::string::npos);
}

// A definitions file beside the executable that cannot be looked at (here a link
// to itself) is told as that file's fault, never as no definitions file at all.
TEST_F(ToolTest, DefinitionsThatCannotBeLookedAtAreNamed)
{
    std::string strExe = Scratch("kaqv-attdata");
    std::filesystem::copy_file(KAQV_TOOL_PATH, strExe);
    std::filesystem::permissions(strExe, std::filesystem::perms::owner_all);
    std::filesystem::create_symlink("sysdata.xml", Scratch("sysdata.xml"));
    CToolRun run = RunToolAt(strExe, {"ls", ExampleProject()});
    EXPECT_EQ(run.m_nExit, 2);
    EXPECT_EQ(run.m_strErr.rfind("kaqv-attdata: cannot read the definitions " + Scratch("sysdata.xml"), 0),
              0u)
        << run.m_strErr;
}
#endif

TEST_F(ToolTest, VersionAndHelpAreNoFailure)
{
    CToolRun version = RunTool({"--version"});
    EXPECT_EQ(version.m_nExit, 0);
    EXPECT_EQ(version.m_strOut.rfind("kaqv-attdata ", 0), 0u) << version.m_strOut;
    EXPECT_EQ(LineCount(version.m_strOut), 1u);
    for (const std::vector<std::string>& arrArgs :
         {std::vector<std::string>{"help"}, {"help", "find"}, {"find", "--help"}}) {
        CToolRun help = RunTool(arrArgs);
        EXPECT_EQ(help.m_nExit, 0) << arrArgs.back();
        EXPECT_NE(help.m_strOut.find("Usage:"), std::string::npos) << help.m_strOut;
    }
    EXPECT_NE(RunTool({"help", "find"}).m_strOut.find("--attr"), std::string::npos);
    EXPECT_NE(RunTool({"--help"}).m_strOut.find("sysdata.xml"), std::string::npos);
}

#if !defined(_WIN32)
struct CProgressCase {
    const char* m_pszName;
    std::vector<std::string> m_arrExtra;  // after "validate FILE"
    CEnvChanges m_arrEnv;
    bool m_bShown;
};

void PrintTo(const CProgressCase& c, std::ostream* pOut) { *pOut << c.m_pszName; }

class ToolProgressTest : public ToolTest, public ::testing::WithParamInterface<CProgressCase> {};

// The delay is set to nothing so that even the small example shows its line.
TEST_P(ToolProgressTest, LineOnlyOnATerminalThatWantsIt)
{
    std::vector<std::string> arrArgs = {"validate", ExampleProject()};
    arrArgs.insert(arrArgs.end(), GetParam().m_arrExtra.begin(), GetParam().m_arrExtra.end());
    CEnvChanges arrEnv = GetParam().m_arrEnv;
    arrEnv.push_back("KAQV_PROGRESS_DELAY_MS=0");
    CToolRun run = RunToolOnTerminal(arrArgs, arrEnv);
    EXPECT_EQ(run.m_nExit, 0) << run.m_strOut;
    EXPECT_EQ(run.m_strOut.find("\rreading 100%") != std::string::npos, GetParam().m_bShown) << run.m_strOut;
    // Once done, the line is cleared before the report.
    if (GetParam().m_bShown) {
        EXPECT_NE(run.m_strOut.find("\r\x1b[K"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ToolProgressTest,
                         ::testing::Values(CProgressCase{"Terminal", {}, {}, true},
                                           CProgressCase{"Quiet", {"--quiet"}, {}, false},
                                           CProgressCase{"NoColour", {}, {"NO_COLOR=1"}, false}),
                         [](const auto& info) { return std::string(info.param.m_pszName); });

TEST_F(ToolTest, NoProgressLineWhenStandardErrorIsAFile)
{
    CToolRun run = RunTool({"validate", ExampleProject()}, {"KAQV_PROGRESS_DELAY_MS=0"});
    EXPECT_EQ(run.m_nExit, 0);
    EXPECT_EQ(run.m_strErr, "");
}
#endif

#if !defined(_WIN32)
// A GBK terminal (told by the locale, installed or not) reads GBK arguments
// and gets GBK output; UTF-8 typed there is refused as not in its character set.
struct CCharsetCase {
    const char* m_pszName;
    std::string m_strLocale;
    std::string m_strCharset;  // the terminal's, for iconv-free checks: the bytes typed and expected
};

void PrintTo(const CCharsetCase& c, std::ostream* pOut) { *pOut << c.m_pszName; }

class ToolCharsetTest : public ToolTest, public ::testing::WithParamInterface<CCharsetCase> {};

TEST_P(ToolCharsetTest, ArgumentsAndOutputInTheTerminalsCharacterSet)
{
    CEnvChanges arrEnv = {"LC_ALL", "LC_CTYPE", "LANG=" + GetParam().m_strLocale};
    CToolRun run = RunTool({"ls", ExampleProject(), Gbk("墙")}, arrEnv);
    EXPECT_EQ(run.m_nExit, 0) << run.m_strErr;
    EXPECT_EQ(run.m_strOut, Gbk("混凝土墙") + "\n" + Gbk("砌体墙") + "\n");
    CToolRun utf8 = RunTool({"ls", ExampleProject(), "墙"}, arrEnv);
    EXPECT_EQ(utf8.m_nExit, 6);
    EXPECT_EQ(utf8.m_strErr, "kaqv-attdata: argument 3 is not " + GetParam().m_strCharset +
                                 ", the terminal's character set (from the locale)\n");
    // JSON stays UTF-8 for the programs that read it.
    CToolRun json = RunTool({"ls", ExampleProject(), Gbk("墙"), "--json"}, arrEnv);
    ASSERT_EQ(json.m_nExit, 0) << json.m_strErr;
    EXPECT_EQ(ParseJson(json.m_strOut)["names"][0].m_str, "混凝土墙");
}

INSTANTIATE_TEST_SUITE_P(Cases, ToolCharsetTest,
                         ::testing::Values(CCharsetCase{"Gbk", "zh_CN.GBK", "GBK"},
                                           CCharsetCase{"Gb18030", "zh_CN.GB18030", "GB18030"}),
                         [](const auto& info) { return std::string(info.param.m_pszName); });

TEST_F(ToolTest, GbkTypedAtAUtf8TerminalGetsAHint)
{
    CToolRun run = RunTool({"ls", ExampleProject(), Gbk("墙")}, {"LC_ALL", "LC_CTYPE", "LANG=C.UTF-8"});
    EXPECT_EQ(run.m_nExit, 6);
    EXPECT_NE(run.m_strErr.find("(it reads as GBK \"墙\": if the terminal sends GBK, say so in LANG"),
              std::string::npos)
        << run.m_strErr;
}

#endif  // Windows hands arguments over as UTF-16 and has no locale character set here

}  // namespace
}  // namespace kaqvtest
