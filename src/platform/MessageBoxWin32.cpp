// Windows form of the default message box: a real box. The text is GBK (code
// page 936) whatever the system's ANSI code page is, so it is widened from 936
// and shown through the wide call.
#if defined(_WIN32)
#include "platform/MessageBox.h"

#include "platform/MessageBoxDefault.h"
#include "platform/WinApp.h"

#include "platform/Win32Api.h"

#include <string>

namespace {

constexpr UINT kGbkCodePage = 936;

// UTF-16 of GBK text; empty when it does not convert.
std::wstring Widen(const char* pszText)
{
    int nChars = ::MultiByteToWideChar(kGbkCodePage, 0, pszText, -1, nullptr, 0);
    if (nChars <= 0) return {};
    std::wstring wide(static_cast<size_t>(nChars), L'\0');
    if (::MultiByteToWideChar(kGbkCodePage, 0, pszText, -1, wide.data(), nChars) != nChars) return {};
    wide.resize(static_cast<size_t>(nChars - 1));
    return wide;
}

}  // namespace

int platform::detail::ShowDefaultMessageBox(const char* pszText, unsigned int nType)
{
    CWinApp* pApp = CWinApp::GetApp();
    const char* pszTitle = (pApp != nullptr && pApp->m_pszAppName != nullptr) ? pApp->m_pszAppName : "";
    std::wstring text = Widen(pszText);
    std::wstring title = Widen(pszTitle);
    int nResult = (text.empty() && *pszText != '\0')
                      ? ::MessageBoxA(nullptr, pszText, pszTitle, nType)
                      : ::MessageBoxW(nullptr, text.c_str(), title.c_str(), nType);
    // No box could be shown (no desktop): the caller still sees it closed.
    return nResult > 0 ? nResult : IDOK;
}
#endif  // _WIN32
