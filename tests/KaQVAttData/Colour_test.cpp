// Display colours and quota codes of folders through the facade, on the
// Walls tree (FacadeTree.h) with the definitions giving Walls (and so everything below it) the defaults
// of each case.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "FacadeTree.h"

namespace {

using attdatatest::AddNode;
using KAQV::CIAttData;

using ColourTest = facadetest::CWallsTest;

// The detail and the main colour run through the same cases.
struct CColourApi {
    // Becomes the last part of each instance's test name through the generator in
    // INSTANTIATE_TEST_SUITE_P, so labels must be unique and keep to letters, digits and
    // underscores.
    const char* m_pszLabel;
    // The folder attribute the setter writes. The tests read and write it directly on the folder,
    // so a getter and setter that merely agree with each other on a wrong name would still fail.
    const char* m_pszAttr;
    int (*m_pfnGet)(CString);
    bool (*m_pfnSet)(CString, int);
    // Selects the definitions call in DefinitionsAnswer and the argument position in DefineWalls.
    // It must match the function pair above it.
    bool m_bMain;
    friend void PrintTo(const CColourApi& c, std::ostream* pOut) { *pOut << c.m_pszLabel; }
};

const CColourApi kColourApis[] = {
    {"Detail", "ColorIndex", &CIAttData::GetDetailColorIndex, &CIAttData::SetDetailColorIndex, false},
    {"Main", "MainColor", &CIAttData::GetDetailColorIndex_Main, &CIAttData::SetDetailColorIndex_Main, true},
};

class ColourApiTest : public ColourTest, public ::testing::WithParamInterface<CColourApi> {
protected:
    int Get(const char* pszPath) { return GetParam().m_pfnGet(pszPath); }
    bool Set(const char* pszPath, int nColor) { return GetParam().m_pfnSet(pszPath, nColor); }
    // What the definitions give for this colour at strPath.
    int DefinitionsAnswer(const char* pszPath)
    {
        // Starts at 0 because GetMainColor may leave its argument alone. Its bool answer is
        // ignored on purpose: a colour can be written even when the answer is false, as with
        // Walls\\Outer further down.
        int nColor = 0;
        if (GetParam().m_bMain) {
            KAQV::CISysDetail::GetMainColor(pszPath, nColor);
            return nColor;
        }
        return KAQV::CISysDetail::GetDefColor(pszPath);
    }
    // Walls defined with nDefault as this colour's default, the other one 9.
    void DefineWalls(int nDefault)
    {
        // The last two arguments of Define are the detail default and then the main default. No
        // case expects 9, so a getter that reads the other colour's default shows up as a wrong
        // number.
        Define("", "Walls", "1", "", GetParam().m_bMain ? 9 : nDefault, GetParam().m_bMain ? nDefault : 9);
    }
};

// One row of the fallback table. The stored text and the default vary independently, so each row
// shows which of the two sources wins, or that neither does.
struct CFallbackCase {
    const char* m_pszLabel;
    const char* m_pszStored;  // the attribute text on the folder; null: never written
    bool m_bDefined;          // Walls is defined at all
    int m_nDefault;           // its default for this colour
    int m_nExpected;
};

// The order under test: the stored text read as an integer if it is above 0, else the default if
// it is above 0, else 7. So "-5" gives 3 with default 3 but 7 with default 0. "x7" reads as 0 and
// yields the default 5, and "012" reads as decimal 12, not octal 10.
const CFallbackCase kFallbackCases[] = {
    {"NothingStoredDefaultUsed", nullptr, true, 3, 3},
    {"NothingStoredDefaultZero", nullptr, true, 0, 7},
    {"NothingStoredDefaultNegative", nullptr, true, -2, 7},
    {"NothingStoredNotDefined", nullptr, false, 0, 7},
    {"StoredBeatsDefault", "12", true, 3, 12},
    {"StoredZeroFallsBack", "0", true, 3, 3},
    {"StoredNegativeFallsBack", "-5", true, 3, 3},
    {"StoredNegativeNoDefault", "-5", true, 0, 7},
    {"StoredTextReadAsAtoi", "012", true, 3, 12},
    {"StoredTextWithoutDigits", "x7", true, 5, 5},
    {"StoredOneBeatsDefault", "1", true, 3, 1},
};

TEST_P(ColourApiTest, FallsBackAsOrdered)
{
    int nCase = 0;
    for (const CFallbackCase& c : kFallbackCases) {
        // Definitions are shared static state that outlives a loop pass. Without clearing them,
        // NothingStoredNotDefined would still see Walls from the row before it.
        KAQV::CISysdata::ClearDefinitions();
        if (c.m_bDefined) {
            DefineWalls(c.m_nDefault);
        }
        // A fresh folder per case, below Walls so that it takes Walls' defaults.
        const std::string strName = "Case" + std::to_string(nCase++);
        // Folders of earlier rows stay in the tree, so each row needs its own name (Case0, Case1
        // and so on) for the path to reach the folder just made.
        CAttDataFold* pFold = AddNode<CAttDataFold>(*m_pWalls, strName);
        if (c.m_pszStored != nullptr) {
            pFold->SetAttText(GetParam().m_pszAttr, c.m_pszStored);
        }
        EXPECT_EQ(Get(("Walls\\" + strName).c_str()), c.m_nExpected) << c.m_pszLabel;
        // Reading stores nothing.
        CString strText;
        // GetAttText answers whether the attribute exists, so this catches a getter that saves the
        // fallback colour on the folder.
        EXPECT_EQ(pFold->GetAttText(GetParam().m_pszAttr, strText), c.m_pszStored != nullptr) << c.m_pszLabel;
    }
}

TEST_P(ColourApiTest, SetStoresAnyIntAsDecimal)
{
    DefineWalls(3);
    // The setter accepts values the getter will not use: 0 and -1 are stored as text, yet reading
    // falls back to the default 3. 2147483647 is the largest 32-bit int and must come back with
    // all ten digits.
    for (int n : {12, 1, 0, -1, 2147483647}) {
        EXPECT_TRUE(Set("Walls", n));
        CString strText;
        ASSERT_TRUE(m_pWalls->GetAttText(GetParam().m_pszAttr, strText));
        EXPECT_EQ(strText.Str(), std::to_string(n));
        EXPECT_EQ(Get("Walls"), n > 0 ? n : 3);
    }
}

TEST_P(ColourApiTest, NoFolderGivesSevenAndFalseWithoutAskingTheDefinitions)
{
    DefineWalls(3);  // Walls\... would answer 3 if the definitions were asked
    // These two checks guard the test itself: since the definitions do answer 3 for both paths, a
    // 7 from the getter can only mean they were not used.
    ASSERT_EQ(DefinitionsAnswer("Walls\\Brick"), 3);
    ASSERT_EQ(DefinitionsAnswer("Walls\\Nothing"), 3);
    // Four ways of not naming a folder: an item, a missing name, a name in the wrong case, and the
    // empty path, which must not be taken for the data node.
    for (const char* pszPath : {"Walls\\Brick", "Walls\\Nothing", "walls", ""}) {
        EXPECT_EQ(Get(pszPath), 7) << pszPath;
        EXPECT_FALSE(Set(pszPath, 12)) << pszPath;
    }
    CString strText;
    // A refused Set must not leave the attribute behind on the item or on the data node.
    EXPECT_FALSE(m_pBrick->GetAttText(GetParam().m_pszAttr, strText));
    EXPECT_FALSE(m_pData->GetAttText(GetParam().m_pszAttr, strText));
}

TEST_P(ColourApiTest, WithoutADataNodeGivesSevenAndFalse)
{
    Reset();
    // Walls is defined again after the reset, so the 7 comes from the absent tree and not from
    // absent definitions.
    DefineWalls(3);
    EXPECT_EQ(Get("Walls"), 7);
    EXPECT_FALSE(Set("Walls", 12));
}

INSTANTIATE_TEST_SUITE_P(Colour, ColourApiTest, ::testing::ValuesIn(kColourApis),
                         [](const auto& info) { return std::string(info.param.m_pszLabel); });

TEST_F(ColourTest, MainColourIsWhatTheDefinitionsWriteIntoTheArgument)
{
    Define("", "Walls", "1", "", 0, 4);
    int nColor = 0;
    // The definitions are checked on their own first, so a failure in the facade line below can be
    // told from a failure in the lookup.
    ASSERT_TRUE(KAQV::CISysDetail::GetMainColor("Walls", nColor));
    ASSERT_EQ(nColor, 4);
    EXPECT_EQ(CIAttData::GetDetailColorIndex_Main("Walls"), 4);
    // Not defined: the definitions leave the argument alone and the stored 0 gives 7.
    EXPECT_EQ(CIAttData::GetDetailColorIndex_Main("Plain"), 7);
}

TEST_F(ColourTest, MainColourWrittenWithAFailureAnswerIsUsed)
{
    // Outer is not defined: its main colour comes from Walls, written but not claimed.
    Define("", "Walls", "1", "", 0, 4);
    int nColor = 0;
    // The lookup answers false and still writes 4. A getter that trusted the bool would drop the
    // colour and return 7.
    ASSERT_FALSE(KAQV::CISysDetail::GetMainColor("Walls\\Outer", nColor));
    ASSERT_EQ(nColor, 4);
    EXPECT_EQ(CIAttData::GetDetailColorIndex_Main("Walls\\Outer"), 4);
}

TEST_F(ColourTest, DetailAndMainColourAreIndependent)
{
    EXPECT_TRUE(CIAttData::SetDetailColorIndex("Walls", 12));
    // Walls is not defined in this test, so a colour that was never set has no default and reads
    // as 7. Any other number here would have leaked from the detail colour set just before.
    EXPECT_EQ(CIAttData::GetDetailColorIndex_Main("Walls"), 7);
    EXPECT_TRUE(CIAttData::SetDetailColorIndex_Main("Walls", 5));
    EXPECT_EQ(CIAttData::GetDetailColorIndex("Walls"), 12);
    EXPECT_EQ(CIAttData::GetDetailColorIndex_Main("Walls"), 5);
    EXPECT_EQ(m_pWalls->GetColorIndex(), 12);
    EXPECT_EQ(m_pWalls->GetMainColorIndex(), 5);
    EXPECT_EQ(CIAttData::GetDetailColorIndex("Plain"), 7);
}

// ---- quota codes ----

TEST_F(ColourTest, CodesAreStoredByteForByteAndPerVariant)
{
    // 0x5C is also the backslash that separates path components, so code that scans this text byte
    // by byte could cut it or alter it.
    const std::string strQD = kaqvtest::Gbk("清单库 昞-2013");  // 昞 ends in the byte 0x5C
    EXPECT_TRUE(CIAttData::SetDeLibCode("Walls", CString(strQD), true));
    EXPECT_EQ(CIAttData::GetDeLibCode("Walls", true).Str(), strQD);
    EXPECT_EQ(CIAttData::GetDeLibCode("Walls", false), "");
    EXPECT_EQ(m_pWalls->GetDeLibCode_QD().Str(), strQD);

    // The outer blanks must survive: codes are not trimmed.
    EXPECT_TRUE(CIAttData::SetDeLibCode("Walls", " DE 1 ", false));
    EXPECT_EQ(CIAttData::GetDeLibCode("Walls", false), " DE 1 ");
    EXPECT_EQ(CIAttData::GetDeLibCode("Walls", true).Str(), strQD);

    EXPECT_TRUE(CIAttData::SetDeLibCode("Walls", "", true));
    EXPECT_EQ(CIAttData::GetDeLibCode("Walls", true), "");
    // Pre-filled so that the comparison below proves the read really overwrote it. An empty code
    // is stored as an attribute that exists with empty text, which GetDeLibCode alone cannot tell
    // from one never written.
    CString strText("not emptied");
    EXPECT_TRUE(m_pWalls->GetAttText("DeLibCode_QD", strText));
    EXPECT_EQ(strText, "");
    EXPECT_EQ(CIAttData::GetDeLibCode("Walls", false), " DE 1 ");
}

TEST_F(ColourTest, CodesOfNoFolderAreEmptyAndNotWritten)
{
    for (const char* pszPath : {"Walls\\Brick", "Walls\\Nothing", ""}) {
        for (bool bQD : {true, false}) {
            EXPECT_FALSE(CIAttData::SetDeLibCode(pszPath, "X", bQD)) << pszPath;
            EXPECT_EQ(CIAttData::GetDeLibCode(pszPath, bQD), "") << pszPath;
        }
    }
    CString strText;
    // DeLibCode_QD holds the code for bQD true and DeLibCode_DE the one for false. One of each is
    // probed on the nodes a wrong lookup might have hit.
    EXPECT_FALSE(m_pBrick->GetAttText("DeLibCode_QD", strText));
    EXPECT_FALSE(m_pData->GetAttText("DeLibCode_DE", strText));
    Reset();
    EXPECT_FALSE(CIAttData::SetDeLibCode("Walls", "X", true));
    EXPECT_EQ(CIAttData::GetDeLibCode("Walls", true), "");
}

TEST_F(ColourTest, CodesAndColoursSurviveSaveAndOpen)
{
    const std::string strQD = kaqvtest::Gbk("建筑 昞");
    ASSERT_TRUE(CIAttData::SetDetailColorIndex("Walls", 12));
    ASSERT_TRUE(CIAttData::SetDetailColorIndex_Main("Walls", -1));
    ASSERT_TRUE(CIAttData::SetDeLibCode("Walls", CString(strQD), true));
    ASSERT_TRUE(CIAttData::SetDeLibCode("Walls\\Outer", "DE-9", false));
    ASSERT_TRUE(CIAttData::SetDetailColorIndex_Main("Walls\\Outer", 44));
    kaqvtest::CTempDir dir;
    const std::string strFile = dir.File("colours.xml");
    ASSERT_TRUE(KAQV::CIAttDataFile::SaveAs(CString(strFile)));

    ASSERT_TRUE(Reopen(strFile));
    // The detail default 3 shows on Outer, which stores no detail colour. The main default 0
    // leaves nothing to fall back on, so the stored -1 on Walls ends at 7.
    Define("", "Walls", "1", "", 3, 0);
    EXPECT_EQ(CIAttData::GetDetailColorIndex("Walls"), 12);
    EXPECT_EQ(CIAttData::GetDetailColorIndex_Main("Walls"), 7);  // -1 stored
    CString strText;
    // Looked up again by path, because m_pWalls was set for the tree that existed before Reopen.
    auto* pWalls = KindCast<CAttDataFold>(Mng()->GetAttItem("Walls"));
    ASSERT_NE(pWalls, nullptr);
    ASSERT_TRUE(pWalls->GetAttText("MainColor", strText));
    EXPECT_EQ(strText, "-1");
    EXPECT_EQ(CIAttData::GetDeLibCode("Walls", true).Str(), strQD);
    EXPECT_EQ(CIAttData::GetDeLibCode("Walls", false), "");
    EXPECT_EQ(CIAttData::GetDeLibCode("Walls\\Outer", false), "DE-9");
    EXPECT_EQ(CIAttData::GetDetailColorIndex_Main("Walls\\Outer"), 44);
    EXPECT_EQ(CIAttData::GetDetailColorIndex("Walls\\Outer"), 3);  // nothing stored: the default
}

}  // namespace
