// In-memory node operations: fields, attribute texts, data list, children,
// lookups, unique names and indexes, clone, index arrays and paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TrelisTestNodes.h"
#include "common/TestUtil.h"

using namespace trelistest;

namespace {

// Member order matters here: m_doc takes the address of m_root, and m_pData is added under it, so
// m_root has to be constructed first. The tree owns m_pData, so tests use the pointer without
// deleting it. Its name "Data" starts the name paths below and its index "1" starts the index
// paths.
struct CTree {
    CTestRoot m_root;
    CTopXML m_doc{&m_root};
    CTestFold* m_pData = AddNode<CTestFold>(&m_root, "Data", "1");
};

TEST(NodeFieldsTest, StoredAsGiven)
{
    CTestFold node;
    EXPECT_EQ(node.GetItemName(), "");
    // A fold type that was not set reads as -1, so 0 cannot stand for "none".
    EXPECT_EQ(node.GetFoldType(), -1);
    node.SetItemName("a");
    node.SetItemVal("b");
    node.SetNodeName("c");
    node.SetNodeIndex("d");
    EXPECT_EQ(node.GetItemName(), "a");
    EXPECT_EQ(node.GetItemVal(), "b");
    EXPECT_EQ(node.GetNodeName(), "c");
    EXPECT_EQ(node.GetNodeIndex(), "d");
    EXPECT_EQ(node.GetParent(), nullptr);
}

TEST(NodeFieldsTest, AttributeTextsKeepTheirFirstOrderAndReplace)
{
    CTestFold node;
    // The text starts out filled so that the failed lookup can be seen to empty it. A caller that
    // ignores the result reads "", not its former value.
    CString strText("left");
    EXPECT_FALSE(node.GetAttText("missing", strText));
    EXPECT_EQ(strText, "");
    EXPECT_FALSE(node.SetAttText("", "x"));
    EXPECT_TRUE(node.SetAttText("b", "1"));
    EXPECT_TRUE(node.SetAttText("a", "2"));
    EXPECT_TRUE(node.SetAttText("b", "3"));
    EXPECT_TRUE(node.GetAttText("b", strText));
    EXPECT_EQ(strText, "3");
    kaqvtest::CTempDir dir;
    CTestRoot root;
    // The node itself lives on the stack and a parent frees its children, so a heap copy goes into
    // the root instead.
    root.Add(node.Clone());
    CTopXML doc(&root);
    ASSERT_TRUE(doc.SaveXMLData(dir.File("o.xml").c_str()));
    std::string strFile = kaqvtest::ReadFile(dir.File("o.xml"));
    // The order is read from the saved file: "b" was set first and stays ahead of "a", although
    // its value was replaced last.
    EXPECT_LT(strFile.find("name=\"b\" value=\"3\""), strFile.find("name=\"a\" value=\"2\""));
}

TEST(NodeFieldsTest, DataListAndDefaultCodes)
{
    CTestFold node;
    CStringArray arr;
    // The old entry shows that GetDataList replaces what the array holds instead of appending. An
    // empty list still counts as success.
    arr.Add("stale");
    EXPECT_TRUE(node.GetDataList(arr));
    EXPECT_EQ(arr.GetSize(), 0);
    CStringArray arrIn;
    arrIn.Add("x");
    // An empty string is a value like any other and has to keep its place in the list.
    arrIn.Add("");
    EXPECT_TRUE(node.SetDataList(arrIn));
    EXPECT_TRUE(node.GetDataList(arr));
    EXPECT_TRUE(arr == arrIn);
    // Without a code set, the getter empties its output. The flag selects one of two independent
    // codes, so setting "D" under false leaves "Q" under true.
    CString strCode("stale");
    node.GetDefDeLibCode(strCode, true);
    EXPECT_EQ(strCode, "");
    node.SetDefDeLibCode("Q", true);
    node.SetDefDeLibCode("D", false);
    node.GetDefDeLibCode(strCode, true);
    EXPECT_EQ(strCode, "Q");
    node.GetDefDeLibCode(strCode, false);
    EXPECT_EQ(strCode, "D");
    CString strAtt;
    EXPECT_FALSE(node.GetAttText("DeLibCode_QD", strAtt));  // not an attribute text
}

TEST(ChildrenTest, AddRefusesNullOwnedAndLoops)
{
    CTree tree;
    CTestFold* pChild = AddNode<CTestFold>(tree.m_pData, "c");
    EXPECT_FALSE(tree.m_pData->Add(nullptr));
    EXPECT_FALSE(tree.m_root.Add(pChild));  // already has a parent
    // A clone of the root has no parent, so the refusal below cannot come from the rule about
    // owned nodes; only the check for loops can give it. Child 0 of the clone is its copy of
    // "Data".
    CXMLBase* pTop = tree.m_root.Clone();
    CXMLComposite* pTopComposite = static_cast<CXMLComposite*>(pTop);
    CXMLComposite* pDeep = static_cast<CXMLComposite*>(pTopComposite->GetChildAt(0));
    EXPECT_FALSE(pDeep->Add(pTop));  // its own ancestor
    EXPECT_FALSE(pTopComposite->Add(pTopComposite));
    // A refused Add leaves ownership with the caller, so the copied tree is freed here, once, from
    // its top.
    delete pTop;
}

TEST(ChildrenTest, RemoveDetachesOrDeletes)
{
    CTree tree;
    CTestFold* pA = AddNode<CTestFold>(tree.m_pData, "a");
    AddNode<CTestFold>(tree.m_pData, "b");
    EXPECT_FALSE(tree.m_root.Remove(pA, false));  // not its child
    // With false the node is detached but stays alive, and the caller owns it until the root takes
    // it below. There it becomes child 1, behind "Data". The later removal with true frees it, so
    // pA is not used after that.
    EXPECT_TRUE(tree.m_pData->Remove(pA, false));
    EXPECT_EQ(pA->GetParent(), nullptr);
    EXPECT_EQ(tree.m_pData->GetChildCount(), 1);
    EXPECT_TRUE(tree.m_root.Add(pA));
    EXPECT_EQ(tree.m_root.GetChildAt(1), pA);
    EXPECT_TRUE(tree.m_root.Remove(pA, true));
    EXPECT_EQ(tree.m_root.GetChildCount(), 1);
}

TEST(ChildrenTest, IteratorWalksInChildOrder)
{
    CTree tree;
    CXMLIterator* pIter = tree.m_pData->CreateIterator();
    ASSERT_NE(pIter, nullptr);
    pIter->First();
    EXPECT_TRUE(pIter->IsDone());
    EXPECT_EQ(pIter->CurrentItem(), nullptr);
    // DeleteIterator takes the pointer by reference and sets it to null, as the next check shows.
    tree.m_pData->DeleteIterator(pIter);
    EXPECT_EQ(pIter, nullptr);
    for (const char* psz : {"x", "y", "z"}) AddNode<CTestFold>(tree.m_pData, psz);
    pIter = tree.m_pData->CreateIterator();
    std::string strOrder;
    for (pIter->First(); !pIter->IsDone(); pIter->Next())
        strOrder += pIter->CurrentItem()->GetNodeName().Str();
    tree.m_pData->DeleteIterator(pIter);
    EXPECT_EQ(strOrder, "xyz");
}

// The first child of a name in child order, for few and for many siblings.
class FirstByNameTest : public ::testing::TestWithParam<int> {};

// The fillers come first, so the named children sit behind nFill siblings. Each step changes which
// child is the first of a name and then looks it up again, so a lookup that remembered an earlier
// answer would fail.
TEST_P(FirstByNameTest, HoldsThroughAddRemoveRenameAndClone)
{
    CTree tree;
    int nFill = GetParam();
    for (int i = 0; i < nFill; ++i) AddNode<CTestFold>(tree.m_pData, "f" + std::to_string(i));
    CTestFold* pFirst = AddNode<CTestFold>(tree.m_pData, "dup", "first");
    CTestFold* pSecond = AddNode<CTestFold>(tree.m_pData, "dup", "second");
    CTestFold* pThird = AddNode<CTestFold>(tree.m_pData, "other", "third");
    EXPECT_EQ(tree.m_doc.GetNodeItem("Data\\dup", true), pFirst);

    pFirst->SetNodeName("moved");
    EXPECT_EQ(tree.m_doc.GetNodeItem("Data\\dup", true), pSecond);
    EXPECT_EQ(tree.m_doc.GetNodeItem("Data\\moved", true), pFirst);
    // Position decides, not the time of naming: pFirst never left its place, so it is first again
    // as soon as it has its name back.
    pFirst->SetNodeName("dup");
    EXPECT_EQ(tree.m_doc.GetNodeItem("Data\\dup", true), pFirst);

    pThird->SetNodeName("dup");  // a later child taking the name stays behind
    EXPECT_EQ(tree.m_doc.GetNodeItem("Data\\dup", true), pFirst);
    EXPECT_TRUE(tree.m_pData->Remove(pFirst, true));
    EXPECT_EQ(tree.m_doc.GetNodeItem("Data\\dup", true), pSecond);
    EXPECT_TRUE(tree.m_pData->Remove(pSecond, true));
    EXPECT_EQ(tree.m_doc.GetNodeItem("Data\\dup", true), pThird);
    EXPECT_EQ(tree.m_doc.GetNodeItem("Data\\other", true), nullptr);

    // No child has been called "other" since pThird was renamed, so the new child at the end is
    // the first of that name.
    CTestFold* pLate = AddNode<CTestFold>(tree.m_pData, "other");
    EXPECT_EQ(tree.m_doc.GetNodeItem("Data\\other", true), pLate);
    // The clone holds nodes of its own, so its "dup" is recognised by the index "third" copied
    // from pThird, not by its address.
    CXMLComposite* pClone = static_cast<CXMLComposite*>(tree.m_pData->Clone());
    EXPECT_EQ(pClone->FindChildByName("dup")->GetNodeIndex(), "third");
    EXPECT_EQ(pClone->FindChildByName("f0") != nullptr, nFill > 0);
    delete pClone;
}

INSTANTIATE_TEST_SUITE_P(FewAndMany, FirstByNameTest, ::testing::Values(0, 3, 50, 2000));

// Each name is followed by a space, the last one too, so expected strings must end in a space.
std::string ChildNames(const CXMLComposite& rParent)
{
    std::string str;
    for (int i = 0; i < rParent.GetChildCount(); ++i) str += rParent.GetChildAt(i)->GetNodeName().Str() + " ";
    return str;
}

// Removals between lookups, renames and additions, for few and for many
// siblings (whose lookups are indexed): child order, count and lookups stay
// those of a plain list.
class RemovalOrderTest : public ::testing::TestWithParam<int> {};

// With 5 children the loop deletes c1 and c4 and leaves "c0 c2 c3 ". Taking c0 out and adding it
// again gives c2 c3 c0.
TEST_P(RemovalOrderTest, LookupsAndOrderHoldBetweenRemovals)
{
    CTree tree;
    const int nChildren = GetParam();
    // The pointers of deleted children stay in this array and dangle. After the loop only entries
    // 0, 2 and nLast are used, and the loop keeps all three.
    std::vector<CTestFold*> arrChildren;
    for (int i = 0; i < nChildren; ++i)
        arrChildren.push_back(AddNode<CTestFold>(tree.m_pData, "c" + std::to_string(i)));
    std::string strExpected;
    int nKept = 0;
    for (int i = 0; i < nChildren; ++i) {
        // Looking up before and after each removal places every removal between two lookups, where
        // an outdated index would show.
        ASSERT_EQ(tree.m_pData->FindChildByName("c" + std::to_string(i)), arrChildren[i]);
        if (i % 3 == 1) {
            EXPECT_TRUE(tree.m_pData->Remove(arrChildren[i], true));
            EXPECT_EQ(tree.m_pData->FindChildByName("c" + std::to_string(i)), nullptr);
            EXPECT_FALSE(tree.m_pData->IsNameRepeat("c" + std::to_string(i)));
        } else {
            strExpected += "c" + std::to_string(i) + " ";
            ++nKept;
        }
    }
    EXPECT_EQ(ChildNames(*tree.m_pData), strExpected);
    EXPECT_EQ(tree.m_pData->GetChildCount(), nKept);
    // A removal after the list was read in order, and one of a node that is
    // no child (any more).
    EXPECT_TRUE(tree.m_pData->Remove(arrChildren[0], false));
    // The node was detached, not deleted, so it may still be passed in; it is refused because it
    // is no longer a child.
    EXPECT_FALSE(tree.m_pData->Remove(arrChildren[0], false));
    EXPECT_EQ(arrChildren[0]->GetParent(), nullptr);
    EXPECT_TRUE(tree.m_pData->Add(arrChildren[0]));
    EXPECT_EQ(tree.m_pData->GetChildAt(tree.m_pData->GetChildCount() - 1), arrChildren[0]);
    // The last child renamed to the name of one before it stays behind it;
    // that one renamed away hands the name on.
    const int nLast = (nChildren - 1) % 3 == 1 ? nChildren - 2 : nChildren - 1;
    // nLast steps over a child that the loop deleted: of 5 children index 4 went, as 4 % 3 == 1,
    // so it is 3. For 9 and 300 children it is 8 and 299.
    CXMLBase* pLast = arrChildren[nLast];
    pLast->SetNodeName("c2");
    EXPECT_EQ(tree.m_pData->FindChildByName("c2"), arrChildren[2]);
    EXPECT_TRUE(tree.m_pData->Remove(arrChildren[2], true));
    EXPECT_EQ(tree.m_pData->FindChildByName("c2"), pLast);
    EXPECT_TRUE(tree.m_pData->IsNameRepeat("c2"));
    // Only inequality is checked because the number depends on the siblings: "c21" is free among 5
    // children but taken among 300.
    EXPECT_NE(tree.m_pData->GetUniqueName("c2"), "c2");
}

INSTANTIATE_TEST_SUITE_P(FewAndMany, RemovalOrderTest, ::testing::Values(5, 9, 300));

TEST(LookupTest, PathsSplitOnlyOnTrueSeparators)
{
    CTree tree;
    // "\x95\x5C" is one GBK character whose second byte is the separator's.
    std::string strTricky = std::string("a\x95\x5C", 3);
    CTestFold* pTricky = AddNode<CTestFold>(tree.m_pData, strTricky, "7");
    CTestFold* pInner = AddNode<CTestFold>(pTricky, "in", "8");
    AddNode<CTestFold>(tree.m_pData, "", "9");
    EXPECT_EQ(tree.m_doc.GetNodeItem(("Data\\" + strTricky + "\\in").c_str(), true), pInner);
    // The flag applies to the whole path: with false, "Data" is compared with indexes, and the
    // root's child has the index "1".
    EXPECT_EQ(tree.m_doc.GetNodeItem("Data\\7\\8", false), nullptr);
    EXPECT_EQ(tree.m_doc.GetNodeItem("1\\7\\8", false), pInner);
    EXPECT_EQ(tree.m_doc.GetNodeItem("Data", true), tree.m_pData);
    EXPECT_EQ(tree.m_doc.GetNodeItem("data", true), nullptr);  // exact bytes
    // Empty components name children with empty names; nothing is skipped.
    EXPECT_EQ(tree.m_doc.GetNodeItem("Data\\", true)->GetNodeIndex(), "9");
    // An empty path does not mean the root; it looks for a child with an empty name, and the root
    // has none.
    EXPECT_EQ(tree.m_doc.GetNodeItem("", true), nullptr);
    EXPECT_EQ(tree.m_doc.GetNodeItem("\\Data", true), nullptr);
    // The empty component leads to the child with index "9", which has no child "in". Merging the
    // two separators would not find it either, as "in" lies under the tricky name.
    EXPECT_EQ(tree.m_doc.GetNodeItem("Data\\\\in", true), nullptr);
    // An empty array, unlike an empty path, leaves no component to follow and gives the node
    // itself.
    CStringArray arrNone;
    EXPECT_EQ(tree.m_root.GetItemsByDir(arrNone, true), &tree.m_root);
}

TEST(UniqueTest, NamesAreNumberedFromOne)
{
    CTree tree;
    CXMLComposite* p = tree.m_pData;
    EXPECT_EQ(p->GetUniqueName("n"), "n");
    // With true a number is added even though the name is free. An empty name gets one without
    // being asked.
    EXPECT_EQ(p->GetUniqueName("n", true), "n1");
    EXPECT_EQ(p->GetUniqueName(""), "1");
    AddNode<CTestFold>(p, "n");
    AddNode<CTestFold>(p, "n1");
    EXPECT_EQ(p->GetUniqueName("n"), "n2");
    EXPECT_EQ(p->GetUniqueName("n", false), "n2");
    EXPECT_TRUE(p->IsNameRepeat("n1"));
    EXPECT_FALSE(p->IsNameRepeat("N1"));
}

TEST(UniqueTest, IndexFollowsTheLargestNumber)
{
    CTree tree;
    CXMLComposite* p = tree.m_pData;
    EXPECT_EQ(p->GetUniqueIndex(), "1");
    AddNode<CTestFold>(p, "a", "4");
    AddNode<CTestFold>(p, "b", "x9");
    AddNode<CTestFold>(p, "c", "007");
    // "007" counts as 7 and "x9" is not a number, so the largest is 7 and the next index is 8.
    EXPECT_EQ(p->GetUniqueIndex(), "8");
    EXPECT_TRUE(p->IsIndexRepeat("x9"));
    // Repeats are compared as text, so "x9" does not make "9" taken.
    EXPECT_FALSE(p->IsIndexRepeat("9"));
    AddNode<CTestFold>(p, "d", "999999999");
    AddNode<CTestFold>(p, "e", "1000000000");
    // The step from nine to ten digits shows that indexes are compared by value: as text,
    // "999999999" would be the larger.
    EXPECT_EQ(p->GetUniqueIndex(), "1000000001");
}

TEST(CloneTest, DeepSameClassNoParent)
{
    CTestRoot root;
    BuildSample(root);
    CXMLComposite* pData = static_cast<CXMLComposite*>(root.GetChildAt(0));
    CXMLBase* pCopy = pData->Clone();
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetParent(), nullptr);
    EXPECT_EQ(pCopy->GetRuntimeClass(), pData->GetRuntimeClass());
    EXPECT_EQ(Dump(pCopy), Dump(pData));
    delete pCopy;
    // CreateNew gives an empty node of the same class, where Clone also copies the children. The
    // caller frees either one.
    CObject* pNew = pData->CreateNew();
    EXPECT_EQ(static_cast<CXMLComposite*>(pNew)->GetChildCount(), 0);
    EXPECT_TRUE(pNew->IsKindOf(CTestFold::GetThisClass()));
    delete pNew;
}

TEST(CloneTest, CopyDataTakesFieldsNotChildren)
{
    CTestRoot root;
    BuildSample(root);
    CXMLComposite* pFold =
        static_cast<CXMLComposite*>(static_cast<CXMLComposite*>(root.GetChildAt(0))->GetChildAt(1));
    CXMLBase* pItem = pFold->GetChildAt(0);
    CTestItem target;
    EXPECT_FALSE(target.CopyData(nullptr));
    EXPECT_TRUE(target.CopyData(pItem));
    EXPECT_EQ(target.GetChildCount(), 0);
    EXPECT_EQ(target.GetParent(), nullptr);
    CString strText;
    EXPECT_TRUE(target.GetAttText("second", strText));
    EXPECT_EQ(strText, "plain");
    EXPECT_EQ(target.GetItemVal(), "plain");
}

TEST(PathTest, DirAndDirIndexFromTheOutermostAncestor)
{
    CTree tree;
    tree.m_root.SetNodeName("R");
    tree.m_root.SetNodeIndex("0");
    CTestFold* pA = AddNode<CTestFold>(tree.m_pData, "A", "5");
    // The path includes the outermost node's own name, while paths given to GetNodeItem start
    // below the root: "R\Data\A" here is "Data\A" there.
    EXPECT_EQ(pA->GetDir(""), "R\\Data\\A");
    EXPECT_EQ(pA->GetDir("t"), "R\\Data\\A\\t");
    EXPECT_EQ(pA->GetDirIndex(""), "0\\1\\5");
    EXPECT_EQ(tree.m_root.GetDir(""), "R");
}

TEST(PathTest, IndexArrayIsPreOrderWithLevels)
{
    CTree tree;
    CTestFold* pA = AddNode<CTestFold>(tree.m_pData, "A", "a");
    AddNode<CTestFold>(pA, "A1", "a1");
    AddNode<CTestFold>(tree.m_pData, "B", "b");
    CCpsIndexAry* pAry = tree.m_root.CreateIndexAry();
    ASSERT_NE(pAry, nullptr);
    std::string strSeen;
    for (int i = 0; i < pAry->GetSize(); ++i)
        strSeen += std::to_string(pAry->GetAt(i)->m_nLevel) + pAry->GetAt(i)->m_pNode->GetNodeName().Str() +
                   "=" + pAry->GetAt(i)->m_strIndex.Str() + " ";
    // The node asked is not listed itself; its children are level 1, and each node comes directly
    // before its own descendants.
    EXPECT_EQ(strSeen, "1Data=1 2A=a 3A1=a1 2B=b ");
    // The array holds pointers to entries that the caller must delete before the array. The nodes
    // they point to still belong to the tree.
    for (int i = pAry->GetSize() - 1; i >= 0; --i) delete pAry->GetAt(i);
    pAry->RemoveAll();
    delete pAry;
    CCpsIndexAry ary;
    // The number passed in is the level of the starting node, so its child A1 is entered at 4 + 1
    // = 5.
    EXPECT_EQ(pA->CreIndex(4, &ary), 1);
    EXPECT_EQ(ary.GetAt(0)->m_nLevel, 5);
    delete ary.GetAt(0);
    CTestFold empty;
    pAry = empty.CreateIndexAry();
    EXPECT_EQ(pAry->GetSize(), 0);
    delete pAry;
}

TEST(DocumentEditTest, CopyDeleteAndRename)
{
    CTree tree;
    CTestFold* pA = AddNode<CTestFold>(tree.m_pData, "A", "1");
    AddNode<CTestFold>(pA, "inner", "1");
    CTestFold* pB = AddNode<CTestFold>(tree.m_pData, "B", "2");
    AddNode<CTestFold>(pB, "A", "1");
    // An empty new name keeps the source's name, made unique in the target: B already has an "A",
    // so the copy becomes "A1". The return value is the name in use, and "" means that the source
    // or the target was not found.
    EXPECT_EQ(tree.m_doc.Copy("Data\\A", "Data\\B", ""), "A1");
    CXMLBase* pCopy = tree.m_doc.GetNodeItem("Data\\B\\A1\\inner", true);
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(tree.m_doc.GetNodeItem("Data\\B\\A1", true)->GetNodeIndex(), "2");  // its index was taken
    EXPECT_EQ(pB->GetChildAt(1), tree.m_doc.GetNodeItem("Data\\B\\A1", true));
    EXPECT_EQ(tree.m_doc.Copy("Data\\A", "Data\\A\\inner", "self"), "self");  // into its own subtree
    EXPECT_NE(tree.m_doc.GetNodeItem("Data\\A\\inner\\self\\inner", true), nullptr);
    EXPECT_EQ(tree.m_doc.Copy("Data\\none", "Data\\B", "x"), "");
    EXPECT_EQ(tree.m_doc.Copy("Data\\A", "Data\\none", "x"), "");

    EXPECT_TRUE(tree.m_doc.ReSetName("Data\\B", "C"));
    EXPECT_EQ(tree.m_doc.GetNodeItem("Data\\C", true), pB);
    EXPECT_FALSE(tree.m_doc.ReSetName("Data\\B", "D"));
    // This frees the node pB points to, so pB must not be used from here on.
    EXPECT_TRUE(tree.m_doc.Delete("Data\\C"));
    EXPECT_EQ(tree.m_doc.GetNodeItem("Data\\C", true), nullptr);
    EXPECT_FALSE(tree.m_doc.Delete("Data\\C"));
    EXPECT_FALSE(tree.m_doc.Delete(""));
}

}  // namespace
