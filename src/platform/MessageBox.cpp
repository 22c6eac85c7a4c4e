#include "platform/MessageBox.h"

#include "platform/MessageBoxDefault.h"

// The Windows form of the default box is in MessageBoxWin32.cpp.
#if !defined(_WIN32)
#include <iconv.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// GBK to UTF-8 for the terminal; bytes that do not convert are shown as '?'.
std::string GbkToUtf8(const char* pszText)
{
    std::string in(pszText);
    iconv_t cd = iconv_open("UTF-8", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1)) return in;
    std::string out(in.size() * 2 + 4, '\0');
    char* pIn = in.data();
    size_t nIn = in.size();
    char* pOut = out.data();
    size_t nOut = out.size();
    while (nIn > 0) {
        if (iconv(cd, &pIn, &nIn, &pOut, &nOut) != static_cast<size_t>(-1)) break;
        if (nOut == 0) break;
        // Skip one byte that does not convert.
        *pOut++ = '?';
        --nOut;
        ++pIn;
        --nIn;
    }
    iconv_close(cd);
    out.resize(out.size() - nOut);
    return out;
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
