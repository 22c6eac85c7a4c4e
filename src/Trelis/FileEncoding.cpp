/*
 * Turns a file's raw bytes into GBK in place, or says why and where that fails. ConvertToGbk looks
 * for a byte-order mark, then for the zero bytes of unmarked UTF-16, then for the encoding in the
 * XML declaration, and falls back to UTF-8; the first that answers decides. Whatever is not
 * already GBK or plain ASCII goes through Convert, which replaces the caller's bytes only once the
 * whole text has converted. IsGbkAsItStands makes the same tests in the same order on the head of
 * a file alone, so the two must be changed together.
 */
#include "Trelis/FileEncoding.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "Trelis/Failure.h"
#include "platform/GbkByte.h"
#include "platform/TextCodec.h"

namespace Trelis {
namespace {

// The length is stored because two of the marks hold zero bytes, at which strlen would stop.
struct CBom {
    const char* m_pszBytes;
    std::size_t m_nLength;
    const char* m_pszEncoding;
};

// Longer marks first: the UTF-32 little-endian mark begins like UTF-16's.
constexpr CBom kBoms[] = {{"\xFF\xFE\0\0", 4, "UTF-32LE"},
                          {"\0\0\xFE\xFF", 4, "UTF-32BE"},
                          {"\xEF\xBB\xBF", 3, "UTF-8"},
                          {"\xFF\xFE", 2, "UTF-16LE"},
                          {"\xFE\xFF", 2, "UTF-16BE"}};

std::string Upper(std::string str)
{
    // std::toupper is undefined for negative values, which a plain char above 0x7F can be, hence
    // the cast to unsigned char first.
    for (char& c : str) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return str;
}

// What an ASCII-compatible start of a file declares of its encoding.
struct CDeclared {
    enum EState { Named, Default, Unfinished } m_eState = Default;
    std::string m_strName;      // when Named
    std::size_t m_nNameAt = 0;  // offset of the name's first byte
};

bool IsDeclSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsPseudoNameByte(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-' || c == '.' || c == ':';
}

// The encoding named in the declaration at the start of strBytes: Default
// (UTF-8) when there is no declaration ("<?xml" and a blank: "<?xml-stylesheet"
// is another instruction) or it names none, Unfinished when strBytes ends
// inside it. A declaration of any length is read; what is not well formed in
// it ends the search (the parser refuses it later).
CDeclared DeclaredEncoding(std::string_view strBytes)
{
    CDeclared declared;
    // The sixth byte decides whether this is a declaration at all, so a text of just "<?xml"
    // counts as having none.
    if (strBytes.substr(0, 5) != "<?xml" || strBytes.size() < 6) return declared;
    if (!IsDeclSpace(strBytes[5])) return declared;
    std::size_t nAt = 5;
    auto SkipSpace = [&] {
        while (nAt < strBytes.size() && IsDeclSpace(strBytes[nAt])) ++nAt;
    };
    auto Unfinished = [&declared] {
        declared.m_eState = CDeclared::Unfinished;
        return declared;
    };
    for (;;) {
        SkipSpace();
        // Each pass reads one name="value" pair. In <?xml version="1.0" encoding="GBK"?> the first
        // pass reads version and leaves nAt at 19, after its closing quote; the second finds
        // encoding and answers GBK with m_nNameAt 30.
        const std::size_t nName = nAt;
        while (nAt < strBytes.size() && IsPseudoNameByte(strBytes[nAt])) ++nAt;
        const std::string_view name = strBytes.substr(nName, nAt - nName);
        SkipSpace();
        // Tested before the name is judged: a text that stops here may have been cut in the middle
        // of a name, which must not pass for a declaration that names no encoding.
        if (nAt >= strBytes.size()) return Unfinished();
        // At "?>" the name is empty, since '?' is no name byte, and the state is still Default.
        if (name.empty() || strBytes[nAt] != '=') return declared;  // its end, or a fault
        ++nAt;
        SkipSpace();
        if (nAt >= strBytes.size()) return Unfinished();
        const char cQuote = strBytes[nAt];
        if (cQuote != '"' && cQuote != '\'') return declared;
        // Only the same kind of quote closes the value; the other kind may stand inside it.
        const std::size_t nClose = strBytes.find(cQuote, nAt + 1);
        if (nClose == std::string::npos) return Unfinished();
        if (name == "encoding") {
            declared.m_eState = CDeclared::Named;
            declared.m_strName = std::string(strBytes.substr(nAt + 1, nClose - nAt - 1));
            declared.m_nNameAt = nAt + 1;
            return declared;
        }
        nAt = nClose + 1;
    }
}

bool IsGbkName(const std::string& strUpper)
{
    // The comparison is exact, so callers pass the name through Upper first.
    return strUpper == "GBK" || strUpper == "GB2312" || strUpper == "CP936" || strUpper == "MS936" ||
           strUpper == "WINDOWS-936" || strUpper == "X-GBK";
}

bool IsAscii(const std::string& str)
{
    return std::all_of(str.begin(), str.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// "U+XXXX" of the character at p (of encoding pszFrom), or empty when the
// bytes there are no character of that encoding.
std::string CharacterAt(const char* pszFrom, const char* p, std::size_t nLeft)
{
    // The character's length is not known, so one to four bytes are tried and the shortest piece
    // that converts whole is taken. In UTF-8 the bytes F0 9F 98 80 need all four and give U+1F600.
    for (std::size_t nTake = 1; nTake <= std::min<std::size_t>(nLeft, 4); ++nTake) {
        std::string strOut;
        std::size_t nDone = 0;
        if (platform::ConvertText("UTF-32LE", pszFrom, std::string_view(p, nTake), strOut, nDone) !=
                platform::ECodecResult::Done ||
            strOut.size() < 4)
            continue;
        auto Byte = [&](std::size_t i) {
            return static_cast<unsigned>(static_cast<unsigned char>(strOut[i]));
        };
        // UTF-32LE puts the lowest byte first: 00 F6 01 00 becomes 0x1F600. The buffer has room
        // for "U+", eight hex digits and the final zero.
        unsigned nCode = Byte(0) | (Byte(1) << 8) | (Byte(2) << 16) | (Byte(3) << 24);
        char sz[16];
        std::snprintf(sz, sizeof sz, "U+%04X", nCode);
        return sz;
    }
    return std::string();
}

// Converts what follows the first nSkip bytes (the mark, if there is one) from strFrom to GBK. On
// false strBytes is unchanged and strWhy, nLine and nColumn are set; on true those three are left
// alone.
bool Convert(std::string& strBytes, std::size_t nSkip, const std::string& strFrom, std::string& strWhy,
             int& nLine, int& nColumn)
{
    std::string strOut;
    strOut.reserve(strBytes.size() + strBytes.size() / 2 + 16);
    std::string_view strIn(strBytes.data() + nSkip, strBytes.size() - nSkip);
    std::size_t nDone = 0;
    std::string strUnavailable;
    platform::ECodecResult eResult =
        platform::ConvertText("GBK", strFrom.c_str(), strIn, strOut, nDone, &strUnavailable);
    if (eResult == platform::ECodecResult::Unavailable) {
        strWhy = strUnavailable;
        nLine = nColumn = 0;  // no place in the file
        return false;
    }
    if (eResult == platform::ECodecResult::UnknownEncoding) {
        strWhy = "unknown encoding '" + Quoted(strFrom) + "'";
        nLine = nColumn = 1;
        return false;
    }
    if (eResult == platform::ECodecResult::BadInput) {
        // strOut holds the GBK text made before the bad input, so its end is the place of the
        // fault, counted in characters whatever the source encoding. CharacterAt then looks at the
        // source bytes from nDone on, to tell a character GBK lacks from bytes that are no
        // character.
        LineColumn(strOut, strOut.size(), nLine, nColumn);
        std::string strChar = CharacterAt(strFrom.c_str(), strIn.data() + nDone, strIn.size() - nDone);
        if (!strChar.empty())
            strWhy = "character " + strChar + " has no GBK form";
        else
            strWhy = "bytes that are not valid " + Quoted(strFrom) + " text";
        return false;
    }
    strBytes.swap(strOut);
    return true;
}

// The first match wins, so the order of kBoms matters. The size is compared first to keep memcmp
// inside a short text.
const CBom* FindBom(std::string_view strBytes)
{
    for (const CBom& bom : kBoms)
        if (strBytes.size() >= bom.m_nLength &&
            std::memcmp(strBytes.data(), bom.m_pszBytes, bom.m_nLength) == 0)
            return &bom;
    return nullptr;
}

// The lengths are given because the patterns hold zero bytes. A text under four bytes matches
// neither.
bool IsUtf16Unmarked(std::string_view strBytes)
{
    return strBytes.substr(0, 4) == std::string_view("<\0?\0", 4) ||
           strBytes.substr(0, 4) == std::string_view("\0<\0?", 4);
}

}  // namespace

void LineColumn(const std::string& strGbk, std::size_t nOffset, int& nLine, int& nColumn)
{
    nOffset = std::min(nOffset, strGbk.size());
    nLine = 1;
    nColumn = 1;
    for (std::size_t i = 0; i < nOffset; ++i) {
        unsigned char c = static_cast<unsigned char>(strGbk[i]);
        if (c == '\n') {
            ++nLine;
            nColumn = 1;
            continue;
        }
        // A lead byte takes its second byte along only when that lies before nOffset; an offset
        // inside a character counts the lead byte as one column.
        if (platform::IsGbkLeadByte(c) && i + 1 < nOffset) ++i;
        ++nColumn;
    }
}

bool IsGbkAsItStands(std::string_view strHead)
{
    if (FindBom(strHead) != nullptr || IsUtf16Unmarked(strHead)) return false;
    const CDeclared declared = DeclaredEncoding(strHead);
    // A head that ends inside its declaration is Unfinished and answers false, as does one that
    // names no encoding.
    return declared.m_eState == CDeclared::Named && IsGbkName(Upper(declared.m_strName));
}

bool ConvertToGbk(std::string& strBytes, std::string& strWhy, int& nLine, int& nColumn)
{
    if (const CBom* pBom = FindBom(strBytes))
        return Convert(strBytes, pBom->m_nLength, pBom->m_pszEncoding, strWhy, nLine, nColumn);
    // Without a mark, UTF-16 shows in the zero bytes of "<?".
    if (strBytes.compare(0, 4, std::string("<\0?\0", 4)) == 0)
        return Convert(strBytes, 0, "UTF-16LE", strWhy, nLine, nColumn);
    if (strBytes.compare(0, 4, std::string("\0<\0?", 4)) == 0)
        return Convert(strBytes, 0, "UTF-16BE", strWhy, nLine, nColumn);
    const CDeclared declared = DeclaredEncoding(strBytes);
    // An empty name has its own message, placed where the name should begin, and never reaches the
    // codec.
    if (declared.m_eState == CDeclared::Named && declared.m_strName.empty()) {
        LineColumn(strBytes, declared.m_nNameAt, nLine, nColumn);
        strWhy = "the XML declaration names an empty encoding";
        return false;
    }
    // An Unfinished declaration is read as UTF-8 here, just like a missing one.
    const std::string strEncoding = declared.m_eState == CDeclared::Named ? declared.m_strName : "UTF-8";
    std::string strUpper = Upper(strEncoding);
    if (IsGbkName(strUpper)) return true;
    // ASCII bytes are the same in GBK, so nothing needs converting. One byte of 0x80 or more sends
    // the text through Convert, which also checks it.
    if ((strUpper == "UTF-8" || strUpper == "US-ASCII" || strUpper == "ASCII") && IsAscii(strBytes))
        return true;
    // The name goes on as the file spells it, so that a message quotes what the user can find
    // there.
    return Convert(strBytes, 0, strEncoding, strWhy, nLine, nColumn);
}

}  // namespace Trelis
