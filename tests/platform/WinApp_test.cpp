// The application object: start-up reports success, the object is findable
// while it lives.
#include "platform/WinApp.h"

#include <gtest/gtest.h>

namespace {

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp("test") {}
    bool InitInstance() override
    {
        // Set before the base call, so it records that the override ran, whatever the base
        // returns.
        m_bStarted = true;
        return CWinApp::InitInstance();
    }
    bool m_bStarted = false;
};

TEST(WinAppTest, BaseStartUpReportsSuccess)
{
    CWinApp app("plain");
    EXPECT_TRUE(app.InitInstance());
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_STREQ(app.m_pszAppName, "plain");
}

TEST(WinAppTest, DerivedStartUpCallsItsBase)
{
    CTestApp app;
    // Called through the base pointer, so the test also needs InitInstance to be virtual.
    CWinApp* pApp = &app;
    EXPECT_TRUE(pApp->InitInstance());
    EXPECT_TRUE(app.m_bStarted);
}

TEST(WinAppTest, TheLivingApplicationIsFound)
{
    EXPECT_EQ(CWinApp::GetApp(), nullptr);
    {
        CTestApp app;
        EXPECT_EQ(CWinApp::GetApp(), &app);
    }
    // The inner scope has destroyed the object, and GetApp must not hand out its old address.
    EXPECT_EQ(CWinApp::GetApp(), nullptr);
}

}  // namespace
