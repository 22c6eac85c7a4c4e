// The application object that a library of this kind carries.
#pragma once

#include "platform/CObject.h"
#include "platform/PlatformExport.h"

class KAQVPLATFORM_API CWinApp : public CObject {
public:
    explicit CWinApp(const char* pszAppName = nullptr);
    ~CWinApp() override;

    // Start-up of the library; the base only reports success.
    virtual bool InitInstance();
    // Shut-down; the base answers 0.
    virtual int ExitInstance();

    const char* m_pszAppName;

    // The one application object of the process, or null.
    static CWinApp* GetApp();
};
