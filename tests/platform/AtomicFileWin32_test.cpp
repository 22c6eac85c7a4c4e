// File replacement on Windows: names split at '\' without cutting GBK
// characters, the old file's attributes kept, a read-only target left alone,
// and the same operations passing the fault seam as on POSIX.
#if defined(_WIN32)
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/TestUtil.h"

namespace {

using platform::CAtomicFile;
using platform::EFileOp;

struct PrefixCase {
    const char* pszName;
    std::string strTarget;
    std::string strStart;  // the folder and the name; a hash and ".tmp-" follow
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be shown as
// a dump of the struct's raw bytes.
void PrintTo(const PrefixCase& c, std::ostream* pOut) { *pOut << c.pszName; }

class TempPrefixWin32Test : public testing::TestWithParam<PrefixCase> {};

TEST_P(TempPrefixWin32Test, SitsBesideTheTarget)
{
    const std::string strPrefix = CAtomicFile::TempPrefix(GetParam().strTarget);
    const std::string& strStart = GetParam().strStart;
    // Must be an ASSERT: with a prefix shorter than strStart, the substr below would throw
    // std::out_of_range.
    ASSERT_EQ(strPrefix.substr(0, strStart.size()), strStart);
    const std::string strRest = strPrefix.substr(strStart.size());
    // A dot, 16 hash digits and the five characters of ".tmp-": 22 in all.
    ASSERT_EQ(strRest.size(), 1u + 16u + 5u) << strRest;
    EXPECT_EQ(strRest.front(), '.');
    // The search starts behind the leading dot, so 16 lowercase hex digits fill positions 1 to 16
    // and the first other character is the dot of ".tmp-" at 17. A capital digit would stop it
    // earlier.
    EXPECT_EQ(strRest.find_first_not_of("0123456789abcdef", 1), 17u) << strRest;
    EXPECT_EQ(strRest.substr(17), ".tmp-");
}

// The folder keeps its own spelling but is joined with '\', so "C:/d/a.xml" gives "C:/d\.a.xml"; a
// bare name gets ".\" in front. Each pszName becomes part of a test name, so it must be unique and
// hold just ASCII letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Names, TempPrefixWin32Test,
    testing::Values(PrefixCase{"Backslashes", "C:\\d\\a.xml", "C:\\d\\.a.xml"},
                    PrefixCase{"Slashes", "C:/d/a.xml", "C:/d\\.a.xml"},
                    PrefixCase{"DriveRoot", "C:\\a.xml", "C:\\.a.xml"},
                    PrefixCase{"NoFolder", "a.xml", ".\\.a.xml"},
                    // 0x81 0x5C is one GBK character whose second byte is '\'.
                    PrefixCase{"GbkTrailByteIsNoSeparator", "d\\\x81\x5C.xml", "d\\.\x81\x5C.xml"}),
    [](const testing::TestParamInfo<PrefixCase>& info) { return std::string(info.param.pszName); });

TEST(TempPrefixWin32, NamesSharingTheirFirstBytesGetTheirOwn)
{
    // The names differ only in their 231st byte, so a prefix built from a shortened name alone
    // would be the same for both.
    const std::string strShared(230, 's');
    EXPECT_NE(CAtomicFile::TempPrefix("C:\\d\\" + strShared + "a"),
              CAtomicFile::TempPrefix("C:\\d\\" + strShared + "b"));
}

class AtomicFileWin32Test : public testing::Test {
protected:
    void SetUp() override
    {
        m_strTarget = m_dir.File("project.xml");
        kaqvtest::WriteFile(m_strTarget, "old");
    }
    // Runs before m_dir is destroyed, also after a failed ASSERT. Windows refuses to delete a
    // read-only file, so the attributes are reset while the folder still exists.
    void TearDown() override
    {
        platform::SetFileFaultInjector(nullptr, nullptr);
        ::SetFileAttributesA(m_strTarget.c_str(), FILE_ATTRIBUTE_NORMAL);
    }

    bool Save(const std::string& strBytes)
    {
        CAtomicFile file;
        return file.Open(m_strTarget) && file.Write(strBytes.data(), strBytes.size()) && file.Commit();
    }

    // The order is whatever the directory gives, which is enough for comparing with a single
    // expected name.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> arr;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
            arr.push_back(entry.path().filename().string());
        return arr;
    }

    kaqvtest::CTempDir m_dir;
    std::string m_strTarget;
};

TEST_F(AtomicFileWin32Test, ReplacesTheFileAndKeepsItsHiddenAttribute)
{
    ASSERT_NE(::SetFileAttributesA(m_strTarget.c_str(), FILE_ATTRIBUTE_HIDDEN), FALSE);
    ASSERT_TRUE(Save("new"));
    EXPECT_EQ(kaqvtest::ReadFile(m_strTarget), "new");
    EXPECT_NE(::GetFileAttributesA(m_strTarget.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(Names(), std::vector<std::string>{"project.xml"});
}

TEST_F(AtomicFileWin32Test, ReadOnlyTargetIsLeftAsItWas)
{
    ASSERT_NE(::SetFileAttributesA(m_strTarget.c_str(), FILE_ATTRIBUTE_READONLY), FALSE);
    CAtomicFile file;
    EXPECT_FALSE(file.Open(m_strTarget));
    EXPECT_NE(file.GetError().find("read-only"), std::string::npos) << file.GetError();
    // After a refused Open, the later calls must fail too, so a caller that ignores the first
    // result still can't replace the file.
    EXPECT_FALSE(file.Write("new", 3));
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(kaqvtest::ReadFile(m_strTarget), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"project.xml"});
}

TEST_F(AtomicFileWin32Test, BinaryBytesArriveUnchanged)
{
    // The length is given because the constructor would otherwise stop at the '\0', after 8 bytes.
    // The literal is split because "\x1Ad" would be read as one hex escape. Text mode would alter
    // the line ends and take 0x1A as end of file.
    const std::string strBytes(
        "a\r\nb\nc\x1A"
        "d\0e",
        10);
    ASSERT_TRUE(Save(strBytes));
    EXPECT_EQ(kaqvtest::ReadFile(m_strTarget), strBytes);
}

std::vector<EFileOp> g_arrOps;

// Returning false lets the operation go ahead, so the save is only observed.
bool RecordOp(EFileOp eOp, int, void*)
{
    g_arrOps.push_back(eOp);
    return false;
}

TEST_F(AtomicFileWin32Test, PassesTheSameOperationsThroughTheSeam)
{
    g_arrOps.clear();
    platform::SetFileFaultInjector(&RecordOp, nullptr);
    ASSERT_TRUE(Save("new"));
    // Sync and Close come before Rename, so the target's name never passes to data still being
    // written; the comparison also fails on an extra or repeated operation.
    const std::vector<EFileOp> arrExpected = {EFileOp::Open,   EFileOp::Chmod,  EFileOp::Write,
                                              EFileOp::Sync,   EFileOp::Close,  EFileOp::OpenDir,
                                              EFileOp::Rename, EFileOp::SyncDir};
    EXPECT_EQ(g_arrOps, arrExpected);
}

}  // namespace
#endif  // _WIN32
