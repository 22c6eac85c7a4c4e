// Every file that is not this format fails to open and leaves the loaded tree
// and the file name exactly as they were, with a description of the fault.
#include <gtest/gtest.h>

#include "TrelisTestNodes.h"
#include "common/TestUtil.h"

using namespace trelistest;

namespace {

// Tries to open damaged or missing files with a document that already has a good one loaded, and
// checks that the failure changes nothing. SetUp saves a sample tree, loads it and keeps a dump of
// it; ExpectRefused compares the tree, the file name and the error text against that state. The
// rows of BadFiles become one test each through the parameterised suite, while the TEST_F cases
// share the fixture but take no parameter.
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"GBK\"?>\n";

// One row of the table. The case text also becomes the test's name, so it has to differ from row
// to row.
struct CBadFile {
    const char* m_pszCase;
    std::string m_strBytes;
    const char* m_pszReason;  // part of the failure description
};

std::vector<CBadFile> BadFiles()
{
    // The root is left open here, so a row that is meant to be complete adds the closing tag
    // itself and fails only for its own fault.
    const std::string strRoot = "<node format=\"1\" class=\"TT_ROOT\" name=\"R\">";
    // The zero byte row gives its length because a string built from the bare literal would end at
    // the zero: 13 bytes before it, the zero itself and 10 after make 24.
    return {
        {"empty", "", "empty"},
        {"not xml", "just some words\n", "text outside the root"},
        {"truncated", kDecl + strRoot + "\n<node class=\"TT_FOLD\" name=\"a\">\n", "line 3"},
        {"truncated in a value", kDecl + strRoot + "<node name=\"ab", "not well-formed"},
        {"wrong root element", kDecl + "<project format=\"1\"/>", "<project>"},
        {"no format", kDecl + "<node class=\"TT_ROOT\"/>", "format"},
        {"other format", kDecl + "<node format=\"2\" class=\"TT_ROOT\"/>", "format 2"},
        {"wrong root class", kDecl + "<node format=\"1\" class=\"TT_FOLD\"/>", "class 'TT_FOLD'"},
        {"two roots", kDecl + strRoot + "</node><node format=\"1\" class=\"TT_ROOT\"/>", "second root"},
        {"junk after root", kDecl + strRoot + "</node>junk", "text outside"},
        {"duplicate attribute", kDecl + strRoot + "<node name=\"a\" name=\"b\"/></node>", "given twice"},
        {"plain and hex form", kDecl + strRoot + "<node name=\"a\" name-hex=\"41\"/></node>", "given twice"},
        {"unknown attribute", kDecl + strRoot + "<node colour=\"1\"/></node>", "'colour'"},
        {"format below root", kDecl + strRoot + "<node format=\"1\"/></node>", "root element only"},
        {"unknown element", kDecl + strRoot + "<item/></node>", "<item>"},
        {"text in node", kDecl + strRoot + "hello</node>", "text inside"},
        {"cdata in node", kDecl + strRoot + "<![CDATA[x]]></node>", "text inside"},
        {"att after v", kDecl + strRoot + "<v value=\"1\"/><att name=\"a\" value=\"b\"/></node>", "<att>"},
        {"att after node", kDecl + strRoot + "<node/><att name=\"a\" value=\"b\"/></node>", "<att>"},
        {"att without name", kDecl + strRoot + "<att value=\"b\"/></node>", "without a name"},
        {"att twice", kDecl + strRoot + "<att name=\"a\"/><att name=\"a\"/></node>", "same name"},
        {"v with child", kDecl + strRoot + "<v value=\"1\"><v/></v></node>", "must be empty"},
        {"less-than in value", kDecl + strRoot + "<node name=\"a<b\"/></node>", "'<'"},
        {"bare ampersand", kDecl + strRoot + "<node name=\"a & b\"/></node>", "'&'"},
        {"unknown entity", kDecl + strRoot + "<node name=\"&nbsp;\"/></node>", "&nbsp;"},
        {"control reference", kDecl + strRoot + "<node name=\"&#1;\"/></node>", "not an XML character"},
        {"raw control byte", kDecl + strRoot + "<node name=\"a\x01\"/></node>", "control character"},
        {"invalid GBK", kDecl + strRoot + "<node name=\"\x80\x41\"/></node>", "not GBK"},
        {"bad hex", kDecl + strRoot + "<node name-hex=\"4G\"/></node>", "hex"},
        {"odd hex", kDecl + strRoot + "<node name-hex=\"414\"/></node>", "hex"},
        {"zero byte", kDecl + strRoot + std::string("<node name=\"a\0\"/></node>", 24), "zero byte"},
        {"doctype", kDecl + "<!DOCTYPE node [<!ENTITY e \"x\">]>" + strRoot + "<node name=\"&e;\"/></node>", "DOCTYPE"},
        {"declaration not first", " " + kDecl + strRoot + "</node>", "declaration"},
        {"xml 1.1", "<?xml version=\"1.1\" encoding=\"GBK\"?>" + strRoot + "</node>", "version 1.0"},
        {"unknown encoding", "<?xml version=\"1.0\" encoding=\"NO-SUCH-CODE\"?>" + strRoot + "</node>", "NO-SUCH-CODE"},
        {"leaf with children", kDecl + strRoot + "<node class=\"TT_LEAF\"><node/></node></node>", "has no children"},
    };
}

// GoogleTest finds this by argument lookup, so it must stay in the namespace of CBadFile. A
// failing test then shows the case text instead of a dump of the object's bytes.
void PrintTo(const CBadFile& file, std::ostream* pOut) { *pOut << file.m_pszCase; }

class BadFileTest : public ::testing::TestWithParam<CBadFile> {
protected:
    void SetUp() override
    {
        BuildSample(m_root);
        ASSERT_TRUE(m_doc.SaveXMLData(m_dir.File("good.xml").c_str()));
        // Loading the file just saved gives the document both a tree and a file name to lose. A
        // failed ASSERT here keeps the test body from running.
        ASSERT_TRUE(m_doc.InitXMLData(m_dir.File("good.xml").c_str(), false));
        // Taken after the load, so that it describes the tree as read from the file.
        m_strBefore = Dump(&m_root);
    }
    // The open fails and changes nothing; the description names the fault.
    void ExpectRefused(const std::string& strPath, const char* pszReason)
    {
        EXPECT_FALSE(m_doc.InitXMLData(strPath.c_str(), false));
        EXPECT_EQ(Dump(&m_root), m_strBefore);
        EXPECT_EQ(m_doc.GetFileName().Str(), m_dir.File("good.xml"));
        // Only a fragment has to occur in the description. It must not be empty unless the wording
        // is of no interest, because find accepts an empty text everywhere.
        EXPECT_NE(m_doc.GetLastError().Str().find(pszReason), std::string::npos) << m_doc.GetLastError().Str();
    }

    kaqvtest::CTempDir m_dir;
    CTestRoot m_root;
    // Holds the address of m_root and is therefore declared after it: members are destroyed in
    // reverse order, so the document goes before the tree.
    CTopXML m_doc{&m_root};
    std::string m_strBefore;
};

TEST_P(BadFileTest, LeavesTreeAndNameUntouched)
{
    // The name differs from good.xml, so a document that took over the new name before failing
    // would be caught.
    std::string strPath = m_dir.File("bad.xml");
    kaqvtest::WriteFile(strPath, GetParam().m_strBytes);
    ExpectRefused(strPath, GetParam().m_pszReason);
}

// GoogleTest allows only letters, digits and underscores in a parameterised test's name and
// requires the names to be unique, so case texts must stay distinct after TestName has converted
// them.
INSTANTIATE_TEST_SUITE_P(Files, BadFileTest, ::testing::ValuesIn(BadFiles()),
                         [](const auto& info) { return kaqvtest::TestName(info.param.m_pszCase); });

TEST_F(BadFileTest, MissingFileFolderAndEmptyName)
{
    ExpectRefused(m_dir.File("none.xml"), "No such file");
    // An existing folder is passed where a file is expected; it must be refused with a reason of
    // its own.
    ExpectRefused(m_dir.Path().string(), "folder");
    ExpectRefused("", "no file name");
}

// The lengths are sampled: 0 to 64 are all tried, then the step is 2, and from 128 on it is 3,
// which keeps the number of opens low for a longer file. The bound n + 1 leaves out the prefix
// that lacks only the final newline, since its root is complete.
TEST_F(BadFileTest, EveryTruncationOfAGoodFile)
{
    std::string strGood = kaqvtest::ReadFile(m_dir.File("good.xml"));
    std::string strPath = m_dir.File("cut.xml");
    // The file ends in "</node>\n": every proper prefix lacks the root's end.
    for (size_t n = 0; n + 1 < strGood.size(); n += 1 + n / 64) {
        kaqvtest::WriteFile(strPath, strGood.substr(0, n));
        EXPECT_FALSE(m_doc.InitXMLData(strPath.c_str(), false)) << "prefix of " << n << " bytes";
    }
    // Checked once after the loop: with no open succeeding in between, damage done by an earlier
    // prefix would still show here.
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
    EXPECT_NE(m_doc.GetLastError().Str().find("line 4, column 11"), std::string::npos) << m_doc.GetLastError().Str();
}

}  // namespace
