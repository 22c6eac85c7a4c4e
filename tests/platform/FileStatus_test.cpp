// File status: times and attributes read and applied again. Permission bits
// are checked directly, since the tests may run as root (who may write to
// any file, read-only or not). The Windows form has its own tests in
// FileStatusWin32_test.cpp.
#include "platform/FileStatus.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
// Checks that CFile::GetStatus and CFile::SetStatus carry times, size, read-only state and the
// folder flag to and from a POSIX file system; on Windows a single skipped test stands in for
// them. Each test starts from a small file whose times were set to a known past value. The file is
// prepared with chmod and utimensat and mostly inspected with stat, so an error in CFile cannot
// hide itself. The usual path is to read a status, change one field, apply it and look at the file
// again.
TEST(FileStatusTest, PosixPermissionBitsAndTimes)
{
    GTEST_SKIP()
        << "POSIX permission bits and nanosecond times; Windows attributes are tested in FileStatusWin32Test";
}
#else
#include <sys/stat.h>

#include <fcntl.h>

#include <string>

#include "FileStatusFixture.h"
#include "common/TestUtil.h"

namespace {

using filestatustest::CStatusFileTest;
using filestatustest::SameTime;

// A past time with nanoseconds, so that a write-back that rounds or touches
// the file shows.
constexpr timespec kOldTime{978307200, 123456789};  // 2001-01-01

// The word struct is needed in front of the type, because the function stat has the same name and
// hides it. After a failed call the zeroed struct is returned and the failure is already recorded.
struct stat StatOf(const std::string& strPath)
{
    struct stat st {};
    EXPECT_EQ(stat(strPath.c_str(), &st), 0) << strPath;
    return st;
}

// Gives the file of the base fixture kOldTime, after the base step has created it.
class FileStatusTest : public CStatusFileTest {
protected:
    void SetUp() override
    {
        CStatusFileTest::SetUp();
        // The first entry is the access time, the second the modification time.
        const timespec arrTimes[2] = {kOldTime, kOldTime};
        ASSERT_EQ(utimensat(AT_FDCWD, m_strFile.c_str(), arrTimes, 0), 0);
    }

    // Mode 0444 leaves read permission for everyone and write permission for nobody, the owner
    // included.
    void MakeReadOnly() { ASSERT_EQ(chmod(m_strFile.c_str(), 0444), 0); }
};

// m_ctime is not compared here: utimensat sets only the access and modification times.
TEST_F(FileStatusTest, ReadsTimesSizeAndAttributes)
{
    CFileStatus status;
    ASSERT_TRUE(CFile::GetStatus(m_strFile.c_str(), status));
    EXPECT_TRUE(SameTime(status.m_mtime, kOldTime));
    EXPECT_TRUE(SameTime(status.m_atime, kOldTime));
    EXPECT_EQ(status.m_size, 4u);
    EXPECT_EQ(status.m_attribute & CFile::readOnly, 0);
    EXPECT_EQ(status.m_attribute & CFile::directory, 0);
}

// Read-only follows from the missing owner write bit, not from an attempt to open the file for
// writing, which root would pass.
TEST_F(FileStatusTest, ReadOnlyMeansNoOwnerWritePermission)
{
    MakeReadOnly();
    CFileStatus status;
    ASSERT_TRUE(CFile::GetStatus(m_strFile.c_str(), status));
    EXPECT_NE(status.m_attribute & CFile::readOnly, 0);
}

// Starting from 0444, only the owner write bit may be added. The expected mode is 0644, and
// masking out S_IWUSR (0200) must give 0444 again.
TEST_F(FileStatusTest, ClearingReadOnlyMakesWritableAndKeepsTheTimes)
{
    MakeReadOnly();
    ClearAttributes();

    const struct stat st = StatOf(m_strFile);
    EXPECT_NE(st.st_mode & S_IWUSR, 0u);
    EXPECT_EQ(st.st_mode & 0777 & ~S_IWUSR, 0444u) << "other permission bits changed";
    EXPECT_TRUE(SameTime(st.st_mtim, kOldTime)) << st.st_mtim.tv_sec << "." << st.st_mtim.tv_nsec;

    // Reads the status once more, so that GetStatus must agree with the mode stat reported.
    CFileStatus statusAfter;
    ASSERT_TRUE(CFile::GetStatus(m_strFile.c_str(), statusAfter));
    EXPECT_EQ(statusAfter.m_attribute & CFile::readOnly, 0);
}

TEST_F(FileStatusTest, SettingReadOnlyRemovesWritePermission)
{
    CFileStatus status;
    ASSERT_TRUE(CFile::GetStatus(m_strFile.c_str(), status));
    status.m_attribute = CFile::readOnly;
    ASSERT_TRUE(CFile::SetStatus(m_strFile.c_str(), status));
    // Only the owner bit is checked; nothing is said here about the write bits of group and
    // others.
    EXPECT_EQ(StatOf(m_strFile).st_mode & S_IWUSR, 0u);
}

TEST_F(FileStatusTest, AppliesTheTimesOfTheStatus)
{
    CFileStatus status;
    ASSERT_TRUE(CFile::GetStatus(m_strFile.c_str(), status));
    // The 5 ns would vanish if the time passed through microseconds or 100 ns ticks.
    status.m_mtime = {1262304000, 5};  // 2010-01-01
    ASSERT_TRUE(CFile::SetStatus(m_strFile.c_str(), status));
    EXPECT_TRUE(SameTime(StatOf(m_strFile).st_mtim, status.m_mtime));
}

// The round trip through read-only and back must not truncate or rewrite the file.
TEST_F(FileStatusTest, ContentIsUntouched)
{
    MakeReadOnly();
    ClearAttributes();
    EXPECT_EQ(kaqvtest::ReadFile(m_strFile), "<x/>");
}

TEST_F(FileStatusTest, FolderHasTheDirectoryAttribute)
{
    CFileStatus status;
    ASSERT_TRUE(CFile::GetStatus(m_dir.Path().string().c_str(), status));
    EXPECT_NE(status.m_attribute & CFile::directory, 0);
}

TEST_F(FileStatusTest, MissingFileAnswersFalse)
{
    const std::string strMissing = m_dir.File("missing.xml");
    CFileStatus status;
    EXPECT_FALSE(CFile::GetStatus(strMissing.c_str(), status));
    EXPECT_FALSE(CFile::GetStatus(nullptr, status));
    EXPECT_FALSE(CFile::GetStatus("", status));

    // The calls above failed, so the status is filled from a real file before it is applied to
    // paths that must be refused.
    ASSERT_TRUE(CFile::GetStatus(m_strFile.c_str(), status));
    EXPECT_FALSE(CFile::SetStatus(strMissing.c_str(), status));
    EXPECT_FALSE(CFile::SetStatus(nullptr, status));
    // SetStatus must not create the file on its way to failing.
    EXPECT_FALSE(std::filesystem::exists(strMissing)) << "SetStatus created the file";
}

}  // namespace
#endif  // !_WIN32
