// File status on Windows: the file's own attribute bits and file times, checked
// through the Win32 calls directly.
#if defined(_WIN32)
#include "platform/FileStatus.h"

#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <string>

#include "FileStatusFixture.h"
#include "common/TestUtil.h"

namespace {

using filestatustest::CStatusFileTest;
using filestatustest::SameTime;

// A past time in whole 100-nanosecond ticks (what Windows keeps), so that a
// write-back that rounds or touches the file shows.
constexpr timespec kOldTime{978307200, 123456700};  // 2001-01-01
// Ticks of 100 nanoseconds between the FILETIME epoch of 1601 and the Unix epoch of 1970;
// ToFiletime adds them to move a timespec onto the Windows scale.
constexpr std::uint64_t kTicksTo1970 = 116444736000000000ull;

// Builds the tick count in 64 bits and splits it into the two 32-bit halves of a FILETIME. For
// kOldTime, 978307200 s gives 9783072000000000 ticks and 123456700 ns gives 1234567, so with the
// epoch offset n is 126227808001234567. Nanoseconds below a full tick are cut off, so expected
// times should be multiples of 100 ns.
FILETIME ToFiletime(const timespec& ts)
{
    std::uint64_t n = kTicksTo1970 + static_cast<std::uint64_t>(ts.tv_sec) * 10000000ull +
                      static_cast<std::uint64_t>(ts.tv_nsec) / 100;
    return FILETIME{static_cast<DWORD>(n & 0xFFFFFFFFu), static_cast<DWORD>(n >> 32)};
}

// The system sets the archive bit of a written file on its own (wine on every
// file), so the checks look at the bits a caller sets.
constexpr DWORD kCallerBits = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// On failure GetFileAttributesA returns a value with all bits set. The mask then leaves all three
// caller bits, which equals neither 0 nor read-only alone, so the comparisons in these tests still
// fail.
DWORD AttributesOf(const std::string& strPath) { return ::GetFileAttributesA(strPath.c_str()) & kCallerBits; }

// Uses EXPECT because an ASSERT cannot return from a function with a value; after a failure the
// caller gets the zero time of the initialised struct.
FILETIME WriteTimeOf(const std::string& strPath)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    EXPECT_NE(::GetFileAttributesExA(strPath.c_str(), GetFileExInfoStandard, &data), FALSE) << strPath;
    return data.ftLastWriteTime;
}

bool SameFiletime(const FILETIME& a, const FILETIME& b)
{
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// Adds a known old time to the file of the base fixture, and helpers that go to Win32 directly, so
// that CFile is not checked by means of itself.
class FileStatusWin32Test : public CStatusFileTest {
protected:
    void SetUp() override
    {
        // The base step creates the file, and OPEN_EXISTING below needs it to be there.
        CStatusFileTest::SetUp();
        HANDLE h =
            ::CreateFileA(m_strFile.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        const FILETIME ft = ToFiletime(kOldTime);
        // EXPECT instead of ASSERT, so that the handle is closed even when this fails. The three
        // arguments are creation, last access and last write time.
        EXPECT_NE(::SetFileTime(h, &ft, &ft, &ft), FALSE);
        ::CloseHandle(h);
    }
    // DeleteFile refuses a read-only file, so the attributes are reset here, before m_dir is
    // destroyed together with the fixture.
    void TearDown() override { ::SetFileAttributesA(m_strFile.c_str(), FILE_ATTRIBUTE_NORMAL); }

    // Replaces the settable attributes as a whole instead of adding to them. A failed ASSERT
    // leaves only this helper; the calling test goes on.
    void SetAttributes(DWORD nAttributes)
    {
        ASSERT_NE(::SetFileAttributesA(m_strFile.c_str(), nAttributes), FALSE);
    }
};

TEST_F(FileStatusWin32Test, ReadsTimesSizeAndAttributes)
{
    CFileStatus status;
    ASSERT_TRUE(CFile::GetStatus(m_strFile.c_str(), status));
    EXPECT_TRUE(SameTime(status.m_mtime, kOldTime)) << status.m_mtime.tv_sec << "." << status.m_mtime.tv_nsec;
    EXPECT_TRUE(SameTime(status.m_atime, kOldTime));
    EXPECT_TRUE(SameTime(status.m_ctime, kOldTime)) << "creation time";
    // "<x/>" is four bytes long.
    EXPECT_EQ(status.m_size, 4u);
    EXPECT_EQ(status.m_attribute & (CFile::readOnly | CFile::directory), 0);
}

// One attribute setting: the bits given to Windows and the CFile bits GetStatus must report for
// them, archive left out.
struct AttributeCase {
    const char* pszName;
    DWORD nWin32;
    unsigned char nExpected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const AttributeCase& c, std::ostream* pOut) { *pOut << c.pszName; }

// WithParamInterface adds GetParam to a fixture that already derives from testing::Test;
// TestWithParam would bring in a second Test base.
class FileStatusWin32AttributeTest : public FileStatusWin32Test,
                                     public testing::WithParamInterface<AttributeCase> {};

TEST_P(FileStatusWin32AttributeTest, ReadsTheAttributeBits)
{
    SetAttributes(GetParam().nWin32);
    CFileStatus status;
    ASSERT_TRUE(CFile::GetStatus(m_strFile.c_str(), status));
    EXPECT_EQ(status.m_attribute & ~CFile::archive, GetParam().nExpected);
}

// The status that ClearAttributes writes back still holds the times it read, so the old write time
// must survive although the attributes change. For the read-only cases this also shows that
// SetStatus gets past the attribute it is clearing.
TEST_P(FileStatusWin32AttributeTest, NormalStatusClearsThemAndKeepsTheTimes)
{
    SetAttributes(GetParam().nWin32);
    ClearAttributes();
    EXPECT_EQ(AttributesOf(m_strFile), 0u);
    EXPECT_TRUE(SameFiletime(WriteTimeOf(m_strFile), ToFiletime(kOldTime)));
    EXPECT_EQ(kaqvtest::ReadFile(m_strFile), "<x/>");
}

// The case name becomes the end of the test name, so it must be unique and made of letters and
// digits. The combined case shows that two bits are reported together.
INSTANTIATE_TEST_SUITE_P(
    Bits, FileStatusWin32AttributeTest,
    testing::Values(AttributeCase{"ReadOnly", FILE_ATTRIBUTE_READONLY, CFile::readOnly},
                    AttributeCase{"Hidden", FILE_ATTRIBUTE_HIDDEN, CFile::hidden},
                    AttributeCase{"ReadOnlyHidden", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN,
                                  CFile::readOnly | CFile::hidden}),
    [](const testing::TestParamInfo<AttributeCase>& info) { return std::string(info.param.pszName); });

TEST_F(FileStatusWin32Test, SettingReadOnlySetsTheAttribute)
{
    CFileStatus status;
    ASSERT_TRUE(CFile::GetStatus(m_strFile.c_str(), status));
    // An assignment, not an OR: it drops whatever other bits GetStatus reported.
    status.m_attribute = CFile::readOnly;
    ASSERT_TRUE(CFile::SetStatus(m_strFile.c_str(), status));
    EXPECT_EQ(AttributesOf(m_strFile), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
}

// The status is read while the file is read-only, so it carries that bit along with the new time;
// both must be in place afterwards.
TEST_F(FileStatusWin32Test, AppliesTheTimesOfTheStatusEvenToAReadOnlyFile)
{
    SetAttributes(FILE_ATTRIBUTE_READONLY);
    CFileStatus status;
    ASSERT_TRUE(CFile::GetStatus(m_strFile.c_str(), status));
    // 500 ns is exactly 5 ticks, so the comparison loses nothing to rounding.
    status.m_mtime = {1262304000, 500};  // 2010-01-01
    ASSERT_TRUE(CFile::SetStatus(m_strFile.c_str(), status));
    EXPECT_TRUE(SameFiletime(WriteTimeOf(m_strFile), ToFiletime(status.m_mtime)));
    EXPECT_EQ(AttributesOf(m_strFile), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)) << "read-only restored";
}

TEST_F(FileStatusWin32Test, ZeroTimesAreLeftAsTheyAre)
{
    CFileStatus status;
    ASSERT_TRUE(CFile::GetStatus(m_strFile.c_str(), status));
    // A zero time in a status means "leave this one alone". Taken literally it would move the
    // write time to 1970, which the check below would show.
    status.m_mtime = {};
    status.m_ctime = {};
    status.m_atime = {};
    ASSERT_TRUE(CFile::SetStatus(m_strFile.c_str(), status));
    EXPECT_TRUE(SameFiletime(WriteTimeOf(m_strFile), ToFiletime(kOldTime)));
}

TEST_F(FileStatusWin32Test, FolderHasTheDirectoryAttribute)
{
    CFileStatus status;
    ASSERT_TRUE(CFile::GetStatus(m_dir.Path().string().c_str(), status));
    EXPECT_NE(status.m_attribute & CFile::directory, 0);
}

TEST_F(FileStatusWin32Test, PathsWithoutAFileAnswerFalse)
{
    CFileStatus status;
    // Fills the status from a real file first, so that the SetStatus calls below fail because of
    // the path and not because of empty values.
    ASSERT_TRUE(CFile::GetStatus(m_strFile.c_str(), status));
    // A missing file, a missing folder, an empty path and a path with a character Windows does not
    // allow in names.
    const std::string arrPaths[] = {m_dir.File("missing.xml"), m_dir.File("no\\folder.xml"), "", "?:\\bad"};
    for (const std::string& strPath : arrPaths) {
        CFileStatus read;
        EXPECT_FALSE(CFile::GetStatus(strPath.c_str(), read)) << strPath;
        EXPECT_FALSE(CFile::SetStatus(strPath.c_str(), status)) << strPath;
        // Asks Windows itself, to show that the failed SetStatus left nothing behind at the path.
        EXPECT_EQ(::GetFileAttributesA(strPath.c_str()), INVALID_FILE_ATTRIBUTES)
            << strPath << " was created";
    }
    EXPECT_FALSE(CFile::GetStatus(nullptr, status));
    EXPECT_FALSE(CFile::SetStatus(nullptr, status));
}

}  // namespace
#endif  // _WIN32
