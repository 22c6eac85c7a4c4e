// merge: each rule as a scenario. Two copies of the example are edited with the
// tool's own commands and merged; the result is held line by line (one node or
// field a line, textconv's listing) against the tree the expected commands make
// of the common ancestor.
#include <regex>

#include "ToolFixture.h"

namespace kaqvtest {
namespace {

using CCommands = std::vector<std::vector<std::string>>;

// One scenario for ToolMergeTest. Ours, theirs and the expected file all begin as copies of the
// same example, so the three command lists are separate edits of one ancestor and none sees the
// effect of another.
struct CMergeCase {
    // Also becomes the last part of the gtest test name, so it must be unique among the cases and
    // hold only letters, digits and underscores.
    const char* m_pszName;
    CCommands m_arrOurs;  // change commands; the file goes after the first word
    CCommands m_arrTheirs;
    // Run in order on a fresh copy, so a path must still be valid when its command runs: edits
    // inside a folder come before the move or rename of that folder.
    CCommands m_arrResult;                         // what makes the expected tree of the ancestor
    int m_nExit;                                   // 0 clean, 1 with conflicts
    // Not only attribute names: "node" stands for a deletion against an edit or an addition,
    // "name" for clashing names, "parent" for two different moves, "colour" for two colours. Empty
    // in the cases that expect exit 0.
    std::vector<std::string> m_arrConflictFields;  // the field of each conflict, in order
};

// gtest finds this by argument-dependent lookup and prints a parameter by its name instead of
// dumping the bytes of the struct, so it has to stay in the namespace of CMergeCase.
void PrintTo(const CMergeCase& c, std::ostream* pOut) { *pOut << c.m_pszName; }

// "header NAME VALUE" edits the file's header text (no command sets it); the rest run the tool.
void Apply(const std::string& strFile, const CCommands& arrCommands)
{
    // A copy of each command, not a reference: the file name and the option are put into it below,
    // while the case's own list is const.
    for (std::vector<std::string> arrArgs : arrCommands) {
        if (arrArgs[0] == "header") {
            std::string strText = ReadFile(strFile);
            // The name is used as regex text and the new value as a replacement format, so both
            // need to be plain: no regex characters in the first, no "$" in the second.
            std::regex re("name=\"" + arrArgs[1] + "\" value=\"[^\"]*\"");
            // Without a match regex_replace would hand the text back unchanged and the scenario
            // would run without its edit. A fatal assertion returns from Apply only; the calling
            // test goes on, already marked as failed.
            ASSERT_TRUE(std::regex_search(strText, re)) << arrArgs[1];
            WriteFile(strFile, std::regex_replace(
                                   strText, re, "name=\"" + arrArgs[1] + "\" value=\"" + arrArgs[2] + "\""));
            continue;
        }
        // {"set", item, "THICK", "300"} becomes set FILE item THICK 300 --in-place. The command
        // word has to be there already, as the file is inserted behind it.
        arrArgs.insert(arrArgs.begin() + 1, strFile);
        arrArgs.push_back("--in-place");
        CToolRun run = RunTool(arrArgs);
        // Later commands build on earlier ones, such as setting a field of an item just added, so
        // the list stops at the first failure.
        ASSERT_EQ(run.m_nExit, 0) << arrArgs[0] << ": " << run.m_strErr;
    }
}

// textconv's listing of a file: a line for each node and each field (a failed
// comparison shows the lines that differ).
std::string Listing(const std::string& strFile)
{
    CToolRun run = RunTool({"textconv", strFile});
    // EXPECT, because the fatal ASSERT macros return without a value and can't be used in a
    // function that returns a string.
    EXPECT_EQ(run.m_nExit, 0) << run.m_strErr;
    return run.m_strOut;
}

// Joins the tool fixture with the case parameter, so the TEST_P body can call the fixture's
// helpers and GetParam(). The tests without a parameter further down use ToolTest directly.
class ToolMergeTest : public ToolTest, public ::testing::WithParamInterface<CMergeCase> {};

// Runs the same merge twice, once for the text output and once for --json, and holds both against
// the case. The merged tree is compared by listing rather than by bytes, so the check is about
// nodes and fields.
TEST_P(ToolMergeTest, MergesNodeByNode)
{
    const CMergeCase& c = GetParam();
    std::string strBase = CopyOfExample("base.xml");
    std::string strOurs = CopyOfExample("ours.xml");
    std::string strTheirs = CopyOfExample("theirs.xml");
    std::string strExpected = CopyOfExample("expected.xml");
    Apply(strOurs, c.m_arrOurs);
    Apply(strTheirs, c.m_arrTheirs);
    // The expected tree comes from the ancestor through ordinary edit commands, not from a merge,
    // so a wrong merge can't produce its own expectation.
    Apply(strExpected, c.m_arrResult);
    // Taken after the edits and before the merge, to show below that merging leaves theirs as it
    // was.
    std::string strTheirsBytes = ReadFile(strTheirs);
    // The order is ours, base, theirs. With -o the result goes elsewhere and ours stays as edited;
    // otherwise the --json run below would start from an already merged file.
    CToolRun run = RunTool({"merge", strOurs, strBase, strTheirs, "-o", Scratch("out.xml")});
    ASSERT_EQ(run.m_nExit, c.m_nExit) << run.m_strOut << run.m_strErr;
    EXPECT_EQ(Listing(Scratch("out.xml")), Listing(strExpected)) << run.m_strOut;
    EXPECT_EQ(ReadFile(strTheirs), strTheirsBytes);
    CJson json = Json({"merge", strOurs, strBase, strTheirs, "-o", Scratch("out2.xml"), "--json"}, c.m_nExit);
    EXPECT_EQ(json["clean"].m_b, c.m_nExit == 0);
    std::vector<std::string> arrFields;
    // Collected in output order, so the comparison checks the sequence and the number of conflicts
    // as well as their fields.
    for (const CJson& conflict : json["conflicts"].m_arr) arrFields.push_back(conflict["field"].m_str);
    EXPECT_EQ(arrFields, c.m_arrConflictFields) << run.m_strOut;
    // One line for each conflict.
    EXPECT_EQ(LineCount(run.m_strOut), c.m_arrConflictFields.size() + 1) << run.m_strOut;
}

// Its THICK is 250 in the example, as the conflict line test below shows, so 300 and 350 are both
// real changes.
const std::string kQ1 = kWallItem;
// Commands take "/" between the parts of a path. Once the item is renamed to QL-9 this path no
// longer names it, which is why the expected lists set LE_BOTTOM first and rename last.
const std::string kQL = "梁/圈梁/QL-1";

// When both sides change one field, ours stays and the rest of theirs still goes in: THICK 250 set
// to 300 and 350 gives 300 and exit 1, yet theirs' C40 is taken. The same change on both sides is
// no conflict. Two different additions named N are both kept; the second becomes N1, the name the
// tool's own add gives it in the expected file.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolMergeTest,
    ::testing::Values(
        CMergeCase{
            "DifferentFolders",
            {{"set", kQ1, "THICK", "300"}},
            {{"color", kColumnFolder, "5"}, {"delete", "墙/砌体墙/承重墙"}},
            {{"set", kQ1, "THICK", "300"}, {"color", kColumnFolder, "5"}, {"delete", "墙/砌体墙/承重墙"}},
            0,
            {}},
        CMergeCase{"TwoFieldsOfOneItem",
                   {{"set", kQ1, "THICK", "300"}},
                   {{"set", kQ1, "CONC_GRADE", "C40"}},
                   {{"set", kQ1, "THICK", "300"}, {"set", kQ1, "CONC_GRADE", "C40"}},
                   0,
                   {}},
        CMergeCase{"OneFieldTheSameOnBothSides",
                   {{"set", kQ1, "THICK", "300"}},
                   {{"set", kQ1, "THICK", "300"}},
                   {{"set", kQ1, "THICK", "300"}},
                   0,
                   {}},
        CMergeCase{"OneFieldChangedDifferently",
                   {{"set", kQ1, "THICK", "300"}},
                   {{"set", kQ1, "THICK", "350"}, {"set", kQ1, "CONC_GRADE", "C40"}},
                   {{"set", kQ1, "THICK", "300"}, {"set", kQ1, "CONC_GRADE", "C40"}},
                   1,
                   {"THICK"}},
        CMergeCase{
            "BothAddToOneFolder",
            {{"add", kWallFolder, "A"}, {"set", kWallFolder + "/A", "THICK", "1"}},
            {{"add", kWallFolder, "B"}},
            {{"add", kWallFolder, "A"}, {"set", kWallFolder + "/A", "THICK", "1"}, {"add", kWallFolder, "B"}},
            0,
            {}},
        CMergeCase{"OneNameAddedOnBothSides",
                   {{"add", kWallFolder, "N"}, {"set", kWallFolder + "/N", "THICK", "1"}},
                   {{"add", kWallFolder, "N"}, {"set", kWallFolder + "/N", "THICK", "2"}},
                   {{"add", kWallFolder, "N"},
                    {"set", kWallFolder + "/N", "THICK", "1"},
                    {"add", kWallFolder, "N"},
                    {"set", kWallFolder + "/N1", "THICK", "2"}},
                   1,
                   {"name"}},
        CMergeCase{"TheSameAdditionOnBothSides",
                   {{"add", kWallFolder, "N"}},
                   {{"add", kWallFolder, "N"}},
                   {{"add", kWallFolder, "N"}},
                   0,
                   {}},
        CMergeCase{"RenamePlusEdit",
                   {{"rename", kQL, "QL-9"}},
                   {{"set", kQL, "LE_BOTTOM", "3.000"}},
                   {{"set", kQL, "LE_BOTTOM", "3.000"}, {"rename", kQL, "QL-9"}},
                   0,
                   {}},
        CMergeCase{"EditPlusRename",
                   {{"set", kQL, "LE_BOTTOM", "3.000"}},
                   {{"rename", kQL, "QL-9"}},
                   {{"set", kQL, "LE_BOTTOM", "3.000"}, {"rename", kQL, "QL-9"}},
                   0,
                   {}},
        CMergeCase{"RenamedToTwoNames",
                   {{"rename", kQL, "QL-8"}},
                   {{"rename", kQL, "QL-9"}},
                   {{"rename", kQL, "QL-8"}},
                   1,
                   {"name"}},
        CMergeCase{"RenameOntoANameTheOtherAdds",
                   {{"add", kWallFolder, "Q-3"}},
                   {{"rename", kQ1, "Q-3"}},
                   {{"add", kWallFolder, "Q-3"}, {"rename", kQ1, "Q-3"}},
                   1,
                   {"name"}},
        CMergeCase{"DeletePlusEdit",
                   {{"delete", kQ1}},
                   {{"set", kQ1, "THICK", "300"}},
                   {{"delete", kQ1}},
                   1,
                   {"node"}},
        CMergeCase{"EditPlusDelete",
                   {{"set", kQ1, "THICK", "300"}},
                   {{"delete", kQ1}},
                   {{"set", kQ1, "THICK", "300"}},
                   1,
                   {"node"}},
        CMergeCase{"AdditionBelowADeletedFolder",
                   {{"delete", "墙/砌体墙"}},
                   {{"add", "墙/砌体墙/承重墙", "CZQ-2"}},
                   {{"delete", "墙/砌体墙"}},
                   1,
                   {"node"}},
        CMergeCase{"MovePlusEdit",
                   {{"set", kQ1, "THICK", "300"}},
                   {{"move", kQ1, "墙/砌体墙/承重墙"}},
                   {{"set", kQ1, "THICK", "300"}, {"move", kQ1, "墙/砌体墙/承重墙"}},
                   0,
                   {}},
        CMergeCase{"FolderMovedOnBothSidesApart",
                   {{"move", "墙/砌体墙/填充墙", "柱"}},
                   {{"move", "墙/砌体墙/填充墙", "梁"}},
                   {{"move", "墙/砌体墙/填充墙", "柱"}},
                   1,
                   {"parent"}},
        CMergeCase{"FolderMovedAndEditedInside",
                   {{"move", "墙/砌体墙/填充墙", "柱"}},
                   {{"set", "墙/砌体墙/填充墙/TCQ-1", "THICK", "1"}, {"add", "墙/砌体墙/填充墙", "TCQ-3"}},
                   {{"set", "墙/砌体墙/填充墙/TCQ-1", "THICK", "1"},
                    {"add", "墙/砌体墙/填充墙", "TCQ-3"},
                    {"move", "墙/砌体墙/填充墙", "柱"}},
                   0,
                   {}},
        CMergeCase{"ColoursAndCodes",
                   {{"color", kWallFolder, "5"}, {"code", kColumnFolder, "--qd", "Q"}},
                   {{"color", kWallFolder, "--main", "9"}, {"code", kColumnFolder, "--de", "D"}},
                   {{"color", kWallFolder, "5"},
                    {"code", kColumnFolder, "--qd", "Q"},
                    {"color", kWallFolder, "--main", "9"},
                    {"code", kColumnFolder, "--de", "D"}},
                   0,
                   {}},
        CMergeCase{"OneColourTwoWays",
                   {{"color", kWallFolder, "5"}},
                   {{"color", kWallFolder, "6"}},
                   {{"color", kWallFolder, "5"}},
                   1,
                   {"colour"}},
        CMergeCase{"HeaderFields",
                   {{"header", "unit", "2"}},
                   {{"header", "elevation", "1.000"}},
                   {{"header", "unit", "2"}, {"header", "elevation", "1.000"}},
                   0,
                   {}},
        CMergeCase{"HeaderFieldTwoWays",
                   {{"header", "unit", "2"}},
                   {{"header", "unit", "3"}},
                   {{"header", "unit", "2"}},
                   1,
                   {"unit"}},
        CMergeCase{"OddNames",
                   {{"add", kWallFolder, "a \"b\" & <c>"}, {"rename", kColumnFolder, "框架 柱,;'"}},
                   {{"add", kWallFolder, "名\t称"}, {"set", "柱/框架柱/KZ-1", "CONC_GRADE", "x,\"y\""}},
                   {{"add", kWallFolder, "a \"b\" & <c>"},
                    {"set", "柱/框架柱/KZ-1", "CONC_GRADE", "x,\"y\""},
                    {"rename", kColumnFolder, "框架 柱,;'"},
                    {"add", kWallFolder, "名\t称"}},
                   0,
                   {}},
        CMergeCase{"NothingChanged", {}, {}, {}, 0, {}}),
    [](const auto& info) { return std::string(info.param.m_pszName); });

// git runs the driver with OURS as the file to write: without -o the result goes there.
TEST_F(ToolTest, MergeWritesOverOursAndLeavesAnUnchangedOneAlone)
{
    std::string strBase = CopyOfExample("base.xml");
    std::string strOurs = CopyOfExample("ours.xml");
    std::string strTheirs = CopyOfExample("theirs.xml");
    Apply(strOurs, {{"set", kQ1, "THICK", "300"}});
    std::string strOursBytes = ReadFile(strOurs);
    // Base stands in for theirs too, so there is nothing to take. Ours differs from base by its
    // own THICK, which is not counted as a change, and the file has to keep its exact bytes.
    CToolRun same = RunTool({"merge", strOurs, strBase, strBase});
    EXPECT_EQ(same.m_nExit, 0) << same.m_strErr;
    EXPECT_EQ(ReadFile(strOurs), strOursBytes);
    EXPECT_EQ(same.m_strOut, "merged: 0 changes taken, 0 conflicts; nothing to write\n");
    Apply(strTheirs, {{"set", kQ1, "CONC_GRADE", "C40"}});
    CToolRun run = RunTool({"merge", strOurs, strBase, strTheirs});
    EXPECT_EQ(run.m_nExit, 0) << run.m_strErr;
    // One change, not two: only CONC_GRADE comes from theirs, while THICK 300 was already in ours.
    EXPECT_EQ(run.m_strOut, "merged: 1 change taken, 0 conflicts; saved " + strOurs + "\n");
    // Base now becomes the expected tree. This has to wait until both merges have read it as the
    // ancestor.
    Apply(strBase, {{"set", kQ1, "THICK", "300"}, {"set", kQ1, "CONC_GRADE", "C40"}});
    EXPECT_EQ(Listing(strOurs), Listing(strBase));
}

TEST_F(ToolTest, MergeConflictLineNamesPathFieldAndThreeValues)
{
    std::string strBase = CopyOfExample("base.xml");
    std::string strOurs = CopyOfExample("ours.xml");
    std::string strTheirs = CopyOfExample("theirs.xml");
    Apply(strOurs, {{"set", kQ1, "THICK", "300"}});
    Apply(strTheirs, {{"set", kQ1, "THICK", "350"}});
    CToolRun run = RunTool({"merge", strOurs, strBase, strTheirs});
    EXPECT_EQ(run.m_nExit, 1) << run.m_strErr;
    // The path is printed with "\" between its parts. Ours keeps 300, so the conflict leaves the
    // file as it is and there is nothing to write.
    EXPECT_EQ(run.m_strOut,
              "conflict 墙\\混凝土墙\\Q-1: THICK: base 250, ours 300, theirs 350\n"
              "merged: 0 changes taken, 1 conflict; nothing to write\n");
    // The run above wrote nothing, so this one sees the same three files and must report the same
    // conflict.
    CJson json = Json({"merge", strOurs, strBase, strTheirs, "--json"}, 1);
    // Fatal, since the next line takes the first element.
    ASSERT_EQ(json["conflicts"].m_arr.size(), 1u);
    const CJson& conflict = json["conflicts"].m_arr[0];
    EXPECT_EQ(conflict["path"].m_str, "墙\\混凝土墙\\Q-1");
    EXPECT_EQ(conflict["base"].m_str, "250");
    EXPECT_EQ(conflict["ours"].m_str, "300");
    EXPECT_EQ(conflict["theirs"].m_str, "350");
    EXPECT_FALSE(json["clean"].m_b);
}

// Errors are 2 and up, and nothing is written: OURS keeps its bytes.
TEST_F(ToolTest, MergeFailuresWriteNothing)
{
    std::string strBase = CopyOfExample("base.xml");
    std::string strOurs = CopyOfExample("ours.xml");
    std::string strTheirs = CopyOfExample("theirs.xml");
    // Gives theirs a real change. If it equalled base, a merge that wrongly went ahead would have
    // nothing to write and the byte check would prove nothing.
    Apply(strTheirs, {{"set", kQ1, "THICK", "350"}});
    std::string strDamaged = Scratch("damaged.xml");
    WriteFile(strDamaged, ReadFile(strBase).substr(0, 600));
    std::string strOursBytes = ReadFile(strOurs);
    // In order: a damaged base, a damaged theirs, a base that does not exist, a missing third
    // file, an unknown option and an empty output name.
    const std::vector<std::vector<std::string>> arrRuns = {
        {"merge", strOurs, strDamaged, strTheirs},
        {"merge", strOurs, strBase, strDamaged},
        {"merge", strOurs, "/nonexistent/base.xml", strTheirs},
        {"merge", strOurs, strBase},
        {"merge", strOurs, strBase, strTheirs, "--bogus"},
        {"merge", strOurs, strBase, strTheirs, "-o", ""},
    };
    for (const auto& arrArgs : arrRuns) {
        CToolRun run = RunTool(arrArgs);
        // Exit 1 already means conflicts, so an error has to be at least 2. The index 2 in the
        // messages is valid because the shortest run has three words.
        EXPECT_GE(run.m_nExit, 2) << arrArgs[2] << ' ' << run.m_strErr;
        EXPECT_NE(run.m_strErr, "") << arrArgs[2];
        EXPECT_EQ(ReadFile(strOurs), strOursBytes) << arrArgs[2];
    }
    // Kept apart from the loop because here the file to be left alone is the damaged one itself.
    // It must still equal the 600 bytes cut from base, and the error has to name it.
    CToolRun damagedOurs = RunTool({"merge", strDamaged, strBase, strTheirs});
    EXPECT_EQ(damagedOurs.m_nExit, 2);
    EXPECT_EQ(ReadFile(strDamaged), ReadFile(strBase).substr(0, 600));
    EXPECT_NE(damagedOurs.m_strErr.find("damaged.xml"), std::string::npos) << damagedOurs.m_strErr;
}

}  // namespace
}  // namespace kaqvtest
