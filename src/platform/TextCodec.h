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
    Done,             // all of the input was converted
    BadInput,         // stopped at input that is not valid text or has no form in the target
    UnknownEncoding,  // one of the two names is not known
    Unavailable       // the system could not load a converter (out of memory or file handles)
};

// One conversion between two encodings, opened once for many texts.
class KAQVPLATFORM_API CTextConverter {
public:
    CTextConverter(const char* pszTo, const char* pszFrom);
    ~CTextConverter();
    CTextConverter(const CTextConverter&) = delete;
    CTextConverter& operator=(const CTextConverter&) = delete;

    // False when one of the names is not known or the converter could not be
    // loaded (Convert then answers UnknownEncoding or Unavailable).
    bool IsOpen() const { return m_pState != nullptr; }
#if __cplusplus >= 201703L
    // Converts strIn, appending to strOut. On BadInput, strOut holds the
    // converted start and nDone the input bytes it came from; on
    // UnknownEncoding and Unavailable nothing is converted (nDone 0). Into
    // GBK, a character whose result is no GBK character by GbkByte.h's rule
    // (the euro sign, which converters give the single byte 0x80) is BadInput.
    ECodecResult Convert(std::string_view strIn, std::string& strOut, std::size_t& nDone);
#endif
    // Why the converter could not be loaded ("the system cannot load its text
    // converters: ..."); empty unless Convert answers Unavailable.
    std::string UnavailableWhy() const;

private:
    void Open(const char* pszTo, const char* pszFrom);
    void Close();
#if __cplusplus >= 201703L
    ECodecResult ConvertAll(std::string_view strIn, std::string& strOut, std::size_t& nDone);
    ECodecResult ToGbkChecked(std::string_view strIn, std::string& strOut, std::size_t& nDone);
#endif

    void* m_pState = nullptr;  // the platform's converter
    bool m_bToGbk = false;
    int m_nUnavailable = 0;  // the system's error when the converter could not be loaded
};

#if __cplusplus >= 201703L
// One conversion with a converter of its own; answers as CTextConverter::Convert
// (pWhy, when given, takes UnavailableWhy after Unavailable).
KAQVPLATFORM_API ECodecResult ConvertText(const char* pszTo, const char* pszFrom, std::string_view strIn,
                                          std::string& strOut, std::size_t& nDone,
                                          std::string* pWhy = nullptr);
#endif

// Makes every converter opened from now on fail to load with the system error
// nErr, as when a process has run out of file handles; 0 ends it. For tests.
KAQVPLATFORM_API void SetConverterFault(int nErr);

}  // namespace platform
