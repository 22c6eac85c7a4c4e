#include "platform/TempName.h"

namespace platform::detail {
namespace {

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

void SlotName(char* p, int nSlot)
{
    p[0] = 's';
    p[1] = 'l';
    p[2] = 'o';
    p[3] = 't';
    p[4] = static_cast<char>('0' + nSlot / 10 % 10);
    p[5] = static_cast<char>('0' + nSlot % 10);
}

}  // namespace platform::detail
