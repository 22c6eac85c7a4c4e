// The file the status tests work on, on either system: a small file in a fresh
// folder, and the step a save takes before it writes.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "common/TestUtil.h"
#include "platform/FileStatus.h"

namespace filestatustest {

inline bool SameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Writes data.xml ("<x/>") into a fresh folder; the system's own fixture then
// gives it an old time.
class CStatusFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_strFile = m_dir.File("data.xml");
        kaqvtest::WriteFile(m_strFile, "<x/>");
    }

    // What a save does before writing: read the status, set normal, apply it.
    void ClearAttributes()
    {
        CFileStatus status;
        ASSERT_TRUE(CFile::GetStatus(m_strFile.c_str(), status));
        status.m_attribute = CFile::normal;
        ASSERT_TRUE(CFile::SetStatus(m_strFile.c_str(), status));
    }

    kaqvtest::CTempDir m_dir;
    std::string m_strFile;
};

}  // namespace filestatustest
