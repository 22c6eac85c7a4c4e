/*
 * Two strict readers that check the whole text by character before the standard library converts
 * it, so forms the library would accept on its own, such as hex or trailing text, are refused.
 */
#include "text/Numbers.h"

#include <cmath>
#include <cstdlib>

#include "cli/ToolError.h"
#include "text/Encoding.h"

namespace kaqvtool {

int ColourIndex(const std::string& strTyped)
{
    // At most three digits, so stoi cannot overflow; "007" gives 7, while 256 falls to the range
    // test.
    bool bDigits = !strTyped.empty() && strTyped.size() <= 3 &&
                   strTyped.find_first_not_of("0123456789") == std::string::npos;
    int nColor = bDigits ? std::stoi(strTyped) : -1;
    if (nColor >= 0 && nColor <= 255) return nColor;
    throw CToolError(ExitUsage, "the colour index \"" + Shorten(ShowText(strTyped), 24) +
                                    "\" is not a whole number from 0 to 255");
}

namespace {

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// Skips a run of digits from nAt; answers how many there were.
size_t Digits(const std::string& str, size_t& nAt)
{
    size_t nFrom = nAt;
    while (nAt < str.size() && IsDigit(str[nAt])) ++nAt;
    return nAt - nFrom;
}

}  // namespace

std::optional<double> ReadDecimal(const std::string& strText)
{
    size_t nFirst = strText.find_first_not_of(" \t");
    if (nFirst == std::string::npos) return std::nullopt;
    std::string str = strText.substr(nFirst, strText.find_last_not_of(" \t") - nFirst + 1);
    size_t nAt = str[0] == '+' || str[0] == '-' ? 1 : 0;
    size_t nMantissa = Digits(str, nAt);
    // Digits on both sides of the point count together: "5." and ".5" pass, "." has none and
    // fails.
    if (nAt < str.size() && str[nAt] == '.') nMantissa += Digits(str, ++nAt);
    if (nMantissa == 0) return std::nullopt;
    if (nAt < str.size() && (str[nAt] == 'e' || str[nAt] == 'E')) {
        ++nAt;
        if (nAt < str.size() && (str[nAt] == '+' || str[nAt] == '-')) ++nAt;
        if (Digits(str, nAt) == 0) return std::nullopt;
    }
    if (nAt != str.size()) return std::nullopt;
    double d = std::strtod(str.c_str(), nullptr);
    // "1e999" has the right form but becomes infinity.
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

}  // namespace kaqvtool
