// Deep trees: nothing recurses, so depth costs no stack.
#include <gtest/gtest.h>

#include "TrelisTestNodes.h"
#include "common/TestUtil.h"

using namespace trelistest;

namespace {

// Takes chains of nested nodes up to the depth limit of a file and far beyond it. A chain at the
// limit must save and read back equal, and one level more must be refused on opening. A much
// deeper tree can still be cloned and destroyed in memory, so the limit applies to files and not
// to trees.
constexpr int kFileLimit = 10000;  // levels a file may hold, the root included

TEST(DeepTreeTest, DeepestSavableTreeRoundTrips)
{
    kaqvtest::CTempDir dir;
    CTestRoot root;
    // 9999 levels below the root and the root itself make exactly 10000.
    CXMLComposite* pDeepest = BuildChain(&root, kFileLimit - 1);
    pDeepest->SetAttText("at", "the bottom");
    CTopXML doc(&root);
    ASSERT_TRUE(doc.SaveXMLData(dir.File("deep.xml").c_str())) << doc.GetLastError().Str();
    // Indentation has a bound: the file grows linearly with depth.
    EXPECT_LT(kaqvtest::ReadFile(dir.File("deep.xml")).size(), 100u * kFileLimit);

    CTestRoot reread;
    CTopXML doc2(&reread);
    ASSERT_TRUE(doc2.InitXMLData(dir.File("deep.xml").c_str(), false)) << doc2.GetLastError().Str();
    EXPECT_EQ(Dump(&root), Dump(&reread));
}

TEST(DeepTreeTest, VeryDeepTreeIsClonedDestroyedAndRefusedBySave)
{
    kaqvtest::CTempDir dir;
    CTestRoot root;
    BuildChain(&root, 100000);
    CXMLBase* pCopy = root.Clone();
    ASSERT_NE(pCopy, nullptr);
    CCpsIndexAry* pAry = static_cast<CXMLComposite*>(pCopy)->CreateIndexAry();
    EXPECT_EQ(pAry->GetSize(), 100000);
    // The root is not listed and levels count from 1, so the last entry, 99999, is at level
    // 100000.
    EXPECT_EQ(pAry->GetAt(99999)->m_nLevel, 100000);
    // Deleting the array does not delete its entries, so they go first.
    for (int i = 0; i < pAry->GetSize(); ++i) delete pAry->GetAt(i);
    delete pAry;
    delete pCopy;
    CTopXML doc(&root);
    EXPECT_FALSE(doc.SaveXMLData(dir.File("deep.xml").c_str()));
    // A refused save must not leave a partial file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.File("deep.xml")));
}

TEST(DeepTreeTest, TooDeepAFileFailsCleanly)
{
    kaqvtest::CTempDir dir;
    std::string strFile = "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<node format=\"1\" class=\"TT_ROOT\">";
    // Runs 10000 times; with the root that makes 10001 levels, one too many.
    for (int i = 1; i < kFileLimit + 1; ++i) strFile += "<node>";
    for (int i = 1; i < kFileLimit + 1; ++i) strFile += "</node>";
    strFile += "</node>\n";
    kaqvtest::WriteFile(dir.File("too-deep.xml"), strFile);
    CTestRoot root;
    root.SetNodeName("kept");
    CTopXML doc(&root);
    EXPECT_FALSE(doc.InitXMLData(dir.File("too-deep.xml").c_str(), false));
    EXPECT_NE(doc.GetLastError().Str().find("deeper than 10000"), std::string::npos)
        << doc.GetLastError().Str();
    EXPECT_EQ(root.GetNodeName(), "kept");
    EXPECT_EQ(root.GetChildCount(), 0);
}

}  // namespace
