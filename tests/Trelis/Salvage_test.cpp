// The salvage reader on small files of the tests' node classes: a whole file
// read as an open reads it, a cut or damaged one read as far as it can be,
// resuming at the next node element that fits, names made unique where a
// resumed read repeats one.
#include <gtest/gtest.h>

#include <string>

#include "Trelis/CSalvageReader.h"
#include "Trelis/CTreeReader.h"
#include "TrelisTestNodes.h"
#include "common/TestUtil.h"

using namespace trelistest;

namespace {

// Leaves only below items, items only below folders.
bool TestShape(const CXMLComposite* pParent, const CXMLBase* pChild)
{
    if (pChild->IsKindOf(CTestLeaf::GetThisClass())) return pParent->IsKindOf(CTestItem::GetThisClass());
    if (pChild->IsKindOf(CTestItem::GetThisClass())) return pParent->IsKindOf(CTestFold::GetThisClass());
    return !pParent->IsKindOf(CTestItem::GetThisClass());
}

const std::string kHead =
    "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<node format=\"1\" class=\"TT_ROOT\" name=\"R\">\n";

std::string Item(const std::string& strName, int nIndent = 2)
{
    const std::string strTabs(static_cast<std::size_t>(nIndent), '\t');
    return strTabs + "<node class=\"TT_ITEM\" name=\"" + strName + "\" index=\"" + strName + "\">\n" +
           strTabs + "\t<att name=\"a\" value=\"" + strName + "\"/>\n" + strTabs +
           "\t<v value=\"1\"/><v value=\"2\"/>\n" + strTabs + "\t<node class=\"TT_LEAF\" name=\"leaf\"/>\n" +
           strTabs + "</node>\n";
}

std::string File(const std::string& strItems)
{
    return kHead + "\t<node class=\"TT_FOLD\" name=\"F\">\n" + strItems + "\t</node>\n</node>\n";
}

// The node at a path of names below rRoot, or null.
CXMLBase* At(CTestRoot& rRoot, const std::string& strPath)
{
    CTopXML doc(&rRoot);
    return doc.GetNodeItem(CString(strPath), true);
}

class SalvageReaderTest : public ::testing::Test {
protected:
    bool Salvage(const std::string& strFile, CTestRoot& rRoot, Trelis::PFN_MAY_HOLD pfn = &TestShape)
    {
        std::string strError;
        const bool bRead = Trelis::SalvageTree(rRoot, strFile, "in.xml", pfn, m_report, strError);
        m_strError = strError;
        return bRead;
    }
    // The tree a strict open makes of strFile.
    std::string Opened(const std::string& strFile)
    {
        kaqvtest::CTempDir dir;
        kaqvtest::WriteFile(dir.File("f.xml"), strFile);
        CTestRoot root;
        CTopXML doc(&root);
        EXPECT_TRUE(doc.InitXMLData(dir.File("f.xml").c_str(), false)) << doc.GetLastError().Str();
        return Dump(&root);
    }
    Trelis::CSalvageReport m_report;
    std::string m_strError;
};

TEST_F(SalvageReaderTest, AWholeFileIsReadAsAnOpenReadsIt)
{
    const std::string strFile = File(Item("A") + Item("B"));
    CTestRoot root;
    ASSERT_TRUE(Salvage(strFile, root)) << m_strError;
    EXPECT_TRUE(m_report.m_bWhole);
    EXPECT_EQ(m_report.m_nKept, 6u);  // root, folder, two items, two leaves
    EXPECT_EQ(Dump(&root), Opened(strFile));
}

TEST_F(SalvageReaderTest, NoRootElementIsNothingRecoverable)
{
    for (const std::string& str : {std::string("not xml"), std::string("<?xml version=\"1.0\"?>\n<other/>"),
                                   std::string("<node format=\"1\" class=\"TT_FOLD\">")}) {
        CTestRoot root;
        EXPECT_FALSE(Salvage(str, root)) << str;
        EXPECT_FALSE(m_strError.empty());
        EXPECT_EQ(root.GetChildCount(), 0);
    }
}

// Every prefix that holds the root's start tag is read; the items whose
// element ended before the cut are there as a strict open reads them.
TEST_F(SalvageReaderTest, EveryCutKeepsTheItemsBeforeIt)
{
    const std::string strFile = File(Item("A") + Item("B") + Item("C"));
    const std::size_t nRootEnd = strFile.find('>', kHead.size() - 2) + 1;
    // (Without its last line end the file is still whole.)
    for (std::size_t nCut = nRootEnd; nCut + 1 < strFile.size(); ++nCut) {
        CTestRoot root;
        ASSERT_TRUE(Salvage(strFile.substr(0, nCut), root)) << nCut << ": " << m_strError;
        EXPECT_FALSE(m_report.m_bWhole) << nCut;
        int nWhole = 0;
        for (const char* pszName : {"A", "B", "C"}) {
            const std::size_t nEnd =
                strFile.find("</node>", strFile.find(std::string("name=\"") + pszName)) + 8;
            CXMLBase* pItem = At(root, std::string("F\\") + pszName);
            if (nEnd > nCut) continue;
            ++nWhole;
            ASSERT_NE(pItem, nullptr) << nCut << " " << pszName;
            CString strText;
            EXPECT_TRUE(pItem->GetAttText("a", strText));
            EXPECT_EQ(strText.Str(), pszName);
        }
        CXMLComposite* pFold = KindCast<CXMLComposite>(At(root, "F"));
        if (pFold != nullptr) {
            EXPECT_LE(nWhole, pFold->GetChildCount()) << nCut;
        }
    }
}

struct CDamage {
    const char* m_pszName;
    std::string m_strFile;
    std::vector<std::string> m_arrItems;  // what F holds afterwards, in order
};

void PrintTo(const CDamage& c, std::ostream* pOut) { *pOut << c.m_pszName; }

class SalvageDamageReaderTest : public SalvageReaderTest, public ::testing::WithParamInterface<CDamage> {};

TEST_P(SalvageDamageReaderTest, ResumesAtTheNextNodeThatFits)
{
    CTestRoot root;
    ASSERT_TRUE(Salvage(GetParam().m_strFile, root)) << m_strError;
    EXPECT_FALSE(m_report.m_bWhole);
    EXPECT_FALSE(m_report.m_arrSkipped.empty());
    CXMLComposite* pFold = KindCast<CXMLComposite>(At(root, "F"));
    ASSERT_NE(pFold, nullptr);
    std::vector<std::string> arrNames;
    for (int i = 0; i < pFold->GetChildCount(); ++i)
        arrNames.push_back(pFold->GetChildAt(i)->GetNodeName().Str());
    EXPECT_EQ(arrNames, GetParam().m_arrItems);
    // What was kept saves and opens strictly again.
    kaqvtest::CTempDir dir;
    CTopXML doc(&root);
    ASSERT_TRUE(doc.SaveXMLData(dir.File("out.xml").c_str()));
    EXPECT_FALSE(Opened(kaqvtest::ReadFile(dir.File("out.xml"))).empty());
}

std::string Zeros(std::size_t n) { return std::string(n, '\0'); }

INSTANTIATE_TEST_SUITE_P(
    Cases, SalvageDamageReaderTest,
    ::testing::Values(
        CDamage{"zerosBetweenItems", File(Item("A") + Zeros(40) + Item("B")), {"A", "B"}},
        CDamage{"zerosInsideAnItem",
                File(Item("A").substr(0, 60) + Zeros(30) + Item("A").substr(90) + Item("B")),
                {"A", "B"}},
        CDamage{"lostEndTag", File(Item("A").substr(0, Item("A").size() - 10) + Item("B")), {"A", "B"}},
        CDamage{"doubledEndTag", File(Item("A") + "\t\t</node>\n" + Item("B")), {"A", "B"}},
        CDamage{"doubledStartLine",
                File(Item("A").substr(0, Item("A").find('\n') + 1) + Item("A") + Item("B")),
                {"A", "A1", "B"}},
        CDamage{"overwrittenStartTag",
                File(Item("A") + "\t\t<node cl#ss" + Item("B").substr(13) + Item("C")),
                {"A", "C"}},
        CDamage{
            "repeatedNameAfterResume", File(Item("A") + "\t\t<v value=\"x\"/>\n" + Item("A")), {"A", "A1"}}),
    [](const ::testing::TestParamInfo<CDamage>& info) { return std::string(info.param.m_pszName); });

TEST_F(SalvageReaderTest, AResumedReadMakesRepeatedNamesAndIndexesUnique)
{
    CTestRoot root;
    ASSERT_TRUE(Salvage(File(Item("A") + "\t\t<v value=\"x\"/>\n" + Item("A")), root)) << m_strError;
    ASSERT_EQ(m_report.m_arrRenamed.size(), 1u);
    EXPECT_EQ(m_report.m_arrRenamed[0].m_strOldName.Str(), "A");
    EXPECT_EQ(m_report.m_arrRenamed[0].m_strOldIndex.Str(), "A");
    EXPECT_NE(m_report.m_arrRenamed[0].m_pNode->GetNodeIndex().Str(), "A");
}

TEST_F(SalvageReaderTest, TheSkippedRangeNamesWhatWasLost)
{
    CTestRoot root;
    const std::string strFile = File(Item("A") + "\t\t<node cl#ss" + Item("B").substr(13) + Item("C"));
    ASSERT_TRUE(Salvage(strFile, root)) << m_strError;
    ASSERT_EQ(m_report.m_arrSkipped.size(), 1u);
    const Trelis::CSkippedRange& range = m_report.m_arrSkipped[0];
    // From the fault inside the broken start tag to the next node element that fits.
    EXPECT_GT(range.m_nFrom, strFile.find("<node cl#ss"));
    EXPECT_LT(range.m_nFrom, strFile.find('>', strFile.find("<node cl#ss")));
    EXPECT_EQ(range.m_nTo, strFile.find("<node class=\"TT_ITEM\" name=\"C\""));
    EXPECT_NE(range.m_strWhy.find("line "), std::string::npos) << range.m_strWhy;
    EXPECT_EQ(range.m_arrLostNames, std::vector<std::string>({"B", "leaf"}));
}

}  // namespace
