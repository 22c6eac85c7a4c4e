// Windows form of the text conversion: through UTF-16 with the Win32 code-page
// calls; UTF-16 and UTF-32, which those calls do not take, by hand. Names are
// looked up as iconv knows them, so that both forms accept the same files.
#if defined(_WIN32)
#include "platform/TextCodec.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/Win32Api.h"

namespace platform {
namespace {

// Utf16 and Utf32 state no byte order and must be settled before Decode or Encode: Ordered does it
// for the source, ConvertAll for the target. Unsettled, they would fall to the default case there
// and be taken for code page 0.
enum class EForm { CodePage, Utf16LE, Utf16BE, Utf16, Utf32LE, Utf32BE, Utf32 };

// nCodePage counts only for EForm::CodePage; the other forms are converted by hand and keep 0.
struct CEncoding {
    EForm eForm = EForm::CodePage;
    UINT nCodePage = 0;
};

// pszName must be in upper case, since Lookup compares it with an upper-cased name.
struct CNamed {
    const char* pszName;
    EForm eForm;
    UINT nCodePage;
};

// Searched before the prefix rules of Lookup, it also holds names they cannot read: LATIN1 gives
// 28591, the page ISO-8859-1 reaches as 28590 + 1.
constexpr CNamed kNames[] = {{"GBK", EForm::CodePage, 936},
                             {"GB2312", EForm::CodePage, 936},
                             {"CP936", EForm::CodePage, 936},
                             {"MS936", EForm::CodePage, 936},
                             {"WINDOWS-936", EForm::CodePage, 936},
                             {"X-GBK", EForm::CodePage, 936},
                             {"EUC-CN", EForm::CodePage, 936},
                             {"GB18030", EForm::CodePage, 54936},
                             {"UTF-8", EForm::CodePage, CP_UTF8},
                             {"UTF8", EForm::CodePage, CP_UTF8},
                             {"US-ASCII", EForm::CodePage, 20127},
                             {"ASCII", EForm::CodePage, 20127},
                             {"ANSI_X3.4-1968", EForm::CodePage, 20127},
                             {"LATIN1", EForm::CodePage, 28591},
                             {"BIG5", EForm::CodePage, 950},
                             {"BIG-5", EForm::CodePage, 950},
                             {"SHIFT_JIS", EForm::CodePage, 932},
                             {"SJIS", EForm::CodePage, 932},
                             {"EUC-JP", EForm::CodePage, 20932},
                             {"EUC-KR", EForm::CodePage, 51949},
                             {"UHC", EForm::CodePage, 949},
                             {"KOI8-R", EForm::CodePage, 20866},
                             {"KOI8-U", EForm::CodePage, 21866},
                             {"UTF-16LE", EForm::Utf16LE, 0},
                             {"UTF-16BE", EForm::Utf16BE, 0},
                             {"UTF-16", EForm::Utf16, 0},
                             {"UTF-32LE", EForm::Utf32LE, 0},
                             {"UTF-32BE", EForm::Utf32BE, 0},
                             {"UTF-32", EForm::Utf32, 0}};

// Code pages whose calls take no error flags.
bool TakesNoFlags(UINT nCodePage)
{
    // For these pages the Win32 calls fail when given error flags or a place to report default
    // characters, so DecodeCodePage and EncodeCodePage ask here first.
    return nCodePage == 42 || (nCodePage >= 50220 && nCodePage <= 50229) ||
           (nCodePage >= 57002 && nCodePage <= 57011) || nCodePage == 65000;
}

// The number after one of the prefixes ("CP1252", "WINDOWS-1252", "ISO-8859-5"), or 0.
UINT NumberAfter(const std::string& strUpper, const char* pszPrefix)
{
    std::size_t nLength = std::strlen(pszPrefix);
    // A bare prefix such as "CP" holds no number.
    if (strUpper.compare(0, nLength, pszPrefix) != 0 || strUpper.size() == nLength) return 0;
    // strtoul would stop quietly at a letter, so "CP1252X" is refused here instead of reading as
    // 1252.
    for (std::size_t i = nLength; i < strUpper.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(strUpper[i]))) return 0;
    return static_cast<UINT>(std::strtoul(strUpper.c_str() + nLength, nullptr, 10));
}

// Fills encoding even when it answers false, so the caller may use it only after true.
bool Lookup(const char* pszName, CEncoding& encoding)
{
    if (pszName == nullptr) return false;
    std::string strUpper(pszName);
    for (char& c : strUpper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const CNamed& named : kNames) {
        if (strUpper != named.pszName) continue;
        encoding.eForm = named.eForm;
        encoding.nCodePage = named.nCodePage;
        // A listed name is final: if its code page is not installed, the prefix rules below are
        // not tried. The UTF-16 and UTF-32 forms need no code page.
        return named.eForm != EForm::CodePage || ::IsValidCodePage(named.nCodePage) != FALSE;
    }
    // 0 means no match so far, so each prefix is tried only while the ones before gave nothing.
    // "CP0" also ends as 0 and is refused.
    UINT nCodePage = NumberAfter(strUpper, "CP");
    if (nCodePage == 0) nCodePage = NumberAfter(strUpper, "WINDOWS-");
    if (nCodePage == 0) nCodePage = NumberAfter(strUpper, "IBM");
    if (nCodePage == 0) {
        UINT nPart = NumberAfter(strUpper, "ISO-8859-");
        if (nPart == 0) nPart = NumberAfter(strUpper, "ISO8859-");
        // ISO-8859-15 becomes 28605; whether the system has that page is decided below.
        if (nPart != 0 && nPart <= 16) nCodePage = 28590 + nPart;
    }
    encoding.eForm = EForm::CodePage;
    encoding.nCodePage = nCodePage;
    return nCodePage != 0 && ::IsValidCodePage(nCodePage) != FALSE;
}

bool IsHigh(unsigned nUnit) { return nUnit >= 0xD800 && nUnit <= 0xDBFF; }
bool IsLow(unsigned nUnit) { return nUnit >= 0xDC00 && nUnit <= 0xDFFF; }

// Lone surrogates are no text in any encoding.
bool IsWellFormed(const std::wstring& wide)
{
    for (std::size_t i = 0; i < wide.size(); ++i) {
        unsigned nUnit = wide[i];
        if (IsLow(nUnit)) return false;
        if (!IsHigh(nUnit)) continue;
        // A high surrogate needs its low one right behind it; the pair is then stepped over
        // together, or the low half would be taken for a lone one.
        if (i + 1 >= wide.size() || !IsLow(wide[i + 1])) return false;
        ++i;
    }
    return true;
}

// A mark at the start of UTF-16 or UTF-32 without a stated order picks it;
// without one little-endian is taken, as iconv does.
EForm Ordered(EForm eForm, std::string_view& strIn)
{
    // strIn is taken by reference so that the mark is cut off and not converted as a character.
    // With a stated order (UTF-16LE) nothing is cut. substr clamps, so input shorter than a mark
    // simply does not match.
    if (eForm == EForm::Utf16) {
        if (strIn.substr(0, 2) == "\xFE\xFF") return strIn.remove_prefix(2), EForm::Utf16BE;
        if (strIn.substr(0, 2) == "\xFF\xFE") strIn.remove_prefix(2);
        return EForm::Utf16LE;
    }
    if (eForm == EForm::Utf32) {
        // The length 4 is given because the literal holds zero bytes, at which a plain C string
        // would end.
        if (strIn.substr(0, 4) == std::string_view("\0\0\xFE\xFF", 4))
            return strIn.remove_prefix(4), EForm::Utf32BE;
        if (strIn.substr(0, 4) == std::string_view("\xFF\xFE\0\0", 4)) strIn.remove_prefix(4);
        return EForm::Utf32LE;
    }
    return eForm;
}

// Going through unsigned char keeps bytes from 0x80 up from being sign-extended, which would spoil
// the shifts and ORs of the decoders.
unsigned ByteAt(std::string_view str, std::size_t i) { return static_cast<unsigned char>(str[i]); }

bool DecodeUtf16(bool bBig, std::string_view strIn, std::wstring& wide)
{
    // An odd length means the last unit is cut short. ConvertUpToFault relies on this refusal when
    // it tries 1 and 3 bytes.
    if (strIn.size() % 2 != 0) return false;
    for (std::size_t i = 0; i < strIn.size(); i += 2) {
        // The bytes 4E 2D read as 0x4E2D in big-endian order and as 0x2D4E in little-endian order.
        unsigned nUnit = bBig ? (ByteAt(strIn, i) << 8) | ByteAt(strIn, i + 1)
                              : ByteAt(strIn, i) | (ByteAt(strIn, i + 1) << 8);
        wide += static_cast<wchar_t>(nUnit);
    }
    return IsWellFormed(wide);
}

bool DecodeUtf32(bool bBig, std::string_view strIn, std::wstring& wide)
{
    if (strIn.size() % 4 != 0) return false;
    for (std::size_t i = 0; i < strIn.size(); i += 4) {
        unsigned long nCode = 0;
        for (std::size_t k = 0; k < 4; ++k)
            nCode |= static_cast<unsigned long>(ByteAt(strIn, i + k)) << (bBig ? 24 - 8 * k : 8 * k);
        // Beyond the Unicode range, or a surrogate value, which UTF-32 may not hold.
        if (nCode > 0x10FFFF || (nCode >= 0xD800 && nCode <= 0xDFFF)) return false;
        if (nCode < 0x10000) {
            wide += static_cast<wchar_t>(nCode);
            continue;
        }
        // wchar_t has 16 bits here, so the code is split into a pair: 0x1F600 less 0x10000 is
        // 0xF600, whose upper bits 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00.
        nCode -= 0x10000;
        wide += static_cast<wchar_t>(0xD800 + (nCode >> 10));
        wide += static_cast<wchar_t>(0xDC00 + (nCode & 0x3FF));
    }
    return true;
}

bool DecodeCodePage(UINT nCodePage, std::string_view strIn, std::wstring& wide)
{
    // MultiByteToWideChar fails on a length of 0, but an empty text is valid.
    if (strIn.empty()) return true;
    // With this flag an invalid byte makes the call fail instead of being replaced, which is how
    // bad input is noticed.
    DWORD nFlags = TakesNoFlags(nCodePage) ? 0 : MB_ERR_INVALID_CHARS;
    int nIn = static_cast<int>(strIn.size());
    // The first call only measures; the second writes behind what wide already holds.
    int nChars = ::MultiByteToWideChar(nCodePage, nFlags, strIn.data(), nIn, nullptr, 0);
    if (nChars <= 0) return false;
    std::size_t nAt = wide.size();
    wide.resize(nAt + static_cast<std::size_t>(nChars));
    if (::MultiByteToWideChar(nCodePage, nFlags, strIn.data(), nIn, wide.data() + nAt, nChars) != nChars)
        return false;
    return IsWellFormed(wide);
}

// UTF-16 of strIn; false when it is not valid text of the encoding.
bool Decode(EForm eForm, UINT nCodePage, std::string_view strIn, std::wstring& wide)
{
    switch (eForm) {
        case EForm::Utf16LE:
            return DecodeUtf16(false, strIn, wide);
        case EForm::Utf16BE:
            return DecodeUtf16(true, strIn, wide);
        case EForm::Utf32LE:
            return DecodeUtf32(false, strIn, wide);
        case EForm::Utf32BE:
            return DecodeUtf32(true, strIn, wide);
        default:
            return DecodeCodePage(nCodePage, strIn, wide);
    }
}

void AppendUnit(bool bBig, unsigned nValue, std::size_t nBytes, std::string& strOut)
{
    // 0x4E2D in two bytes: big-endian shifts by 8 and then 0 and appends 4E 2D, little-endian
    // shifts by 0 and then 8 and appends 2D 4E.
    for (std::size_t k = 0; k < nBytes; ++k)
        strOut += static_cast<char>((nValue >> (bBig ? 8 * (nBytes - 1 - k) : 8 * k)) & 0xFF);
}

bool EncodeUtf32(bool bBig, const std::wstring& wide, std::string& strOut)
{
    for (std::size_t i = 0; i < wide.size(); ++i) {
        unsigned nCode = wide[i];
        // Reads the next unit without a bounds check, so wide must be well formed, as the decoders
        // leave it. 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (IsHigh(nCode))
            nCode = 0x10000 + ((nCode - 0xD800) << 10) + (static_cast<unsigned>(wide[++i]) - 0xDC00);
        AppendUnit(bBig, nCode, 4, strOut);
    }
    return true;
}

bool EncodeCodePage(UINT nCodePage, const std::wstring& wide, std::string& strOut)
{
    if (wide.empty()) return true;
    // UTF-8 and GB18030 hold every character and take no default character.
    bool bComplete = nCodePage == CP_UTF8 || nCodePage == 54936;
    // Without WC_NO_BEST_FIT_CHARS a character missing from the page could become a lookalike
    // without being reported; with it the default character is used and bDefaulted is set.
    DWORD nFlags = bComplete ? WC_ERR_INVALID_CHARS : TakesNoFlags(nCodePage) ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL bDefaulted = FALSE;
    BOOL* pbDefaulted = (bComplete || TakesNoFlags(nCodePage)) ? nullptr : &bDefaulted;
    int nIn = static_cast<int>(wide.size());
    int nBytes = ::WideCharToMultiByte(nCodePage, nFlags, wide.data(), nIn, nullptr, 0, nullptr, pbDefaulted);
    // Decided on the measuring call, before strOut grows, so a refused character leaves strOut as
    // it was.
    if (nBytes <= 0 || bDefaulted) return false;
    std::size_t nAt = strOut.size();
    strOut.resize(nAt + static_cast<std::size_t>(nBytes));
    if (::WideCharToMultiByte(nCodePage, nFlags, wide.data(), nIn, strOut.data() + nAt, nBytes, nullptr,
                              nullptr) != nBytes) {
        strOut.resize(nAt);
        return false;
    }
    return true;
}

// Appends wide (well formed) in the encoding; false when a character has no form in it.
bool Encode(EForm eForm, UINT nCodePage, const std::wstring& wide, std::string& strOut)
{
    switch (eForm) {
        case EForm::Utf16LE:
        case EForm::Utf16BE:
            for (wchar_t c : wide) AppendUnit(eForm == EForm::Utf16BE, static_cast<unsigned>(c), 2, strOut);
            return true;
        case EForm::Utf32LE:
        case EForm::Utf32BE:
            return EncodeUtf32(eForm == EForm::Utf32BE, wide, strOut);
        default:
            return EncodeCodePage(nCodePage, wide, strOut);
    }
}

// Converts character by character to find where the input stops being
// convertible; a character is the shortest run of up to four bytes that decodes.
std::size_t ConvertUpToFault(const CEncoding& to, EForm eFrom, UINT nFrom, std::string_view strIn,
                             std::string& strOut)
{
    std::size_t nAt = 0;
    while (nAt < strIn.size()) {
        std::wstring wide;
        std::size_t nLength = 0;
        // The shortest run wins. In UTF-16, one and three bytes fail as odd, and two fail if they
        // are a lone high surrogate, so a surrogate pair is found at four.
        for (std::size_t nTry = 1; nTry <= 4 && nAt + nTry <= strIn.size() && nLength == 0; ++nTry) {
            wide.clear();
            if (Decode(eFrom, nFrom, strIn.substr(nAt, nTry), wide) && !wide.empty()) nLength = nTry;
        }
        // A failed Encode appends nothing, so strOut holds just the result of the first nAt bytes.
        if (nLength == 0 || !Encode(to.eForm, to.nCodePage, wide, strOut)) break;
        nAt += nLength;
    }
    return nAt;
}

// What m_pState points to in this form; Open allocates it and Close deletes it.
struct CPair {
    CEncoding to;
    CEncoding from;
};

}  // namespace

void CTextConverter::Open(const char* pszTo, const char* pszFrom)
{
    CEncoding to;
    CEncoding from;
    // m_pState stays null and m_nUnavailable 0, which Convert answers with UnknownEncoding.
    if (!Lookup(pszTo, to) || !Lookup(pszFrom, from)) return;
    // Running out of memory is reported as Unavailable through m_nUnavailable rather than thrown.
    m_pState = new (std::nothrow) CPair{to, from};
    if (m_pState == nullptr) m_nUnavailable = ENOMEM;
}

void CTextConverter::Close()
{
    // The cast restores the type that was allocated, which a void pointer has lost. Deleting null
    // does nothing, so a converter that never opened can be closed.
    delete static_cast<CPair*>(m_pState);
    m_pState = nullptr;
}

// Tries the whole text in one go; only if that fails is it converted again character by character
// to find the fault. Needs an open converter, as m_pState is not checked here.
ECodecResult CTextConverter::ConvertAll(std::string_view strIn, std::string& strOut, std::size_t& nDone)
{
    nDone = 0;
    const CEncoding& from = static_cast<CPair*>(m_pState)->from;
    // A copy, because the order chosen below holds for this call only: the stored pair keeps Utf16
    // or Utf32, so every text gets its mark.
    CEncoding to = static_cast<CPair*>(m_pState)->to;
    std::size_t nStart = strIn.size();
    EForm eFrom = Ordered(from.eForm, strIn);
    // Now the length of the mark that Ordered removed, so that nDone counts in the caller's bytes:
    // FF FE 41 00 leaves 2 bytes of text and gives nDone 2 + 2 = 4.
    nStart -= strIn.size();
    if (to.eForm == EForm::Utf16 || to.eForm == EForm::Utf32) {
        // No order stated: little-endian after a mark, as iconv writes it.
        to.eForm = to.eForm == EForm::Utf16 ? EForm::Utf16LE : EForm::Utf32LE;
        // Appends FF FE for UTF-16 and FF FE 00 00 for UTF-32, even when the input is empty.
        Encode(to.eForm, 0, std::wstring(1, L'\xFEFF'), strOut);
    }
    std::wstring wide;
    std::size_t nOutStart = strOut.size();
    if (Decode(eFrom, from.nCodePage, strIn, wide) && Encode(to.eForm, to.nCodePage, wide, strOut)) {
        nDone = nStart + strIn.size();
        return ECodecResult::Done;
    }
    // nOutStart was taken behind the mark, so the mark stays and the second attempt continues
    // right after it.
    strOut.resize(nOutStart);
    nDone = nStart + ConvertUpToFault(to, eFrom, from.nCodePage, strIn, strOut);
    // If every character converts on its own, the text counts as done although the attempt in one
    // go failed.
    return nDone == nStart + strIn.size() ? ECodecResult::Done : ECodecResult::BadInput;
}

}  // namespace platform
#endif  // _WIN32
