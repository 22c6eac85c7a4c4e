#include "Trelis/XmlText.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>

#include "Trelis/Failure.h"
#include "platform/GbkByte.h"
#include "platform/TextCodec.h"

namespace Trelis {
namespace {

constexpr int kLeadFirst = platform::kGbkLeadFirst;
constexpr int kLeadLast = platform::kGbkLeadLast;
constexpr int kTrailFirst = 0x40;

// Which two-byte sequences the system's GBK converter accepts.
class CGbkTable {
public:
    // Fills the table; false (strWhy says why) when the converter cannot be loaded.
    bool Load(std::string& strWhy)
    {
        platform::CTextConverter converter("UTF-8", "GBK");
        if (!converter.IsOpen()) {
            strWhy = converter.UnavailableWhy();
            if (strWhy.empty()) strWhy = "the system has no GBK converter";
            return false;
        }
        // A whole lead byte's row per conversion: a conversion stops at the
        // first pair it refuses, and goes on after it (about 2,300 stops in
        // all instead of 24,000 conversions of one pair).
        std::string strRow;
        std::string strUtf8;
        for (int nLead = kLeadFirst; nLead <= kLeadLast; ++nLead) {
            strRow.clear();
            for (int nTrail = kTrailFirst; nTrail <= 0xFE; ++nTrail) {
                strRow += static_cast<char>(nLead);
                strRow += static_cast<char>(nTrail);
            }
            std::size_t nPair = 0;
            const std::size_t nPairs = strRow.size() / 2;
            while (nPair < nPairs) {
                std::size_t nDone = 0;
                strUtf8.clear();
                std::string_view rest(strRow.data() + 2 * nPair, strRow.size() - 2 * nPair);
                const platform::ECodecResult eResult = converter.Convert(rest, strUtf8, nDone);
                const std::size_t nGood =
                    eResult == platform::ECodecResult::Done ? nPairs - nPair : nDone / 2;
                for (std::size_t n = 0; n < nGood; ++n)
                    Set(Slot(nLead, kTrailFirst + static_cast<int>(nPair + n)));
                if (eResult != platform::ECodecResult::BadInput) break;
                // The pair it stopped in is refused; the next one starts afresh.
                nPair += nGood + 1;
            }
        }
        return true;
    }
    // One look-up of a bit for any two bytes (8 KB, which stays in the cache).
    bool Has(unsigned char nLead, unsigned char nTrail) const
    {
        const std::size_t nSlot = Slot(nLead, nTrail);
        return ((m_arrBits[nSlot / 64] >> (nSlot % 64)) & 1u) != 0;
    }

    const std::uint64_t* Bits() const { return m_arrBits.data(); }

private:
    static std::size_t Slot(int nLead, int nTrail) { return static_cast<std::size_t>(nLead << 8 | nTrail); }
    void Set(std::size_t nSlot) { m_arrBits[nSlot / 64] |= std::uint64_t(1) << (nSlot % 64); }
    std::array<std::uint64_t, 65536 / 64> m_arrBits{};
};

// The table, made on first use. While the converter cannot be loaded (a
// process out of file handles or memory) an empty table is answered, strWhy
// says why, and the next use tries again.
std::atomic<bool> g_bGbkLoaded{false};
std::mutex g_gbkMutex;
CGbkTable g_gbkTable;
const CGbkTable g_noGbkTable;

const CGbkTable& GbkTable(std::string& strWhy)
{
    if (g_bGbkLoaded.load(std::memory_order_acquire)) return g_gbkTable;
    std::lock_guard<std::mutex> lock(g_gbkMutex);
    if (g_bGbkLoaded.load(std::memory_order_relaxed)) return g_gbkTable;
    if (!g_gbkTable.Load(strWhy)) return g_noGbkTable;
    g_bGbkLoaded.store(true, std::memory_order_release);
    return g_gbkTable;
}

// Once loaded, one flag read.
inline const CGbkTable& GbkTable()
{
    if (g_bGbkLoaded.load(std::memory_order_acquire)) return g_gbkTable;
    std::string strWhy;
    return GbkTable(strWhy);
}

// Byte classes for writing: 0 plain, 1 escaped, 2 hex form only, 3 GBK lead byte.
constexpr std::array<unsigned char, 256> MakeWriteClasses()
{
    // Later assignments override earlier ones, so tab, LF and CR must follow the control range.
    // Class 1 has to match the cases in AppendEscaped: a byte marked here without a case there
    // would go out raw.
    std::array<unsigned char, 256> a{};
    for (int c = 0; c < 0x20; ++c) a[c] = 2;
    a['\t'] = a['\n'] = a['\r'] = 1;
    a['&'] = a['<'] = a['>'] = a['"'] = 1;
    for (int c = kLeadFirst; c <= kLeadLast; ++c) a[c] = 3;
    a[0x80] = a[0xFF] = 2;
    return a;
}
constexpr std::array<unsigned char, 256> kWriteClass = MakeWriteClasses();

// Byte classes for reading: 0 plain, 1 needs a closer look.
constexpr std::array<unsigned char, 256> MakeReadClasses()
{
    // The zero byte falls in class 1, which is what stops DecodeValue's scan at the end of a
    // value. '>' and '"' are plain here, so raw ones are taken as they stand.
    std::array<unsigned char, 256> a{};
    for (int c = 0; c < 0x20; ++c) a[c] = 1;
    a['&'] = a['<'] = 1;
    for (int c = 0x80; c <= 0xFF; ++c) a[c] = 1;
    return a;
}
constexpr std::array<unsigned char, 256> kReadClass = MakeReadClasses();

// The same, the double quote that ends a value in the file, and '>', which
// the writer escapes: a plain text is written as it was read.
constexpr std::array<unsigned char, 256> MakePlainClasses()
{
    std::array<unsigned char, 256> a = MakeReadClasses();
    a['"'] = 1;
    a['>'] = 1;
    return a;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// GBK bytes of a Unicode character beyond ASCII; false when GBK has none
// (strWhy then empty) or the converter cannot be loaded (strWhy says so).
bool CodePointToGbk(uint32_t nCode, std::string& strOut, std::string& strWhy)
{
    const char in[4] = {static_cast<char>(nCode), static_cast<char>(nCode >> 8),
                        static_cast<char>(nCode >> 16), static_cast<char>(nCode >> 24)};
    std::size_t nDone = 0;
    std::string out;
    const platform::ECodecResult eResult =
        platform::ConvertText("GBK", "UTF-32LE", std::string_view(in, 4), out, nDone, &strWhy);
    if (eResult != platform::ECodecResult::Done || out.size() != 2) return false;
    strOut += out;
    return true;
}

// Set by the decoders when a converter could not be loaded, cleared when they start.
thread_local bool t_bNoConverter = false;

bool Refuse(const char* pAt, const char*& pErrAt, std::string& strWhy, std::string strText)
{
    pErrAt = pAt;
    strWhy = std::move(strText);
    return false;
}

bool RefuseForNoConverter(const char* pAt, const char*& pErrAt, std::string& strWhy, std::string strText)
{
    t_bNoConverter = true;
    return Refuse(pAt, pErrAt, strWhy, std::move(strText));
}

// True for the bytes that end the search for a reference's ';': the end of
// the value, white space and the markup characters no reference holds.
bool EndsReference(char c)
{
    return c == '\0' || c == ';' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '&' || c == '<';
}

// The most digits of a character reference's number after its leading zeros
// (XML allows any number of those): more are beyond U+10FFFF in any base.
constexpr std::size_t kMaxDigits = 8;

// Expands the reference starting at p ('&'); advances p past its ';'.
bool DecodeReference(const char*& p, std::string& strOut, const char*& pErrAt, std::string& strWhy)
{
    const char* pStart = p;
    // The value ends at its zero byte: nothing past it is read.
    std::ptrdiff_t nEnd = 1;
    while (!EndsReference(p[nEnd])) ++nEnd;
    if (p[nEnd] != ';')
        return Refuse(pStart, pErrAt, strWhy, "'&' that starts no reference (write it as &amp;)");
    const char* pEnd = p + nEnd;
    std::string_view name(p + 1, static_cast<size_t>(pEnd - p - 1));
    p = pEnd + 1;
    static constexpr struct {
        std::string_view m_name;
        char m_ch;
    } kNamed[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& named : kNamed) {
        if (name == named.m_name) {
            strOut += named.m_ch;
            return true;
        }
    }
    if (name.size() < 2 || name[0] != '#')
        return Refuse(pStart, pErrAt, strWhy, "unknown entity &" + Quoted(name) + ";");
    bool bHex = name[1] == 'x';
    std::string_view digits = name.substr(bHex ? 2 : 1);
    const std::string strBad = "bad character reference &" + Quoted(name) + ";";
    if (digits.empty()) return Refuse(pStart, pErrAt, strWhy, strBad);
    uint32_t nCode = 0;
    std::size_t nSignificant = 0;
    for (char c : digits) {
        int n = bHex ? HexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (n < 0) return Refuse(pStart, pErrAt, strWhy, strBad);
        if (nSignificant == 0 && n == 0) continue;
        if (++nSignificant > kMaxDigits) return Refuse(pStart, pErrAt, strWhy, strBad);
        nCode = nCode * (bHex ? 16 : 10) + static_cast<uint32_t>(n);
    }
    char szCode[16];
    std::snprintf(szCode, sizeof szCode, "U+%04X", nCode);
    bool bXmlChar = nCode == 0x9 || nCode == 0xA || nCode == 0xD || (nCode >= 0x20 && nCode <= 0xD7FF) ||
                    (nCode >= 0xE000 && nCode <= 0xFFFD) || (nCode >= 0x10000 && nCode <= 0x10FFFF);
    if (!bXmlChar)
        return Refuse(pStart, pErrAt, strWhy,
                      std::string("reference to ") + szCode + ", not an XML character");
    if (nCode < 0x80) {
        strOut += static_cast<char>(nCode);
        return true;
    }
    std::string strUnavailable;
    if (!CodePointToGbk(nCode, strOut, strUnavailable)) {
        if (!strUnavailable.empty()) return RefuseForNoConverter(pStart, pErrAt, strWhy, strUnavailable);
        return Refuse(pStart, pErrAt, strWhy, std::string("character ") + szCode + " has no GBK form");
    }
    return true;
}

// The reference written for a byte of write class 1.
char* PutReference(char* pOut, char c)
{
    std::string_view ref;
    switch (c) {
        case '&':
            ref = "&amp;";
            break;
        case '<':
            ref = "&lt;";
            break;
        case '>':
            ref = "&gt;";
            break;
        case '"':
            ref = "&quot;";
            break;
        case '\t':
            ref = "&#9;";
            break;
        case '\n':
            ref = "&#10;";
            break;
        default:
            ref = "&#13;";
            break;
    }
    std::memcpy(pOut, ref.data(), ref.size());
    return pOut + ref.size();
}

}  // namespace

// The same classes, for the inline scan of the header (constant-initialised).
extern const std::array<unsigned char, 256> kPlainTextClass = MakePlainClasses();

const std::uint64_t* GbkPairBits()
{
    return g_bGbkLoaded.load(std::memory_order_acquire) ? g_gbkTable.Bits() : nullptr;
}

bool IsGbkPair(unsigned char nLead, unsigned char nTrail, bool& bNoConverter)
{
    std::string strWhy;
    const bool bHas = GbkTable(strWhy).Has(nLead, nTrail);
    bNoConverter = !bHas && !strWhy.empty();
    return bHas;
}

char* PutText(char* pOut, std::string_view str)
{
    const CGbkTable* pTable = nullptr;  // found at the first lead byte
    const unsigned char* p = reinterpret_cast<const unsigned char*>(str.data());
    const unsigned char* pEnd = p + str.size();
    while (p < pEnd) {
        switch (kWriteClass[*p]) {
            case 0:
                *pOut++ = static_cast<char>(*p++);
                break;
            case 1:
                pOut = PutReference(pOut, static_cast<char>(*p++));
                break;
            case 2:
                return nullptr;
            default:
                if (pTable == nullptr) pTable = &GbkTable();
                if (p + 1 >= pEnd || !pTable->Has(p[0], p[1])) return nullptr;
                *pOut++ = static_cast<char>(*p++);
                *pOut++ = static_cast<char>(*p++);
        }
    }
    return pOut;
}

std::size_t PutTextSize(std::string_view str)
{
    std::size_t nSize = 0;
    for (unsigned char c : str) nSize += kWriteClass[c] == 1 ? 6 : 1;
    return std::max(nSize, 2 * str.size());
}

char* PutHex(char* pOut, std::string_view str)
{
    static const char kDigits[] = "0123456789ABCDEF";
    for (unsigned char c : str) {
        *pOut++ = kDigits[c >> 4];
        *pOut++ = kDigits[c & 0xF];
    }
    return pOut;
}

const char* PlainTextEnd(const char* p)
{
    // Most values are ASCII: the table is looked up at the first byte beyond.
    while (kPlainTextClass[static_cast<unsigned char>(*p)] == 0) ++p;
    if (static_cast<unsigned char>(*p) < 0x80) return p;
    const CGbkTable& table = GbkTable();
    for (;;) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x80 || !table.Has(c, static_cast<unsigned char>(p[1]))) return p;
        p += 2;
        while (kPlainTextClass[static_cast<unsigned char>(*p)] == 0) ++p;
    }
}

bool DecodeValue(const char* pszRaw, std::string& strOut, const char*& pErrAt, std::string& strWhy)
{
    const CGbkTable* pTable = nullptr;  // found at the first byte beyond ASCII
    std::string strNoTable;
    t_bNoConverter = false;
    strOut.clear();
    const char* p = pszRaw;
    const char* pRun = pszRaw;
    for (;;) {
        while (kReadClass[static_cast<unsigned char>(*p)] == 0) ++p;
        unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x80) {
            // A GBK character stays in the run: copied with it, not on its own.
            if (pTable == nullptr) pTable = &GbkTable(strNoTable);
            if (!pTable->Has(c, static_cast<unsigned char>(p[1]))) {
                if (!strNoTable.empty()) return RefuseForNoConverter(p, pErrAt, strWhy, strNoTable);
                return Refuse(p, pErrAt, strWhy, "bytes that are not GBK text");
            }
            p += 2;
            continue;
        }
        strOut.append(pRun, static_cast<size_t>(p - pRun));
        if (c == '\0') return true;
        if (c == '&') {
            if (!DecodeReference(p, strOut, pErrAt, strWhy)) return false;
        } else if (c == '<') {
            return Refuse(p, pErrAt, strWhy, "'<' in an attribute value");
        } else if (c == '\t' || c == '\n' || c == '\r') {
            // XML reads raw white space in a value as one blank (CR LF as one).
            strOut += ' ';
            p += (c == '\r' && p[1] == '\n') ? 2 : 1;
        } else {
            return Refuse(p, pErrAt, strWhy, "a control character, which XML 1.0 cannot carry");
        }
        pRun = p;
    }
}

bool DecodeWindowValue(const char* pszRaw, std::size_t nRaw, std::string& strOut, const char*& pErrAt,
                       std::string& strWhy)
{
#if defined(__SSE2__)
    // Up to the first control (the zero byte among them), '&' or '<';
    // anything else goes the general way, which places faults.
    const std::uint64_t* pBits = GbkPairBits();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pszRaw);
    for (;;) {
        unsigned nEnd = 0;
        unsigned nNext = 0;
        if (!TextStep16<false>(p, pBits, nEnd, nNext)) return DecodeValue(pszRaw, strOut, pErrAt, strWhy);
        p += nNext;
        if (nEnd < 16) break;
    }
    if (*p == 0 && reinterpret_cast<const char*>(p) == pszRaw + nRaw) {
        strOut.assign(pszRaw, nRaw);
        return true;
    }
#else
    (void)nRaw;
#endif
    return DecodeValue(pszRaw, strOut, pErrAt, strWhy);
}

bool DecodeHex(const char* pszRaw, std::string& strOut, const char*& pErrAt, std::string& strWhy)
{
    t_bNoConverter = false;
    strOut.clear();
    const char* p = pszRaw;
    while (*p != '\0') {
        int nHigh = HexDigit(p[0]);
        int nLow = nHigh < 0 ? -1 : HexDigit(p[1]);
        if (nLow < 0)
            return Refuse(p, pErrAt, strWhy, "a hexadecimal text with a character that is no hex digit pair");
        strOut += static_cast<char>(nHigh * 16 + nLow);
        p += 2;
    }
    return true;
}

bool DecodeFailedForNoConverter() { return t_bNoConverter; }

std::string GbkUnavailableWhy()
{
    std::string strWhy;
    if (&GbkTable(strWhy) == &g_gbkTable) return std::string();
    return strWhy.empty() ? std::string("the system cannot load its text converters") : strWhy;
}

}  // namespace Trelis
