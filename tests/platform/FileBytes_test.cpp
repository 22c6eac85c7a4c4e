// The whole-file read used for parsing: every byte as it is on disk, and a
// reason when there is no file to read.
#include "platform/FileBytes.h"

#include <gtest/gtest.h>

#include <string>

#include "common/TestUtil.h"

namespace {

TEST(FileBytesTest, ReadsEveryByteUnchanged)
{
    kaqvtest::CTempDir dir;
    // Line ends, a text-mode end-of-file byte, a NUL and GBK bytes.
    const std::string strBytes = std::string(
                                     "a\r\nb\nc\x1A"
                                     "d\0e",
                                     10) +
                                 kaqvtest::Gbk("中文");
    const std::string strPath = dir.File("data.xml");
    kaqvtest::WriteFile(strPath, strBytes);
    std::string strRead = "old";
    std::string strWhy;
    ASSERT_TRUE(platform::ReadFileBytes(strPath, strRead, strWhy)) << strWhy;
    EXPECT_EQ(strRead, strBytes);
}

TEST(FileBytesTest, EmptyFileGivesNoBytes)
{
    kaqvtest::CTempDir dir;
    kaqvtest::WriteFile(dir.File("empty.xml"), "");
    std::string strRead = "old";
    std::string strWhy;
    ASSERT_TRUE(platform::ReadFileBytes(dir.File("empty.xml"), strRead, strWhy));
    EXPECT_EQ(strRead, "");
}

TEST(FileBytesTest, NoFileToReadSaysWhy)
{
    kaqvtest::CTempDir dir;
    const struct {
        std::string strPath;
        const char* pszWhy;
    } arrCases[] = {{dir.File("missing.xml"), "No such file or directory"},
                    {dir.File("no-folder/x.xml"), "No such file or directory"},
                    {dir.Path().string(), "it is a folder"}};
    for (const auto& c : arrCases) {
        std::string strRead;
        std::string strWhy;
        EXPECT_FALSE(platform::ReadFileBytes(c.strPath, strRead, strWhy)) << c.strPath;
        EXPECT_EQ(strWhy, c.pszWhy) << c.strPath;
    }
}

}  // namespace
