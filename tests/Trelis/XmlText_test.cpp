// References at the very end of a file: the decoder looks for the ';' only
// inside the value, so a value that ends in a bare or cut-off reference right
// before the end of the file is refused without reading past the file's bytes
// (AddressSanitizer watches the buffer), and a full-length reference there
// still decodes.
#include <gtest/gtest.h>

#include "TrelisTestNodes.h"
#include "common/TestUtil.h"

using namespace trelistest;

namespace {

struct CEndReference {
    const char* m_pszCase;
    std::string m_strValue;   // the root's name, raw
    const char* m_pszReason;  // part of the failure description; null: it opens
    std::string m_strName;    // the decoded name when it opens
};

void PrintTo(const CEndReference& c, std::ostream* pOut) { *pOut << c.m_pszCase; }

class EndReferenceTest : public ::testing::TestWithParam<CEndReference> {
protected:
    kaqvtest::CTempDir m_dir;
    CTestRoot m_root;
    CTopXML m_doc{&m_root};
};

// No declaration and no line end: the value closes four bytes before the end.
TEST_P(EndReferenceTest, ReadsOnlyTheFilesBytes)
{
    const std::string strPath = m_dir.File("end.xml");
    kaqvtest::WriteFile(strPath, "<node format=\"1\" class=\"" + std::string(kRootClass) + "\" name=\"" +
                                     GetParam().m_strValue + "\"/>");
    const bool bOpened = m_doc.InitXMLData(strPath.c_str(), false);
    if (GetParam().m_pszReason == nullptr) {
        ASSERT_TRUE(bOpened) << m_doc.GetLastError().Str();
        EXPECT_EQ(m_root.GetNodeName().Str(), GetParam().m_strName);
        return;
    }
    EXPECT_FALSE(bOpened);
    EXPECT_NE(m_doc.GetLastError().Str().find(GetParam().m_pszReason), std::string::npos)
        << m_doc.GetLastError().Str();
}

INSTANTIATE_TEST_SUITE_P(
    Values, EndReferenceTest,
    ::testing::Values(CEndReference{"bare ampersand", "&", "'&'", ""},
                      CEndReference{"ampersand after text", "ab&", "'&'", ""},
                      CEndReference{"cut named", "&amp", "'&'", ""},
                      CEndReference{"cut decimal", "&#1", "'&'", ""},
                      CEndReference{"cut hex", "&#x4E2D", "'&'", ""},
                      CEndReference{"leading zeros beyond eight digits", "&#x0000000000004E2D;", nullptr,
                                    kaqvtest::Gbk("中")},
                      CEndReference{"nine digits", "&#x100004E2D;", "bad character reference", ""},
                      CEndReference{"longest reference", "&#x00004E2D;", nullptr, kaqvtest::Gbk("中")},
                      CEndReference{"longest without GBK form", "&#x0010FFFF;", "U+10FFFF", ""},
                      CEndReference{"named at the end", "a&amp;", nullptr, "a&"}),
    [](const auto& info) { return kaqvtest::TestName(info.param.m_pszCase); });

}  // namespace
