/*
 * Builds and recognises the names of a save's temporary files. TempMark derives a fixed prefix
 * from the file name, and FillRandom draws the characters that go after it. IsTempName accepts an
 * entry only when both parts fit, so its digit test must match the alphabet FillRandom draws from.
 */
#include "platform/TempName.h"

#include <atomic>
#include <chrono>

namespace platform::detail {
namespace {

constexpr char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kDigitCount = sizeof kDigits - 1;
constexpr std::string_view kTempEnd = ".tmp-";

// FNV-1a, 64 bits: stable across runs and platforms, so that any save of a
// name recognises the leftovers of another save of the same name.
unsigned long long HashOf(std::string_view str)
{
    unsigned long long n = 0xCBF29CE484222325ull;
    for (unsigned char c : str) {
        n ^= c;
        n *= 0x100000001B3ull;
    }
    return n;
}

bool IsRandomDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

}  // namespace

std::string TempMark(std::string_view strName)
{
    static const char kHex[] = "0123456789abcdef";
    char szHash[17];
    unsigned long long nHash = HashOf(strName);
    // Filled from the last digit back, so leading zeros stay and the hash takes 16 characters
    // whatever its value.
    for (int i = 15; i >= 0; --i, nHash >>= 4) szHash[i] = kHex[nHash & 0xF];
    szHash[16] = '\0';
    std::string strMark = ".";
    // At most 1 + 200 + 1 + 16 + 5 = 223 bytes, or 229 with the random part.
    strMark.append(strName.substr(0, kMaxBaseInTemp));
    strMark += '.';
    strMark += szHash;
    strMark.append(kTempEnd);
    return strMark;
}

bool IsTempName(std::string_view strEntry, std::string_view strMark)
{
    if (strEntry.size() != strMark.size() + kRandomLength) return false;
    if (strEntry.substr(0, strMark.size()) != strMark) return false;
    for (char c : strEntry.substr(strMark.size())) {
        if (!IsRandomDigit(c)) return false;
    }
    return true;
}

void FillRandom(char* p, unsigned long long nSeed)
{
    static std::atomic<unsigned long long> s_nCounter{0};
    unsigned long long n =
        static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    // The counter keeps two calls with the same seed and clock reading from starting at the same
    // value.
    n ^= nSeed ^ (++s_nCounter * 0x9E3779B97F4A7C15ull);
    for (std::size_t i = 0; i < kRandomLength; ++i) {
        n ^= n >> 29;
        n *= 0xBF58476D1CE4E5B9ull;
        n ^= n >> 32;
        p[i] = kDigits[n % kDigitCount];
    }
}

}  // namespace platform::detail
