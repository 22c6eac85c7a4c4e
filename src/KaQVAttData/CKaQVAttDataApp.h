// The library's application object; its start-up does nothing of its own.
#pragma once

#include "platform/WinApp.h"

class CKaQVAttDataApp : public CWinApp {
public:
    CKaQVAttDataApp();

    // Runs the base's start-up; always true.
    bool InitInstance() override;
};
