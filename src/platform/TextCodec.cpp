#include "platform/TextCodec.h"

// The Windows form (code pages) is in TextCodecWin32.cpp.
#if !defined(_WIN32)
#include <iconv.h>

#include <cerrno>

namespace platform {

ECodecResult ConvertText(const char* pszTo, const char* pszFrom, std::string_view strIn, std::string& strOut,
                         std::size_t& nDone)
{
    nDone = 0;
    iconv_t cd = iconv_open(pszTo, pszFrom);
    if (cd == reinterpret_cast<iconv_t>(-1)) return ECodecResult::UnknownEncoding;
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
    iconv_close(cd);
    nDone = strIn.size() - nIn;
    return eResult;
}

}  // namespace platform
#endif  // !_WIN32
