// Colour swatches: only on a terminal, never with NO_COLOR, 7 drawn white.
#include "ToolFixture.h"
#include "text/AciPalette.h"

namespace kaqvtest {
namespace {

// Builds the swatch a test expects: a 24-bit foreground escape with the palette's red, green and
// blue, two full blocks, then a reset. The palette lookup is itself checked, but with EXPECT, so a
// failed lookup is reported and the string is still built.
std::string Escape(int nColor)
{
    kaqvtool::CRgb rgb;
    EXPECT_TRUE(kaqvtool::AciColour(nColor, rgb));
    return "\x1b[38;2;" + std::to_string(rgb.m_r) + ";" + std::to_string(rgb.m_g) + ";" +
           std::to_string(rgb.m_b) + "m██\x1b[0m";
}

TEST_F(ToolTest, OnATerminalFoldersShowSwatchesInTheirColours)
{
#if defined(_WIN32)
    GTEST_SKIP() << "needs a pseudo-terminal, which Windows has not";
#endif
    CToolRun run = RunToolOnTerminal({"tree", ExampleProject(), "柱"});
    ASSERT_EQ(run.m_nExit, 0) << run.m_strOut;
    // 框架柱: colour 14, main colour 2.
    EXPECT_NE(run.m_strOut.find("框架柱  colour " + Escape(14) + " 14  main " + Escape(2) + " 2  QD "),
              std::string::npos)
        << run.m_strOut;
}

TEST_F(ToolTest, ColourSevenIsDrawnWhite)
{
#if defined(_WIN32)
    GTEST_SKIP() << "needs a pseudo-terminal, which Windows has not";
#endif
    std::string strOut = Scratch("out.xml");
    // The recoloured project goes to a scratch file through -o, so the example itself keeps its
    // colours for the other tests.
    ASSERT_EQ(RunTool({"color", ExampleProject(), kWallFolder, "7", "-o", strOut}).m_nExit, 0);
    CToolRun run = RunToolOnTerminal({"tree", strOut, "墙"});
    ASSERT_EQ(run.m_nExit, 0) << run.m_strOut;
    // White is spelled out here instead of taken from Escape(7), so the check holds whatever the
    // palette gives for 7.
    EXPECT_NE(run.m_strOut.find("混凝土墙  colour \x1b[38;2;255;255;255m██\x1b[0m 7"), std::string::npos)
        << run.m_strOut;
}

TEST_F(ToolTest, NoColourWithNoColorSetOrOffATerminal)
{
#if defined(_WIN32)
    GTEST_SKIP() << "needs a pseudo-terminal, which Windows has not";
#endif
    CToolRun terminal = RunToolOnTerminal({"tree", ExampleProject()}, {"NO_COLOR=1"});
    ASSERT_EQ(terminal.m_nExit, 0) << terminal.m_strOut;
    // The same row as on a colour terminal, but the swatch and the space after it are gone.
    EXPECT_NE(terminal.m_strOut.find("框架柱  colour 14  main 2"), std::string::npos) << terminal.m_strOut;
    EXPECT_EQ(terminal.m_strOut.find('\x1b'), std::string::npos);

    // No NO_COLOR is passed this time, so the missing terminal alone has to keep the escapes out.
    CToolRun piped = RunTool({"tree", ExampleProject()});
    ASSERT_EQ(piped.m_nExit, 0) << piped.m_strErr;
    EXPECT_EQ(piped.m_strOut.find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace kaqvtest
