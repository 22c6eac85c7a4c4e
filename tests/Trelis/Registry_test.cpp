// The class registry: reading a file creates each node through the class
// registered for its class index, and each node's own Serialize reads it.
#include <gtest/gtest.h>

#include "TrelisTestNodes.h"
#include "common/TestUtil.h"

using namespace trelistest;

namespace {

// Counts the reads of its own element, which must come with bDeep false.
class CCountingNode : public CXMLComposite {
    // Nodes are created through the runtime class, so the class needs the creation support that
    // this macro and its IMPLEMENT counterpart add, and a constructor without arguments.
    DECLARE_DYNCREATE(CCountingNode)
public:
    CString GetClassIndex() override { return "TT_COUNT"; }
    // Loads and saves count alike, since bLoad is only passed on.
    bool Serialize(IXMLDOMNodePtr& pNode, IXMLDOMDocument* pDoc, bool bLoad, bool bDeep) override
    {
        (bDeep ? s_nDeep : s_nShallow)++;
        return CXMLComposite::Serialize(pNode, pDoc, bLoad, bDeep);
    }
    // Static because the reader creates the nodes, so a test has no object to ask beforehand. The
    // totals last for the whole process, which is why tests compare differences and not absolute
    // values.
    static int s_nShallow;
    static int s_nDeep;
};
IMPLEMENT_DYNCREATE(CCountingNode, CXMLComposite)
int CCountingNode::s_nShallow = 0;
int CCountingNode::s_nDeep = 0;

// A class whose creation gives no node at all.
CRuntimeClass* NoBase() { return CObject::GetThisClass(); }
// The null in fourth place is where the creation function would go. The class can still be found
// in the registry, which sets this case apart from an unknown index.
CRuntimeClass g_notANodeClass = {"CNotANode", 8, 1, nullptr, &NoBase, nullptr, nullptr};

// At namespace scope these are registered before the first test runs and stay valid through the
// last. A lookup returns the address of the ClassType itself, not of a copy.
ClassType g_countType{"TT_COUNT", &CCountingNode::classCCountingNode, nullptr};
ClassTypeInit g_countInit(&g_countType);
ClassType g_uncreatableType{"TT_UNCREATABLE", &g_notANodeClass, nullptr};
ClassTypeInit g_uncreatableInit(&g_uncreatableType);

// The root stays open here; Open adds the body and the end tag. The att gives the root's Serialize
// something to read even when the body is refused.
const std::string kHead =
    "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<node format=\"1\" class=\"TT_ROOT\">"
    "<att name=\"header\" value=\"H\"/>";

class RegistryTest : public ::testing::Test {
protected:
    // May be called twice in one test: both calls use the same file and document, so the second
    // shows what an open does to a tree already there.
    bool Open(const std::string& strBody)
    {
        kaqvtest::WriteFile(m_dir.File("r.xml"), kHead + strBody + "</node>\n");
        return m_doc.InitXMLData(m_dir.File("r.xml").c_str(), false);
    }
    kaqvtest::CTempDir m_dir;
    // Declared before m_doc, which holds its address, so the root is built first and destroyed
    // after the document.
    CTestRoot m_root;
    CTopXML m_doc{&m_root};
};

TEST_F(RegistryTest, FindsWhatWasRegistered)
{
    ASSERT_NE(Trelis::FindClassType("TT_FOLD"), nullptr);
    EXPECT_EQ(Trelis::FindClassType("TT_FOLD")->m_pRuntimeClass, CTestFold::GetThisClass());
    EXPECT_EQ(Trelis::FindClassType("TT_NOBODY"), nullptr);
    EXPECT_EQ(Trelis::FindClassType("tt_fold"), nullptr);
}

TEST_F(RegistryTest, LaterRegistrationReplaces)
{
    // Static, because the registry works with these addresses and a local would end with the test.
    static ClassType s_first{"TT_SWAP", CTestFold::GetThisClass(), nullptr};
    static ClassType s_second{"TT_SWAP", CTestItem::GetThisClass(), nullptr};
    ClassTypeInit first(&s_first);
    ClassTypeInit second(&s_second);
    EXPECT_EQ(Trelis::FindClassType("TT_SWAP"), &s_second);
    ASSERT_TRUE(Open("<node class=\"TT_SWAP\" name=\"s\"/>")) << m_doc.GetLastError().Str();
    EXPECT_NE(dynamic_cast<CTestItem*>(m_doc.GetNodeItem("s", true)), nullptr);
}

TEST_F(RegistryTest, EachNodeIsMadeByItsClassAndReadsItsOwnElement)
{
    int nShallow = CCountingNode::s_nShallow;
    int nDeep = CCountingNode::s_nDeep;
    ASSERT_TRUE(
        Open("<node class=\"TT_COUNT\" name=\"a\"><node class=\"TT_COUNT\" name=\"b\"/></node>"
             "<node class=\"TT_LEAF\" name=\"l\" value=\"v\"/>"))
        << m_doc.GetLastError().Str();
    // One read for a and one for b. The read of a does not take in b, because with bDeep false it
    // covers only its own element.
    EXPECT_EQ(CCountingNode::s_nShallow, nShallow + 2);
    EXPECT_EQ(CCountingNode::s_nDeep, nDeep);
    EXPECT_NE(dynamic_cast<CCountingNode*>(m_doc.GetNodeItem("a\\b", true)), nullptr);
    CXMLBase* pLeaf = m_doc.GetNodeItem("l", true);
    EXPECT_NE(dynamic_cast<CTestLeaf*>(pLeaf), nullptr);
    EXPECT_EQ(pLeaf->GetItemVal(), "v");
    // Saving calls each node's own Serialize as well.
    ASSERT_TRUE(m_doc.SaveXMLData(m_dir.File("w.xml").c_str()));
    // Two calls from the open and two from the save.
    EXPECT_EQ(CCountingNode::s_nShallow, nShallow + 4);
}

TEST_F(RegistryTest, ItemsReadTheirItemNameFromTheFile)
{
    // CTestItem's constructor sets an item name; the file's (empty) one wins.
    ASSERT_TRUE(Open("<node class=\"TT_ITEM\" name=\"i\"/>"));
    EXPECT_EQ(m_doc.GetNodeItem("i", true)->GetItemName(), "");
}

TEST_F(RegistryTest, AClassThatMakesNoNodeFailsTheOpen)
{
    ASSERT_TRUE(Open("<node class=\"TT_FOLD\" name=\"kept\"/>"));
    EXPECT_FALSE(Open("<node class=\"TT_UNCREATABLE\"/>"));
    EXPECT_NE(m_doc.GetLastError().Str().find("makes no node"), std::string::npos)
        << m_doc.GetLastError().Str();
    // A failed open leaves the earlier tree in place, so the node of the first call is still
    // found.
    EXPECT_NE(m_doc.GetNodeItem("kept", true), nullptr);
}

TEST_F(RegistryTest, TopSerializeRunsEvenWhenTheRootFailsToRead)
{
    // The header is static and may still hold "H" from an earlier open. Emptied first, it shows
    // that this failing open set it.
    CTestRoot::s_strHeader.Empty();
    EXPECT_FALSE(Open("<node class=\"TT_FOLD\" bad=\"1\"/>"));
    EXPECT_EQ(CTestRoot::s_strHeader, "H");
    EXPECT_EQ(m_root.GetChildCount(), 0);
}

}  // namespace
