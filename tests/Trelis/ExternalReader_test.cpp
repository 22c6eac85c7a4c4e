// A saved file is standard XML in GBK: xmllint and Python's xml.etree read the
// same names and texts that the tree holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "TrelisTestNodes.h"
#include "common/TestUtil.h"

using namespace trelistest;

namespace {

// Fields come out sorted by name because the map orders them, so the text does not depend on the
// order in which the caller filled it. Each value goes through Hex, which keeps spaces and line
// breaks in a text from splitting the line.
std::string Line(int nDepth, const char* pszTag, const std::map<std::string, CString>& fields)
{
    std::string str = std::to_string(nDepth) + " " + pszTag;
    for (const auto& [strName, strValue] : fields) str += " " + strName + "=" + Hex(strValue);
    return str + "\n";
}

// Every attribute text name BuildSample uses, in the order it sets them.
std::vector<CString> AttNames()
{
    std::vector<CString> arrNames{"header"};
    for (const std::string& str : HardTexts())
        arrNames.push_back(CString("a") + CString(str.data(), static_cast<int>(str.size())));
    arrNames.push_back("second");
    return arrNames;
}

// What a reader must see for the subtree of pNode, in the dump script's form.
void Expect(CXMLBase* pNode, int nDepth, bool bRoot, std::string& strOut)
{
    std::map<std::string, CString> fields;
    // The flag picks the code: true reads the one expected as delib-qd, false the one expected as
    // delib-de.
    CString strQD, strDE;
    pNode->GetDefDeLibCode(strQD, true);
    pNode->GetDefDeLibCode(strDE, false);
    // Only fields that hold text reach the expected line, so an empty one must be missing from the
    // reader's line as well.
    for (const auto& [strName, strValue] : std::map<std::string, CString>{{"class", pNode->GetClassIndex()},
                                                                          {"name", pNode->GetNodeName()},
                                                                          {"index", pNode->GetNodeIndex()},
                                                                          {"item", pNode->GetItemName()},
                                                                          {"value", pNode->GetItemVal()},
                                                                          {"delib-qd", strQD},
                                                                          {"delib-de", strDE}})
        if (!strValue.IsEmpty()) fields[strName] = strValue;
    // The format number belongs to the outermost node alone; the recursive calls below pass false.
    if (bRoot) fields["format"] = "1";
    strOut += Line(nDepth, "node", fields);
    // The node is asked for a fixed list of names. A text that BuildSample sets under a name
    // AttNames lacks would appear in the readers' dumps but not here, so the two must change
    // together.
    for (const CString& strAtt : AttNames()) {
        CString strText;
        if (pNode->GetAttText(strAtt, strText))
            strOut += Line(nDepth + 1, "att", {{"name", strAtt}, {"value", strText}});
    }
    CStringArray arrData;
    pNode->GetDataList(arrData);
    for (const CString& str : arrData) strOut += Line(nDepth + 1, "v", {{"value", str}});
    // Children follow the node's own att and v lines, one level deeper, which makes the whole text
    // a pre-order walk.
    if (CXMLComposite* pComposite = dynamic_cast<CXMLComposite*>(pNode))
        for (int i = 0; i < pComposite->GetChildCount(); ++i)
            Expect(pComposite->GetChildAt(i), nDepth + 1, false, strOut);
}

std::string RunCommand(const std::string& strCommand)
{
    std::string strOut;
    FILE* pPipe = popen(strCommand.c_str(), "r");
    if (pPipe == nullptr) return strOut;
    char buf[4096];
    size_t n = 0;
    while ((n = fread(buf, 1, sizeof buf, pPipe)) > 0) strOut.append(buf, n);
    int nStatus = pclose(pPipe);
    // A command that fails without printing still gives a non-empty result, so the comparisons
    // with "" below notice it. The number is what pclose returns, a wait status, so on Linux exit
    // code 1 shows as 256.
    if (nStatus != 0) strOut += "\n[exit status " + std::to_string(nStatus) + "]";
    return strOut;
}

TEST(ExternalReaderTest, XmllintAndPythonReadTheTreesTexts)
{
#if defined(_WIN32)
    GTEST_SKIP() << "runs the host's xmllint and python3 through a POSIX shell";
#endif
    kaqvtest::CTempDir dir;
    CTestRoot root;
    BuildSample(root);
    CTopXML doc(&root);
    std::string strFile = dir.File("saved.xml");
    ASSERT_TRUE(doc.SaveXMLData(strFile.c_str()));
    std::string strExpected;
    Expect(&root, 0, true, strExpected);

    std::string strScript = kaqvtest::SourcePath("tests/data/Trelis/dump_xml.py");
    std::string strPython = RunCommand("python3 " + strScript + " gbk " + strFile);
    ASSERT_EQ(RunCommand("xmllint --noout " + strFile + " 2>&1"), "");
    std::string strCanonical = dir.File("c14n.xml");
    // Canonical XML is UTF-8 by definition, so the second dump is told utf8. Since xmllint parsed
    // and rewrote the file, that dump shows xmllint's reading of it.
    ASSERT_EQ(RunCommand("xmllint --c14n " + strFile + " > " + strCanonical + " 2>&1"), "");
    std::string strXmllint = RunCommand("python3 " + strScript + " utf8 " + strCanonical);
    EXPECT_EQ(strPython, strXmllint);
    // The comparison above only shows that both parsers agree with each other; this one ties them
    // to the tree.
    EXPECT_EQ(strPython, strExpected);
}

}  // namespace
