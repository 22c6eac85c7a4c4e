// Creating items (AddNewItem, GetUniqueName) and copying, renaming and
// deleting nodes, on the Walls tree (FacadeTree.h) with a node that is no
// composite below Walls (Leaf), Walls defined with the default name 墙体 and
// templates, Plain not defined.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "FacadeTree.h"

namespace {

using attdatatest::AddNode;
using facadetest::CountNodes;
using facadetest::LastChild;
using KAQV::CIAttData;

// Keeps the templates as members so that derived tests can register a different subset of them and
// compare copies with the originals.
class EditTest : public facadetest::CWallsTest {
protected:
    void SetUp() override
    {
        // Must run first: the base class builds the tree, and the next line already uses m_pWalls.
        CWallsTest::SetUp();
        AddNode<facadetest::CLeafNode>(*m_pWalls, "Leaf", "3");

        m_strDefName = kaqvtest::Gbk("墙体");
        Define("", "Walls", "1", m_strDefName);
        CStringArray arrAtt;
        for (const char* psz : {"0", "thick", "240", "THICK", "1", "bottom", "0", "LE_BOTTOM"}) {
            arrAtt.Add(psz);
        }
        m_desc.SetAttList(arrAtt);
        m_sectInfo.m_strShape = kaqvtest::Gbk("矩形");
        m_sectInfo.m_dWidth = 240;
        m_sect.SetSectInfo(m_sectInfo);
        m_delib.SetDeLibCode("GB50854-2013", true);
        // All three templates are registered here. EditTemplateTest calls this again with null for
        // the ones a case leaves out.
        ASSERT_TRUE(KAQV::CISysdata::SetTemplates("Walls", &m_desc, &m_sect, &m_delib));
    }

    // Counts from the build node, so a node added in the wrong place is noticed as well as one
    // below the tested parent.
    int TreeSize() { return CountNodes(Mng()->GetBuild()); }

    std::string m_strDefName;
    CItemAttDesc m_desc;
    CItemAttSect m_sect;
    SectInfoStruct m_sectInfo;
    KAQV::CItemDefDeLib m_delib;
};

// ---- AddNewItem and GetUniqueName: the base name and the parent's answer ----

struct CNameCase {
    const char* m_pszLabel;
    const char* m_pszParent;  // component path of the parent
    const char* m_pszName;    // requested name
    bool m_bFlag;
    const char* m_pszBase;  // the base name the parent must be asked with (UTF-8); null: the default name
    friend void PrintTo(const CNameCase& c, std::ostream* pOut) { *pOut << c.m_pszLabel; }
};

// The table gives only the base name, not the final one. The tests ask the parent itself for its
// unique form, so they do not depend on how a taken name is altered. SiblingsName collides with
// the existing Brick, while FreeNameWithFlag has nothing to collide with.
const CNameCase kNameCases[] = {
    {"DefaultFromDefinitions", "Walls", "", false, nullptr},
    {"NoDefaultGivesNewComponent", "Plain", "", false, "新构件"},
    {"SiblingsName", "Walls", "Brick", false, "Brick"},
    {"SiblingsNameWithFlag", "Walls", "Brick", true, "Brick"},
    {"FreeNameWithFlag", "Walls", "Stone", true, "Stone"},
    {"NameTakenUnexamined", "Walls", " a\\b ", false, " a\\b "},
    {"ParentIsItem", "Walls\\Brick", "", false, nullptr},  // nearest defined folder: Walls
    {"NestedUndefinedFolder", "Walls\\Outer", "Part", false, "Part"},
};

class EditNameTest : public EditTest, public ::testing::WithParamInterface<CNameCase> {
protected:
    // Null when the path leads nowhere or to a node that is no composite, so the tests assert on
    // it before use.
    CXMLComposite* Parent() { return KindCast<CXMLComposite>(Mng()->GetAttItem(GetParam().m_pszParent)); }
    CString Base()
    {
        // Table strings are UTF-8 and need converting, whereas m_strDefName was already converted
        // to GBK in SetUp and must not be converted twice.
        return CString(GetParam().m_pszBase != nullptr ? kaqvtest::Gbk(GetParam().m_pszBase) : m_strDefName);
    }
};

TEST_P(EditNameTest, AddNewItemTakesTheParentsUniqueNameAndIndex)
{
    const CNameCase& c = GetParam();
    CXMLComposite* pParent = Parent();
    ASSERT_NE(pParent, nullptr);
    const int nChildren = pParent->GetChildCount();
    // The name and index must be asked for before the item is added. Afterwards the name is taken
    // and the parent would answer differently, just as a second "Stone" below Plain no longer
    // comes back as "Stone".
    const CString strExpected = pParent->GetUniqueName(Base(), c.m_bFlag);
    const CString strIndex = pParent->GetUniqueIndex();

    const CString strName = CIAttData::AddNewItem(c.m_pszParent, c.m_pszName, c.m_bFlag);

    EXPECT_EQ(strName, strExpected);
    ASSERT_EQ(pParent->GetChildCount(), nChildren + 1);
    // The new item is expected at the end of the child list, so the existing children keep their
    // positions.
    auto* pItem = KindCast<KAQV::CAttDataItem>(LastChild(*pParent));
    ASSERT_NE(pItem, nullptr);
    EXPECT_EQ(pItem->GetNodeName(), strExpected);
    EXPECT_EQ(pItem->GetNodeIndex(), strIndex);
    // The item name is the same for each case. Only the node name follows the request.
    EXPECT_EQ(pItem->GetItemName().Str(), kaqvtest::Gbk("构件"));
    EXPECT_EQ(pItem->GetParent(), pParent);
}

TEST_P(EditNameTest, GetUniqueNameAnswersWithoutChangingAnything)
{
    CXMLComposite* pParent = Parent();
    ASSERT_NE(pParent, nullptr);
    // Asking for a name must not add or reserve anything, so the whole tree is compared as text
    // before and after.
    const std::string strBefore = facadetest::DumpTree(Mng()->GetBuild());
    // The facade's GetUniqueName takes no flag, so the parent is asked with its own default and
    // m_bFlag plays no part in this test.
    const CString strExpected = pParent->GetUniqueName(Base());

    EXPECT_EQ(CIAttData::GetUniqueName(GetParam().m_pszParent, GetParam().m_pszName), strExpected);
    EXPECT_EQ(facadetest::DumpTree(Mng()->GetBuild()), strBefore);
}

INSTANTIATE_TEST_SUITE_P(Cases, EditNameTest, ::testing::ValuesIn(kNameCases),
                         [](const auto& info) { return std::string(info.param.m_pszLabel); });

TEST_F(EditTest, FreeNamesComeBackUnchanged)
{
    EXPECT_EQ(CIAttData::AddNewItem("Walls", "", false).Str(), m_strDefName);
    EXPECT_EQ(CIAttData::AddNewItem("Plain", "", false).Str(), kaqvtest::Gbk("新构件"));
    EXPECT_EQ(CIAttData::AddNewItem("Plain", "Stone", false), "Stone");
    // The line above has just used up "Stone", so the same request must now give something else.
    // The exact form is left to the parent.
    EXPECT_NE(CIAttData::AddNewItem("Plain", "Stone", false), "Stone");
}

TEST_F(EditTest, AddedItemsAreAddressableAndDistinct)
{
    std::vector<CString> arrNames;
    for (int i = 0; i < 5; ++i) {
        // The same empty request five times: the first can have the plain default name, the other
        // four must each be changed.
        arrNames.push_back(CIAttData::AddNewItem("Walls", "", false));
    }
    for (size_t i = 0; i < arrNames.size(); ++i) {
        // Looks each name up as a path, so a returned name that differs from the one stored on the
        // node fails here.
        EXPECT_NE(Mng()->GetDataItem("Walls\\" + arrNames[i]), nullptr) << arrNames[i].Str();
        // Comparing each name with the earlier ones covers all 10 pairs of the 5 names.
        for (size_t j = 0; j < i; ++j) {
            EXPECT_NE(arrNames[i], arrNames[j]);
        }
    }
}

// ---- the system copies below a new item ----

struct CTemplateCase {
    const char* m_pszLabel;
    bool m_bDesc;
    bool m_bSect;
    bool m_bDeLib;
    friend void PrintTo(const CTemplateCase& c, std::ostream* pOut) { *pOut << c.m_pszLabel; }
};

// The partial rows check that a missing template leaves no gap: SectionOnly expects the section
// copy at position 0, and DescAndDeLib expects the DeLib copy at position 1.
const CTemplateCase kTemplateCases[] = {
    {"All", true, true, true},
    {"SectionOnly", false, true, false},
    {"DescAndDeLib", true, false, true},
    {"None", false, false, false},
};

class EditTemplateTest : public EditTest, public ::testing::WithParamInterface<CTemplateCase> {};

TEST_P(EditTemplateTest, CopiesAreAttachedInOrder)
{
    const CTemplateCase& c = GetParam();
    ASSERT_TRUE(KAQV::CISysdata::SetTemplates("Walls", c.m_bDesc ? &m_desc : nullptr,
                                              c.m_bSect ? &m_sect : nullptr,
                                              c.m_bDeLib ? &m_delib : nullptr));
    std::vector<const CRuntimeClass*> arrExpected;
    // The order of these three lines is the required child order: description, section, DeLib.
    // CopiesCarryTheTemplatesContentAndLeaveThemAlone relies on the same positions 0, 1 and 2.
    if (c.m_bDesc) arrExpected.push_back(CItemAttDesc::GetThisClass());
    if (c.m_bSect) arrExpected.push_back(CItemAttSect::GetThisClass());
    if (c.m_bDeLib) arrExpected.push_back(KAQV::CItemDefDeLib::GetThisClass());

    const CString strName = CIAttData::AddNewItem("Walls", "", false);
    KAQV::CAttDataItem* pItem = Mng()->GetDataItem("Walls\\" + strName);
    ASSERT_NE(pItem, nullptr);
    // Stops the test on a wrong count, since the loop below indexes arrExpected by child position
    // and would otherwise run past its end.
    ASSERT_EQ(pItem->GetChildCount(), static_cast<int>(arrExpected.size()));
    for (int i = 0; i < pItem->GetChildCount(); ++i) {
        EXPECT_EQ(pItem->GetChildAt(i)->GetRuntimeClass(), arrExpected[static_cast<size_t>(i)]) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, EditTemplateTest, ::testing::ValuesIn(kTemplateCases),
                         [](const auto& info) { return std::string(info.param.m_pszLabel); });

TEST_F(EditTest, CopiesCarryTheTemplatesContentAndLeaveThemAlone)
{
    CXMLBase* pDescTemplate = KAQV::CISysDetail::GetSysDescItem("Walls");
    ASSERT_NE(pDescTemplate, nullptr);

    KAQV::CAttDataItem* pItem = Mng()->GetDataItem("Walls\\" + CIAttData::AddNewItem("Walls", "", false));
    ASSERT_NE(pItem, nullptr);
    ASSERT_EQ(pItem->GetChildCount(), 3);

    auto* pDesc = KindCast<CItemAttDesc>(pItem->GetChildAt(0));
    ASSERT_NE(pDesc, nullptr);
    EXPECT_NE(pDesc, pDescTemplate);
    // A template without a parent was copied and not moved into the tree.
    EXPECT_EQ(pDescTemplate->GetParent(), nullptr);
    CStringArray arrCopy, arrTemplate;
    pDesc->GetAttList(arrCopy);
    // Compared with the fixture's own m_desc, so a mistake made while registering the template
    // would show too.
    m_desc.GetAttList(arrTemplate);
    EXPECT_EQ(arrCopy, arrTemplate);

    auto* pSect = KindCast<CItemAttSect>(pItem->GetChildAt(1));
    ASSERT_NE(pSect, nullptr);
    SectInfoStruct sectInfo;
    pSect->GetSectInfo(sectInfo);
    EXPECT_EQ(sectInfo, m_sectInfo);

    auto* pDeLib = KindCast<KAQV::CItemDefDeLib>(pItem->GetChildAt(2));
    ASSERT_NE(pDeLib, nullptr);
    EXPECT_EQ(pDeLib->GetDeLibCode(true), "GB50854-2013");

    // Changing the copy leaves the definitions as they were.
    CStringArray arrChanged;
    // If the copy shared its list with the template, "changed" would turn up when the definitions
    // are read again below.
    arrChanged.Add("changed");
    pDesc->SetAttList(arrChanged);
    CStringArray arrAgain;
    KindCast<CItemAttDesc>(KAQV::CISysDetail::GetSysDescItem("Walls"))->GetAttList(arrAgain);
    EXPECT_EQ(arrAgain, arrTemplate);
}

TEST_F(EditTest, ItemBelowAnUndefinedFolderHasNoSystemCopies)
{
    const CString strName = CIAttData::AddNewItem("Plain", "", false);
    KAQV::CAttDataItem* pItem = Mng()->GetDataItem("Plain\\" + strName);
    ASSERT_NE(pItem, nullptr);
    EXPECT_EQ(pItem->GetChildCount(), 0);
}

// ---- failures: nothing created ----

TEST_F(EditTest, ParentThatIsMissingOrNoCompositeAddsNothing)
{
    const int nBefore = TreeSize();
    // Missing at the top, missing below a folder, present but unable to hold children, and wrong
    // in case only. The size is checked again for each path, so a failure names the one that added
    // a node.
    for (const char* pszParent : {"Nothing", "Walls\\Nothing", "Walls\\Leaf", "walls"}) {
        EXPECT_EQ(CIAttData::AddNewItem(pszParent, "", false), "") << pszParent;
        EXPECT_EQ(CIAttData::AddNewItem(pszParent, "Name", true), "") << pszParent;
        EXPECT_EQ(CIAttData::GetUniqueName(pszParent, ""), "") << pszParent;
        EXPECT_EQ(TreeSize(), nBefore) << pszParent;
    }
}

// A composite whose unique name is empty: the item is still added, unnamed.
class CNoNameComposite : public CXMLComposite {
public:
    // Ignores both arguments, which forces the empty answer that an ordinary parent gives no easy
    // way to provoke.
    CString GetUniqueName(const CString&, bool) override { return CString(); }
};

TEST_F(EditTest, EmptyUniqueNameStillAddsTheItemUnnamed)
{
    auto* pOdd = new CNoNameComposite;
    pOdd->SetNodeName("Odd");
    ASSERT_TRUE(m_pData->Add(pOdd));
    // An empty string is also what AddNewItem returns on failure, so only the child count below
    // shows that the item was in fact added.
    EXPECT_EQ(CIAttData::AddNewItem("Odd", "Name", false), "");
    ASSERT_EQ(pOdd->GetChildCount(), 1);
    auto* pItem = KindCast<KAQV::CAttDataItem>(pOdd->GetChildAt(0));
    ASSERT_NE(pItem, nullptr);
    EXPECT_EQ(pItem->GetNodeName(), "");
    // The index comes from a separate call on the parent, so the first child still gets "1"
    // although it has no name.
    EXPECT_EQ(pItem->GetNodeIndex(), "1");
}

TEST_F(EditTest, EmptyParentPathIsTheDocumentsAnswerForDataAndSeparator)
{
    // Asks the document directly what it makes of "Data\\", the path that an empty parent path
    // leads to. The test then accepts either outcome, as long as the facade follows the document:
    // no composite means an empty answer and no new node, otherwise "Top" becomes the last child.
    CXMLComposite* pParent = KindCast<CXMLComposite>(Mng()->GetTopXML()->GetNodeItem("Data\\", true));
    const int nBefore = TreeSize();
    const CString strName = CIAttData::AddNewItem("", "Top", false);
    if (pParent == nullptr) {
        EXPECT_EQ(strName, "");
        EXPECT_EQ(TreeSize(), nBefore);
    } else {
        EXPECT_EQ(strName, "Top");
        EXPECT_EQ(LastChild(*pParent)->GetNodeName(), "Top");
    }
}

// ---- ReSetName ----

TEST_F(EditTest, ReSetNameOfAMissingPathRenamesNothing)
{
    const std::string strBefore = facadetest::DumpTree(Mng()->GetBuild());
    // The last path goes through an existing item to a child it does not have, so the lookup must
    // not stop at Brick and rename that.
    for (const char* pszPath : {"Nothing", "Walls\\Nothing", "Walls\\brick", "Walls\\Brick\\Part"}) {
        EXPECT_EQ(CIAttData::ReSetName(pszPath, "Stone"), "") << pszPath;
    }
    EXPECT_EQ(facadetest::DumpTree(Mng()->GetBuild()), strBefore);
}

struct CRenameCase {
    const char* m_pszLabel;
    const char* m_pszPath;
    const char* m_pszNewName;  // UTF-8
    friend void PrintTo(const CRenameCase& c, std::ostream* pOut) { *pOut << c.m_pszLabel; }
};

// SiblingsName asks for a name that Brick already holds, and Folder shows that renaming is not
// limited to items. For EmptyName the parent's answer to an empty base decides the result.
const CRenameCase kRenameCases[] = {
    {"FreeName", "Walls\\Brick", "Stone"}, {"SiblingsName", "Walls\\Outer", "Brick"},
    {"EmptyName", "Walls\\Brick", ""},     {"Folder", "Walls", "Masonry"},
    {"GbkName", "Walls\\Outer", "构件"},
};

class RenameTest : public EditTest, public ::testing::WithParamInterface<CRenameCase> {};

TEST_P(RenameTest, GivesTheParentsUniqueNameToTheNode)
{
    const CRenameCase& c = GetParam();
    const CString strNewName(kaqvtest::Gbk(c.m_pszNewName));
    // Held across the rename, so the checks below show that this very node was renamed in place
    // and not replaced by a new one.
    CXMLBase* pNode = Mng()->GetAttItem(c.m_pszPath);
    ASSERT_NE(pNode, nullptr);
    auto* pParent = KindCast<CXMLComposite>(pNode->GetParent());
    ASSERT_NE(pParent, nullptr);
    const int nSiblings = pParent->GetChildCount();
    // Asked before the rename, while the node still has its old name, because that is the state in
    // which ReSetName asks.
    const CString strExpected = pParent->GetUniqueName(strNewName, false);

    const CString strName = CIAttData::ReSetName(c.m_pszPath, strNewName);

    EXPECT_EQ(strName, strExpected);
    // When the parent offers no name, only the returned string is checked and the node's own name
    // is left open.
    if (!strExpected.IsEmpty()) {
        EXPECT_EQ(pNode->GetNodeName(), strExpected);
    }
    EXPECT_EQ(pNode->GetParent(), pParent);
    EXPECT_EQ(pParent->GetChildCount(), nSiblings);
}

INSTANTIATE_TEST_SUITE_P(Cases, RenameTest, ::testing::ValuesIn(kRenameCases),
                         [](const auto& info) { return std::string(info.param.m_pszLabel); });

TEST_F(EditTest, RenamedNodeKeepsItsChildren)
{
    AddNode<KAQV::CAttDataItem>(*m_pOuter, "Inner", "1");
    EXPECT_EQ(CIAttData::ReSetName("Walls\\Outer", "Exterior"), "Exterior");
    // The same pointer under the new path means the child stayed attached and was not rebuilt.
    EXPECT_EQ(Mng()->GetDataItem("Walls\\Exterior\\Inner"), m_pOuter->GetChildAt(0));
    EXPECT_EQ(Mng()->GetAttItem("Walls\\Outer"), nullptr);
}

// ---- Copy ----

TEST_F(EditTest, CopyHandsTheFullPathsToTheDocumentInOrder)
{
    // Gives Brick a child, so that a copy of the node alone would have too few nodes in the count
    // below.
    AddNode<KAQV::CAttDataItem>(*m_pBrick, "Part", "1");
    const int nBrick = CountNodes(m_pBrick);

    const CString strName = CIAttData::Copy("Walls\\Brick", "Plain", "");

    EXPECT_EQ(strName, "Brick");  // empty third string: the source's name, free in Plain
    KAQV::CAttDataItem* pCopy = Mng()->GetDataItem("Plain\\Brick");
    ASSERT_NE(pCopy, nullptr);
    EXPECT_NE(pCopy, m_pBrick);
    EXPECT_EQ(CountNodes(pCopy), nBrick);
    // The source is still the same node at its old path, which tells a copy from a move.
    EXPECT_EQ(Mng()->GetDataItem("Walls\\Brick"), m_pBrick);
    EXPECT_EQ(m_pPlain->GetChildCount(), 1);
}

TEST_F(EditTest, CopyAnswersTheDocumentsName)
{
    EXPECT_EQ(CIAttData::Copy("Walls\\Brick", "Walls", "Copy"), "Copy");
    const CString strSecond = CIAttData::Copy("Walls\\Brick", "Walls", "Copy");
    // The altered name is not spelled out. It only has to differ and to lead to a node when used
    // in a path.
    EXPECT_NE(strSecond, "Copy");
    EXPECT_NE(Mng()->GetDataItem("Walls\\" + strSecond), nullptr);
}

TEST_F(EditTest, CopyOfAMissingPathIsTheDocumentsEmptyAnswer)
{
    const int nBefore = TreeSize();
    // First a missing source, then a missing target. Neither may leave a partial copy behind.
    EXPECT_EQ(CIAttData::Copy("Walls\\Nothing", "Plain", ""), "");
    EXPECT_EQ(CIAttData::Copy("Walls\\Brick", "Nothing", ""), "");
    EXPECT_EQ(TreeSize(), nBefore);
}

// ---- Delete ----

TEST_F(EditTest, DeleteRemovesTheNodeWithItsSubtree)
{
    AddNode<KAQV::CAttDataItem>(*m_pOuter, "Inner", "1");
    const int nBefore = TreeSize();
    EXPECT_TRUE(CIAttData::Delete("Walls\\Outer"));
    EXPECT_EQ(Mng()->GetAttItem("Walls\\Outer"), nullptr);
    // Two nodes go: Outer and the Inner added above. A difference of 1 would mean the child was
    // left somewhere in the tree.
    EXPECT_EQ(TreeSize(), nBefore - 2);
}

TEST_F(EditTest, DeleteOfAMissingPathIsFalse)
{
    const int nBefore = TreeSize();
    for (const char* pszPath : {"Nothing", "Walls\\Nothing", "Walls\\brick"}) {
        EXPECT_FALSE(CIAttData::Delete(pszPath)) << pszPath;
    }
    EXPECT_EQ(TreeSize(), nBefore);
}

// ---- before any file: no data node ----

TEST_F(EditTest, EverythingFailsWithoutADataNode)
{
    Reset();
    // Confirms the starting state, so that the empty answers below are due to the missing data
    // node and not to a wrong path.
    ASSERT_EQ(Mng()->GetDataNode(), nullptr);
    EXPECT_EQ(CIAttData::AddNewItem("", "", false), "");
    EXPECT_EQ(CIAttData::AddNewItem("Walls", "Name", true), "");
    EXPECT_EQ(CIAttData::GetUniqueName("Walls", ""), "");
    EXPECT_EQ(CIAttData::Copy("Walls\\Brick", "Plain", ""), "");
    EXPECT_EQ(CIAttData::ReSetName("Walls\\Brick", "Stone"), "");
    EXPECT_FALSE(CIAttData::Delete("Walls\\Brick"));
    // None of the failed calls may create a root or data node on the way.
    EXPECT_EQ(CountNodes(Mng()->GetBuild()), 0);
}

TEST_F(EditTest, NoCallbackForEdits)
{
    // Static because a lambda must capture nothing to convert to a plain function pointer, so it
    // cannot reach an ordinary local. The assignment below resets the count when the test is
    // repeated in the same process.
    static int s_nCalls = 0;
    s_nCalls = 0;
    KAQV::CInterItem::m_pSetMarkAftAttChg = [](const CString&) { ++s_nCalls; };
    CIAttData::AddNewItem("Walls", "", false);
    CIAttData::Copy("Walls\\Brick", "Plain", "");
    CIAttData::ReSetName("Walls\\Brick", "Stone");
    // Deletes the node under the name the line above gave it, so these calls must stay in this
    // order for the deletion to find anything.
    CIAttData::Delete("Walls\\Stone");
    EXPECT_EQ(s_nCalls, 0);
}

}  // namespace
