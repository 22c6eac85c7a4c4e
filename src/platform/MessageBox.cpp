#include "platform/MessageBox.h"

#include "platform/MessageBoxDefault.h"

// The Windows form of the default box is in MessageBoxWin32.cpp.
#if !defined(_WIN32)
#include <cstdio>
#include <string>

#include "platform/TextCodec.h"

namespace {

// GBK to UTF-8 for the terminal; bytes that do not convert are shown as '?'.
std::string GbkToUtf8(const char* pszText)
{
    std::string_view strIn(pszText);
    platform::CTextConverter codec("UTF-8", "GBK");
    if (!codec.IsOpen()) return std::string(strIn);
    std::string strOut;
    while (!strIn.empty()) {
        std::size_t nDone = 0;
        if (codec.Convert(strIn, strOut, nDone) == platform::ECodecResult::Done) break;
        // Skip one byte that does not convert.
        strOut += '?';
        strIn.remove_prefix(nDone + 1);
    }
    return strOut;
}

}  // namespace

int platform::detail::ShowDefaultMessageBox(const char* pszText, unsigned int)
{
    std::string text = GbkToUtf8(pszText);
    std::fprintf(stderr, "%s\n", text.c_str());
    return IDOK;
}
#endif  // !_WIN32

namespace {

PFN_MESSAGEBOX_HANDLER g_pfnHandler = &platform::detail::ShowDefaultMessageBox;

}  // namespace

int AfxMessageBox(const char* pszText, unsigned int nType)
{
    return g_pfnHandler(pszText != nullptr ? pszText : "", nType);
}

PFN_MESSAGEBOX_HANDLER SetMessageBoxHandler(PFN_MESSAGEBOX_HANDLER pfn)
{
    PFN_MESSAGEBOX_HANDLER pfnOld = g_pfnHandler;
    g_pfnHandler = pfn != nullptr ? pfn : &platform::detail::ShowDefaultMessageBox;
    return pfnOld;
}
