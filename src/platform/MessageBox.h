// The modal message box with an OK button.
//
// Every box goes through a replaceable handler. The default handler writes the
// text, converted from GBK to UTF-8, on standard error.
#pragma once

#include "platform/PlatformExport.h"

// <windows.h> defines both as macros, with these values.
#ifndef MB_OK
constexpr unsigned int MB_OK = 0x0u;
#endif
#ifndef IDOK
constexpr int IDOK = 1;
#endif

using PFN_MESSAGEBOX_HANDLER = int (*)(const char* pszText, unsigned int nType);

// Shows pszText and returns once it is closed (IDOK for the default handler).
KAQVPLATFORM_API int AfxMessageBox(const char* pszText, unsigned int nType = MB_OK);

// Installs pfn (null restores the default); returns the previous handler.
KAQVPLATFORM_API PFN_MESSAGEBOX_HANDLER SetMessageBoxHandler(PFN_MESSAGEBOX_HANDLER pfn);
