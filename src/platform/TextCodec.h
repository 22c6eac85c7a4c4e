// Conversion of text between encodings, named as XML declarations name them
// (GBK, GB2312, CP936, UTF-8, UTF-16LE, UTF-32BE, ISO-8859-1, windows-1252...).
//
// The library keeps GBK bytes; only its boundaries (a file written in another
// encoding, the terminal, a message box) convert. The platforms convert with
// their own means (iconv on POSIX, the Win32 code pages on Windows), so which
// rare names and byte pairs are known can differ a little between them.
//
// Installed for hosts that convert as the library does (the tool); the
// conversions take std::string_view, so a C++14 host sees only the names.
#pragma once

#include <cstddef>
#include <string>
#if __cplusplus >= 201703L
#include <string_view>
#endif

#include "platform/PlatformExport.h"

namespace platform {

enum class ECodecResult {
    Done,            // all of the input was converted
    BadInput,        // stopped at input that is not valid text or has no form in the target
    UnknownEncoding  // one of the two names is not known
};

// One conversion between two encodings, opened once for many texts.
class KAQVPLATFORM_API CTextConverter {
public:
    CTextConverter(const char* pszTo, const char* pszFrom);
    ~CTextConverter();
    CTextConverter(const CTextConverter&) = delete;
    CTextConverter& operator=(const CTextConverter&) = delete;

    // False when one of the names is not known (Convert then answers UnknownEncoding).
    bool IsOpen() const { return m_pState != nullptr; }
#if __cplusplus >= 201703L
    // Converts strIn, appending to strOut. On BadInput, strOut holds the
    // converted start and nDone the input bytes it came from; on
    // UnknownEncoding nothing is converted (nDone 0).
    ECodecResult Convert(std::string_view strIn, std::string& strOut, std::size_t& nDone);
#endif

private:
    void* m_pState;  // the platform's converter
};

#if __cplusplus >= 201703L
// One conversion with a converter of its own; answers as CTextConverter::Convert.
KAQVPLATFORM_API ECodecResult ConvertText(const char* pszTo, const char* pszFrom, std::string_view strIn,
                                          std::string& strOut, std::size_t& nDone);
#endif

}  // namespace platform
