// import: an export edited as a spreadsheet would and read back. The project
// saved after the import exports to the edited table itself.
#include "ToolFixture.h"

namespace kaqvtest {
namespace {

// strText with its first strFrom replaced by strTo; fails the test when there is none.
std::string Replace(std::string strText, const std::string& strFrom, const std::string& strTo)
{
    // Changes the first occurrence and no other, so the search text must be long enough to hit the
    // intended cell.
    size_t nAt = strText.find(strFrom);
    // EXPECT, because ASSERT cannot be used in a function that returns a value. The test is marked
    // as failed but goes on, hence the check before replace, which would throw at npos.
    EXPECT_NE(nAt, std::string::npos) << strFrom;
    if (nAt != std::string::npos) strText.replace(nAt, strFrom.size(), strTo);
    return strText;
}

// Returns the table as raw bytes, in whatever encoding the arguments ask for. A failed export
// marks the test as failed but still returns, so the caller goes on with whatever was printed.
std::string Export(const std::vector<std::string>& arrArgs)
{
    CToolRun run = RunTool(arrArgs);
    EXPECT_EQ(run.m_nExit, 0) << run.m_strErr;
    return run.m_strOut;
}

// One round trip in one table format: the options are given to both exports, the edits are applied
// in order, and the count is what import must report.
struct CFormatCase {
    const char* m_pszName;
    std::vector<std::string> m_arrOptions;  // of export
    // Edits of the table, each a text and what it becomes.
    std::vector<std::pair<std::string, std::string>> m_arrEdits;
    // Counts changed values, not edits: one edit can change two cells.
    size_t m_nValues;
};

void PrintTo(const CFormatCase& c, std::ostream* pOut) { *pOut << c.m_pszName; }

class ToolImportTest : public ToolTest, public ::testing::WithParamInterface<CFormatCase> {};

TEST_P(ToolImportTest, EditedExportRoundTrips)
{
    const CFormatCase& c = GetParam();
    std::string strProject = CopyOfExample();
    std::vector<std::string> arrExport = {"export", strProject};
    arrExport.insert(arrExport.end(), c.m_arrOptions.begin(), c.m_arrOptions.end());
    std::string strTable = Export(arrExport);
    // Each edit works on the result of the one before it.
    for (const auto& [strFrom, strTo] : c.m_arrEdits) strTable = Replace(strTable, strFrom, strTo);
    WriteFile(Scratch("table"), strTable);
    CToolRun run = RunTool({"import", strProject, Scratch("table"), "-o", Scratch("out.xml")});
    ASSERT_EQ(run.m_nExit, 0) << run.m_strErr;
    // Stops at "value" so that it fits both "1 value" and "5 values".
    EXPECT_NE(run.m_strOut.find("set " + std::to_string(c.m_nValues) + " value"), std::string::npos)
        << run.m_strOut;
    // The same export is now run on the imported project: element 1 is the file name, and the
    // options behind it stay.
    arrExport[1] = Scratch("out.xml");
    // Compares the whole table, so a cell that was not edited but came back different fails as
    // well.
    EXPECT_EQ(Export(arrExport), strTable);
}

// Csv changes five values: THICK and CONC_GRADE in the first edit, section shape and width in the
// second, CONC_TYPE in the third. That last value has a comma and quotes, so it tests that quoting
// is undone on reading. The edits of the GBK row are plain ASCII, because they are searched for in
// a GBK table without conversion.
INSTANTIATE_TEST_SUITE_P(
    Formats, ToolImportTest,
    ::testing::Values(
        CFormatCase{"Csv",
                    {},
                    {{"1\\1\\1,250,C35", "1\\1\\1,300,C40"},
                     {",矩形,240,240,0,0,C25,LE_BOTTOM", ",圆形,250,240,0,0,C25,LE_BOTTOM"},
                     {"3\\1\\1,,C30,商品混凝土,", "3\\1\\1,,C30,\"自拌, \"\"现场\"\"\","}},
                    5},
        CFormatCase{
            "CsvWithByteOrderMark", {"--encoding", "utf-8-bom"}, {{"1\\1\\1,250,C35", "1\\1\\1,,C35"}}, 1},
        CFormatCase{"CsvInGbk", {"--encoding", "gbk"}, {{"1\\1\\1,250,C35", "1\\1\\1,300,C35"}}, 1},
        CFormatCase{"JsonLines",
                    {"--format", "jsonl"},
                    {{"\"THICK\":\"250\",\"CONC_GRADE\":\"C35\"", "\"THICK\":\"300\",\"CONC_GRADE\":\"C36\""},
                     {"\"width\":240", "\"width\":250"}},
                    3}),
    [](const auto& info) { return std::string(info.param.m_pszName); });

// A spreadsheet on a Chinese system saves GBK with CR LF and writes numbers its own way.
TEST_F(ToolTest, ImportLeavesNumberRespellingsUnlessExact)
{
    std::string strProject = CopyOfExample();
    std::string strTable = Export({"export", strProject, "--encoding", "gbk"});
    ASSERT_NE(strTable.find("\r\n"), std::string::npos);
    std::string strEdited = Replace(strTable, ",0.900,", ",0.9,");               // QL-1's LE_BOTTOM
    strEdited = Replace(strEdited, ",240,240,0,0,C25,", ",240.0,240,0,0,C25,");  // GZ-1's section width
    strEdited = Replace(strEdited, "1\\1\\1,250,", "1\\1\\1,260,");
    WriteFile(Scratch("gbk.csv"), strEdited);
    // Import is not told the encoding; the message checked next must name GBK, so it was found
    // from the file.
    CToolRun run = RunTool({"import", strProject, Scratch("gbk.csv"), "-o", Scratch("out.xml")});
    ASSERT_EQ(run.m_nExit, 0) << run.m_strErr;
    // Three cells differ from the export, but 0.9 for 0.900 and 240.0 for 240 are the same
    // numbers, so 260 is the one value set.
    EXPECT_NE(
        run.m_strOut.find("set 1 value in 1 item from 14 rows (GBK); 2 numbers differ only in spelling"),
        std::string::npos)
        << run.m_strOut;
    // The result equals the untouched table with the one real change, which shows that 0.900 and
    // 240 kept their spelling in the project.
    EXPECT_EQ(Export({"export", Scratch("out.xml"), "--encoding", "gbk"}),
              Replace(strTable, "1\\1\\1,250,", "1\\1\\1,260,"));
    CToolRun exact =
        RunTool({"import", strProject, Scratch("gbk.csv"), "-o", Scratch("exact.xml"), "--exact"});
    ASSERT_EQ(exact.m_nExit, 0) << exact.m_strErr;
    // With --exact the new spelling of LE_BOTTOM counts as a change beside THICK. The section
    // width 240.0 still does not, or there would be three values.
    EXPECT_NE(exact.m_strOut.find("set 2 values in 2 items"), std::string::npos) << exact.m_strOut;
    std::string strExact = Export({"export", Scratch("exact.xml"), "--encoding", "gbk"});
    EXPECT_NE(strExact.find(",0.9,"), std::string::npos);
}

TEST_F(ToolTest, ImportOfAnUnchangedTableDoesNotRewrite)
{
    std::string strProject = CopyOfExample();
    WriteFile(Scratch("t.csv"), Export({"export", strProject}));
    std::string strBytes = ReadFile(strProject);
    CToolRun run = RunTool({"import", strProject, Scratch("t.csv"), "--in-place"});
    ASSERT_EQ(run.m_nExit, 0) << run.m_strErr;
    // The summary and the note are the whole output. Even with --in-place a file without changes
    // is left alone.
    EXPECT_EQ(run.m_strOut, "set 0 values in 0 items from 14 rows (UTF-8)\nnothing changed; " + strProject +
                                " not rewritten\n");
    EXPECT_EQ(ReadFile(strProject), strBytes);
}

TEST_F(ToolTest, ImportDryRunListsAndWritesNothing)
{
    std::string strProject = CopyOfExample();
    std::string strTable = Replace(Export({"export", strProject}), "1\\1\\1,250,", "1\\1\\1,300,");
    WriteFile(Scratch("t.csv"), strTable);
    std::string strBytes = ReadFile(strProject);
    // Needs neither -o nor --in-place, as no file is to be written.
    CToolRun run = RunTool({"import", strProject, Scratch("t.csv"), "--dry-run"});
    ASSERT_EQ(run.m_nExit, 0) << run.m_strErr;
    EXPECT_EQ(
        run.m_strOut,
        "would set 墙\\混凝土墙\\Q-1: THICK 250 → 300\nwould set 1 value in 1 item from 14 rows (UTF-8)\n");
    // Guards the promise of the dry run: the project has the bytes it had before.
    EXPECT_EQ(ReadFile(strProject), strBytes);
}

// Each refusal names the row and the column, and nothing is written.
struct CRefusalCase {
    const char* m_pszName;
    std::string m_strFrom;
    std::string m_strTo;
    std::string m_strMessage;  // expected in the error line
};

void PrintTo(const CRefusalCase& c, std::ostream* pOut) { *pOut << c.m_pszName; }

// Each row spoils one cell or heading of an otherwise good table, so the message can be tied to
// that place.
class ToolImportRefusalTest : public ToolTest, public ::testing::WithParamInterface<CRefusalCase> {};

TEST_P(ToolImportRefusalTest, NamesRowAndColumn)
{
    const CRefusalCase& c = GetParam();
    std::string strProject = CopyOfExample();
    std::string strTable = Replace(Export({"export", strProject}), c.m_strFrom, c.m_strTo);
    WriteFile(Scratch("t.csv"), strTable);
    std::string strBytes = ReadFile(strProject);
    CToolRun run = RunTool({"import", strProject, Scratch("t.csv"), "--in-place"});
    // Exit 4 is the code for a table that does not fit the project, distinct from the 1 of a bad
    // command line.
    EXPECT_EQ(run.m_nExit, 4) << run.m_strErr;
    EXPECT_NE(run.m_strErr.find(c.m_strMessage), std::string::npos) << run.m_strErr;
    EXPECT_NE(run.m_strErr.find("nothing was written"), std::string::npos) << run.m_strErr;
    // --in-place was given, so this would catch a refusal that comes after part of the file was
    // already written.
    EXPECT_EQ(ReadFile(strProject), strBytes);
}

// Rows are counted with the header as row 1, so Q-1 is row 2, Q-2 is row 3 and the fourteenth item
// is row 15. Path, folder and index path identify the item, and a changed folder or index path is
// an error, not a request to move it. CellWithoutRecord fills a BLOCK cell that was empty because
// Q-1 has no such record: import changes existing records and does not add one. LevelsContradict
// edits the levels cell alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolImportRefusalTest,
    ::testing::Values(
        CRefusalCase{"PathMissing", "墙\\混凝土墙\\Q-2,", "墙\\混凝土墙\\Q-9,",
                     "row 3, column path: no item at"},
        CRefusalCase{"UnknownKey", ",THICK,", ",THIK,", "column THIK: no item of"},
        CRefusalCase{"FolderChanged", "Q-1,墙\\混凝土墙,", "Q-1,墙\\砌体墙,", "row 2, column folder:"},
        CRefusalCase{"IndexPathChanged", ",1\\1\\1,", ",1\\1\\7,", "row 2, column index path:"},
        CRefusalCase{"RowTwice", "墙\\混凝土墙\\Q-2,", "墙\\混凝土墙\\Q-1,",
                     "row 3, column path: the same path as row 2"},
        CRefusalCase{"CellWithoutRecord", "层顶标高,,,,,,,,,,矩形,250", "层顶标高,X,,,,,,,,,矩形,250",
                     "row 2, column BLOCK: the item has no record of this key"},
        CRefusalCase{"LevelsContradict", "LE_SILL=900", "LE_SILL=901", "row 15, column levels:"},
        CRefusalCase{"SectionNotANumber", ",矩形,250,3000,", ",矩形,abc,3000,",
                     "row 2, column section width:"}),
    [](const auto& info) { return std::string(info.param.m_pszName); });

// An empty cell where the item has the record empties the value.
TEST_F(ToolTest, ImportEmptyCellEmptiesTheValue)
{
    std::string strProject = CopyOfExample();
    // Drops C35 but keeps the comma, so the cell is there and empty.
    WriteFile(Scratch("t.csv"), Replace(Export({"export", strProject}), "1\\1\\1,250,C35", "1\\1\\1,250,"));
    CToolRun run = RunTool({"import", strProject, Scratch("t.csv"), "--in-place"});
    ASSERT_EQ(run.m_nExit, 0) << run.m_strErr;
    CJson show = Json({"show", strProject, kWallItem, "--json"});
    // Tells an emptied value from a removed record: if CONC_GRADE were gone, the loop would check
    // nothing and the test would pass without this flag.
    bool bFound = false;
    for (const CJson& att : show["attributes"].m_arr) {
        if (att["key"].m_str != "CONC_GRADE") continue;
        bFound = true;
        EXPECT_EQ(att["value"].m_str, "");
    }
    EXPECT_TRUE(bFound);
}

}  // namespace
}  // namespace kaqvtest
