// A file that cannot be opened leaves the loaded tree and the file name exactly
// as they were, with a description of the fault. The one table of damaged
// files, each with its fault, line and column, opens them through the facade,
// which checks the whole project besides: tests/KaQVAttData/Reliability_BadFiles_test.cpp.
#include <gtest/gtest.h>

#include "TrelisTestNodes.h"
#include "common/TestUtil.h"

using namespace trelistest;

namespace {

const std::string kDecl = "<?xml version=\"1.0\" encoding=\"GBK\"?>\n";

class BadFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BuildSample(m_root);
        ASSERT_TRUE(m_doc.SaveXMLData(m_dir.File("good.xml").c_str()));
        ASSERT_TRUE(m_doc.InitXMLData(m_dir.File("good.xml").c_str(), false));
        m_strBefore = Dump(&m_root);
    }
    // The open fails and changes nothing; the description names the fault.
    void ExpectRefused(const std::string& strPath, const char* pszReason)
    {
        EXPECT_FALSE(m_doc.InitXMLData(strPath.c_str(), false));
        EXPECT_EQ(Dump(&m_root), m_strBefore);
        EXPECT_EQ(m_doc.GetFileName().Str(), m_dir.File("good.xml"));
        EXPECT_NE(m_doc.GetLastError().Str().find(pszReason), std::string::npos)
            << m_doc.GetLastError().Str();
    }

    kaqvtest::CTempDir m_dir;
    CTestRoot m_root;
    CTopXML m_doc{&m_root};
    std::string m_strBefore;
};

TEST_F(BadFileTest, MissingFileFolderAndEmptyName)
{
    ExpectRefused(m_dir.File("none.xml"), "No such file");
    ExpectRefused(m_dir.Path().string(), "folder");
    ExpectRefused("", "no file name");
}

TEST_F(BadFileTest, EveryTruncationOfAGoodFile)
{
    std::string strGood = kaqvtest::ReadFile(m_dir.File("good.xml"));
    std::string strPath = m_dir.File("cut.xml");
    // The file ends in "</node>\n": every proper prefix lacks the root's end.
    for (size_t n = 0; n + 1 < strGood.size(); n += 1 + n / 64) {
        kaqvtest::WriteFile(strPath, strGood.substr(0, n));
        EXPECT_FALSE(m_doc.InitXMLData(strPath.c_str(), false)) << "prefix of " << n << " bytes";
    }
    EXPECT_EQ(Dump(&m_root), m_strBefore);
    EXPECT_EQ(m_doc.GetFileName().Str(), m_dir.File("good.xml"));
}

TEST_F(BadFileTest, DescriptionNamesLineAndColumn)
{
    std::string strPath = m_dir.File("where.xml");
    kaqvtest::WriteFile(strPath, kDecl + "<node format=\"1\" class=\"TT_ROOT\">\n\t<node\n\t\tname=\"" +
                                     kaqvtest::Gbk("中文") + "&bad;\"/>\n</node>\n");
    EXPECT_FALSE(m_doc.InitXMLData(strPath.c_str(), false));
    // Line 4, after two tabs, 'name="' and two GBK characters.
    EXPECT_NE(m_doc.GetLastError().Str().find("line 4, column 11"), std::string::npos)
        << m_doc.GetLastError().Str();
}

}  // namespace
