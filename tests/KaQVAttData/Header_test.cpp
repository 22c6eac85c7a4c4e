// The project header: seven attribute texts of the root, copied from the
// common parameters before a save and into them after an open.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "AttDataFixture.h"
#include "KaQVAttData/model/Texts.h"

namespace {

using Attribute = std::pair<std::string, std::string>;

// Hands out the shared instance by reference, so what a test sets here is what a save reads and
// what an open overwrites.
ISglComPar& Par() { return *ISglComPar::Instance(); }

// A project file whose root carries exactly the given attribute texts.
std::string ProjectXml(const std::vector<Attribute>& arrAtts)
{
    // The declaration promises GBK, so callers pass names and values as GBK bytes, not as the
    // UTF-8 of this source.
    std::string strXml =
        "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<node format=\"1\" class=\"QV_3_0\" name=\"R\">\n";
    for (const auto& [strName, strValue] : arrAtts) {
        // Nothing is escaped here: a value must already be valid XML text, such as "a&amp;b" for
        // a&b.
        strXml += "  <att name=\"" + strName + "\" value=\"" + strValue + "\"/>\n";
    }
    return strXml + "  <node class=\"QV_3_1\" name=\"Data\"/>\n</node>\n";
}

class HeaderTest : public attdatatest::CAttDataTest {
protected:
    void SetUp() override
    {
        CAttDataTest::SetUp();
        // The version is static state of the library. A test may replace it, so it is kept here
        // and put back in TearDown before the base class cleans up.
        m_strUpVersion = KAQV::CISysdata::GetUpVersion();
    }
    void TearDown() override
    {
        KAQV::CISysdata::SetUpVersion(m_strUpVersion);
        CAttDataTest::TearDown();
    }

    bool OpenText(const std::string& strXml)
    {
        // The same file name serves each call, so a second call in one test overwrites the first
        // file.
        const std::string strPath = m_dir.File("in.xml");
        kaqvtest::WriteFile(strPath, strXml);
        return KAQV::CIAttDataFile::Open(CString(strPath));
    }
    CString RootText(const char* pszName)
    {
        CString strText;
        // An EXPECT, since an ASSERT cannot be used in a function that returns a value. A missing
        // attribute is therefore reported even where the caller expects an empty text.
        EXPECT_TRUE(Root()->GetAttText(pszName, strText)) << pszName;
        return strText;
    }
    static void SetAll(const std::string& strArea, const std::string& strFile, const std::string& strCode,
                       int nMode, int nUnit, float fElevation)
    {
        // Sets six of the seven header values. The create version is left out because a save
        // stamps it itself; tests that need another one set it separately.
        Par().SetArea(CString(strArea));
        Par().SetQDFileName_QD(CString(strFile));
        Par().SetQDCode_QD(CString(strCode));
        Par().SetQdDeMode(nMode);
        Par().SetUnit(nUnit);
        Par().SetElevation(fElevation);
    }

    kaqvtest::CTempDir m_dir;
    CString m_strUpVersion;
};

TEST_F(HeaderTest, SaveWritesTheCommonParametersAsTexts)
{
    KAQV::CISysdata::SetUpVersion("2.1.0");
    // An older version that the save must replace, in the root's text as well as in the common
    // parameters.
    Par().SetCreateVersion("0.9");
    SetAll(kaqvtest::Gbk("北京"), kaqvtest::Gbk("清单库.qdk"), "010101001", 2, -1, 12.5f);
    AddDataNode();
    const std::string strPath = m_dir.File("out.xml");
    ASSERT_TRUE(KAQV::CIAttDataFile::SaveAs(CString(strPath)));

    // The elevation is written with three decimals. 12.5 is exact in binary, so no rounding can
    // blur the expected text.
    EXPECT_EQ(RootText("elevation"), "12.500");
    EXPECT_EQ(RootText("unit"), "-1");
    EXPECT_EQ(RootText("QdDeMode"), "2");
    EXPECT_EQ(RootText("CreateVer"), "2.1.0");
    EXPECT_EQ(Par().GetCreateVersion(), "2.1.0");
    EXPECT_EQ(RootText(KAQV::Texts::kHeaderArea), CString(kaqvtest::Gbk("北京")));
    EXPECT_EQ(RootText(KAQV::Texts::kHeaderQDFile), CString(kaqvtest::Gbk("清单库.qdk")));
    EXPECT_EQ(RootText(KAQV::Texts::kHeaderQDCode), "010101001");
    // The checks above read the tree in memory; this one reads the file's bytes, so it shows that
    // the texts also reached the disk.
    const std::string strFile = kaqvtest::ReadFile(strPath);
    EXPECT_NE(strFile.find("value=\"12.500\""), std::string::npos);
    EXPECT_NE(strFile.find("value=\"2.1.0\""), std::string::npos);
}

TEST_F(HeaderTest, RoundTripRestoresEveryValue)
{
    // Includes an empty file name and a code with a backslash, which must both come back
    // unchanged.
    SetAll(kaqvtest::Gbk("上海"), "", kaqvtest::Gbk("编号\\7"), 1, -1, 12.5f);
    AddDataNode();
    const std::string strPath = m_dir.File("round.xml");
    ASSERT_TRUE(KAQV::CIAttDataFile::SaveAs(CString(strPath)));
    // Overwrites the parameters after the save, so that the values found after the open can only
    // have come from the file.
    SetAll("x", "y", "z", 9, 9, 9.0f);
    Par().SetCreateVersion("other");

    ResetManager();
    ASSERT_TRUE(KAQV::CIAttDataFile::Open(CString(strPath)));
    EXPECT_EQ(Par().GetArea(), CString(kaqvtest::Gbk("上海")));
    EXPECT_EQ(Par().GetQDFileName_QD(), "");
    EXPECT_EQ(Par().GetQDCode_QD(), CString(kaqvtest::Gbk("编号\\7")));
    EXPECT_EQ(Par().GetQdDeMode(), 1);
    EXPECT_EQ(Par().GetUnit(), -1);
    EXPECT_FLOAT_EQ(Par().GetElevation(), 12.5f);
    EXPECT_EQ(Par().GetCreateVersion(), KAQV::CISysdata::GetUpVersion());
}

TEST_F(HeaderTest, OpenOfAnOlderFileRestoresItsVersion)
{
    AddDataNode();
    ASSERT_TRUE(KAQV::CIAttDataFile::SaveAs(CString(m_dir.File("new.xml"))));
    // Makes sure the current version is in place first; otherwise the 0.8.5 below might not show
    // that the open replaced anything.
    ASSERT_EQ(Par().GetCreateVersion(), KAQV::CISysdata::GetUpVersion());

    ASSERT_TRUE(OpenText(ProjectXml({{"CreateVer", "0.8.5"}})));
    EXPECT_EQ(Par().GetCreateVersion(), "0.8.5");
    // Saving again stamps the current version, in memory and in the file.
    ASSERT_TRUE(KAQV::CIAttDataFile::Save());
    EXPECT_EQ(Par().GetCreateVersion(), KAQV::CISysdata::GetUpVersion());
    EXPECT_EQ(RootText("CreateVer"), KAQV::CISysdata::GetUpVersion());
}

struct CNumberCase {
    const char* m_pszLabel;
    const char* m_pszText;
    int m_nInteger;       // unit and mode read from the text
    double m_dElevation;  // elevation read from the text
};

void PrintTo(const CNumberCase& c, std::ostream* pOut) { *pOut << c.m_pszLabel; }

// HeaderTest is already a googletest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class HeaderNumberTest : public HeaderTest, public ::testing::WithParamInterface<CNumberCase> {};

TEST_P(HeaderNumberTest, TextsReadAsTheCRunTimeReadsThem)
{
    const std::string strText = GetParam().m_pszText;
    // The same text goes into all three attributes, so one case covers the integer and the
    // floating-point reading: "12.500" gives 12 for unit and mode but 12.5 for the elevation.
    ASSERT_TRUE(OpenText(ProjectXml({{"unit", strText}, {"QdDeMode", strText}, {"elevation", strText}})));
    EXPECT_EQ(Par().GetUnit(), GetParam().m_nInteger);
    EXPECT_EQ(Par().GetQdDeMode(), GetParam().m_nInteger);
    // The expected value is narrowed to float first, since a number such as -0.45 has no exact
    // binary form and differs between float and double.
    EXPECT_FLOAT_EQ(Par().GetElevation(), static_cast<float>(GetParam().m_dElevation));
}

INSTANTIATE_TEST_SUITE_P(Texts, HeaderNumberTest,
                         ::testing::Values(CNumberCase{"UnitAfter", "3mm", 3, 3.0},
                                           CNumberCase{"Empty", "", 0, 0.0},
                                           CNumberCase{"Negative", "-1", -1, -1.0},
                                           CNumberCase{"TrailingZeros", "12.500", 12, 12.5},
                                           CNumberCase{"SpacesThenFraction", "  -0.45", 0, -0.45},
                                           CNumberCase{"PlusSignAndLetter", "+7.25x", 7, 7.25},
                                           CNumberCase{"Letters", "abc", 0, 0.0},
                                           CNumberCase{"NoLeadingDigit", ".5", 0, 0.5}),
                         [](const auto& info) { return std::string(info.param.m_pszLabel); });

TEST_F(HeaderTest, MissingAttributesReadAsEmpty)
{
    // Fills the parameters with other values first, so an open that merely skipped missing
    // attributes would leave them behind and fail.
    SetAll("x", "y", "z", 9, 9, 9.0f);
    Par().SetCreateVersion("v");
    ASSERT_TRUE(OpenText(ProjectXml({})));
    EXPECT_EQ(Par().GetArea(), "");
    EXPECT_EQ(Par().GetQDFileName_QD(), "");
    EXPECT_EQ(Par().GetQDCode_QD(), "");
    EXPECT_EQ(Par().GetCreateVersion(), "");
    EXPECT_EQ(Par().GetQdDeMode(), 0);
    EXPECT_EQ(Par().GetUnit(), 0);
    EXPECT_EQ(Par().GetElevation(), 0.0f);
}

TEST_F(HeaderTest, TextsAreHandedOnByteForByte)
{
    // The expected tab is a real character, while the file below holds it as "&#9;". An XML parser
    // turns a literal tab in an attribute value into a space, but keeps one given as a character
    // reference.
    const std::string strArea = kaqvtest::Gbk("  北京 表") + "\t";
    ASSERT_TRUE(OpenText(ProjectXml({{kaqvtest::Gbk("地区"), kaqvtest::Gbk("  北京 表") + "&#9;"},
                                     {kaqvtest::Gbk("清单编号"), ""},
                                     {kaqvtest::Gbk("清单库文件"), "a&amp;b"}})));
    EXPECT_EQ(Par().GetArea(), CString(strArea));
    EXPECT_EQ(Par().GetQDCode_QD(), "");
    EXPECT_EQ(Par().GetQDFileName_QD(), "a&b");
}

// Even when the root's element cannot be read the header reaches the common
// parameters, and the failure is still reported.
TEST_F(HeaderTest, FailedReadStillHandsOnTheHeader)
{
    Root()->SetAttText("unit", "7");
    Root()->SetAttText(KAQV::Texts::kHeaderArea, "A");
    // A default-constructed pointer holds no element, which is what makes the read fail.
    CXMLBase::IXMLDOMNodePtr pNoElement;
    EXPECT_FALSE(Root()->Serialize(pNoElement, nullptr, true, false));
    EXPECT_EQ(Par().GetUnit(), 7);
    EXPECT_EQ(Par().GetArea(), "A");
}

}  // namespace
