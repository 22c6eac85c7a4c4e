// validate against the definitions: folders and items no place of them fits,
// items whose system nodes are not what they give, empty index paths.
#include "ToolFixture.h"

using namespace kaqvtest;

namespace {

class ToolValidateDefinitionsTest : public ToolTest {};

TEST_F(ToolValidateDefinitionsTest, TheExampleFitsItsDefinitions)
{
    CJson json = Json({"validate", CopyOfExample(), "--json"});
    for (const char* pszKey : {"unplacedFolders", "unplacedItems", "systemNodesDiffer", "emptyIndexPaths"})
        EXPECT_EQ(json["definitions"][pszKey].m_d, 0) << pszKey;
}

TEST_F(ToolValidateDefinitionsTest, RenamedFoldersAndAChangedItemAreCounted)
{
    const std::string strFile = CopyOfExample();
    // A top folder no place fits: it and every folder and item below it.
    ASSERT_EQ(RunTool({"rename", strFile, "墙", "Walls", "--in-place"}).m_nExit, 0);
    CJson before = Json({"validate", strFile, "--json"});
    EXPECT_GT(before["definitions"]["unplacedFolders"].m_d, 1);
    EXPECT_GT(before["definitions"]["unplacedItems"].m_d, 0);
    EXPECT_EQ(before["definitions"]["unplacedItems"].m_d, before["definitions"]["systemNodesDiffer"].m_d);
    CToolRun run = RunTool({"validate", strFile});
    EXPECT_EQ(run.m_nExit, 0) << "warnings fail nothing";
    EXPECT_NE(run.m_strOut.find("folders that no place of the definitions fits, e.g. Walls"),
              std::string::npos)
        << run.m_strOut;
}

}  // namespace
