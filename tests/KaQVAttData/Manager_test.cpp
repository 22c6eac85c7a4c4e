// The manager's life and the file operations, through the manager and
// through the file facade (which must behave exactly alike).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "AttDataFixture.h"

namespace {

using attdatatest::AddNode;
using attdatatest::Boxes;

// The same operation through the manager or the facade.
struct CFileApi {
    const char* m_pszLabel;
    // Plain function pointers: the static facade functions fit directly, and the manager's methods
    // go through lambdas without captures.
    bool (*m_pfnOpen)(CString);
    bool (*m_pfnSave)();
    bool (*m_pfnSaveAs)(CString);
};

// Makes a failing case print its label instead of the raw bytes of the struct.
void PrintTo(const CFileApi& c, std::ostream* pOut) { *pOut << c.m_pszLabel; }

// The manager lambdas fetch the instance on each call and never keep it, so they still reach the
// current manager after ResetManager has replaced it.
const CFileApi kApis[] = {
    {"Manager", [](CString s) { return CAttDataMng::instance()->Open(s); },
     [] { return CAttDataMng::instance()->Save(); },
     [](CString s) { return CAttDataMng::instance()->SaveAs(s); }},
    {"Facade", &KAQV::CIAttDataFile::Open, &KAQV::CIAttDataFile::Save, &KAQV::CIAttDataFile::SaveAs},
};

// Each TEST_P below runs once per row of kApis, with its own fixture object and temporary folder,
// so both ways in meet the same expectations.
class FileApiTest : public attdatatest::CAttDataTest, public ::testing::WithParamInterface<CFileApi> {
protected:
    // A writable copy of the example project in the test's folder.
    std::string CopyProject(const std::string& strName = "project.xml")
    {
        const std::string strPath = m_dir.File(strName);
        // The tests change permissions, overwrite the file or replace it by a folder, so they work
        // on a copy and leave the shared example as it is.
        kaqvtest::WriteFile(strPath, kaqvtest::ReadFile(kaqvtest::SourcePath("examples/project.xml")));
        return strPath;
    }
    static std::string SaveFailedText(const std::string& strPath)
    {
        // Only the fixed words are converted to GBK. The path is inserted byte for byte as it was
        // passed to the call.
        return kaqvtest::Gbk("保存") + strPath + kaqvtest::Gbk("失败!");
    }

    kaqvtest::CTempDir m_dir;
};

// A document without a file name makes Save return false without a box. The box is expected only
// when a write to a known path fails.
TEST_P(FileApiTest, SaveBeforeAnyOpenFailsSilently)
{
    EXPECT_FALSE(GetParam().m_pfnSave());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(Mng()->GetTopXML()->GetFileName().IsEmpty());
}

TEST_P(FileApiTest, OpenReadsTheTreeIntoTheSameRoot)
{
    // Taken before the file is opened, to show that loading fills the existing root; pointers to
    // it held elsewhere stay usable.
    CAttDataRoot* pRoot = Root();
    const std::string strPath = CopyProject();
    ASSERT_TRUE(GetParam().m_pfnOpen(CString(strPath)));
    EXPECT_EQ(Root(), pRoot);
    ASSERT_NE(Mng()->GetDataNode(), nullptr);
    EXPECT_EQ(Mng()->GetDataNode()->GetNodeName(), CString(kaqvtest::Gbk("构件数据")));
    EXPECT_TRUE(Boxes().empty());
}

TEST_P(FileApiTest, FailedOpenShowsNothing)
{
    EXPECT_FALSE(GetParam().m_pfnOpen(CString(m_dir.File("missing.xml"))));
    // This path exists but is a folder, so the failure comes from reading and not from a missing
    // name.
    EXPECT_FALSE(GetParam().m_pfnOpen(CString(m_dir.Path().string())));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Root()->GetChildCount(), 0);
}

TEST_P(FileApiTest, SaveClearsReadOnlyAndWrites)
{
    const std::string strPath = CopyProject();
    ASSERT_TRUE(GetParam().m_pfnOpen(CString(strPath)));
    // The changed name proves that the save wrote the file: the copied project would still be
    // there if only the flag had been cleared.
    Mng()->GetDataNode()->SetNodeName("Renamed");
    ASSERT_EQ(::chmod(strPath.c_str(), 0444), 0);

    EXPECT_TRUE(GetParam().m_pfnSave());
    struct stat st {};
    ASSERT_EQ(::stat(strPath.c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IWUSR, 0u) << "read-only flag not cleared";
    EXPECT_NE(kaqvtest::ReadFile(strPath).find("\"Renamed\""), std::string::npos);
    EXPECT_TRUE(Boxes().empty());
}

TEST_P(FileApiTest, FailedSaveShowsOneBoxWithTheFileName)
{
    const std::string strPath = CopyProject();
    ASSERT_TRUE(GetParam().m_pfnOpen(CString(strPath)));
    // The file is replaced by a folder: it can no longer be written.
    std::filesystem::remove(strPath);
    // A folder under the file's name stops the write even for a user whom file permissions do not
    // hold back, and clearing the read-only flag cannot help.
    std::filesystem::create_directory(strPath);

    EXPECT_FALSE(GetParam().m_pfnSave());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], SaveFailedText(strPath));
    // The failed save must not have removed the folder to make room for the file.
    EXPECT_TRUE(std::filesystem::is_directory(strPath));
}

TEST_P(FileApiTest, SaveAsToAnUnwritablePathShowsOneBoxAndWritesNothing)
{
    // The parent folder does not exist. The check for an empty directory at the end also shows
    // that SaveAs did not create it.
    const std::string strPath = m_dir.File("no-such-folder") + "/" + kaqvtest::Gbk("工程.xml");
    EXPECT_FALSE(GetParam().m_pfnSaveAs(CString(strPath)));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], SaveFailedText(strPath));
    EXPECT_TRUE(std::filesystem::is_empty(m_dir.Path()));
}

// The path is text of the message, never its format.
TEST_P(FileApiTest, SaveAsMessageKeepsPercentSignsOfThePath)
{
    // Used as a format, %s, %d and %n would be replaced or would access arguments that were never
    // passed. The message has to contain them unchanged.
    const std::string strPath = m_dir.File("missing") + "/%s%d%n.xml";
    EXPECT_FALSE(GetParam().m_pfnSaveAs(CString(strPath)));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], SaveFailedText(strPath));
}

TEST_P(FileApiTest, SaveAsWritesAFileThatOpensAgain)
{
    AddNode<KAQV::CAttDataItem>(*AddDataNode("Data"), "Q-1");
    const std::string strPath = m_dir.File("new.xml");
    ASSERT_TRUE(GetParam().m_pfnSaveAs(CString(strPath)));
    EXPECT_TRUE(Boxes().empty());

    // The tree in memory is dropped first, so that Q-1 can be found again only if it was read from
    // the file.
    ResetManager();
    ASSERT_TRUE(GetParam().m_pfnOpen(CString(strPath)));
    EXPECT_NE(Mng()->GetDataItem("Q-1"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Apis, FileApiTest, ::testing::ValuesIn(kApis),
                         [](const auto& info) { return std::string(info.param.m_pszLabel); });

class ManagerTest : public attdatatest::CAttDataTest {};

TEST_F(ManagerTest, DeleteInstTwiceThenInstanceGivesANewEmptyManager)
{
    AddDataNode();
    kaqvtest::CTempDir dir;
    // Saving before the deletion ties the old document to a file. The empty file name and the
    // failing Save at the end then show that the new manager took nothing over.
    ASSERT_TRUE(Mng()->SaveAs(CString(dir.File("a.xml"))));

    CAttDataMng::DeleteInst();
    EXPECT_EQ(CAttDataMng::_instObj, nullptr);
    // The second call meets a null _instObj and has to leave it null.
    CAttDataMng::DeleteInst();
    EXPECT_EQ(CAttDataMng::_instObj, nullptr);

    CAttDataMng* pNew = CAttDataMng::instance();
    ASSERT_NE(pNew, nullptr);
    EXPECT_EQ(CAttDataMng::_instObj, pNew);
    EXPECT_EQ(pNew->GetBuild()->GetChildCount(), 0);
    EXPECT_EQ(pNew->GetDataNode(), nullptr);
    // A new document: it knows no file.
    EXPECT_TRUE(pNew->GetTopXML()->GetFileName().IsEmpty());
    EXPECT_FALSE(pNew->Save());
}

TEST_F(ManagerTest, InstanceAnswersTheSameManager)
{
    EXPECT_EQ(CAttDataMng::instance(), CAttDataMng::instance());
    EXPECT_EQ(CAttDataMng::instance(), CAttDataMng::_instObj);
}

TEST_F(ManagerTest, DocumentIsCreatedOnceAndBoundToTheRoot)
{
    // Both calls must answer one document, and its top must be the manager's root. Otherwise
    // opening a file would fill a different tree from the one that callers read.
    CTopXML* pTopXML = Mng()->GetTopXML();
    ASSERT_NE(pTopXML, nullptr);
    EXPECT_EQ(Mng()->GetTopXML(), pTopXML);
    EXPECT_EQ(pTopXML->GetTop(), Root());
}

TEST_F(ManagerTest, BuildIsTheSameRootBeforeTheDocumentExists)
{
    // The root is read once before GetTopXML and once after it, so setting up the document must
    // not exchange the root that a caller already holds.
    CAttDataRoot* pRoot = Mng()->GetBuild();
    EXPECT_EQ(pRoot->GetRuntimeClass(), CAttDataRoot::GetThisClass());
    Mng()->GetTopXML();
    EXPECT_EQ(Mng()->GetBuild(), pRoot);
}

}  // namespace
