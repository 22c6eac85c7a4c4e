#include "platform/TextCodec.h"

// The Windows form (code pages) is in TextCodecWin32.cpp.
#if !defined(_WIN32)
#include <iconv.h>

#include <cerrno>

namespace platform {

CTextConverter::CTextConverter(const char* pszTo, const char* pszFrom) : m_pState(nullptr)
{
    iconv_t cd = iconv_open(pszTo, pszFrom);
    if (cd != reinterpret_cast<iconv_t>(-1)) m_pState = cd;
}

CTextConverter::~CTextConverter()
{
    if (m_pState != nullptr) iconv_close(static_cast<iconv_t>(m_pState));
}

ECodecResult CTextConverter::Convert(std::string_view strIn, std::string& strOut, std::size_t& nDone)
{
    nDone = 0;
    if (m_pState == nullptr) return ECodecResult::UnknownEncoding;
    iconv_t cd = static_cast<iconv_t>(m_pState);
    // A text of its own: no shift state is left from the one before.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* pIn = const_cast<char*>(strIn.data());
    std::size_t nIn = strIn.size();
    ECodecResult eResult = ECodecResult::Done;
    char buf[1024];
    while (nIn > 0) {
        char* pOut = buf;
        std::size_t nOut = sizeof buf;
        std::size_t r = iconv(cd, &pIn, &nIn, &pOut, &nOut);
        strOut.append(buf, static_cast<std::size_t>(pOut - buf));
        if (r != static_cast<std::size_t>(-1)) continue;
        if (errno == E2BIG) continue;
        // EILSEQ (not valid, or no form in the target) or EINVAL (cut short).
        eResult = ECodecResult::BadInput;
        break;
    }
    if (eResult == ECodecResult::Done) {
        // Stateful targets may owe a closing sequence.
        char* pOut = buf;
        std::size_t nOut = sizeof buf;
        iconv(cd, nullptr, nullptr, &pOut, &nOut);
        strOut.append(buf, static_cast<std::size_t>(pOut - buf));
    }
    nDone = strIn.size() - nIn;
    return eResult;
}

}  // namespace platform
#endif  // !_WIN32

namespace platform {

ECodecResult ConvertText(const char* pszTo, const char* pszFrom, std::string_view strIn, std::string& strOut,
                         std::size_t& nDone)
{
    CTextConverter converter(pszTo, pszFrom);
    return converter.Convert(strIn, strOut, nDone);
}

}  // namespace platform
