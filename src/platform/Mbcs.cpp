#include "platform/Mbcs.h"

#include <cstdlib>
#include <string>

namespace platform {
namespace {

bool IsLead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Start of the character that follows the one at nPos.
size_t NextChar(std::string_view text, size_t nPos)
{
    if (IsLead(static_cast<unsigned char>(text[nPos])) && nPos + 1 < text.size()) return nPos + 2;
    return nPos + 1;
}

// Leftmost character boundary at or after nStart: nStart may fall inside a
// two-byte character, so walk from the start.
size_t BoundaryFrom(std::string_view text, size_t nStart)
{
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
    unsigned long nValue = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        nValue = nValue * 10u + static_cast<unsigned long>(text[i] - '0');
    return bNegative ? static_cast<long>(0ul - nValue) : static_cast<long>(nValue);
}

double ParseDouble(std::string_view text)
{
    // strtod needs a terminated buffer; texts are short.
    std::string buf(text);
    return std::strtod(buf.c_str(), nullptr);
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
    for (size_t nPos = 0; nPos < text.size(); nPos = NextChar(text, nPos)) {
        if (text[nPos] == ch) nFound = static_cast<int>(nPos);
    }
    return nFound;
}

int MbFindSub(std::string_view text, std::string_view sub, int nStart)
{
    if (nStart < 0) nStart = 0;
    if (sub.empty()) return static_cast<size_t>(nStart) <= text.size() ? nStart : -1;
    for (size_t nPos = BoundaryFrom(text, static_cast<size_t>(nStart)); nPos < text.size();
         nPos = NextChar(text, nPos)) {
        if (text.compare(nPos, sub.size(), sub) == 0) return static_cast<int>(nPos);
    }
    return -1;
}

}  // namespace platform
