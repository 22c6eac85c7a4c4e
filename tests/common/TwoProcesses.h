// Runs the same work in this process and in a forked second one at once, and
// brings back what each answered (POSIX only).
#pragma once

#if !defined(_WIN32)
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kaqvtest {

// What one process's work answered: its result and how many of its steps
// failed in the way the work allows.
struct CWorkResult {
    int m_nResult = -3;  // -3: never heard of
    int m_nFailed = 0;
};

// fnWork(cWho, nFailed) runs as 'A' here and as 'B' in the child; false when
// the child could not be started or did not report.
template <typename FnWork>
bool RunInTwoProcesses(FnWork fnWork, CWorkResult& a, CWorkResult& b)
{
    int fds[2];
    if (::pipe(fds) != 0) return false;
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        ::close(fds[0]);
        CWorkResult mine;
        mine.m_nResult = fnWork('B', mine.m_nFailed);
        ::_exit(::write(fds[1], &mine, sizeof mine) == static_cast<ssize_t>(sizeof mine) ? 0 : 1);
    }
    ::close(fds[1]);
    a.m_nResult = fnWork('A', a.m_nFailed);
    const bool bHeard = ::read(fds[0], &b, sizeof b) == static_cast<ssize_t>(sizeof b);
    ::close(fds[0]);
    int nStatus = 0;
    return ::waitpid(pid, &nStatus, 0) == pid && bHeard && WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0;
}

// Two processes that each saved one file nRounds times: both answered 0 and no
// save failed; the counts go into the test's record.
inline void ExpectEverySaveDone(const CWorkResult& a, const CWorkResult& b, int nRounds)
{
    const char* const pszMeaning = "-1: a failed save without its reason, -2: the file was no whole version";
    EXPECT_EQ(a.m_nResult, 0) << pszMeaning;
    EXPECT_EQ(b.m_nResult, 0) << pszMeaning;
    EXPECT_EQ(a.m_nFailed, 0) << "saves of the first process that failed, of " << nRounds;
    EXPECT_EQ(b.m_nFailed, 0) << "saves of the second process that failed, of " << nRounds;
    ::testing::Test::RecordProperty("rounds_each", nRounds);
    ::testing::Test::RecordProperty("failed_first", a.m_nFailed);
    ::testing::Test::RecordProperty("failed_second", b.m_nFailed);
}

}  // namespace kaqvtest
#endif  // !_WIN32
