// salvage: what it writes, what it says, its exit codes, and that DAMAGED is
// never written, however OUT names it.
#include <filesystem>

#include "ToolFixture.h"

using namespace kaqvtest;

namespace {

class ToolSalvageTest : public ToolTest {
protected:
    // The example project cut after nBytes.
    std::string CutExample(std::size_t nBytes)
    {
        const std::string strPath = Scratch("cut.xml");
        WriteFile(strPath, ReadFile(ExampleProject()).substr(0, nBytes));
        return strPath;
    }
};

TEST_F(ToolSalvageTest, AWholeFileIsExitZeroAndTheSameTree)
{
    const std::string strIn = CopyOfExample();
    const std::string strOut = Scratch("out.xml");
    CToolRun run = RunTool({"salvage", strIn, "-o", strOut});
    EXPECT_EQ(run.m_nExit, 0) << run.m_strErr;
    EXPECT_NE(run.m_strOut.find("is whole"), std::string::npos) << run.m_strOut;
    EXPECT_EQ(RunTool({"diff", strIn, strOut}).m_nExit, 0);
}

// Every fixture the open reads (odd shapes among them) is whole to salvage too.
TEST_F(ToolSalvageTest, EveryFileThatOpensIsWhole)
{
    std::vector<std::string> arrFiles = {ExampleProject()};
    for (const auto& entry : std::filesystem::directory_iterator(SourcePath("tests/data/KaQVAttData")))
        if (entry.path().extension() == ".xml") arrFiles.push_back(entry.path().string());
    int nOpened = 0;
    for (const std::string& strFile : arrFiles) {
        const int nValidate = RunTool({"validate", strFile}).m_nExit;
        if (nValidate != 0 && nValidate != 7) continue;
        ++nOpened;
        const std::string strOut = Scratch("whole.xml");
        CToolRun run = RunTool({"salvage", strFile, "-o", strOut});
        EXPECT_EQ(run.m_nExit, 0) << strFile << ": " << run.m_strOut << run.m_strErr;
        // The same tree; the save stamps the header's version, as every save does.
        for (const std::string& strLine : Lines(RunTool({"diff", strFile, strOut}).m_strOut))
            EXPECT_EQ(strLine.rfind("~ header: createVersion", 0), 0u) << strFile << ": " << strLine;
    }
    EXPECT_GT(nOpened, 1);
}

TEST_F(ToolSalvageTest, ACutFileIsExitOneAndOutOpensCleanly)
{
    const std::string strIn = CutExample(3000);
    const std::string strOut = Scratch("out.xml");
    CJson json = Json({"salvage", strIn, "-o", strOut, "--json"}, 1);
    EXPECT_FALSE(json["whole"].m_b);
    ASSERT_EQ(json["skipped"].m_arr.size(), 1u);
    EXPECT_NE(json["skipped"][0]["why"].m_str.find("cut short"), std::string::npos);
    EXPECT_GT(json["cutShort"].m_arr.size(), 0u);
    EXPECT_EQ(RunTool({"validate", strOut}).m_nExit, 0);
    // The item the cut went through gets its system nodes back.
    ASSERT_EQ(json["systemNodesGivenBack"].m_arr.size(), 1u);
    EXPECT_EQ(RunTool({"show", strOut, json["systemNodesGivenBack"][0]["path"].m_str}).m_nExit, 0);
}

TEST_F(ToolSalvageTest, TheOpenFailureOfACutFileNamesSalvage)
{
    CToolRun run = RunTool({"ls", CutExample(3000)});
    EXPECT_EQ(run.m_nExit, 2);
    EXPECT_NE(run.m_strErr.find("salvage"), std::string::npos) << run.m_strErr;
}

TEST_F(ToolSalvageTest, NothingRecoverableIsExitTwoAndNoOut)
{
    const std::string strIn = Scratch("junk.xml");
    WriteFile(strIn, "this is no project at all\n");
    const std::string strOut = Scratch("out.xml");
    CToolRun run = RunTool({"salvage", strIn, "-o", strOut});
    EXPECT_EQ(run.m_nExit, 2) << run.m_strErr;
    EXPECT_FALSE(std::filesystem::exists(strOut));
}

// Every refusal leaves DAMAGED as it was and writes nothing.
TEST_F(ToolSalvageTest, RefusalsLeaveDamagedUntouched)
{
    const std::string strIn = CutExample(3000);
    const std::string strBefore = ReadFile(strIn);
    std::filesystem::create_directory(Scratch("sub"));
    std::vector<std::pair<std::vector<std::string>, int>> arrCases = {
        {{"salvage", strIn, "-o", strIn}, 4},
        {{"salvage", strIn, "-o", Scratch("sub/../cut.xml")}, 4},
        {{"salvage", strIn}, 2},
        {{"salvage", strIn, "--in-place"}, 2},
        {{"salvage", strIn, "-o", Scratch("no/such/folder/out.xml")}, 5},
    };
    // Links where the system lets this user make them.
    std::error_code ec;
    std::filesystem::create_symlink(strIn, Scratch("link.xml"), ec);
    if (!ec) arrCases.push_back({{"salvage", strIn, "-o", Scratch("link.xml")}, 4});
    std::filesystem::create_hard_link(strIn, Scratch("hard.xml"), ec);
    if (!ec) arrCases.push_back({{"salvage", strIn, "-o", Scratch("hard.xml")}, 4});
    for (const auto& [arrArgs, nExit] : arrCases) {
        CToolRun run = RunTool(arrArgs);
        EXPECT_EQ(run.m_nExit, nExit) << arrArgs.back() << ": " << run.m_strErr;
        EXPECT_EQ(ReadFile(strIn), strBefore) << arrArgs.back();
    }
    EXPECT_FALSE(std::filesystem::is_regular_file(Scratch("no/such/folder/out.xml")));
}

}  // namespace
