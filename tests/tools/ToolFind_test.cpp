// find and export on examples/project.xml.
#include <sstream>

#include "ToolFixture.h"

namespace kaqvtest {
namespace {

// Runs find and export and compares what they print: matching paths, CSV rows, JSON and the bytes
// of each encoding. The table rows hold just the arguments after the project path, and the tests
// put the command and the example in front. Item counts are checked against what items reports and
// not against a fixed number. Tests that need other data change a copy of the example or write a
// small project of their own to the scratch folder.
struct CFindCase {
    const char* m_pszName;
    std::vector<std::string> m_arrArgs;  // after "find FILE"
    std::string m_strOut;
};

void PrintTo(const CFindCase& c, std::ostream* pOut) { *pOut << c.m_pszName; }

class ToolFindTest : public ToolTest, public ::testing::WithParamInterface<CFindCase> {};

TEST_P(ToolFindTest, ListsTheMatchingPaths)
{
    std::vector<std::string> arrArgs = {"find", ExampleProject()};
    // The row's arguments go behind the file name, so a row may start with a folder that limits
    // the search, as NameBelowAFolder does with 柱.
    arrArgs.insert(arrArgs.end(), GetParam().m_arrArgs.begin(), GetParam().m_arrArgs.end());
    CToolRun run = RunTool(arrArgs);
    EXPECT_EQ(run.m_nExit, 0) << run.m_strErr;
    // An exact match, so the order of the paths and the final line end count too. No match is not
    // a failure: the NoMatch row expects exit 0 and empty output.
    EXPECT_EQ(run.m_strOut, GetParam().m_strOut);
}

// A name pattern has to cover the whole name: K[LZ]-1 takes KZ-1 but not KZ-10, which *-1* does
// take. Several --attr tests must hold together: THICK>240 alone gives three items, and adding
// CONC_GRADE=C35 leaves Q-1. KZ-2 is expected before KZ-10, so the order is not that of plain text
// comparison. THICK=250 and the pairs >=300 and <=200 pin down the limits themselves, since TCQ-1
// is in <=200 but not in <200.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolFindTest,
    ::testing::Values(
        CFindCase{"NameGlob", {"--name", "Q-*"}, "墙\\混凝土墙\\Q-1\n墙\\混凝土墙\\Q-2\n"},
        CFindCase{"NameSet", {"--name", "K[LZ]-1"}, "柱\\框架柱\\KZ-1\n梁\\框架梁\\KL-1\n"},
        CFindCase{"NameBelowAFolder",
                  {"柱", "--name", "*-1*"},
                  "柱\\框架柱\\KZ-1\n柱\\框架柱\\KZ-10\n柱\\构造柱\\GZ-1\n"},
        CFindCase{"AttributeAbove",
                  {"--attr", "THICK>240"},
                  "墙\\混凝土墙\\Q-1\n墙\\混凝土墙\\Q-2\n墙\\砌体墙\\承重墙\\CZQ-1\n"},
        CFindCase{
            "AttributeAtLeast", {"--attr", "THICK>=300"}, "墙\\混凝土墙\\Q-2\n墙\\砌体墙\\承重墙\\CZQ-1\n"},
        CFindCase{"AttributeBelow", {"--attr", "THICK<200"}, "墙\\砌体墙\\填充墙\\TCQ-2\n"},
        CFindCase{"AttributeAtMost",
                  {"--attr", "THICK<=200"},
                  "墙\\砌体墙\\填充墙\\TCQ-1\n墙\\砌体墙\\填充墙\\TCQ-2\n"},
        CFindCase{"AttributeEqual", {"--attr", "THICK=250"}, "墙\\混凝土墙\\Q-1\n"},
        CFindCase{"AttributeRegex", {"--attr", "CONC_GRADE~^C4"}, "墙\\混凝土墙\\Q-2\n柱\\框架柱\\KZ-10\n"},
        CFindCase{"AttributeKeyOnly",
                  {"梁", "--attr", "CONC_GRADE"},
                  "梁\\框架梁\\KL-1\n梁\\框架梁\\KL-2\n梁\\圈梁\\QL-1\n"},
        CFindCase{
            "EveryTestHolds", {"--attr", "THICK>240", "--attr", "CONC_GRADE=C35"}, "墙\\混凝土墙\\Q-1\n"},
        CFindCase{"NoMatch", {"--attr", "THICK<0"}, ""},
        CFindCase{"ColourOfTheFolder",
                  {"--colour", "14"},
                  "柱\\框架柱\\KZ-1\n柱\\框架柱\\KZ-2\n柱\\框架柱\\KZ-10\n"},
        CFindCase{"CodeWithFolders",
                  {"--code", "TY01-31-2015-ZS", "--folders"},
                  "门窗\\门\n门窗\\门\\木门\n门窗\\门\\木门\\M-"
                  "1\n门窗\\窗\n门窗\\窗\\铝合金窗\n门窗\\窗\\铝合金窗\\LC-1\n"}),
    [](const auto& info) { return std::string(info.param.m_pszName); });

// A test that cannot be understood must not look like a search without matches, which would be
// exit 0 and no output.
class ToolFindRefusedTest : public ToolTest, public ::testing::WithParamInterface<CArgsCase> {};

TEST_P(ToolFindRefusedTest, BadTestIsExitOne)
{
    std::vector<std::string> arrArgs = {"find", ExampleProject()};
    arrArgs.insert(arrArgs.end(), GetParam().m_arrArgs.begin(), GetParam().m_arrArgs.end());
    CToolRun run = RunTool(arrArgs);
    EXPECT_EQ(run.m_nExit, 1) << run.m_strErr;
    EXPECT_EQ(LineCount(run.m_strErr), 1u) << run.m_strErr;
    EXPECT_TRUE(run.m_strOut.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ToolFindRefusedTest,
                         ::testing::Values(CArgsCase{"NoKey", {"--attr", "=3"}},
                                           CArgsCase{"NotANumber", {"--attr", "THICK>abc"}},
                                           CArgsCase{"BadRegex", {"--attr", "THICK~("}},
                                           CArgsCase{"ColourOutOfRange", {"--colour", "300"}}),
                         CaseName);

// The pattern 门 matches neither 门窗 nor 木门, as it covers the whole name. The one match is a folder,
// so without --folders the list would not hold it.
TEST_F(ToolTest, FindJsonNamesPathAndKind)
{
    CJson found = Json({"find", ExampleProject(), "--name", "门", "--folders", "--json"});
    ASSERT_EQ(found["matches"].m_arr.size(), 1u);
    EXPECT_EQ(found["matches"][0]["path"].m_str, "门窗\\门");
    EXPECT_EQ(found["matches"][0]["kind"].m_str, "folder");
}

TEST_F(ToolTest, ExportHasOneRowPerItemAndAColumnPerKey)
{
    CToolRun run = RunTool({"export", ExampleProject()});
    ASSERT_EQ(run.m_nExit, 0) << run.m_strErr;
    // The fixed columns come first, then one column per attribute key.
    EXPECT_EQ(run.m_strOut.rfind("path,folder,index path,THICK,CONC_GRADE,CONC_TYPE,LE_BOTTOM,LE_TOP,", 0),
              0u);
    // The section and level columns close the header. Rows end in CR LF, not in a bare line feed.
    EXPECT_NE(run.m_strOut.find(",section shape,section width,section height,section thick1,section thick2,"
                                "section material,levels\r\n"),
              std::string::npos);
    // The CR LF in front shows that the path is the first cell of its row.
    EXPECT_NE(
        run.m_strOut.find("\r\n墙\\混凝土墙\\Q-1,墙\\混凝土墙,1\\1\\1,250,C35,商品混凝土,层底标高,层顶标高,"),
        std::string::npos)
        << run.m_strOut;
    // The cells follow the header's last columns: shape, width 250, height 3000, the two
    // thicknesses 250 and 0, material, and the levels joined by "; " in a single cell.
    EXPECT_NE(run.m_strOut.find(",矩形,250,3000,250,0,C35,LE_BOTTOM=层底标高; LE_TOP=层顶标高\r\n"),
              std::string::npos);
    CJson items = Json({"items", ExampleProject(), "--json"});
    // One line more than there are items, for the header. Counting line ends works as long as no
    // cell of the example contains one.
    EXPECT_EQ(LineCount(run.m_strOut), items["items"].m_arr.size() + 1);
}

TEST_F(ToolTest, ExportQuotesAsSpreadsheetsReadIt)
{
    std::string strFile = CopyOfExample();
    // The value has both a comma and quotes, the two characters that force quoting in CSV.
    ASSERT_EQ(RunTool({"set", strFile, kWallItem, "CONC_GRADE", "C35, \"fine\"", "--in-place"}).m_nExit, 0);
    CToolRun run = RunTool({"export", strFile, kWallFolder});
    ASSERT_EQ(run.m_nExit, 0) << run.m_strErr;
    // The cell is put in quotes and each quote inside it is doubled, while the neighbouring cells
    // stay bare.
    EXPECT_NE(run.m_strOut.find(",250,\"C35, \"\"fine\"\"\",商品混凝土,"), std::string::npos) << run.m_strOut;
    // The header and the folder's two items, Q-1 and Q-2.
    EXPECT_EQ(LineCount(run.m_strOut), 3u);
}

struct CEncodingCase {
    const char* m_pszName;
    std::string m_strEncoding;
    std::string m_strStart;  // the bytes the output starts with
    std::string m_strRow;    // part of Q-1's row, as written
};

void PrintTo(const CEncodingCase& c, std::ostream* pOut) { *pOut << c.m_pszName; }

class ToolExportEncodingTest : public ToolTest, public ::testing::WithParamInterface<CEncodingCase> {};

TEST_P(ToolExportEncodingTest, WritesTheEncodingAsked)
{
    CToolRun run = RunTool({"export", ExampleProject(), "--encoding", GetParam().m_strEncoding});
    ASSERT_EQ(run.m_nExit, 0) << run.m_strErr;
    // Checks the very first bytes. For plain utf-8 and gbk these are "path,", which also shows
    // that no byte order mark is written.
    EXPECT_EQ(run.m_strOut.rfind(GetParam().m_strStart, 0), 0u);
    EXPECT_NE(run.m_strOut.find(GetParam().m_strRow), std::string::npos);
}

// In the marked case the escape for the last mark byte ends at the p of "path", which is not a hex
// digit. The row text of the Gbk case is converted, so it is searched for as the bytes the tool
// has to write.
INSTANTIATE_TEST_SUITE_P(Cases, ToolExportEncodingTest,
                         ::testing::Values(CEncodingCase{"Utf8", "utf-8", "path,", "C35,商品混凝土"},
                                           CEncodingCase{"Utf8WithMark", "utf-8-bom", "\xEF\xBB\xBFpath,",
                                                         "C35,商品混凝土"},
                                           CEncodingCase{"Gbk", "gbk", "path,", "C35," + Gbk("商品混凝土")}),
                         [](const auto& info) { return std::string(info.param.m_pszName); });

TEST_F(ToolTest, ExportJsonLinesAreOneDocumentEach)
{
    CToolRun run = RunTool({"export", ExampleProject(), "--format", "jsonl"});
    ASSERT_EQ(run.m_nExit, 0) << run.m_strErr;
    std::istringstream lines(run.m_strOut);
    std::string strLine;
    size_t nRows = 0;
    while (std::getline(lines, strLine)) {
        // Each line is parsed by itself, so a document spread over several lines would fail here.
        CJson row = ParseJson(strLine);
        if (row["path"].m_str == "墙\\混凝土墙\\Q-1") {
            // Attribute values stay strings, as they are in the project, while the section's width
            // is a JSON number.
            EXPECT_EQ(row["attributes"]["THICK"].m_str, "250");
            EXPECT_EQ(row["section"]["width"].m_d, 250);
            EXPECT_EQ(row["levels"].m_arr.size(), 2u);
            EXPECT_EQ(row["indexPath"].m_str, "1\\1\\1");
        }
        ++nRows;
    }
    EXPECT_EQ(nRows, Json({"items", ExampleProject(), "--json"})["items"].m_arr.size());
    // The same export with gbk is refused as a usage error: JSON lines cannot be asked for in that
    // encoding.
    EXPECT_EQ(RunTool({"export", ExampleProject(), "--format", "jsonl", "--encoding", "gbk"}).m_nExit, 1);
}

}  // namespace
}  // namespace kaqvtest

namespace kaqvtest {
namespace {

// A value from the file as long as 26 KB, matched by patterns that a
// backtracking engine runs on the stack: the answer, not a crash.
TEST_F(ToolTest, FindMatchesLongValuesWithoutRunningOutOfStack)
{
    std::string strFile = Scratch("long.xml");
    std::string strLong(26 * 1024, 'a');
    std::string strAb;
    for (int i = 0; i < 10 * 1024; ++i) strAb += "ab";
    // Builds one item with an attribute description that holds a single record, NOTE, with the
    // given value. The strings go into the XML as they are, so they must not contain quotes, & or
    // <.
    auto Item = [](const std::string& strName, const std::string& strValue) {
        return "<node class=\"QV_3_1_4\" name=\"" + strName +
               "\" index=\"1\"><node class=\"QV_9_1\" name=\"desc\"><v value=\"0\"/><v value=\"t\"/><v "
               "value=\"" +
               strValue + "\"/><v value=\"NOTE\"/></node></node>\n";
    };
    WriteFile(strFile,
              "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<node format=\"1\" class=\"QV_3_0\" name=\"r\">\n"
              "<node class=\"QV_3_1\" name=\"data\">\n<node class=\"QV_3_1_1\" name=\"f\" index=\"1\">\n" +
                  Item("long", strLong) + Item("ab", strAb) + Item("abc", strAb + "c") +
                  "</node>\n</node>\n</node>\n");
    // The pattern .* accepts each value, so all three items must come back. They are expected as
    // ab, abc, long although the file holds long first.
    CToolRun all = RunTool({"find", strFile, "--attr", "NOTE~.*"});
    EXPECT_EQ(all.m_nExit, 0) << all.m_strErr;
    EXPECT_EQ(all.m_strOut, "f\\ab\nf\\abc\nf\\long\n");
    // The group is repeated for each of the 20480 characters of the "ab" text, the case where
    // recursion would go deepest. Just the value ending in c matches; for the other two the engine
    // must reach the end and still answer no.
    CToolRun alternation = RunTool({"find", strFile, "--attr", "NOTE~^(a|b)*c$"});
    EXPECT_EQ(alternation.m_nExit, 0) << alternation.m_strErr;
    EXPECT_EQ(alternation.m_strOut, "f\\abc\n");
}

}  // namespace
}  // namespace kaqvtest
