#include "text/Encoding.h"

#include <cctype>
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
    // The shortest form only (c0 af is no "/"), no surrogate halves, nothing past U+10FFFF.
    static const long s_arrLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (nCode < s_arrLeast[nLength] || (nCode >= 0xD800 && nCode <= 0xDFFF) || nCode > 0x10FFFF) return -1;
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
           ShowText(strRest.substr(0, nLength)) + "'";
}

// Where str stops being UTF-8 (npos when it is UTF-8 throughout).
size_t FirstNonUtf8(std::string_view str)
{
    size_t nAt = 0;
    while (nAt < str.size()) {
        size_t nLength = 0;
        if (DecodeUtf8(str.substr(nAt), nLength) < 0) return nAt;
        nAt += nLength;
    }
    return std::string_view::npos;
}

bool IsWide(long nCode)
{
    return (nCode >= 0x1100 && nCode <= 0x115F) || (nCode >= 0x2E80 && nCode <= 0xA4CF) ||
           (nCode >= 0xAC00 && nCode <= 0xD7A3) || (nCode >= 0xF900 && nCode <= 0xFAFF) ||
           (nCode >= 0xFE30 && nCode <= 0xFE4F) || (nCode >= 0xFF00 && nCode <= 0xFF60) ||
           (nCode >= 0xFFE0 && nCode <= 0xFFE6) || (nCode >= 0x20000 && nCode <= 0x3FFFD);
}

bool IsHexDigit(char ch) { return std::isxdigit(static_cast<unsigned char>(ch)) != 0; }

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
    // Not every converter refuses the overlong forms (c0 af for "/").
    size_t nBad = FirstNonUtf8(strUtf8);
    size_t nDone = nBad != std::string_view::npos ? nBad : Convert(Utf8ToGbk(), strUtf8, strOut);
    if (nDone == strUtf8.size()) return strOut;
    // GBK typed at a terminal that says it is UTF-8 reads as odd characters or as no UTF-8 at all.
    // (GBK pairs read as UTF-8 mostly make two-byte characters, U+0080..U+07FF.)
    size_t nLength = 0;
    long nBadCode = DecodeUtf8(strUtf8.substr(nDone), nLength);
    std::string strAsUtf8;
    bool bReadsAsGbk =
        (nBadCode < 0 || nBadCode < 0x800) && Convert(GbkToUtf8(), strUtf8, strAsUtf8) == strUtf8.size();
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

bool IsUtf8(std::string_view str) { return FirstNonUtf8(str) == std::string_view::npos; }

std::string ShowText(std::string_view strUtf8)
{
    std::string strOut;
    strOut.reserve(strUtf8.size());
    auto Escape = [&strOut](unsigned nByte) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02x", nByte);
        strOut += buf;
    };
    size_t i = 0;
    while (i < strUtf8.size()) {
        auto b = static_cast<unsigned char>(strUtf8[i]);
        if (b < 0x80) {
            if (b >= 0x20 && b != 0x7F) {
                strOut += strUtf8[i];
            } else {
                Escape(b);
            }
            ++i;
            continue;
        }
        size_t nLength = 0;
        long nCode = DecodeUtf8(strUtf8.substr(i), nLength);
        if (nCode < 0) {
            // Bytes that are no UTF-8 would show as garbage, or not at all.
            Escape(b);
            ++i;
            continue;
        }
        // C1 controls (U+0080..U+009F) start escape sequences on some terminals too.
        if (nCode < 0xA0) {
            Escape(static_cast<unsigned>(nCode));
        } else {
            strOut.append(strUtf8.substr(i, nLength));
        }
        i += nLength;
    }
    return strOut;
}

std::string ShowName(std::string_view strGbk, bool bInPath)
{
    if (strGbk.empty()) return "\"\"";
    std::string strUtf8 = ToUtf8(strGbk);
    if (!bInPath) return ShowText(strUtf8);
    // In a path "\xHH" is a byte and any other "\" a separator: a "\" or "/"
    // of the name, and an "x" that begins it before two hex digits, are
    // written as bytes, so that no two paths look alike.
    bool bLooksEscaped =
        strUtf8.size() >= 3 && strUtf8[0] == 'x' && IsHexDigit(strUtf8[1]) && IsHexDigit(strUtf8[2]);
    std::string strOut;
    for (size_t i = 0; i < strUtf8.size(); ++i) {
        char ch = strUtf8[i];
        if (ch == '\\') {
            strOut += "\\x5c";
        } else if (ch == '/') {
            strOut += "\\x2f";
        } else if (i == 0 && bLooksEscaped) {
            strOut += "\\x78";
        } else {
            strOut += ch;
        }
    }
    return ShowText(strOut);
}

std::vector<std::string> SplitShownPath(std::string_view strTyped)
{
    std::vector<std::string> arrNames(1);
    for (size_t i = 0; i < strTyped.size(); ++i) {
        char ch = strTyped[i];
        bool bByte = ch == '\\' && strTyped.size() - i >= 4 && strTyped[i + 1] == 'x' &&
                     IsHexDigit(strTyped[i + 2]) && IsHexDigit(strTyped[i + 3]);
        if (bByte) {
            arrNames.back() +=
                static_cast<char>(std::stoi(std::string(strTyped.substr(i + 2, 2)), nullptr, 16));
            i += 3;
        } else if (ch == '\\' || ch == '/') {
            arrNames.emplace_back();
        } else {
            arrNames.back() += ch;
        }
    }
    return arrNames;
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
