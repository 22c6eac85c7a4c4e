// Texts in the file: what XML 1.0 and GBK can carry, escaping and decoding.
// Private to Trelis.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Trelis {

// True when lead/trail form a GBK character that the system's GBK converter
// knows. False too while that converter cannot be loaded: bNoConverter then
// answers true (and false otherwise).
bool IsGbkPair(unsigned char nLead, unsigned char nTrail, bool& bNoConverter);

// The end of the text at p that reads and is written as it stands, in one
// scan: the first byte that is not printable ASCII other than '"', '&', '<'
// and '>', nor the first of a GBK pair (whose pair is then passed over checked).
const char* PlainTextEnd(const char* p);
// The bits of the GBK pairs (bit lead << 8 | trail), or null until the
// converter has been loaded (IsGbkPair loads it).
const std::uint64_t* GbkPairBits();
inline bool HasGbkPair(const std::uint64_t* pBits, unsigned char nLead, unsigned char nTrail)
{
    const unsigned nSlot = static_cast<unsigned>(nLead) << 8 | nTrail;
    return ((pBits[nSlot / 64] >> (nSlot % 64)) & 1u) != 0;
}
#if defined(__SSE2__)
// One step of a scan of a text 16 bytes at a time. A GBK pair's second byte
// is never one that ends a text (the table has none below 0x40), so the text
// ends at the first control, '&' or '<' (and, for a text the writer must keep
// as it stands, '"' or '>'); the bytes from 0x80 before it are walked as
// pairs, each checked in pBits. False when a pair is not GBK (or pBits is
// null); else nEnd is where the text ends in these 16 bytes (16: not here)
// and nNext where the next 16 begin (17 past a pair across the 16th byte).
// p may be read up to 17 bytes on.
template <bool bAsItStands>
inline bool TextStep16(const unsigned char* p, const std::uint64_t* pBits, unsigned& nEnd, unsigned& nNext)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned nHigh = static_cast<unsigned>(_mm_movemask_epi8(v));
    __m128i m = _mm_cmplt_epi8(v, _mm_set1_epi8(0x20));  // signed: from 0x80 too
    m = _mm_or_si128(m, _mm_cmpeq_epi8(v, _mm_set1_epi8('&')));
    m = _mm_or_si128(m, _mm_cmpeq_epi8(v, _mm_set1_epi8('<')));
    if (bAsItStands) {
        m = _mm_or_si128(m, _mm_cmpeq_epi8(v, _mm_set1_epi8('"')));
        m = _mm_or_si128(m, _mm_cmpeq_epi8(v, _mm_set1_epi8('>')));
    }
    const unsigned nStop = static_cast<unsigned>(_mm_movemask_epi8(m)) & ~nHigh;
    nEnd = nStop != 0 ? static_cast<unsigned>(__builtin_ctz(nStop)) : 16U;
    nNext = nEnd;
    for (unsigned nLeads = nHigh & ((1U << nEnd) - 1); nLeads != 0;) {
        const unsigned i = static_cast<unsigned>(__builtin_ctz(nLeads));
        if (pBits == nullptr || !HasGbkPair(pBits, p[i], p[i + 1])) return false;
        if (i == 15) nNext = 17;
        nLeads &= ~(3U << i);
    }
    return true;
}
#endif

// For the hot paths, the same with its first run of ASCII inline.
extern const std::array<unsigned char, 256> kPlainTextClass;  // 0: a byte of such a run
inline const char* PlainTextEndInline(const char* p)
{
    while (kPlainTextClass[static_cast<unsigned char>(*p)] == 0) ++p;
    return static_cast<unsigned char>(*p) < 0x80 ? p : PlainTextEnd(p);
}

// Writes str as the text of an attribute value at pOut, which has room for
// six bytes per byte of str: as it stands, with the XML special characters
// and tab, LF, CR as references, in one pass that checks each GBK pair. The
// end of what was written; null when str has bytes only the hexadecimal form
// can carry (what was written is then of no use).
char* PutText(char* pOut, std::string_view str);
// The bytes PutText writes for str; for a text of the hexadecimal form, at
// least its hexadecimal length.
std::size_t PutTextSize(std::string_view str);
// Writes the bytes of str as upper-case hexadecimal digits (two per byte).
char* PutHex(char* pOut, std::string_view str);

// Decodes a raw attribute value as the parser left it (references not yet
// expanded): references become GBK bytes, raw white space becomes blanks, the
// bytes must be GBK. On failure returns false, pErrAt points at the offending
// character and strWhy says what is wrong.
bool DecodeValue(const char* pszRaw, std::string& strOut, const char*& pErrAt, std::string& strWhy);
// The same for a value in the reader's window (nRaw bytes, then its zero
// byte and at least 16 readable bytes): a value with no reference, white
// space or fault is checked 16 bytes at a time and copied whole.
bool DecodeWindowValue(const char* pszRaw, std::size_t nRaw, std::string& strOut, const char*& pErrAt,
                       std::string& strWhy);
// Decodes a value written in hexadecimal form; same failure answer.
bool DecodeHex(const char* pszRaw, std::string& strOut, const char*& pErrAt, std::string& strWhy);

// True when the last failed decode on this thread failed because the system
// could not load its converters (out of file handles or memory), not because
// of the text: a read then fails as the system's failure, with no place in
// the file.
bool DecodeFailedForNoConverter();
// Why GBK text cannot be told now ("the system cannot load its text
// converters: ..."); empty when it can.
std::string GbkUnavailableWhy();

}  // namespace Trelis
