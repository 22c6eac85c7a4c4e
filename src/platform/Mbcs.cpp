/*
 * Walks GBK text by character and reads decimal numbers without the locale. The searches and the
 * split move through NextChar from a known character start, because a byte's role depends on the
 * bytes before it. A trail byte can equal an ASCII character, as in 0x95 0x5C, whose second byte
 * is a backslash, and the walk steps over it.
 */
#include "platform/Mbcs.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <string>

namespace platform {
namespace {

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Start of the character that follows the one at nPos.
size_t NextChar(std::string_view text, size_t nPos)
{
    // A lead byte at the very end counts as a character of one byte, so a walk never passes
    // text.size().
    if (IsGbkLeadByte(static_cast<unsigned char>(text[nPos])) && nPos + 1 < text.size()) return nPos + 2;
    return nPos + 1;
}

// Leftmost character boundary at or after nStart: nStart may fall inside a
// two-byte character, so walk from the start.
size_t BoundaryFrom(std::string_view text, size_t nStart)
{
    // For the bytes C4 E3 61 and nStart 1 the walk goes from 0 to 2, past the split character. A
    // start beyond the end gives text.size().
    size_t nPos = 0;
    while (nPos < nStart && nPos < text.size()) nPos = NextChar(text, nPos);
    return nPos;
}

}  // namespace

long ParseLong(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool bNegative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) bNegative = text[i++] == '-';
    // Saturates at the ends of the range, as the C run-time's readers do.
    const unsigned long nLimit =
        bNegative ? 0ul - static_cast<unsigned long>(LONG_MIN) : static_cast<unsigned long>(LONG_MAX);
    unsigned long nValue = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const unsigned long nDigit = static_cast<unsigned long>(text[i] - '0');
        // Tested before multiplying, so nothing overflows. With a limit of 2147483647 and nValue
        // 214748364, digit 7 still fits, while digit 8 gives the limit; further digits then leave
        // it there.
        nValue = nValue > (nLimit - nDigit) / 10u ? nLimit : nValue * 10u + nDigit;
    }
    return bNegative ? static_cast<long>(0ul - nValue) : static_cast<long>(nValue);
}

int ParseInt(std::string_view text)
{
    // Matters where long is wider than int: a plain cast would wrap instead of saturating.
    return static_cast<int>(std::clamp<long>(ParseLong(text), INT_MIN, INT_MAX));
}

double ParseDouble(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool bNegative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) bNegative = text[i++] == '-';
    // Only decimal digits, a point and an exponent are read: no hexadecimal,
    // infinity or NaN forms, and no dependence on the locale's decimal point.
    const size_t nFirst = i;
    auto digits = [&] {
        size_t nCount = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) ++nCount;
        return nCount;
    };
    size_t nDigits = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        nDigits += digits();
    }
    // Digits on either side of the point are enough, so "5." and ".5" are numbers, but "." and "-"
    // read 0.
    if (nDigits == 0) return 0.0;
    bool bNegativeExponent = false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t nMark = i++;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) bNegativeExponent = text[i++] == '-';
        if (digits() == 0) i = nMark;  // "1e" or "1e+" reads as 1
    }
    double dValue = 0.0;
    // Starts after the sign, since from_chars accepts no leading plus; the minus is put back at
    // the end.
    const char* pFirst = text.data() + nFirst;
    const auto result = std::from_chars(pFirst, text.data() + i, dValue, std::chars_format::general);
    // from_chars leaves dValue unchanged here, so the exponent's sign decides: 1e400 gives
    // DBL_MAX, 1e-400 gives 0.
    if (result.ec == std::errc::result_out_of_range) dValue = bNegativeExponent ? 0.0 : DBL_MAX;
    return bNegative ? -dValue : dValue;
}

int MbFind(std::string_view text, char ch, int nStart)
{
    if (nStart < 0) nStart = 0;
    for (size_t nPos = BoundaryFrom(text, static_cast<size_t>(nStart)); nPos < text.size();
         nPos = NextChar(text, nPos)) {
        if (text[nPos] == ch) return static_cast<int>(nPos);
    }
    return -1;
}

int MbReverseFind(std::string_view text, char ch)
{
    int nFound = -1;
    // Runs forward and keeps the last match, as a byte met from the back could be either half of a
    // character.
    for (size_t nPos = 0; nPos < text.size(); nPos = NextChar(text, nPos)) {
        if (text[nPos] == ch) nFound = static_cast<int>(nPos);
    }
    return nFound;
}

std::vector<std::string_view> MbSplit(std::string_view text, char ch)
{
    std::vector<std::string_view> arrParts;
    size_t nStart = 0;
    for (size_t nPos = 0; nPos < text.size(); nPos = NextChar(text, nPos)) {
        if (text[nPos] != ch) continue;
        // The parts are views into text, not copies, so they are valid only as long as its bytes
        // are.
        arrParts.push_back(text.substr(nStart, nPos - nStart));
        nStart = nPos + 1;
    }
    // The rest is added even when empty: "a,b," gives "a", "b" and "", and empty text gives one
    // empty part.
    arrParts.push_back(text.substr(nStart));
    return arrParts;
}

bool MbEndsInLeadByte(std::string_view text)
{
    size_t nLast = 0;
    for (size_t nPos = 0; nPos < text.size(); nPos = NextChar(text, nPos)) nLast = nPos;
    // C4 E3 ends in a whole character (nLast 0, size 2) and answers false; C4 E3 C4 leaves nLast
    // at 2 with size 3 and answers true.
    return !text.empty() && nLast + 1 == text.size() &&
           IsGbkLeadByte(static_cast<unsigned char>(text[nLast]));
}

int MbFindSub(std::string_view text, std::string_view sub, int nStart)
{
    if (nStart < 0) nStart = 0;
    if (sub.empty()) return static_cast<size_t>(nStart) <= text.size() ? nStart : -1;
    for (size_t nPos = BoundaryFrom(text, static_cast<size_t>(nStart)); nPos < text.size();
         nPos = NextChar(text, nPos)) {
        // compare shortens the range at the end of text, so a tail shorter than sub is unequal and
        // needs no check of its own.
        if (text.compare(nPos, sub.size(), sub) == 0) return static_cast<int>(nPos);
    }
    return -1;
}

}  // namespace platform
