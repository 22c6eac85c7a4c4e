#include "KaQVAttData/CKaQVAttDataApp.h"

CKaQVAttDataApp::CKaQVAttDataApp() : CWinApp("KaQVAttData") {}

bool CKaQVAttDataApp::InitInstance()
{
    CWinApp::InitInstance();
    return true;
}

namespace {

CKaQVAttDataApp theApp;

// Stands in for the host platform's library start-up, which runs the
// application object's start-up once it is constructed.
[[maybe_unused]] const bool g_bStarted = theApp.InitInstance();

}  // namespace
