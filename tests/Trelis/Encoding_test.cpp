// Files written by other tools: the declared encoding decides how the bytes
// are read, character references become GBK bytes, and what GBK cannot hold
// fails the open with the place named. Saving always writes GBK.
#include <gtest/gtest.h>

#include "TrelisTestNodes.h"
#include "common/TestUtil.h"
#include "platform/TextCodec.h"

using namespace trelistest;
using kaqvtest::Gbk;

namespace {

std::string Fixture(const std::string& strName)
{
    return kaqvtest::SourcePath("tests/data/Trelis/encoded/" + strName);
}

// The tree every fixture holds (see make_encoded.py), built from GBK bytes.
std::string ExpectedDump()
{
    CTestRoot root;
    root.SetNodeName(Gbk("工程").c_str());
    root.SetAttText("header", Gbk("中文").c_str());
    CTestFold* pFold = AddNode<CTestFold>(&root, Gbk("钢筋混凝土"), "1");
    pFold->SetAttText(Gbk("备注").c_str(), Gbk("说明\t第一行\n第二行 & <符号>").c_str());
    CStringArray arrData;
    arrData.Add(Gbk("长度").c_str());
    pFold->SetDataList(arrData);
    return Dump(&root);
}

class EncodingTest : public ::testing::TestWithParam<const char*> {
protected:
    std::string SaveOf(const std::string& strFile)
    {
        CTestRoot root;
        CTopXML doc(&root);
        if (!doc.InitXMLData(strFile.c_str(), false)) return "open failed: " + doc.GetLastError().Str();
        std::string strOut = m_dir.File("saved.xml");
        if (!doc.SaveXMLData(strOut.c_str())) return "save failed";
        return kaqvtest::ReadFile(strOut);
    }
    kaqvtest::CTempDir m_dir;
};

TEST_P(EncodingTest, OpensIntoTheSameGbkTreeAndSavesAsGbk)
{
    // Not every system's converter knows GB18030 (wine's code pages lack it).
    if (std::string(GetParam()) == "py-gb18030.xml" && !platform::CTextConverter("GBK", "GB18030").IsOpen())
        GTEST_SKIP() << "the system converts no GB18030";
    CTestRoot root;
    CTopXML doc(&root);
    ASSERT_TRUE(doc.InitXMLData(Fixture(GetParam()).c_str(), false)) << doc.GetLastError().Str();
    EXPECT_EQ(Dump(&root), ExpectedDump());
    // Byte for byte what the file written as GBK by Python gives.
    std::string strSaved = SaveOf(Fixture(GetParam()));
    EXPECT_EQ(strSaved, SaveOf(Fixture("py-gbk.xml")));
    EXPECT_EQ(strSaved.rfind("<?xml version=\"1.0\" encoding=\"GBK\"?>\n", 0), 0u);
    EXPECT_EQ(strSaved.find("&#2"), std::string::npos);  // no reference for a GBK character
    EXPECT_NE(strSaved.find(Gbk("钢筋混凝土")), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Writers, EncodingTest,
                         ::testing::Values("py-gbk.xml", "py-utf8-decl.xml", "py-utf8-nodecl.xml",
                                           "py-utf16-bom.xml", "py-gb18030.xml", "hand-refs.xml"),
                         [](const auto& info) { return kaqvtest::TestName(info.param); });

struct CRefused {
    const char* m_pszFile;
    const char* m_pszPlace;  // line and column in the description
    const char* m_pszWhat;
};

void PrintTo(const CRefused& c, std::ostream* pOut) { *pOut << c.m_pszFile; }

class EncodingRefusedTest : public ::testing::TestWithParam<CRefused> {};

TEST_P(EncodingRefusedTest, FailsCleanlyNamingThePlace)
{
    kaqvtest::CTempDir dir;
    CTestRoot root;
    BuildSample(root);
    CTopXML doc(&root);
    ASSERT_TRUE(doc.SaveXMLData(dir.File("good.xml").c_str()));
    std::string strBefore = Dump(&root);
    EXPECT_FALSE(doc.InitXMLData(Fixture(GetParam().m_pszFile).c_str(), false));
    EXPECT_EQ(Dump(&root), strBefore);
    EXPECT_EQ(doc.GetFileName().Str(), dir.File("good.xml"));
    std::string strError = doc.GetLastError().Str();
    EXPECT_NE(strError.find(GetParam().m_pszPlace), std::string::npos) << strError;
    EXPECT_NE(strError.find(GetParam().m_pszWhat), std::string::npos) << strError;
}

INSTANTIATE_TEST_SUITE_P(
    Files, EncodingRefusedTest,
    ::testing::Values(
        // Line 2 holds the root's start tag and <att name="header" value="中文..."/>.
        CRefused{"py-gbk-fails-outside.xml", "line 2, column 72", "U+1F600 has no GBK form"},
        CRefused{"py-utf8-fails-raw.xml", "line 2, column 72", "U+20AC has no GBK form"},
        CRefused{"hand-ref-fails.xml", "line 2, column 71", "U+1F600 has no GBK form"},
        CRefused{"hand-unknown-encoding.xml", "line 1", "unknown encoding 'X-NOWHERE-1'"}),
    [](const auto& info) { return kaqvtest::TestName(info.param.m_pszFile); });

TEST(EncodingRefTest, ReferencesBecomeGbkBytes)
{
    kaqvtest::CTempDir dir;
    kaqvtest::WriteFile(dir.File("r.xml"),
                        "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n"
                        "<node format=\"1\" class=\"TT_ROOT\" name=\"&#x4E2D;&#25991;&#65;&#x9;&apos;\"/>");
    CTestRoot root;
    CTopXML doc(&root);
    ASSERT_TRUE(doc.InitXMLData(dir.File("r.xml").c_str(), false)) << doc.GetLastError().Str();
    EXPECT_EQ(root.GetNodeName().Str(), Gbk("中文") + "A\t'");
    // The euro sign has no GBK form here (the system's converter would give 0x80).
    kaqvtest::WriteFile(dir.File("e.xml"), "<node format=\"1\" class=\"TT_ROOT\" name=\"&#x20AC;\"/>");
    EXPECT_FALSE(doc.InitXMLData(dir.File("e.xml").c_str(), false));
    EXPECT_NE(doc.GetLastError().Str().find("U+20AC has no GBK form"), std::string::npos)
        << doc.GetLastError().Str();
}

}  // namespace

namespace {

struct CDeclared {
    const char* m_pszCase;
    std::string m_strHead;  // what comes before the root element
    std::string m_strName;  // the root's name as written
    std::string m_strRead;  // and as read, in GBK
};

void PrintTo(const CDeclared& c, std::ostream* pOut) { *pOut << c.m_pszCase; }

class DeclaredEncodingTest : public ::testing::TestWithParam<CDeclared> {};

// The encoding the start of the file names, however long its declaration;
// an instruction whose target only begins with "xml" is no declaration.
TEST_P(DeclaredEncodingTest, ReadsTheFileInTheEncodingItNames)
{
    kaqvtest::CTempDir dir;
    kaqvtest::WriteFile(dir.File("d.xml"), GetParam().m_strHead +
                                               "<node format=\"1\" class=\"TT_ROOT\" name=\"" +
                                               GetParam().m_strName + "\"/>\n");
    CTestRoot root;
    CTopXML doc(&root);
    ASSERT_TRUE(doc.InitXMLData(dir.File("d.xml").c_str(), false)) << doc.GetLastError().Str();
    EXPECT_EQ(root.GetNodeName().Str(), GetParam().m_strRead);
    // And saved as it was read.
    ASSERT_TRUE(doc.SaveXMLData(dir.File("s.xml").c_str()));
    EXPECT_NE(kaqvtest::ReadFile(dir.File("s.xml")).find(GetParam().m_strRead), std::string::npos);
}

// GBK bytes that also read as UTF-8 (膩茅 would be āé).
const std::string kGbkLikeUtf8 = "\xC4\x81\xC3\xA9";

INSTANTIATE_TEST_SUITE_P(
    Heads, DeclaredEncodingTest,
    ::testing::Values(CDeclared{"GbkDeclarationOf1100Bytes",
                                "<?xml version=\"1.0\"" + std::string(1050, ' ') + "encoding=\"GBK\"?>\n",
                                kGbkLikeUtf8, kGbkLikeUtf8},
                      CDeclared{"GbkDeclarationPastTheFirstWindow",
                                "<?xml version=\"1.0\"\n" + std::string(5000, '\n') + "encoding=\"GBK\"?>\n",
                                kGbkLikeUtf8, kGbkLikeUtf8},
                      CDeclared{"StylesheetNamingGbkIsNoDeclaration",
                                "<?xml-stylesheet type=\"text/xsl\" href=\"s.xsl\" encoding=\"GBK\"?>\n",
                                "\xE6\x9E\x84", Gbk("构")},
                      CDeclared{"EncodingInSingleQuotes", "<?xml version='1.0' encoding='GBK'?>\n",
                                kGbkLikeUtf8, kGbkLikeUtf8}),
    [](const auto& info) { return std::string(info.param.m_pszCase); });

}  // namespace
