#include "text/Glob.h"

#include <vector>

namespace kaqvtool {
namespace {

// Code points of UTF-8 text; a byte that starts no sequence stands for itself.
std::vector<char32_t> CodePoints(std::string_view str)
{
    std::vector<char32_t> arr;
    for (size_t i = 0; i < str.size();) {
        auto b = static_cast<unsigned char>(str[i]);
        size_t nLength = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        if (i + nLength > str.size()) nLength = 1;
        char32_t c = nLength == 1 ? b : b & (0x7F >> nLength);
        for (size_t j = 1; j < nLength; ++j) c = (c << 6) | (static_cast<unsigned char>(str[i + j]) & 0x3F);
        arr.push_back(c);
        i += nLength;
    }
    return arr;
}

// Whether the set starting at arrPattern[nAt] ('[') holds c; nAt is moved past the set.
// A "[" without its "]" is taken as the character itself.
bool InSet(const std::vector<char32_t>& arrPattern, size_t& nAt, char32_t c, bool& bIsSet)
{
    size_t n = nAt + 1;
    bool bNegate = n < arrPattern.size() && (arrPattern[n] == '!' || arrPattern[n] == '^');
    if (bNegate) ++n;
    bool bFound = false;
    size_t nFirst = n;
    for (; n < arrPattern.size() && (arrPattern[n] != ']' || n == nFirst); ++n) {
        char32_t lo = arrPattern[n];
        char32_t hi = lo;
        if (n + 2 < arrPattern.size() && arrPattern[n + 1] == '-' && arrPattern[n + 2] != ']') {
            hi = arrPattern[n + 2];
            n += 2;
        }
        bFound = bFound || (c >= lo && c <= hi);
    }
    bIsSet = n < arrPattern.size();
    if (!bIsSet) return c == '[';
    nAt = n + 1;
    return bFound != bNegate;
}

}  // namespace

bool GlobMatch(std::string_view strPattern, std::string_view strText)
{
    std::vector<char32_t> p = CodePoints(strPattern);
    std::vector<char32_t> t = CodePoints(strText);
    size_t i = 0;
    size_t j = 0;
    // Where to go back to after a mismatch: just past the last '*', one text character further.
    bool bStar = false;
    size_t nStar = 0;
    size_t nStarText = 0;
    while (j < t.size()) {
        if (i < p.size() && p[i] == '*') {
            bStar = true;
            nStar = ++i;
            nStarText = j;
            continue;
        }
        if (i < p.size()) {
            size_t nNext = i + 1;
            bool bMatch = p[i] == '?' || p[i] == t[j];
            if (p[i] == '[') {
                bool bIsSet = false;
                size_t nAt = i;
                bMatch = InSet(p, nAt, t[j], bIsSet);
                if (bIsSet) nNext = nAt;
            }
            if (bMatch) {
                i = nNext;
                ++j;
                continue;
            }
        }
        if (!bStar) return false;
        i = nStar;
        j = ++nStarText;
    }
    while (i < p.size() && p[i] == '*') ++i;
    return i == p.size();
}

}  // namespace kaqvtool
