#include "text/Encoding.h"

#include <cstdio>

#include "cli/ToolError.h"
#include "platform/TextCodec.h"

namespace kaqvtool {
namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Converts as much of strIn as it can, appending to strOut; answers the
// number of input bytes converted (all of them on success).
size_t Convert(platform::CTextConverter& converter, std::string_view strIn, std::string& strOut)
{
    size_t nDone = 0;
    platform::ECodecResult nResult = converter.Convert(strIn, strOut, nDone);
    return nResult == platform::ECodecResult::Done ? strIn.size() : nDone;
}

// Opened once: a walk converts every name and value it shows.
platform::CTextConverter& GbkToUtf8()
{
    static platform::CTextConverter s_converter("UTF-8", "GBK");
    return s_converter;
}

platform::CTextConverter& Utf8ToGbk()
{
    static platform::CTextConverter s_converter("GBK", "UTF-8");
    return s_converter;
}

// The code point of the UTF-8 sequence at the start of str, or -1 when the
// bytes are not UTF-8.
long DecodeUtf8(std::string_view str, size_t& nLength)
{
    auto b = static_cast<unsigned char>(str[0]);
    nLength = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (nLength == 0 || nLength > str.size()) return -1;
    if (nLength == 1) return b;
    long nCode = b & (0x7F >> nLength);
    for (size_t i = 1; i < nLength; ++i) {
        auto c = static_cast<unsigned char>(str[i]);
        if ((c >> 6) != 0x2) return -1;
        nCode = (nCode << 6) | (c & 0x3F);
    }
    return nCode;
}

std::string DescribeBadCharacter(std::string_view strRest)
{
    size_t nLength = 0;
    long nCode = DecodeUtf8(strRest, nLength);
    if (nCode < 0) return "is not valid UTF-8";
    char buf[64];
    std::snprintf(buf, sizeof buf, "U+%04lX", nCode);
    return "has a character with no GBK form: " + std::string(buf) + " '" +
           std::string(strRest.substr(0, nLength)) + "'";
}

bool IsWide(long nCode)
{
    return (nCode >= 0x1100 && nCode <= 0x115F) || (nCode >= 0x2E80 && nCode <= 0xA4CF) ||
           (nCode >= 0xAC00 && nCode <= 0xD7A3) || (nCode >= 0xF900 && nCode <= 0xFAFF) ||
           (nCode >= 0xFE30 && nCode <= 0xFE4F) || (nCode >= 0xFF00 && nCode <= 0xFF60) ||
           (nCode >= 0xFFE0 && nCode <= 0xFFE6) || (nCode >= 0x20000 && nCode <= 0x3FFFD);
}

}  // namespace

bool IsAscii(std::string_view str)
{
    for (char ch : str) {
        if (static_cast<unsigned char>(ch) >= 0x80) return false;
    }
    return true;
}

std::string ToGbk(std::string_view strUtf8, std::string_view strWhat)
{
    if (IsAscii(strUtf8)) return std::string(strUtf8);
    std::string strOut;
    size_t nDone = Convert(Utf8ToGbk(), strUtf8, strOut);
    if (nDone == strUtf8.size()) return strOut;
    // GBK typed at a terminal that says it is UTF-8 reads as odd characters or as no UTF-8 at all.
    // (GBK pairs read as UTF-8 mostly make two-byte characters, U+0080..U+07FF.)
    size_t nLength = 0;
    long nBad = DecodeUtf8(strUtf8.substr(nDone), nLength);
    std::string strAsUtf8;
    bool bReadsAsGbk =
        (nBad < 0 || nBad < 0x800) && Convert(GbkToUtf8(), strUtf8, strAsUtf8) == strUtf8.size();
    throw CToolError(ExitEncoding,
                     std::string(strWhat) + " \"" + Shorten(ShowText(strUtf8)) + "\" " +
                         DescribeBadCharacter(strUtf8.substr(nDone)) +
                         (bReadsAsGbk ? " (it reads as GBK \"" + Shorten(ShowText(strAsUtf8)) +
                                            "\": if the terminal sends GBK, say so in LANG, e.g. "
                                            "LANG=zh_CN.GBK)"
                                      : ""));
}

std::string ToUtf8(std::string_view strGbk)
{
    if (IsAscii(strGbk)) return std::string(strGbk);
    std::string strOut;
    while (!strGbk.empty()) {
        size_t nDone = Convert(GbkToUtf8(), strGbk, strOut);
        if (nDone == strGbk.size()) break;
        // Skip the byte that does not convert (or a lead byte cut short).
        strOut += kReplacement;
        strGbk.remove_prefix(nDone + 1);
    }
    return strOut;
}

std::string ToUtf8Keeping(std::string_view strGbk, std::string_view strRaw, std::string_view strShown)
{
    if (strRaw.empty()) return ToUtf8(strGbk);
    std::string strOut;
    size_t nAt = 0;
    while (true) {
        size_t nFound = strGbk.find(strRaw, nAt);
        if (nFound == std::string_view::npos) break;
        strOut += ToUtf8(strGbk.substr(nAt, nFound - nAt));
        strOut += strShown;
        nAt = nFound + strRaw.size();
    }
    return strOut + ToUtf8(strGbk.substr(nAt));
}

int DisplayWidth(std::string_view strUtf8)
{
    int nWidth = 0;
    while (!strUtf8.empty()) {
        size_t nLength = 0;
        long nCode = DecodeUtf8(strUtf8, nLength);
        if (nCode < 0) nLength = 1;
        nWidth += nCode >= 0 && IsWide(nCode) ? 2 : 1;
        strUtf8.remove_prefix(nLength);
    }
    return nWidth;
}

std::string ShowText(std::string_view strUtf8)
{
    std::string strOut;
    strOut.reserve(strUtf8.size());
    for (size_t i = 0; i < strUtf8.size(); ++i) {
        auto b = static_cast<unsigned char>(strUtf8[i]);
        // C1 controls (U+0080..U+009F) start escape sequences on some terminals too.
        bool bC1 = b == 0xC2 && i + 1 < strUtf8.size() && static_cast<unsigned char>(strUtf8[i + 1]) < 0xA0;
        if (b >= 0x20 && b != 0x7F && !bC1) {
            strOut += strUtf8[i];
            continue;
        }
        unsigned nCode = bC1 ? static_cast<unsigned char>(strUtf8[++i]) : b;
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02x", nCode);
        strOut += buf;
    }
    return strOut;
}

std::string ShowName(std::string_view strGbk, bool bInPath)
{
    if (strGbk.empty()) return "\"\"";
    std::string strUtf8 = ToUtf8(strGbk);
    if (!bInPath || strUtf8.find('\\') == std::string::npos) return ShowText(strUtf8);
    std::string strOut;
    for (char ch : strUtf8) {
        if (ch == '\\') {
            strOut += "\\x5c";
        } else {
            strOut += ch;
        }
    }
    return ShowText(strOut);
}

std::string Shorten(std::string_view strUtf8, int nColumns)
{
    if (static_cast<int>(strUtf8.size()) <= nColumns) return std::string(strUtf8);
    int nWidth = 0;
    size_t nAt = 0;
    while (nAt < strUtf8.size()) {
        size_t nLength = 0;
        long nCode = DecodeUtf8(strUtf8.substr(nAt), nLength);
        if (nCode < 0) nLength = 1;
        int nChar = nCode >= 0 && IsWide(nCode) ? 2 : 1;
        if (nWidth + nChar > nColumns - 1) break;
        nWidth += nChar;
        nAt += nLength;
    }
    if (nAt == strUtf8.size()) return std::string(strUtf8);
    return std::string(strUtf8.substr(0, nAt)) + "…";
}

}  // namespace kaqvtool
