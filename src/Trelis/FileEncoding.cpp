#include "Trelis/FileEncoding.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/GbkByte.h"
#include "platform/TextCodec.h"

namespace Trelis {
namespace {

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
    for (char& c : str) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return str;
}

// The encoding named in an ASCII-compatible declaration; "UTF-8" when none.
std::string DeclaredEncoding(std::string_view strBytes)
{
    if (strBytes.substr(0, 5) != "<?xml") return "UTF-8";
    std::size_t nEnd = strBytes.find("?>");
    if (nEnd == std::string::npos || nEnd > 1024) return "UTF-8";
    std::string strDecl(strBytes.substr(0, nEnd));
    std::size_t nPos = strDecl.find("encoding");
    if (nPos == std::string::npos) return "UTF-8";
    nPos = strDecl.find_first_not_of(" \t\r\n", nPos + 8);
    if (nPos == std::string::npos || strDecl[nPos] != '=') return "UTF-8";
    nPos = strDecl.find_first_not_of(" \t\r\n", nPos + 1);
    if (nPos == std::string::npos || (strDecl[nPos] != '"' && strDecl[nPos] != '\'')) return "UTF-8";
    std::size_t nClose = strDecl.find(strDecl[nPos], nPos + 1);
    if (nClose == std::string::npos) return "UTF-8";
    return strDecl.substr(nPos + 1, nClose - nPos - 1);
}

bool IsGbkName(const std::string& strUpper)
{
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
        unsigned nCode = Byte(0) | (Byte(1) << 8) | (Byte(2) << 16) | (Byte(3) << 24);
        char sz[16];
        std::snprintf(sz, sizeof sz, "U+%04X", nCode);
        return sz;
    }
    return std::string();
}

// The converter gives the euro sign the single byte 0x80, which other GBK
// readers refuse; true (and where) when strGbk holds one.
bool RefuseEuro(const std::string& strGbk, std::string& strWhy, int& nLine, int& nColumn)
{
    for (std::size_t i = 0; i < strGbk.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(strGbk[i]);
        if (platform::IsGbkLeadByte(c)) {
            ++i;
        } else if (c == 0x80) {
            LineColumn(strGbk, i, nLine, nColumn);
            strWhy = "character U+20AC has no GBK form";
            return true;
        }
    }
    return false;
}

bool Convert(std::string& strBytes, std::size_t nSkip, const std::string& strFrom, std::string& strWhy,
             int& nLine, int& nColumn)
{
    std::string strOut;
    strOut.reserve(strBytes.size() + strBytes.size() / 2 + 16);
    std::string_view strIn(strBytes.data() + nSkip, strBytes.size() - nSkip);
    std::size_t nDone = 0;
    platform::ECodecResult eResult = platform::ConvertText("GBK", strFrom.c_str(), strIn, strOut, nDone);
    if (eResult == platform::ECodecResult::UnknownEncoding) {
        strWhy = "unknown encoding '" + strFrom + "'";
        nLine = nColumn = 1;
        return false;
    }
    if (RefuseEuro(strOut, strWhy, nLine, nColumn)) return false;
    if (eResult == platform::ECodecResult::BadInput) {
        LineColumn(strOut, strOut.size(), nLine, nColumn);
        std::string strChar = CharacterAt(strFrom.c_str(), strIn.data() + nDone, strIn.size() - nDone);
        if (!strChar.empty())
            strWhy = "character " + strChar + " has no GBK form";
        else
            strWhy = "bytes that are not valid " + strFrom + " text";
        return false;
    }
    strBytes.swap(strOut);
    return true;
}

const CBom* FindBom(std::string_view strBytes)
{
    for (const CBom& bom : kBoms)
        if (strBytes.size() >= bom.m_nLength &&
            std::memcmp(strBytes.data(), bom.m_pszBytes, bom.m_nLength) == 0)
            return &bom;
    return nullptr;
}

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
        if (platform::IsGbkLeadByte(c) && i + 1 < nOffset) ++i;
        ++nColumn;
    }
}

bool IsGbkAsItStands(std::string_view strHead)
{
    return FindBom(strHead) == nullptr && !IsUtf16Unmarked(strHead) &&
           IsGbkName(Upper(DeclaredEncoding(strHead)));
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
    std::string strEncoding = DeclaredEncoding(strBytes);
    std::string strUpper = Upper(strEncoding);
    if (IsGbkName(strUpper)) return true;
    if ((strUpper == "UTF-8" || strUpper == "US-ASCII" || strUpper == "ASCII") && IsAscii(strBytes))
        return true;
    return Convert(strBytes, 0, strEncoding, strWhy, nLine, nColumn);
}

}  // namespace Trelis
