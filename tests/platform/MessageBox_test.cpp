// The modal message box: a replaceable handler sees the exact text; the
// default handler shows it as UTF-8 on standard error.
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/TestUtil.h"

namespace {

using kaqvtest::Gbk;
using kaqvtest::Utf8;

// Checks how AfxMessageBox hands its text to the current handler and how SetMessageBoxHandler
// exchanges that handler. The recording handler stores each call in a global list, which the tests
// read afterwards; the fixture empties the list before each test and restores the default handler
// after it. The last three tests run the default handler itself and capture standard error, and
// they are skipped on Windows.
struct Shown {
    std::string strText;
    unsigned int nType;
};
// Global because a handler is a plain function pointer and has no place for a test's own state.
std::vector<Shown> g_arrShown;

// Copies the text, so that the record outlives the caller's buffer, and writes a null pointer as
// "<null>" because std::string cannot be built from one. The answer 42 lets a test see that the
// handler's result reaches the caller.
int RecordingHandler(const char* pszText, unsigned int nType)
{
    g_arrShown.push_back({pszText != nullptr ? pszText : "<null>", nType});
    return 42;
}

// Answers differently from RecordingHandler and records nothing, so a test can tell which of the
// two was called.
int OtherHandler(const char*, unsigned int) { return 7; }

class MessageBoxTest : public testing::Test {
protected:
    void SetUp() override { g_arrShown.clear(); }
    // The handler outlives a single test, so without this the next one would start with a recorder
    // in place.
    void TearDown() override { SetMessageBoxHandler(nullptr); }
};

TEST_F(MessageBoxTest, HandlerSeesExactlyTheText)
{
    SetMessageBoxHandler(&RecordingHandler);
    // Format directives and GBK bytes pass through untouched.
    const std::string strText = Gbk("保存") + "/tmp/a%s%d\\b.xml" + Gbk("失败!");
    EXPECT_EQ(AfxMessageBox(strText.c_str()), 42);
    ASSERT_EQ(g_arrShown.size(), 1u);
    EXPECT_EQ(g_arrShown[0].strText, strText);
    // The call gave no type, so this checks the default argument.
    EXPECT_EQ(g_arrShown[0].nType, MB_OK);
}

// An empty text is still shown and must not be dropped.
TEST_F(MessageBoxTest, EachCallReachesTheHandlerOnce)
{
    SetMessageBoxHandler(&RecordingHandler);
    AfxMessageBox("one");
    AfxMessageBox("", MB_OK);
    ASSERT_EQ(g_arrShown.size(), 2u);
    EXPECT_EQ(g_arrShown[0].strText, "one");
    EXPECT_EQ(g_arrShown[1].strText, "");
}

// Each exchange answers the handler that was in place before: the default, then RecordingHandler,
// then OtherHandler. The empty list shows that a replaced handler is no longer called.
TEST_F(MessageBoxTest, SetHandlerAnswersThePreviousOne)
{
    const PFN_MESSAGEBOX_HANDLER pfnDefault = SetMessageBoxHandler(&RecordingHandler);
    EXPECT_NE(pfnDefault, nullptr);
    EXPECT_EQ(SetMessageBoxHandler(&OtherHandler), &RecordingHandler);
    EXPECT_EQ(AfxMessageBox("x"), 7);
    EXPECT_TRUE(g_arrShown.empty());
    EXPECT_EQ(SetMessageBoxHandler(nullptr), &OtherHandler);
    // Null brought the default back.
    EXPECT_EQ(SetMessageBoxHandler(&RecordingHandler), pfnDefault);
}

TEST_F(MessageBoxTest, DefaultHandlerWritesUtf8OnStandardError)
{
#if defined(_WIN32)
    GTEST_SKIP() << "on Windows the default handler opens a real modal box, nothing is written";
#endif
    const std::string strText = Gbk("保存") + "/tmp/x.xml" + Gbk("失败!");
    testing::internal::CaptureStderr();
    const int nResult = AfxMessageBox(strText.c_str());
    const std::string strErr = testing::internal::GetCapturedStderr();
    EXPECT_EQ(nResult, IDOK);
    // Searches instead of comparing, so the handler may write something around the text.
    EXPECT_NE(strErr.find(Utf8(strText)), std::string::npos) << strErr;
    EXPECT_EQ(strErr.find(Gbk("保存")), std::string::npos) << "GBK bytes left unconverted";
}

// Only the plain ASCII start is looked for, which leaves open how the invalid bytes are shown; the
// call must still return IDOK.
TEST_F(MessageBoxTest, DefaultHandlerSurvivesBytesThatAreNotGbk)
{
#if defined(_WIN32)
    GTEST_SKIP() << "on Windows the default handler opens a real modal box, nothing is written";
#endif
    // A lone lead byte at the end and bytes outside the code page.
    const std::string strText = "bad\xFF\xFF text\xD6";
    testing::internal::CaptureStderr();
    const int nResult = AfxMessageBox(strText.c_str());
    const std::string strErr = testing::internal::GetCapturedStderr();
    EXPECT_EQ(nResult, IDOK);
    EXPECT_NE(strErr.find("bad"), std::string::npos) << strErr;
}

TEST_F(MessageBoxTest, DefaultHandlerShowsLongTextWhole)
{
#if defined(_WIN32)
    GTEST_SKIP() << "on Windows the default handler opens a real modal box, nothing is written";
#endif
    // 6002 bytes in GBK and 6003 in UTF-8, with the two-byte character in the middle; a cut or a
    // split anywhere would break the search for the whole text.
    const std::string strText = std::string(3000, 'a') + Gbk("中") + std::string(3000, 'b');
    testing::internal::CaptureStderr();
    AfxMessageBox(strText.c_str());
    const std::string strErr = testing::internal::GetCapturedStderr();
    EXPECT_NE(strErr.find(Utf8(strText)), std::string::npos);
}

}  // namespace
