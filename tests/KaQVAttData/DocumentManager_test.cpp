// Managers of documents of their own beside the process-wide one: each keeps
// its tree, its file and its project header, and its edits touch nothing else.
#include <memory>
#include <string>

#include "AttDataFixture.h"

namespace {

using attdatatest::CAttDataTest;
using kaqvtest::Gbk;

using MngPtr = std::unique_ptr<CAttDataMng>;

class DocumentManagerTest : public CAttDataTest {
protected:
    // Checks with EXPECT_ because gtest's fatal ASSERT_ needs a function returning void. A failed
    // open therefore marks the test failed but still hands back the manager.
    static MngPtr Opened(const std::string& strPath)
    {
        MngPtr pMng(CAttDataMng::CreateForDocument());
        EXPECT_NE(pMng, nullptr);
        EXPECT_TRUE(pMng->Open(CString(strPath))) << strPath;
        return pMng;
    }
    static std::string Example() { return kaqvtest::SourcePath("examples/project.xml"); }
    // The example with another region in its header.
    std::string OtherRegion()
    {
        std::string strText = kaqvtest::ReadFile(Example());
        const std::string strOld = Gbk("\"北京\"");
        // Works on GBK bytes and changes the first match only. The quotes make it match a whole
        // value. Without a match, find gives npos and replace throws std::out_of_range, which
        // fails the test.
        strText.replace(strText.find(strOld), strOld.size(), Gbk("\"上海\""));
        std::string strPath = m_dir.File("other.xml");
        kaqvtest::WriteFile(strPath, strText);
        return strPath;
    }
    // Takes strPath in UTF-8 and converts it here, so callers pass kWallItem as it is.
    static std::string AttVal(CAttDataMng& mng, const std::string& strPath, const char* pszKey)
    {
        CString strVal;
        EXPECT_TRUE(mng.GetAttVal(CString(Gbk(strPath)), CString(pszKey), strVal)) << strPath;
        return strVal.Str();
    }

    // A member, so that files written by a helper outlast it; gtest builds a new fixture object
    // for each test.
    kaqvtest::CTempDir m_dir;
};

const char* const kWallItem = "墙\\混凝土墙\\Q-1";

TEST_F(DocumentManagerTest, IsNotTheProcessWideManager)
{
    MngPtr pMng(CAttDataMng::CreateForDocument());
    ASSERT_NE(pMng, nullptr);
    EXPECT_NE(pMng.get(), CAttDataMng::instance());
    EXPECT_NE(pMng->GetBuild(), CAttDataMng::instance()->GetBuild());
}

TEST_F(DocumentManagerTest, FacadesDoNotSeeADocumentsTree)
{
    // The process-wide manager still has the empty tree from SetUp, so a facade that found the
    // item could only have looked into this document.
    MngPtr pMng = Opened(Example());
    EXPECT_NE(pMng->GetDataItem(CString(Gbk(kWallItem))), nullptr);
    EXPECT_FALSE(KAQV::CIAttData::IsExistNode(CString(Gbk(kWallItem))));
}

TEST_F(DocumentManagerTest, EditsOfOneDocumentLeaveTheOthersAsTheyWere)
{
    // Three trees are read from the same file, so the 250 expected below is the file's own value
    // wherever the edit to 300 did not reach.
    ASSERT_TRUE(KAQV::CIAttDataFile::Open(CString(Example())));
    MngPtr pFirst = Opened(Example());
    MngPtr pSecond = Opened(Example());
    ASSERT_TRUE(pFirst->SetAttVal(CString(Gbk(kWallItem)), CString("THICK"), CString("300")));
    ASSERT_TRUE(pFirst->Delete(CString(Gbk("柱"))));
    EXPECT_EQ(AttVal(*pFirst, kWallItem, "THICK"), "300");
    EXPECT_EQ(AttVal(*pSecond, kWallItem, "THICK"), "250");
    EXPECT_NE(pSecond->GetAttItem(CString(Gbk("柱"))), nullptr);
    EXPECT_EQ(AttVal(*Mng(), kWallItem, "THICK"), "250");
    EXPECT_TRUE(KAQV::CIAttData::IsExistNode(CString(Gbk("柱"))));
}

TEST_F(DocumentManagerTest, EachDocumentKeepsTheHeaderOfItsFile)
{
    ASSERT_TRUE(KAQV::CIAttDataFile::Open(CString(Example())));
    MngPtr pOther = Opened(OtherRegion());
    EXPECT_EQ(pOther->GetHeader().GetArea().Str(), Gbk("上海"));
    // The other file was opened last; a header shared between managers would now show its region
    // here.
    EXPECT_EQ(ISglComPar::Instance()->GetArea().Str(), Gbk("北京"));
    EXPECT_EQ(Mng()->GetHeader().GetArea().Str(), Gbk("北京"));
}

TEST_F(DocumentManagerTest, SaveWritesTheDocumentsHeaderAndLeavesTheProcessWideOne)
{
    ASSERT_TRUE(KAQV::CIAttDataFile::Open(CString(Example())));
    MngPtr pOther = Opened(OtherRegion());
    const std::string strSaved = m_dir.File("saved.xml");
    ASSERT_TRUE(pOther->SaveAs(CString(strSaved)));
    EXPECT_EQ(ISglComPar::Instance()->GetArea().Str(), Gbk("北京"));
    // A further manager reads the file back, so the values come from disk and not from pOther's
    // memory. The code checked last was not altered by OtherRegion and must survive the round
    // trip.
    MngPtr pReread = Opened(strSaved);
    EXPECT_EQ(pReread->GetHeader().GetArea().Str(), Gbk("上海"));
    EXPECT_EQ(pReread->GetHeader().GetQDCode_QD().Str(), "010101001");
}

TEST_F(DocumentManagerTest, RefusedFileKeepsTheHeaderAndTheTree)
{
    MngPtr pOther = Opened(OtherRegion());
    const std::string strBad = m_dir.File("bad.xml");
    // The tag is never closed, so parsing fails after the manager already holds a good document.
    kaqvtest::WriteFile(strBad, "<?xml version=\"1.0\"?><node");
    EXPECT_FALSE(pOther->Open(CString(strBad)));
    EXPECT_EQ(pOther->GetHeader().GetArea().Str(), Gbk("上海"));
    EXPECT_NE(pOther->GetDataItem(CString(Gbk(kWallItem))), nullptr);
}

TEST_F(DocumentManagerTest, AddAndRenameMakeNamesUniqueInTheDocument)
{
    MngPtr pMng = Opened(Example());
    const CString strFolder(Gbk("墙\\混凝土墙"));
    // The order of these calls matters: a taken name gets a number appended, so Q-1 becomes Q-11.
    // That result is then taken too, which makes the rename give Q-12 and the last query Q-13.
    EXPECT_EQ(pMng->AddNewItem(strFolder, CString("Q-1"), false).Str(), "Q-11");
    EXPECT_EQ(pMng->ReSetName(CString(Gbk("墙\\混凝土墙\\Q-2")), CString("Q-1")).Str(), "Q-12");
    EXPECT_EQ(pMng->GetUniqueName(strFolder, CString("Q-1")).Str(), "Q-13");
    EXPECT_FALSE(KAQV::CIAttData::IsExistNode(CString(Gbk("墙\\混凝土墙\\Q-11"))));
}

TEST_F(DocumentManagerTest, MoveTakesTheSubtreeAndLeavesNoSource)
{
    MngPtr pMng = Opened(Example());
    CString strMoved = pMng->Move(CString(Gbk(kWallItem)), CString(Gbk("柱")), CString());
    // The result is the node's new name, not its path; Q-1 is free in the target folder and stays.
    EXPECT_EQ(strMoved.Str(), "Q-1");
    EXPECT_EQ(pMng->GetDataItem(CString(Gbk(kWallItem))), nullptr);
    EXPECT_EQ(AttVal(*pMng, "柱\\Q-1", "THICK"), "250");
}

TEST_F(DocumentManagerTest, MoveWithinItsOwnFolderKeepsTheMovedCopy)
{
    MngPtr pMng = Opened(Example());
    CString strMoved = pMng->Move(CString(Gbk(kWallItem)), CString(Gbk("墙\\混凝土墙")), CString());
    // The source still holds Q-1 when the copy is named, hence Q-11. Removal must then hit the
    // source and not the copy.
    EXPECT_EQ(strMoved.Str(), "Q-11");
    EXPECT_EQ(pMng->GetDataItem(CString(Gbk(kWallItem))), nullptr);
    EXPECT_EQ(AttVal(*pMng, "墙\\混凝土墙\\Q-11", "THICK"), "250");
}

TEST_F(DocumentManagerTest, MoveIntoItselfOrOfTheDataNodeChangesNothing)
{
    MngPtr pMng = Opened(Example());
    // An empty result means refusal. The four cases are a target below the source, the source
    // itself, the data node as source, and a source that does not exist.
    EXPECT_TRUE(pMng->Move(CString(Gbk("墙")), CString(Gbk("墙\\混凝土墙")), CString()).IsEmpty());
    EXPECT_TRUE(pMng->Move(CString(Gbk("墙")), CString(Gbk("墙")), CString()).IsEmpty());
    EXPECT_TRUE(pMng->Move(CString(), CString(Gbk("墙")), CString()).IsEmpty());
    EXPECT_TRUE(pMng->Move(CString(Gbk("无此")), CString(Gbk("墙")), CString()).IsEmpty());
    EXPECT_NE(pMng->GetDataItem(CString(Gbk(kWallItem))), nullptr);
}

// Set only through the process-wide manager's setter, so that a test sees the calls.
int g_nCalls = 0;
void CountCall(const CString&) { ++g_nCalls; }

TEST_F(DocumentManagerTest, OnlyTheProcessWideManagersChangesReachTheCallback)
{
    ASSERT_TRUE(KAQV::CIAttDataFile::Open(CString(Example())));
    MngPtr pMng = Opened(Example());
    g_nCalls = 0;
    // Installed after both files are open, so that only the two edits below can count.
    KAQV::CInterItem::m_pSetMarkAftAttChg = &CountCall;
    EXPECT_TRUE(pMng->SetAttVal(CString(Gbk(kWallItem)), CString("THICK"), CString("1")));
    EXPECT_EQ(g_nCalls, 0);
    EXPECT_TRUE(KAQV::CInterItem::SetAttVal(CString(Gbk(kWallItem)), CString("THICK"), CString("2")));
    EXPECT_EQ(g_nCalls, 1);
    // The pointer is static and this fixture's TearDown does not reset it. The checks above are
    // EXPECT_, so a failing one still reaches this line.
    KAQV::CInterItem::m_pSetMarkAftAttChg = nullptr;
}

TEST_F(DocumentManagerTest, AttributeOfAMissingKeyOrItemIsRefused)
{
    MngPtr pMng = Opened(Example());
    // Filled beforehand to show that a failed lookup empties the output instead of leaving the old
    // text.
    CString strVal("kept");
    EXPECT_FALSE(pMng->GetAttVal(CString(Gbk(kWallItem)), CString("NO_SUCH"), strVal));
    EXPECT_TRUE(strVal.IsEmpty());
    // This path names a folder above the wall item, not an item, so even a key that the item has
    // is refused.
    EXPECT_FALSE(pMng->SetAttVal(CString(Gbk("墙")), CString("THICK"), CString("1")));
}

}  // namespace
