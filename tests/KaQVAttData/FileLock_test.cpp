// The edit lock on a project file: held from Lock to Unlock, on the file the
// name names when it is taken.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "KaQVAttData/manager/CFileLock.h"
#include "common/TestUtil.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

class FileLockTest : public ::testing::Test {
protected:
    kaqvtest::CTempDir m_dir;
    std::string m_strFile = m_dir.File("p.xml");
    void SetUp() override { kaqvtest::WriteFile(m_strFile, "x"); }
};

TEST_F(FileLockTest, MissingFileTakesNothing)
{
    KAQV::CFileLock lock;
#if !defined(_WIN32)
    EXPECT_FALSE(lock.Lock(CString(m_dir.File("none.xml"))));
#endif
    EXPECT_FALSE(lock.IsLocked());
}

#if !defined(_WIN32)
// Whether another open file of strPath could take the lock now.
bool Free(const std::string& strPath)
{
    int fd = open(strPath.c_str(), O_RDONLY);
    if (fd < 0) return false;
    bool bFree = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return bFree;
}

TEST_F(FileLockTest, HeldUntilUnlockOrTheEnd)
{
    {
        KAQV::CFileLock lock;
        ASSERT_TRUE(lock.Lock(CString(m_strFile)));
        EXPECT_TRUE(lock.IsLocked());
        EXPECT_FALSE(Free(m_strFile));
        lock.Unlock();
        EXPECT_FALSE(lock.IsLocked());
        EXPECT_TRUE(Free(m_strFile));
        ASSERT_TRUE(lock.Lock(CString(m_strFile)));
        EXPECT_FALSE(Free(m_strFile));
    }
    EXPECT_TRUE(Free(m_strFile));
}

TEST_F(FileLockTest, AReplacedFileIsANewFileToLock)
{
    KAQV::CFileLock old;
    ASSERT_TRUE(old.Lock(CString(m_strFile)));
    const std::string strNew = m_dir.File("new.xml");
    kaqvtest::WriteFile(strNew, "y");
    ASSERT_EQ(std::rename(strNew.c_str(), m_strFile.c_str()), 0);
    KAQV::CFileLock now;
    EXPECT_TRUE(now.Lock(CString(m_strFile)));
    EXPECT_FALSE(Free(m_strFile));
}
#endif

}  // namespace
