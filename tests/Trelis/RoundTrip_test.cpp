// A tree goes through save and open unchanged: every hard text in every field,
// unknown class indexes, the format's declaration and root.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "TrelisTestNodes.h"
#include "common/TestUtil.h"

using namespace trelistest;

namespace {

// Saves trees through CTopXML, opens the files again and compares either the Dump of both trees or
// the bytes written. Some tests build the tree in memory and save it first; others write the XML
// text by hand, open it and look for the expected text in what a save makes of it. CTopXML gets
// its root by pointer, so each test declares the root before the document and the root outlives
// it. Opens and saves are mostly under ASSERT, as the comparisons after them mean nothing once one
// has failed.
class RoundTripTest : public ::testing::Test {
protected:
    kaqvtest::CTempDir m_dir;
    // Returns the path by value. A caller's c_str() stays valid only to the end of the full
    // expression, so call it right in the argument list, as the tests do, and do not keep the
    // pointer.
    std::string File(const char* pszName) { return m_dir.File(pszName); }
};

// Goes round twice: the sample tree to a.xml, a.xml to a second tree, and that tree to b.xml.
TEST_F(RoundTripTest, HardTextsInEveryFieldSurvive)
{
    CTestRoot root;
    BuildSample(root);
    CTopXML doc(&root);
    ASSERT_TRUE(doc.SaveXMLData(File("a.xml").c_str())) << doc.GetLastError().Str();

    CTestRoot reread;
    CTopXML doc2(&reread);
    ASSERT_TRUE(doc2.InitXMLData(File("a.xml").c_str(), false)) << doc2.GetLastError().Str();
    EXPECT_EQ(Dump(&root), Dump(&reread));

    // Saving the reread tree gives the same bytes.
    ASSERT_TRUE(doc2.SaveXMLData(File("b.xml").c_str()));
    // Equal dumps would not show a text that is written in another form the second time but reads
    // the same; equal bytes do.
    EXPECT_EQ(kaqvtest::ReadFile(File("a.xml")), kaqvtest::ReadFile(File("b.xml")));
}

// Texts long enough that the writer measures them before writing: escaped,
// hexadecimal, GBK and plain, each on both sides of the bound.
TEST_F(RoundTripTest, LongTextsSurviveInTheirForm)
{
    CTestRoot root;
    CTestFold* pNode = AddNode<CTestFold>(&root, "long");
    CStringArray arrData;
    for (std::size_t nLength : {std::size_t(65536), std::size_t(65537), std::size_t(200000)}) {
        arrData.Add(CString(std::string(nLength, '&')));
        // The one control character stands at the very end, so the writer has to look at the whole
        // text before it can choose hexadecimal. An x is byte 0x78, hence the 787878 looked for
        // below.
        arrData.Add(CString(std::string(nLength, 'x') + "\x01"));
        // Grows by three bytes at a time, a two-byte GBK character and a '>', so no character is
        // ever cut in half. The length is rounded up: 65536 and 65537 both give 65538 bytes,
        // 200000 gives 200001.
        std::string strGbk;
        while (strGbk.size() < nLength) strGbk += "\xB0\xA1>";
        arrData.Add(CString(strGbk));
        arrData.Add(CString(std::string(nLength, 'y')));
    }
    pNode->SetDataList(arrData);
    CTopXML doc(&root);
    ASSERT_TRUE(doc.SaveXMLData(File("a.xml").c_str())) << doc.GetLastError().Str();
    const std::string strFile = kaqvtest::ReadFile(File("a.xml"));
    // The three searches check the form in the file, which Dump cannot show: '&' as an entity, the
    // text with the control character as hex digits, and GBK bytes left as they are with only the
    // '>' between them escaped.
    EXPECT_NE(strFile.find("<v value=\"&amp;&amp;"), std::string::npos);
    EXPECT_NE(strFile.find("<v value-hex=\"787878"), std::string::npos);
    EXPECT_NE(strFile.find("\xB0\xA1&gt;\xB0\xA1"), std::string::npos);

    CTestRoot reread;
    CTopXML doc2(&reread);
    ASSERT_TRUE(doc2.InitXMLData(File("a.xml").c_str(), false)) << doc2.GetLastError().Str();
    EXPECT_EQ(Dump(&root), Dump(&reread));
}

// Texts read as they stand are written unchecked, so the reader must tell
// which of them the writer would escape: each case once as a value and once
// as an attribute text, among plain ones before and after it.
TEST_F(RoundTripTest, TextsReadAsTheyStandAreWrittenInTheWritersForm)
{
    // First the text as it stands in the input, then the text the writer must make of it. For
    // example &#62; is read as '>' and written as &gt;, while &apos; comes back as a bare
    // apostrophe, since the values are delimited by double quotes. The tab stays a reference,
    // because an XML parser turns a bare tab in an attribute into a space.
    const std::pair<const char*, const char*> arrCases[] = {
        {"a>b", "a&gt;b"},  {"&amp;", "&amp;"},
        {"&#62;", "&gt;"},  {"&quot;q&apos;", "&quot;q'"},
        {"t&#9;", "t&#9;"}, {"\xB0\xA1\x7F", "\xB0\xA1\x7F"},
        {"plain", "plain"},
    };
    std::string strIn = "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<node format=\"1\" class=\"TT_ROOT\">\n";
    for (const auto& c : arrCases) {
        const std::string strCase = c.first;
        // One item for each case: the text is attribute k between the plain p and q, and the
        // second of three list values.
        strIn += "<node class=\"TT_ITEM\" name=\"n\"><att name=\"p\" value=\"1\"/><att name=\"k\" value=\"" +
                 strCase + "\"/><att name=\"q\" value=\"2\"/><v value=\"x\"/><v value=\"" + strCase +
                 "\"/><v value=\"y\"/></node>\n";
    }
    strIn += "</node>\n";
    kaqvtest::WriteFile(File("in.xml"), strIn);
    CTestRoot root;
    CTopXML doc(&root);
    ASSERT_TRUE(doc.InitXMLData(File("in.xml").c_str(), false)) << doc.GetLastError().Str();
    ASSERT_TRUE(doc.SaveXMLData(File("out.xml").c_str())) << doc.GetLastError().Str();
    const std::string strOut = kaqvtest::ReadFile(File("out.xml"));
    for (const auto& c : arrCases) {
        const std::string strWritten = c.second;
        // The closing quote is part of the search, so only the complete text matches, and the
        // seven expected texts all differ, so no case can pass on another's output.
        EXPECT_NE(strOut.find("<att name=\"k\" value=\"" + strWritten + "\"/>"), std::string::npos)
            << c.first;
        EXPECT_NE(strOut.find("<v value=\"x\"/><v value=\"" + strWritten + "\"/>"), std::string::npos)
            << c.first;
    }
    // A list changed after reading is checked again.
    CXMLBase* pLast = root.GetChildAt(root.GetChildCount() - 1);
    // The last child comes from the "plain" case, so neither its list nor its k needed escaping
    // when read; both new texts do.
    CStringArray arrData;
    arrData.Add("<");
    pLast->SetDataList(arrData);
    ASSERT_TRUE(pLast->SetAttText("k", "&"));
    ASSERT_TRUE(doc.SaveXMLData(File("out.xml").c_str())) << doc.GetLastError().Str();
    const std::string strChanged = kaqvtest::ReadFile(File("out.xml"));
    // No case in the table contains '<', so this can only come from the changed list.
    EXPECT_NE(strChanged.find("<v value=\"&lt;\"/>"), std::string::npos);
    EXPECT_NE(strChanged.find("<att name=\"k\" value=\"&amp;\"/>"), std::string::npos);
}

// Plain values of every short length, which the writer copies by size and
// in batches: each length also as a list's last entry (the end of its
// block), and one list longer than many batches.
TEST_F(RoundTripTest, PlainValuesOfEveryShortLengthAreWrittenWhole)
{
    // Builds a whole v element with n letters, starting at letter nSeed and wrapping after z: n =
    // 3 and nSeed = 25 give "zab". Shifting the seed makes neighbouring values differ, so bytes
    // copied from the wrong place show.
    auto valueOf = [](int n, int nSeed) {
        std::string strValue;
        for (int i = 0; i < n; ++i) strValue += static_cast<char>('a' + (nSeed + i) % 26);
        return "<v value=\"" + strValue + "\"/>";
    };
    std::vector<std::string> arrLists;
    // Makes 18 lists, each with the lengths 0 to 40 and then one more value of nLast letters, so
    // that lengths 0 to 17 each end a list once.
    for (int nLast = 0; nLast <= 17; ++nLast) {
        std::string strValues;
        for (int n = 0; n <= 40; ++n) strValues += valueOf(n, n);
        arrLists.push_back(strValues + valueOf(nLast, 7));
    }
    std::string strLong;
    // Lengths run from 0 to 22 over and over. With 13 bytes of markup for each value, the list
    // comes to about 720 KB.
    for (int i = 0; i < 30000; ++i) strLong += valueOf(i % 23, i);
    arrLists.push_back(strLong);

    std::string strIn = "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<node format=\"1\" class=\"TT_ROOT\">\n";
    for (const std::string& strValues : arrLists)
        strIn += "<node class=\"TT_ITEM\" name=\"n\">\n" + strValues + "\n</node>\n";
    strIn += "</node>\n";
    kaqvtest::WriteFile(File("in.xml"), strIn);
    CTestRoot root;
    CTopXML doc(&root);
    ASSERT_TRUE(doc.InitXMLData(File("in.xml").c_str(), false)) << doc.GetLastError().Str();
    ASSERT_TRUE(doc.SaveXMLData(File("out.xml").c_str())) << doc.GetLastError().Str();
    const std::string strOut = kaqvtest::ReadFile(File("out.xml"));
    // The input lists already have the writer's own form, so they serve as the expected output.
    // The line end in the search proves that nothing was added after the last value.
    for (std::size_t i = 0; i < arrLists.size(); ++i)
        EXPECT_NE(strOut.find(arrLists[i] + "\n"), std::string::npos) << "list " << i;
}

// Nodes of several classes in turn, among them classes the reader remembers
// in one place (TT_ROOT and TT_LEAF) and one no class is registered for:
// each node is made of its own class.
TEST_F(RoundTripTest, NodesOfClassesInTurnAreEachMadeOfTheirClass)
{
    // Neighbours differ in class except for one pair of TT_ROOT, so a class wrongly carried over
    // from the node before would show.
    const char* const arrClasses[] = {"TT_LEAF", "TT_ROOT", "TT_LEAF", "TT_FOLD", "ZZ_NONE",
                                      "TT_LEAF", "TT_ITEM", "TT_ROOT", "TT_ROOT", "TT_LEAF"};
    std::string strIn = "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<node format=\"1\" class=\"TT_ROOT\">\n";
    int n = 0;
    for (const char* pszClass : arrClasses)
        strIn += std::string("<node class=\"") + pszClass + "\" name=\"n" + std::to_string(n++) + "\"/>\n";
    strIn += "</node>\n";
    kaqvtest::WriteFile(File("in.xml"), strIn);
    CTestRoot root;
    CTopXML doc(&root);
    ASSERT_TRUE(doc.InitXMLData(File("in.xml").c_str(), false)) << doc.GetLastError().Str();
    // The loop uses the child's position as an index into arrClasses, so the counts must agree
    // first.
    ASSERT_EQ(root.GetChildCount(), static_cast<int>(std::size(arrClasses)));
    for (int i = 0; i < root.GetChildCount(); ++i) {
        CXMLBase* pChild = root.GetChildAt(i);
        // The class index alone proves little, since a node of an unregistered class keeps its
        // text too. The IsKindOf checks below test the type really made; for ZZ_NONE both must be
        // false.
        EXPECT_EQ(pChild->GetClassIndex(), CString(arrClasses[i])) << i;
        const bool bLeaf = std::string(arrClasses[i]) == "TT_LEAF";
        EXPECT_EQ(pChild->IsKindOf(CTestLeaf::GetThisClass()), bLeaf) << i;
        EXPECT_EQ(pChild->IsKindOf(CTestRoot::GetThisClass()), std::string(arrClasses[i]) == "TT_ROOT") << i;
    }
}

// A node whose class is not registered becomes a CXMLComposite that keeps the index text. Its
// children are still made of their own classes, as Inner shows.
TEST_F(RoundTripTest, UnknownClassIsKeptAndWrittenBack)
{
    CTestRoot root;
    CTopXML doc(&root);
    ASSERT_TRUE(doc.InitXMLData(kaqvtest::SourcePath("tests/data/Trelis/unknown-class.xml").c_str(), false))
        << doc.GetLastError().Str();
    CXMLBase* pStranger = doc.GetNodeItem("Stranger", true);
    ASSERT_NE(pStranger, nullptr);
    EXPECT_EQ(pStranger->GetClassIndex(), "ZZ_UNKNOWN");
    EXPECT_TRUE(pStranger->IsKindOf(CXMLComposite::GetThisClass()));
    EXPECT_NE(dynamic_cast<CTestItem*>(doc.GetNodeItem("Stranger\\Inner", true)), nullptr);
    EXPECT_EQ(doc.GetNodeItem("Stranger\\Deeper", true)->GetClassIndex(), "ZZ_OTHER");
    EXPECT_EQ(doc.GetNodeItem("Stranger\\Deeper\\Generic", true)->GetClassIndex(), "");

    // A clone and CreateNew keep the class index too.
    CXMLBase* pClone = static_cast<CXMLComposite*>(pStranger)->Clone();
    EXPECT_EQ(pClone->GetClassIndex(), "ZZ_UNKNOWN");
    CObject* pNew = pStranger->CreateNew();
    EXPECT_EQ(static_cast<CXMLBase*>(pNew)->GetClassIndex(), "ZZ_UNKNOWN");
    // The clone and the new node were never put into the tree, so the test has to delete them
    // itself.
    delete pNew;
    delete pClone;

    // The sample goes into the root that was just read, so the file saved next has to carry the
    // unknown class along with the hard texts.
    BuildSample(root);
    ASSERT_TRUE(doc.SaveXMLData(File("u.xml").c_str())) << doc.GetLastError().Str();
    EXPECT_NE(kaqvtest::ReadFile(File("u.xml")).find("class=\"ZZ_UNKNOWN\""), std::string::npos);
    CTestRoot reread;
    CTopXML doc2(&reread);
    ASSERT_TRUE(doc2.InitXMLData(File("u.xml").c_str(), false)) << doc2.GetLastError().Str();
    EXPECT_EQ(Dump(&root), Dump(&reread));
}

TEST_F(RoundTripTest, FileStartsWithTheGbkDeclarationAndFormat)
{
    CTestRoot root;
    root.SetNodeName("R");
    CTopXML doc(&root);
    ASSERT_TRUE(doc.SaveXMLData(File("d.xml").c_str()));
    std::string strFile = kaqvtest::ReadFile(File("d.xml"));
    // rfind with position 0 can match only at the very start, so 0 means the file begins with
    // exactly this text, attribute order included.
    EXPECT_EQ(
        strFile.rfind(
            "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<node format=\"1\" class=\"TT_ROOT\" name=\"R\"", 0),
        0u)
        << strFile;
}

TEST_F(RoundTripTest, OpenRunsTheTopSerializeAndSetsTheFileName)
{
    CTestRoot root;
    BuildSample(root);
    CTopXML doc(&root);
    EXPECT_EQ(doc.GetFileName(), "");
    // The counters are static, shared by all CTestRoot objects and tests in the process, so only
    // the difference from the value taken here counts.
    int nSaves = CTestRoot::s_nSaves;
    ASSERT_TRUE(doc.SaveXMLData(File("s.xml").c_str()));
    EXPECT_EQ(CTestRoot::s_nSaves, nSaves + 1);
    EXPECT_EQ(doc.GetFileName().Str(), File("s.xml"));

    CTestRoot other;
    CTopXML doc2(&other);
    int nLoads = CTestRoot::s_nLoads;
    // Static as well: emptied so that a value left from before cannot pass for the one this open
    // must read.
    CTestRoot::s_strHeader.Empty();
    ASSERT_TRUE(doc2.InitXMLData(File("s.xml").c_str(), false));
    EXPECT_EQ(CTestRoot::s_nLoads, nLoads + 1);
    EXPECT_EQ(CTestRoot::s_strHeader.Str(), kaqvtest::Gbk("工程"));
    EXPECT_EQ(doc2.GetFileName().Str(), File("s.xml"));
    EXPECT_EQ(doc2.GetLastError(), "");
}

}  // namespace
