/*
 * Remembers the first live application object for GetApp; later ones neither replace it nor clear
 * it when destroyed.
 */
#include "platform/WinApp.h"

namespace {
CWinApp* g_pApp = nullptr;
}

CWinApp::CWinApp(const char* pszAppName) : m_pszAppName(pszAppName)
{
    if (g_pApp == nullptr) g_pApp = this;
}

CWinApp::~CWinApp()
{
    if (g_pApp == this) g_pApp = nullptr;
}

bool CWinApp::InitInstance() { return true; }

int CWinApp::ExitInstance() { return 0; }

CWinApp* CWinApp::GetApp() { return g_pApp; }
