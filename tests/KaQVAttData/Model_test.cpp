// The five node classes: identity, kind tests, creation, and their
// registration with the class registry at load.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "AttDataFixture.h"
#include "platform/WinApp.h"

namespace {

using attdatatest::AddNode;

// One row for each node class, holding what its runtime record, its registry entry and a node of
// it must answer. NodeClassTest runs each of its tests on every row, and RegistrationTest walks
// the same table, so a new node class is covered by adding a row.
struct CClassCase {
    const char* m_pszLabel;
    CRuntimeClass* m_pClass;
    ClassType* m_pType;
    const char* m_pszIndex;
    const char* m_pszRuntimeName;
    // The direct base class only; the longer chain, from folder to composite to XML composite, is
    // tested in kKinds.
    CRuntimeClass* m_pBase;
    KAQV::EModelKind m_eModelKind;  // what callers without the class's header are told
};

void PrintTo(const CClassCase& c, std::ostream* pOut) { *pOut << c.m_pszLabel; }

// CMyComposite is registered under the empty index, so nodes without a class index become this
// class. Root and Item have classes of their own but report the kind Other.
const CClassCase kClasses[] = {
    {"Root", CAttDataRoot::GetThisClass(), CAttDataRoot::GetClassType(), "QV_3_0", "CAttDataRoot",
     CXMLComposite::GetThisClass(), KAQV::EModelKind::Other},
    {"DataNode", CAttDataNode::GetThisClass(), CAttDataNode::GetClassType(), "QV_3_1", "CAttDataNode",
     CXMLComposite::GetThisClass(), KAQV::EModelKind::DataNode},
    {"Composite", CMyComposite::GetThisClass(), CMyComposite::GetClassType(), "", "CMyComposite",
     CXMLComposite::GetThisClass(), KAQV::EModelKind::Composite},
    {"Folder", CAttDataFold::GetThisClass(), CAttDataFold::GetClassType(), "QV_3_1_1", "CAttDataFold",
     CMyComposite::GetThisClass(), KAQV::EModelKind::Folder},
    {"Item", KAQV::CAttDataItem::GetThisClass(), KAQV::CAttDataItem::GetClassType(), "QV_3_1_4",
     "CAttDataItem", CXMLComposite::GetThisClass(), KAQV::EModelKind::Other},
};

// Nodes are created through the runtime record, not with new, so the tests use the creation
// function that the record holds.
class NodeClassTest : public ::testing::TestWithParam<CClassCase> {
protected:
    // A new node of the class, made through its record.
    std::unique_ptr<CXMLComposite> Create() const
    {
        // CreateObject answers a CObject. The downcast holds because each class in the table
        // derives from CXMLComposite, directly or through CMyComposite. The unique_ptr owns the
        // new node.
        return std::unique_ptr<CXMLComposite>(
            static_cast<CXMLComposite*>(GetParam().m_pClass->CreateObject()));
    }
};

TEST_P(NodeClassTest, RecordHasTheClassIdentity)
{
    const CRuntimeClass& record = *GetParam().m_pClass;
    EXPECT_STREQ(record.m_lpszClassName, GetParam().m_pszRuntimeName);
    // Each class must be as large as the library composite. A data member added to one of them
    // changes the size and fails here.
    EXPECT_EQ(record.m_nObjectSize, static_cast<int>(sizeof(CXMLComposite)));
    EXPECT_EQ(record.m_wSchema, 1u);
    EXPECT_EQ(record.m_pNextClass, nullptr);
    EXPECT_EQ(record.m_pClassInit, nullptr);
    // This pointer is filled in while the program loads. The assertion comes before the call on
    // the next line, which would otherwise go through a null pointer.
    ASSERT_NE(record.m_pfnGetBaseClass, nullptr) << "base-class query not filled in at load";
    EXPECT_EQ(record.m_pfnGetBaseClass(), GetParam().m_pBase);
}

// The registry entry and the runtime record are separate objects. The entry must point to the
// record of its own class, or a class index in a file would create the wrong kind of node.
TEST_P(NodeClassTest, RegistryEntryNamesIndexAndRecord)
{
    const ClassType& type = *GetParam().m_pType;
    EXPECT_STREQ(type.m_lpszClassIndex, GetParam().m_pszIndex);
    EXPECT_EQ(type.m_pRuntimeClass, GetParam().m_pClass);
    EXPECT_EQ(type.m_pReserved, nullptr);
}

TEST_P(NodeClassTest, NodeAnswersItsIdentity)
{
    std::unique_ptr<CXMLComposite> pNode = Create();
    ASSERT_NE(pNode, nullptr);
    EXPECT_EQ(pNode->GetRuntimeClass(), GetParam().m_pClass);
    EXPECT_EQ(pNode->GetClassIndex(), CString(GetParam().m_pszIndex));
    EXPECT_EQ(pNode->GetFoldType(), -1);
    EXPECT_TRUE(pNode->IsKindOf(CXMLComposite::GetThisClass()));
}

TEST_P(NodeClassTest, CreateNewGivesAnEmptyNodeOfTheSameClass)
{
    std::unique_ptr<CXMLComposite> pNode = Create();
    // The child and the name are there to be missed: if CreateNew copied the node instead of
    // creating an empty one, the checks on child count and name below would fail.
    AddNode<CAttDataFold>(*pNode, "child");
    pNode->SetNodeName("original");
    std::unique_ptr<CXMLComposite> pNew(static_cast<CXMLComposite*>(pNode->CreateNew()));
    ASSERT_NE(pNew, nullptr);
    EXPECT_NE(pNew.get(), pNode.get());
    EXPECT_EQ(pNew->GetRuntimeClass(), GetParam().m_pClass);
    EXPECT_EQ(pNew->GetChildCount(), 0);
    EXPECT_EQ(pNew->GetParent(), nullptr);
    EXPECT_TRUE(pNew->GetNodeName().IsEmpty());
    // The original must keep its child, so CreateNew may not move children over to the new node.
    EXPECT_EQ(pNode->GetChildCount(), 1);
}

TEST_P(NodeClassTest, ModelKindOfANewNode)
{
    std::unique_ptr<CXMLComposite> pNode = Create();
    EXPECT_EQ(KAQV::ModelKindOf(pNode.get()), GetParam().m_eModelKind);
}

// Only the item gives itself a name; the others keep the library composite's.
TEST_P(NodeClassTest, ItemNameOfANewNode)
{
    std::unique_ptr<CXMLComposite> pNode = Create();
    std::unique_ptr<CObject> pPlain(CXMLComposite::CreateObject());
    // The library's own default name is asked for at run time, so this test holds whatever that
    // name is.
    const CString strPlain = static_cast<CXMLComposite*>(pPlain.get())->GetItemName();
    const bool bItem = GetParam().m_pClass == KAQV::CAttDataItem::GetThisClass();
    EXPECT_EQ(pNode->GetItemName(), bItem ? CString(kaqvtest::Gbk("构件")) : strPlain);
}

INSTANTIATE_TEST_SUITE_P(Classes, NodeClassTest, ::testing::ValuesIn(kClasses),
                         [](const auto& info) { return std::string(info.param.m_pszLabel); });

// A node class, the class it is tested against, and whether IsKindOf must say yes.
struct CKindCase {
    const char* m_pszLabel;
    CRuntimeClass* m_pNodeClass;
    CRuntimeClass* m_pTestClass;
    bool m_bKind;
};

void PrintTo(const CKindCase& c, std::ostream* pOut) { *pOut << c.m_pszLabel; }

// The true rows go from a class to itself or up its base chain. The false rows go down the chain
// (a composite is no folder) or across it: item, data node and root share the base CXMLComposite
// but are not kinds of each other.
const CKindCase kKinds[] = {
    {"FolderIsFolder", CAttDataFold::GetThisClass(), CAttDataFold::GetThisClass(), true},
    {"FolderIsComposite", CAttDataFold::GetThisClass(), CMyComposite::GetThisClass(), true},
    {"FolderIsXmlComposite", CAttDataFold::GetThisClass(), CXMLComposite::GetThisClass(), true},
    {"CompositeIsNoFolder", CMyComposite::GetThisClass(), CAttDataFold::GetThisClass(), false},
    {"ItemIsItem", KAQV::CAttDataItem::GetThisClass(), KAQV::CAttDataItem::GetThisClass(), true},
    {"ItemIsXmlComposite", KAQV::CAttDataItem::GetThisClass(), CXMLComposite::GetThisClass(), true},
    {"ItemIsNoComposite", KAQV::CAttDataItem::GetThisClass(), CMyComposite::GetThisClass(), false},
    {"FolderIsNoItem", CAttDataFold::GetThisClass(), KAQV::CAttDataItem::GetThisClass(), false},
    {"DataNodeIsNoComposite", CAttDataNode::GetThisClass(), CMyComposite::GetThisClass(), false},
    {"RootIsNoDataNode", CAttDataRoot::GetThisClass(), CAttDataNode::GetThisClass(), false},
    {"DataNodeIsNoRoot", CAttDataNode::GetThisClass(), CAttDataRoot::GetThisClass(), false},
};

class KindTest : public ::testing::TestWithParam<CKindCase> {};

TEST_P(KindTest, KindOfANewNode)
{
    std::unique_ptr<CObject> pNode(GetParam().m_pNodeClass->CreateObject());
    ASSERT_NE(pNode, nullptr);
    EXPECT_EQ(pNode->IsKindOf(GetParam().m_pTestClass), GetParam().m_bKind);
}

// Nodes of classes from below this library are none of its kinds.
TEST(ModelKindTest, NodesOfOtherLibrariesAndNullAreOther)
{
    // Created through their own classes, these objects carry neither a class of this library nor
    // one derived from it. ModelKindOf must answer Other for them and must accept null.
    std::unique_ptr<CObject> pPlain(CXMLComposite::CreateObject());
    std::unique_ptr<CObject> pSect(CItemAttSect::CreateObject());
    EXPECT_EQ(KAQV::ModelKindOf(static_cast<CXMLComposite*>(pPlain.get())), KAQV::EModelKind::Other);
    EXPECT_EQ(KAQV::ModelKindOf(static_cast<CItemAttSect*>(pSect.get())), KAQV::EModelKind::Other);
    EXPECT_EQ(KAQV::ModelKindOf(nullptr), KAQV::EModelKind::Other);
}

INSTANTIATE_TEST_SUITE_P(Kinds, KindTest, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.m_pszLabel); });

class RegistrationTest : public attdatatest::CAttDataTest {};

TEST_F(RegistrationTest, EveryClassIndexIsRegisteredWithItsEntry)
{
    for (const CClassCase& c : kClasses) {
        // Compares addresses: the lookup has to return the class's own entry, not an equal one.
        // The empty index of CMyComposite is looked up like the others.
        EXPECT_EQ(Trelis::FindClassType(c.m_pszIndex), c.m_pType) << c.m_pszLabel;
    }
}

// A file with all five class indexes opens into nodes of exactly those
// classes (the generic composite is the node without a class index).
TEST_F(RegistrationTest, FileOpensIntoNodesOfTheRegisteredClasses)
{
    ASSERT_TRUE(OpenFixture("all_classes.xml"));
    CAttDataRoot* pRoot = Root();
    ASSERT_EQ(pRoot->GetChildCount(), 1);
    CXMLComposite* pData = KindCast<CXMLComposite>(pRoot->GetChildAt(0));
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(pData->GetRuntimeClass(), CAttDataNode::GetThisClass());
    // In the order of the children in the fixture file. CAttDataRoot stands last, as a child of
    // the data node, so the class follows from the index alone and not from the place in the tree.
    const CRuntimeClass* kExpected[] = {CAttDataFold::GetThisClass(), KAQV::CAttDataItem::GetThisClass(),
                                        CMyComposite::GetThisClass(), CAttDataRoot::GetThisClass()};
    // An assertion, because the loop reads four children and four expected classes; with fewer
    // children it would use nodes that are not there.
    ASSERT_EQ(pData->GetChildCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pData->GetChildAt(i)->GetRuntimeClass(), kExpected[i]) << i;
    }
    // GetDataNode must find the node that was loaded, the same object that is the root's only
    // child.
    EXPECT_EQ(Mng()->GetDataNode(), pData);
}

// No fixture is needed: the application object has to exist as soon as the program is loaded.
// InitInstance is called directly here and must report success.
TEST(ApplicationObject, ExistsAndStartsUp)
{
    CWinApp* pApp = CWinApp::GetApp();
    ASSERT_NE(pApp, nullptr);
    EXPECT_STREQ(pApp->m_pszAppName, "KaQVAttData");
    EXPECT_TRUE(pApp->InitInstance());
}

}  // namespace
