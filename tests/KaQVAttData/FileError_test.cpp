// CIAttDataFile::GetLastError: why the facade's last open or save failed,
// from the facade's side alone.
#include <gtest/gtest.h>

#include <string>

#include "Reliability_Fixture.h"

namespace {

using reliability::CReliabilityTest;

// Makes opens and saves fail on purpose and pins the reason the facade then reports. The tests
// read that text through LastError and compare its fixed beginning with StartsWith, because the
// system's own wording behind it can differ between platforms. The text belongs to the last
// operation alone: a success empties it, and a new failure replaces it.
class FileErrorTest : public CReliabilityTest {
protected:
    static std::string LastError() { return KAQV::CIAttDataFile::GetLastError().Str(); }
    static bool StartsWith(const std::string& strText, const std::string& strStart)
    {
        // A strText shorter than strStart compares as unequal here and does not throw, because
        // position 0 is valid even in an empty string.
        return strText.compare(0, strStart.size(), strStart) == 0;
    }
};

TEST_F(FileErrorTest, MissingFileNamesTheFileAndTheSystemsReason)
{
    const std::string strPath = m_dir.File("missing.xml");
    EXPECT_FALSE(KAQV::CIAttDataFile::Open(CString(strPath)));
    const std::string strError = LastError();
    EXPECT_TRUE(StartsWith(strError, strPath + ": cannot be read: ")) << strError;
    // The 18 is the length of ": cannot be read: ", so a strictly longer text proves that a reason
    // follows the prefix.
    EXPECT_GT(strError.size(), strPath.size() + 18) << strError;
}

TEST_F(FileErrorTest, DamagedFileNamesLineAndColumn)
{
    // The third line breaks off inside an element: found where the file ends.
    const std::string strPath = m_dir.File(kaqvtest::Gbk("损坏.xml"));
    kaqvtest::WriteFile(strPath, "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<root>\n<node name=\"a\"");
    EXPECT_FALSE(KAQV::CIAttDataFile::Open(CString(strPath)));
    const std::string strError = LastError();
    // GBK, as the path was given.
    EXPECT_TRUE(StartsWith(strError, strPath + ": line 3, column ")) << kaqvtest::Escaped(strError);
}

TEST_F(FileErrorTest, SuccessAfterAFailureAnswersEmpty)
{
    EXPECT_FALSE(KAQV::CIAttDataFile::Open(CString(m_dir.File("missing.xml"))));
    ASSERT_FALSE(LastError().empty());
    LoadExample();
    EXPECT_EQ(LastError(), "");
    // A second failure puts a reason back, so that the empty answer after Save below comes from
    // Save itself and not from the load.
    EXPECT_FALSE(KAQV::CIAttDataFile::SaveAs(CString(m_dir.File("no-folder/p.xml"))));
    ASSERT_FALSE(LastError().empty());
    EXPECT_TRUE(KAQV::CIAttDataFile::Save());
    EXPECT_EQ(LastError(), "");
}

TEST_F(FileErrorTest, SaveWithoutAFileNameSaysSo)
{
    AddDataNode();
    EXPECT_FALSE(KAQV::CIAttDataFile::Save());
    EXPECT_TRUE(StartsWith(LastError(), "no file name")) << LastError();
}

TEST_F(FileErrorTest, FailedSaveAnswersItsOwnReasonNotTheOpensBefore)
{
    LoadExample();
    EXPECT_FALSE(KAQV::CIAttDataFile::Open(CString(m_dir.File("missing.xml"))));
    const std::string strTarget = m_dir.File("no-folder/p.xml");
    EXPECT_FALSE(KAQV::CIAttDataFile::SaveAs(CString(strTarget)));
    const std::string strError = LastError();
    EXPECT_TRUE(StartsWith(strError, strTarget + ": ")) << strError;
    EXPECT_EQ(strError.find("missing.xml"), std::string::npos) << strError;
    // The message box is shown as before; the reason is only asked for.
    EXPECT_EQ(attdatatest::Boxes().size(), 1u);
}

}  // namespace
