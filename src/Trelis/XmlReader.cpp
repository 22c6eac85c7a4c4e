#include "Trelis/XmlReader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "Trelis/CProgress.h"
#include "Trelis/XmlText.h"
#include "platform/GbkByte.h"

namespace Trelis {
namespace {

// Zero bytes after the window: a stop for every scan and room for a look ahead.
constexpr std::size_t kSlack = 32;
// The smallest window: the declaration is looked for in the first 1,024 bytes.
constexpr std::size_t kMinWindow = 2048;
// A fault this close to the end of a window may be due to the window's end.
constexpr std::ptrdiff_t kNearEnd = 64;

// Bits, so that one table lookup answers each question: kStartSymbol may begin a name, kSymbol may
// continue it.
enum : unsigned char { kSpace = 1, kSymbol = 2, kStartSymbol = 4 };

// Bytes from 0x80 up count as name characters, so names need not be ASCII. Zero is in no class,
// which is why each loop over a class stops at the window's end without a bounds check.
constexpr std::array<unsigned char, 256> MakeClasses()
{
    std::array<unsigned char, 256> a{};
    a[' '] = a['\t'] = a['\n'] = a['\r'] = kSpace;
    for (int c = 0x80; c <= 0xFF; ++c) a[c] = kSymbol | kStartSymbol;
    for (int c = 'a'; c <= 'z'; ++c) a[c] = kSymbol | kStartSymbol;
    for (int c = 'A'; c <= 'Z'; ++c) a[c] = kSymbol | kStartSymbol;
    a['_'] = a[':'] = kSymbol | kStartSymbol;
    for (int c = '0'; c <= '9'; ++c) a[c] = kSymbol;
    a['-'] = a['.'] = kSymbol;
    return a;
}
constexpr std::array<unsigned char, 256> kClass = MakeClasses();

// The cast matters where char is signed: a byte such as 0xC4 would otherwise be a negative index.
inline bool Is(char c, unsigned char nClass) { return (kClass[static_cast<unsigned char>(c)] & nClass) != 0; }

}  // namespace

const char* XmlStatusText(EXmlStatus eStatus)
{
    switch (eStatus) {
        case EXmlStatus::Ok:
            return "No error";
        case EXmlStatus::ZeroByte:
            return "a zero byte, which XML cannot carry";
        case EXmlStatus::UnrecognizedTag:
            return "Could not determine tag type";
        case EXmlStatus::BadPi:
            return "Error parsing document declaration/processing instruction";
        case EXmlStatus::BadComment:
            return "Error parsing comment";
        case EXmlStatus::BadCData:
            return "Error parsing CDATA section";
        case EXmlStatus::BadDoctype:
            return "Error parsing document type declaration";
        case EXmlStatus::BadStartElement:
            return "Error parsing start element tag";
        case EXmlStatus::BadAttribute:
            return "Error parsing element attribute";
        case EXmlStatus::BadEndElement:
            return "Error parsing end element tag";
        case EXmlStatus::EndElementMismatch:
            return "Start-end tags mismatch";
        case EXmlStatus::CommentHyphens:
            return "'--' inside a comment";
        case EXmlStatus::ControlCharacter:
            return "a control character, which XML 1.0 cannot carry";
        case EXmlStatus::NotGbk:
            return "bytes that are not GBK text";
        case EXmlStatus::NoConverter:
            return "the system cannot load its GBK converter";
    }
    return "Unknown error";
}

// Lines end at LF; a GBK pair counts as one column (its second byte may be
// anything, LF too).
void CXmlReader::CCounter::Advance(const char* p, const char* pEnd)
{
    // The previous range ended between the two bytes of a pair. The pair was counted there, so its
    // second byte is only stepped over.
    if (p < pEnd && m_bTrail) {
        m_bTrail = false;
        ++p;
    }
    while (p < pEnd) {
        // Goes from LF to LF, since the columns of a line that is passed completely are not
        // needed.
        const char* pLf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(pEnd - p)));
        if (pLf == nullptr) break;
        // The LF is a line's end unless it is the second byte of a pair: an
        // odd run of lead bytes just before it, from a place where a
        // character surely starts.
        const char* q = pLf;
        while (q > p && platform::IsGbkLeadByte(static_cast<unsigned char>(q[-1]))) --q;
        // Example: in C4 E3 0A the run has two bytes, a whole pair, and the LF ends the line. In
        // C4 0A the run is one byte, so the LF is the second half of a pair.
        if (((pLf - q) & 1) == 0) {
            ++m_nLine;
            m_nColumn = 1;
            p = pLf + 1;
            continue;
        }
        // Swallowed: count the columns up to and past it.
        for (const char* r = p; r <= pLf;) {
            r += platform::IsGbkLeadByte(static_cast<unsigned char>(*r)) ? 2 : 1;
            ++m_nColumn;
        }
        p = pLf + 1;
    }
    while (p < pEnd) {
        if (platform::IsGbkLeadByte(static_cast<unsigned char>(*p))) {
            // The range ends after a lead byte: the column is counted now and m_bTrail tells the
            // next call to skip the other half.
            if (p + 1 >= pEnd) {
                m_bTrail = true;
                ++m_nColumn;
                return;
            }
            p += 2;
        } else {
            ++p;
        }
        ++m_nColumn;
    }
}

namespace {
// A window no larger than the file needs (it is zeroed and faulted in whole):
// a small file costs a small window. Where the size is not known (0), or
// turns out larger, the window is as asked and grows as ever.
std::size_t WindowFor(std::size_t nWindow, unsigned long long nTotal)
{
    nWindow = std::max(nWindow, kMinWindow);
    if (nTotal == 0 || nTotal >= nWindow) return nWindow;
    return std::max(static_cast<std::size_t>(nTotal) + 1, kMinWindow);
}
}  // namespace

CXmlReader::CXmlReader(CByteSource& rSource, std::size_t nWindow, unsigned long long nTotal)
    : m_pSource(&rSource), m_nTotal(nTotal), m_nCap(WindowFor(nWindow, nTotal))
{
}

// Without a source the whole text is the window, and nothing is ever read on.
CXmlReader::CXmlReader(std::string&& strAll) : m_strBuf(std::move(strAll))
{
    m_nCap = m_strBuf.size();
    m_nRead = m_nTotal = m_nCap;
}

// Sets up the window and the stop bytes; false means that the input is empty. Must run before
// Next, Head or TakeAll, which use m_pBuf.
bool CXmlReader::Start()
{
    if (m_pSource == nullptr) {
        std::size_t n = m_strBuf.size();
        m_strBuf.resize(n + kSlack);
        m_pBuf = m_strBuf.data();
        m_pEnd = m_pBuf + n;
        m_bFinal = true;
        if (n > 0) {
            // The file's last byte moves to m_cLast and a zero takes its place, though m_pEnd
            // still counts it. So a file ending in "</a>" is scanned as "</a" and a zero, and each
            // scanner that expects '>' also has to look at m_cLast.
            m_pLast = m_pEnd - 1;
            m_cLast = *m_pLast;
            *m_pLast = 0;
        }
        m_s = m_pBuf;
        return n > 0;
    }
    m_strBuf.assign(m_nCap + kSlack, '\0');
    m_pBuf = m_strBuf.data();
    m_pEnd = m_pBuf;
    m_cHeld = 0;
    m_s = m_pBuf;
    Refill();
    return m_pEnd > m_pBuf || m_pLast != nullptr;
}

// The window as scans see it: a held-back byte is left out, and the file's last byte shows as
// zero.
std::string_view CXmlReader::Head() const
{
    return std::string_view(m_pBuf, static_cast<std::size_t>(m_pEnd - m_pBuf));
}

// Gives back the input with the byte taken out for the stop restored, then drains the source. It
// starts at the window's front, so it yields the whole file only while nothing has been discarded.
std::string CXmlReader::TakeAll()
{
    std::string strAll(m_pBuf, static_cast<std::size_t>(m_pEnd - m_pBuf));
    if (m_bFinal) {
        if (m_pLast != nullptr) strAll.back() = m_cLast;
        return strAll;
    }
    if (m_bHeld) strAll += m_cHeld;
    char szChunk[65536];
    for (std::size_t n; (n = m_pSource->Read(szChunk, sizeof szChunk)) > 0;) strAll.append(szChunk, n);
    return strAll;
}

// m_nBase is the file offset of the window's first byte: with m_nBase 4096, a place 10 bytes in is
// at 4106, wherever the window later moves.
unsigned long long CXmlReader::OffsetOf(const char* p) const
{
    return m_nBase + static_cast<unsigned long long>(p - m_pBuf);
}

// Drops the bytes before nKeepFrom, but counts their lines first, as they cannot be counted
// afterwards.
void CXmlReader::Discard(std::size_t nKeepFrom)
{
    const char* pFrom = m_pBuf + nKeepFrom;
    // The pinned offset is about to leave the window. Counting is split there to keep its line and
    // column: with the pin at 100 and 3,000 bytes dropped, the counter is copied at 100 and then
    // goes on to 3,000.
    if (!m_bPinKnown && m_nPin >= m_nBase && m_nPin < OffsetOf(pFrom)) {
        const char* pPin = m_pBuf + (m_nPin - m_nBase);
        m_counter.Advance(m_pBuf, pPin);
        m_pinned = m_counter;
        m_bPinKnown = true;
        m_counter.Advance(pPin, pFrom);
    } else {
        m_counter.Advance(m_pBuf, pFrom);
    }
    std::size_t nLeft = static_cast<std::size_t>(m_pEnd - pFrom);
    std::memmove(m_pBuf, pFrom, nLeft);
    m_nBase += nKeepFrom;
    m_pEnd = m_pBuf + nLeft;
}

// Moves the item being read to the window's start and reads on behind it.
bool CXmlReader::Refill()
{
    if (m_bFinal) return false;
    if (m_bHeld) *m_pEnd++ = m_cHeld;  // the held-back byte is in again
    m_bHeld = false;
    // An item that starts after a '<' may name the '<' in a fault: it stays too.
    const std::size_t nLt = m_bAfterLt ? 1 : 0;
    // The held-back byte had to return before this, since Discard keeps only what lies below
    // m_pEnd.
    Discard(static_cast<std::size_t>(m_s - m_pBuf) - nLt);
    m_s = m_pBuf + nLt;
    std::size_t nHave = static_cast<std::size_t>(m_pEnd - m_pBuf);
    // Doubling keeps at least half of the window free for reading. With 2,048 bytes and an item
    // that already takes 1,500, the new window has 4,096, so 2,596 more can come. The buffer
    // changes, so all pointers into it are set again.
    if (nHave > m_nCap / 2) {
        // The item needs a larger window.
        std::string strNew;
        strNew.reserve(2 * m_nCap + kSlack);
        strNew.assign(m_pBuf, nHave);
        m_nCap *= 2;
        strNew.resize(m_nCap + kSlack, '\0');
        m_strBuf.swap(strNew);
        m_pBuf = m_strBuf.data();
        m_s = m_pBuf + nLt;
        m_pEnd = m_pBuf + nHave;
    }
    // The source may give less than asked for; only a read of nothing means the end.
    while (nHave < m_nCap) {
        std::size_t n = m_pSource->Read(m_pBuf + nHave, m_nCap - nHave);
        if (n == 0) {
            m_bFinal = true;
            break;
        }
        nHave += n;
        m_nRead += n;
    }
    m_pEnd = m_pBuf + nHave;
    // Behind a shorter last window lie bytes of earlier ones; look-aheads past m_pEnd must meet
    // zeros instead.
    std::memset(m_pEnd, 0, kSlack);
    CProgress::Report(false, m_nRead, m_nTotal);
    if (m_bFinal) {
        if (nHave > 0) {
            m_pLast = m_pEnd - 1;
            m_cLast = *m_pLast;
            *m_pLast = 0;
        }
    } else {
        // The end is not known yet, so the last byte read waits in m_cHeld, outside m_pEnd. It
        // also means that a file ending exactly where the window ends still has a byte left to
        // become m_cLast when the next read finds nothing.
        --m_pEnd;
        m_cHeld = *m_pEnd;
        m_bHeld = true;
        *m_pEnd = 0;
    }
    return true;
}

// Works on a copy, so asking does not move the counter on. An offset that has left the window is
// known only if it was the pinned one; any other gives the values of a fresh counter.
void CXmlReader::LineColumn(unsigned long long nOffset, int& nLine, int& nColumn)
{
    CCounter counter;
    if (m_bPinKnown && nOffset == m_nPin) {
        counter = m_pinned;
    } else if (nOffset >= m_nBase) {
        counter = m_counter;
        std::size_t nIn = static_cast<std::size_t>(m_pEnd - m_pBuf);
        std::size_t nTo = static_cast<std::size_t>(std::min<unsigned long long>(nOffset - m_nBase, nIn));
        // The real last byte is put back for the count, because it may be an LF or half of a pair,
        // and the stop is set again afterwards.
        if (m_pLast != nullptr) *m_pLast = m_cLast;
        counter.Advance(m_pBuf, m_pBuf + nTo);
        if (m_pLast != nullptr) *m_pLast = 0;
    }
    nLine = counter.m_nLine;
    nColumn = counter.m_nColumn;
}

// Says why a scan met a zero at p. In the file "<a>" the zero at m_pLast stands for '>', so it is
// the end; had the file's last byte really been zero, it would be a stray one. At m_pEnd it is the
// window's end until m_bFinal is set.
CXmlReader::ENul CXmlReader::Nul(const char* p) const
{
    if (p == m_pLast) return m_cLast != 0 ? ENul::End : ENul::Stray;
    if (p >= m_pEnd) return m_bFinal ? ENul::End : ENul::Window;
    return ENul::Stray;
}

CXmlReader::EItem CXmlReader::More()
{
    m_bNeedMore = true;
    return kSkipped;  // never seen by a caller: Next reads on
}

// Records the fault and its file offset. Next then answers kFailed at each further call.
CXmlReader::EItem CXmlReader::Fail(EXmlStatus eStatus, unsigned long long nAt)
{
    m_eStatus = eStatus;
    m_nErrAt = nAt;
    return kFailed;
}

// Raises a fault unless it may only come from the cut. If "<!DOC" ends the window, the test for
// DOCTYPE fails within kNearEnd of m_pEnd, and the tag is scanned again with more bytes. In the
// final window each fault stands.
CXmlReader::EItem CXmlReader::Throw(EXmlStatus eStatus, const char* pAt)
{
    // What looked ahead into the window's end must look again with more.
    if (!m_bFinal && m_pEnd - pAt <= kNearEnd) return More();
    return Fail(eStatus, OffsetOf(pAt));
}

CXmlReader::EItem CXmlReader::Next()
{
    if (m_eStatus != EXmlStatus::Ok) return kFailed;
    for (;;) {
        // Kept to go back to if the scan needs more; Scan clears m_bAfterLt before it knows
        // whether the tag is complete.
        char* pStart = m_s;
        bool bAfterLt = m_bAfterLt;
        m_bNeedMore = false;
        m_bDeclarationMore = false;
        EItem eItem = Scan();
        if (m_bNeedMore) {
            // ScanQuestion has turned the '?' of the closing "?>" into '/'. Without putting it
            // back, the repeated scan would miss the end of the declaration.
            if (m_pDeclSlash != nullptr) *m_pDeclSlash = '?';
            m_pDeclSlash = nullptr;
            m_s = pStart;
            m_bAfterLt = bAfterLt;
            // The loop ends because More is asked for only while m_bFinal is false, and each
            // Refill either brings in bytes or sets it.
            Refill();
            continue;
        }
        if (eItem != kSkipped) return eItem;
    }
}

// After the white space at the next item: the bytes after pszOpen when the
// item starts with it; else null. The window's zero bytes never match, and
// the slack behind it covers the comparison.
const char* CXmlReader::PlainElementStart(const char* pszOpen, std::size_t nOpen) const
{
    if (m_eStatus != EXmlStatus::Ok || m_bAfterLt) return nullptr;
    const char* s = m_s;
    while (Is(*s, kSpace)) ++s;
    if (std::memcmp(s, pszOpen, nOpen) != 0) return nullptr;
    return s + nOpen;
}

// A text from p up to its closing '"'; the byte after the quote, or null.
const char* CXmlReader::PlainText(const char* p, std::string_view& rText)
{
    const char* pEnd = PlainTextEndInline(p);
    if (*pEnd != '"') return nullptr;
    rText = std::string_view(p, static_cast<std::size_t>(pEnd - p));
    return pEnd + 1;
}

bool CXmlReader::NextPlainValue(std::string_view& rValue)
{
    static constexpr char kOpen[] = "<v value=\"";
    const char* s = PlainElementStart(kOpen, sizeof kOpen - 1);
    if (s == nullptr) return false;
    s = PlainText(s, rValue);
    if (s == nullptr || s[0] != '/' || s[1] != '>') return false;
    m_s = const_cast<char*>(s) + 2;
    return true;
}

namespace {

// Copies a plain short text from p into q as it checks it; the byte after
// the text (its closing quote when plain), or null when it is not short and
// plain as far as this sees (the caller goes the general way). q has room for
// kShortMax + kShortSpill bytes; p is followed by a stop within the window
// and at least 32 bytes of its slack. The GBK table is there once any text
// has needed it (null before: the general way loads it).
#if defined(__SSE2__)
const unsigned char* CopyPlainShort(const unsigned char* p, unsigned char* q, std::size_t& nLength,
                                    const std::uint64_t* pBits)
{
    const unsigned char* const p0 = p;
    unsigned char* const q0 = q;
    for (;;) {
        // Copied 16 bytes at a time (17 past a pair across the 16th); only
        // those before the end count.
        unsigned nEnd = 0;
        unsigned nNext = 0;
        if (!TextStep16<true>(p, pBits, nEnd, nNext)) return nullptr;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(q), _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        if (nNext > 16) q[16] = p[16];
        p += nNext;
        q += nNext;
        if (static_cast<std::size_t>(p - p0) > CTextPack::CBuilder::kShortMax) return nullptr;
        if (nEnd < 16) break;
    }
    if (*p != '"') return nullptr;
    nLength = static_cast<std::size_t>(q - q0);
    return p;
}
#else
const unsigned char* CopyPlainShort(const unsigned char* p, unsigned char* q, std::size_t& nLength,
                                    const std::uint64_t* pBits)
{
    const unsigned char* const pLimit = p + CTextPack::CBuilder::kShortMax;
    unsigned char* const q0 = q;
    for (;;) {
        while (p < pLimit && kPlainTextClass[*p] == 0) *q++ = *p++;
        if (p >= pLimit || *p < 0x80) break;
        do {
            if (pBits == nullptr || p + 1 >= pLimit || !HasGbkPair(pBits, p[0], p[1])) return nullptr;
            q[0] = p[0];
            q[1] = p[1];
            p += 2;
            q += 2;
        } while (*p >= 0x80);
    }
    if (*p != '"') return nullptr;
    nLength = static_cast<std::size_t>(q - q0);
    return p;
}
#endif

}  // namespace

void CXmlReader::AddPlainValues(CTextPack::CBuilder& rValues)
{
    static constexpr char kOpen[] = "<v value=\"";
    static constexpr std::size_t nOpen = sizeof kOpen - 1;
    if (m_eStatus != EXmlStatus::Ok || m_bAfterLt) return;
    const std::uint64_t* pBits = GbkPairBits();
    // m_s moves past each whole element only, so that Next reads the first
    // one that is not as it did before.
    for (;;) {
        const char* s = m_s;
        while (Is(*s, kSpace)) ++s;
        if (std::memcmp(s, kOpen, nOpen) != 0) return;
        const unsigned char* pText = reinterpret_cast<const unsigned char*>(s + nOpen);
        std::size_t nLength = 0;
        const unsigned char* pEnd = CopyPlainShort(pText, rValues.ShortRoom(), nLength, pBits);
        if (pEnd != nullptr && pEnd[1] == '/' && pEnd[2] == '>') {
            rValues.CommitShort(nLength);
            m_s = const_cast<char*>(reinterpret_cast<const char*>(pEnd)) + 3;
            continue;
        }
        // Longer, or not plain: scanned on its own.
        std::string_view value;
        if (!NextPlainValue(value)) return;
        rValues.AddPlain(value);
    }
}

bool CXmlReader::NextPlainAtt(std::string_view& rName, std::string_view& rValue)
{
    static constexpr char kOpen[] = "<att name=\"";
    static constexpr char kValue[] = " value=\"";
    const char* s = PlainElementStart(kOpen, sizeof kOpen - 1);
    if (s == nullptr) return false;
    s = PlainText(s, rName);
    if (s == nullptr || rName.empty() || std::memcmp(s, kValue, sizeof kValue - 1) != 0) return false;
    s = PlainText(s + sizeof kValue - 1, rValue);
    if (s == nullptr || s[0] != '/' || s[1] != '>') return false;
    m_s = const_cast<char*>(s) + 2;
    return true;
}

// Names are copied out of the window, which moves before the end tag comes, into one string: "a"
// with "item" inside gives "aitem" and the entries {0, 1} and {1, 4}.
void CXmlReader::PushOpen(std::string_view name)
{
    m_arrOpen.push_back({m_strNames.size(), name.size()});
    m_strNames.append(name);
}

void CXmlReader::PopOpen()
{
    m_strNames.resize(m_arrOpen.back().m_nNameAt);
    m_arrOpen.pop_back();
    if (m_arrOpen.empty()) m_bDeclarationOpen = false;
}

// The innermost open name; at least one must be open. The view lasts until the next PushOpen or
// PopOpen.
std::string_view CXmlReader::OpenName() const
{
    const COpen& open = m_arrOpen.back();
    return std::string_view(m_strNames.data() + open.m_nNameAt, open.m_nName);
}

// Makes a completed item final; s is where the next scan starts. m_nDepthBefore is taken before
// the stack changes, so a start tag and its end tag differ by one: for "<a></a>" at the top it is
// 0, then 1.
CXmlReader::EItem CXmlReader::Emit(EItem eItem, char* s)
{
    m_s = s;
    m_nDepthBefore = m_arrOpen.size();
    m_pDeclSlash = nullptr;
    switch (eItem) {
        case kStart:
            // Only now do zeros replace the closing quotes. Written any earlier, a repeated scan
            // would no longer find where the values end.
            for (CXmlAttr& attr : m_arrAttrs) const_cast<char*>(attr.m_pValue)[attr.m_nValue] = '\0';
            if (!m_bSelfClosed) PushOpen(m_name);
            break;
        case kDeclaration:
            for (CXmlAttr& attr : m_arrAttrs) const_cast<char*>(attr.m_pValue)[attr.m_nValue] = '\0';
            if (m_bDeclarationMore) {
                if (m_bSelfClosed) PopOpen();  // its "/>" closes the declaration
            } else if (m_bOpenDeclaration) {
                // A declaration whose attributes stop at '>' before its "?>" counts as an open
                // element, so an end tag has to match its name.
                PushOpen(m_name);
                m_bDeclarationOpen = true;
            }
            break;
        case kEnd:
            PopOpen();
            break;
        default:
            break;
    }
    return eItem;
}

CXmlReader::EItem CXmlReader::Scan()
{
    char* s = m_s;
    // The text before this tag already took the '<', so the tag goes on right behind it.
    if (m_bAfterLt) {
        m_bAfterLt = false;
        return ScanTag(s);
    }
    for (;;) {
        if (*s == 0) {
            switch (Nul(s)) {
                case ENul::End:
                    return AtEnd(s);
                case ENul::Window:
                    return More();
                case ENul::Stray:
                    return Fail(EXmlStatus::ZeroByte, OffsetOf(s));
            }
        }
        if (*s == '<') return ScanTag(s + 1);
        // Text keeps its leading white space once anything else follows: "<a>  x</a>" gives "  x",
        // while "<a>  <b>" gives no text.
        char* pMark = s;
        while (Is(*s, kSpace)) ++s;
        if (*s == '<' || *s == 0) continue;  // white space only: dropped
        s = pMark;
        while (*s != '<' && *s != 0) ++s;
        if (*s == 0) {
            ENul eNul = Nul(s);
            if (eNul == ENul::Window) return More();
            if (eNul == ENul::Stray) return Fail(EXmlStatus::ZeroByte, OffsetOf(s));
        } else {
            // The '<' is taken together with the text, and m_bAfterLt carries this over to the
            // next call. If the window ends right behind it, text and '<' are scanned again
            // together.
            ++s;  // after the '<'
            if (*s == 0) {
                ENul eNul = Nul(s);
                if (eNul == ENul::Window) return More();
                if (eNul == ENul::Stray) return Fail(EXmlStatus::ZeroByte, OffsetOf(s));
            } else {
                m_bAfterLt = true;
            }
        }
        m_nItemAt = OffsetOf(pMark);
        return Emit(kText, s);
    }
}

// The end is accepted only with nothing left open. A '<' as the last byte is in m_cLast, where no
// scan sees it, so it is checked here.
CXmlReader::EItem CXmlReader::AtEnd(char* s)
{
    if (!m_arrOpen.empty()) return Throw(EXmlStatus::EndElementMismatch, s);
    if (m_cLast == '<') return Fail(EXmlStatus::UnrecognizedTag, OffsetOf(m_pLast));
    m_nItemAt = OffsetOf(s);
    m_nDepthBefore = 0;
    return kEndOfFile;
}

// After a '<'.
CXmlReader::EItem CXmlReader::ScanTag(char* s)
{
    m_nItemAt = OffsetOf(s - 1);
    if (Is(*s, kStartSymbol)) {
        char* pName = s;
        while (Is(*s, kSymbol)) ++s;
        m_name = std::string_view(pName, static_cast<std::size_t>(s - pName));
        // Cleared at each scan: a repeated one would otherwise list the same attributes twice.
        m_arrAttrs.clear();
        m_bSelfClosed = false;
        char ch = *s++;
        if (ch == '>') return Emit(kStart, s);
        if (Is(ch, kSpace)) return ScanAttributes(s, false);
        if (ch == '/') {
            if (!EndsWith(s, '>')) return Throw(EXmlStatus::BadStartElement, s);
            m_bSelfClosed = true;
            // If the '>' is the file's last byte it is not in the buffer; s then stays on the
            // stop, where the next scan finds the end.
            return Emit(kStart, s + (*s == '>' ? 1 : 0));
        }
        if (ch == 0) {
            // Back onto the zero to ask what it is. A file that ends with this very tag has its
            // '>' in m_cLast, and the tag is complete.
            --s;
            if (Nul(s) == ENul::Window) return More();
            if (!(s == m_pLast && m_cLast == '>')) return Throw(EXmlStatus::BadStartElement, s);
            return Emit(kStart, s);
        }
        return Throw(EXmlStatus::BadStartElement, s);
    }
    if (*s == '/') return ScanEndTag(s + 1);
    if (*s == '?') return ScanQuestion(s);
    if (*s == '!') return ScanExclamation(s);
    if (*s == 0 && s == m_pLast && m_cLast == '?') return Throw(EXmlStatus::BadPi, s);
    return Throw(EXmlStatus::UnrecognizedTag, s);
}

// Reads name="value" pairs up to the closing mark, for start tags and declarations alike. White
// space may stand around '=', either quote is taken, and a value is recorded as it stands between
// them.
CXmlReader::EItem CXmlReader::ScanAttributes(char* s, bool bDeclaration)
{
    const EItem eItem = bDeclaration ? kDeclaration : kStart;
    for (;;) {
        while (Is(*s, kSpace)) ++s;
        if (Is(*s, kStartSymbol)) {
            char* pName = s;
            while (Is(*s, kSymbol)) ++s;
            std::string_view name(pName, static_cast<std::size_t>(s - pName));
            char ch = *s++;
            if (Is(ch, kSpace)) {
                while (Is(*s, kSpace)) ++s;
                ch = *s++;
            }
            if (ch != '=') return Throw(EXmlStatus::BadAttribute, s);
            while (Is(*s, kSpace)) ++s;
            if (*s != '"' && *s != '\'') return Throw(EXmlStatus::BadAttribute, s);
            const char chQuote = *s++;
            char* pValue = s;
            while (*s != chQuote && *s != 0) ++s;
            if (*s == 0) {
                if (Nul(s) == ENul::Window) return More();
                return Throw(EXmlStatus::BadAttribute, pValue);
            }
            m_arrAttrs.push_back({name, pValue, static_cast<std::size_t>(s - pValue)});
            ++s;
            // Attributes need white space between them: a="1"b="2" is a fault at the b.
            if (Is(*s, kStartSymbol)) return Throw(EXmlStatus::BadAttribute, s);
        } else if (*s == '/') {
            ++s;
            if (*s == '>') {
                m_bSelfClosed = true;
                m_bOpenDeclaration = false;
                return Emit(eItem, s + 1);
            }
            if (*s == 0 && s == m_pLast && m_cLast == '>') {
                m_bSelfClosed = true;
                m_bOpenDeclaration = false;
                return Emit(eItem, s);
            }
            return Throw(EXmlStatus::BadStartElement, s);
        } else if (*s == '>') {
            // For a declaration, a plain '>' before the "?>" leaves it open, and Emit then pushes
            // its name. For a start tag this is simply the end.
            m_bOpenDeclaration = bDeclaration;
            return Emit(eItem, s + 1);
        } else if (*s == 0 && s == m_pLast && m_cLast == '>') {
            m_bOpenDeclaration = bDeclaration;
            return Emit(eItem, s);
        } else {
            return Throw(EXmlStatus::BadStartElement, s);
        }
    }
}

// After "</".
CXmlReader::EItem CXmlReader::ScanEndTag(char* s)
{
    char* pMark = s;
    if (m_arrOpen.empty()) return Throw(EXmlStatus::EndElementMismatch, pMark);
    std::string_view name = OpenName();
    std::size_t i = 0;
    while (Is(*s, kSymbol)) {
        // Past the end of the open name a zero is compared, which no name character equals: with
        // "ab" open, "</abc>" fails at the c.
        char cName = i < name.size() ? name[i] : '\0';
        ++i;
        if (*s++ != cName) return Throw(EXmlStatus::EndElementMismatch, pMark);
    }
    if (i < name.size()) {
        if (*s == 0 && Nul(s) == ENul::Window) return More();
        // The missing letter is the file's last byte: with "ab" open and a file ending in "</ab",
        // the name does match and only the '>' is absent, so this is a bad end tag, not a
        // mismatch.
        if (*s == 0 && s == m_pLast && name[i] == m_cLast && i + 1 == name.size())
            return Throw(EXmlStatus::BadEndElement, s);
        return Throw(EXmlStatus::EndElementMismatch, pMark);
    }
    while (Is(*s, kSpace)) ++s;
    if (*s == 0) {
        if (Nul(s) == ENul::Window) return More();
        if (!(s == m_pLast && m_cLast == '>')) return Throw(EXmlStatus::BadEndElement, s);
    } else {
        if (*s != '>') return Throw(EXmlStatus::BadEndElement, s);
        ++s;
    }
    // An end item carries no name; it closes the innermost element, whose name was just compared.
    m_name = std::string_view();
    return Emit(kEnd, s);
}

// At the '?' after '<'.
CXmlReader::EItem CXmlReader::ScanQuestion(char* s)
{
    ++s;
    char* pTarget = s;
    if (!Is(*s, kStartSymbol)) return Throw(EXmlStatus::BadPi, s);
    while (Is(*s, kSymbol)) ++s;
    if (*s == 0) {
        if (Nul(s) == ENul::Window) return More();
        return Throw(EXmlStatus::BadPi, s);
    }
    const bool bDeclaration = (pTarget[0] | ' ') == 'x' && (pTarget[1] | ' ') == 'm' &&
                              (pTarget[2] | ' ') == 'l' && pTarget + 3 == s;
    if (!bDeclaration) return ScanInstruction(pTarget, s);
    if (!m_arrOpen.empty()) return Throw(EXmlStatus::BadPi, s);
    m_name = std::string_view(pTarget, static_cast<std::size_t>(s - pTarget));
    m_arrAttrs.clear();
    m_bSelfClosed = false;
    m_bOpenDeclaration = false;
    char ch = *s++;
    if (ch == '?') {
        if (!EndsWith(s, '>')) return Throw(EXmlStatus::BadPi, s);
        m_bSelfClosed = true;
        return Emit(kDeclaration, s + (*s == '>' ? 1 : 0));
    }
    if (!Is(ch, kSpace)) return Throw(EXmlStatus::BadPi, s);
    while (Is(*s, kSpace)) ++s;
    char* pValue = s;
    EItem eItem = kSkipped;
    if (!ToInstructionEnd(s, eItem)) return eItem;
    // The attributes are read as an element's, up to the "?>" read as "/>".
    *s = '/';
    m_pDeclSlash = s;
    return ScanAttributes(pValue, true);
}

// The fault of the character at p in a comment or an instruction: a control
// character, or bytes that are no GBK character; Ok when none (p then moves
// onto the second byte of a GBK pair). A lead byte before a zero byte is left
// to the caller's end of window or of file.
EXmlStatus CXmlReader::CharFault(char*& p) const
{
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c >= 0x80) {
        const unsigned char nTrail = static_cast<unsigned char>(p[1]);
        if (nTrail == 0) return EXmlStatus::Ok;
        bool bNoConverter = false;
        if (!IsGbkPair(c, nTrail, bNoConverter))
            return bNoConverter ? EXmlStatus::NoConverter : EXmlStatus::NotGbk;
        ++p;
        return EXmlStatus::Ok;
    }
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return EXmlStatus::ControlCharacter;
    return EXmlStatus::Ok;
}

// Moves s onto the '?' of the "?>" that ends an instruction; false (eItem
// says what to answer) when the window or the file ends first.
bool CXmlReader::ToInstructionEnd(char*& s, EItem& eItem)
{
    while (*s != 0 && !(s[0] == '?' && EndsWith(s + 1, '>'))) ++s;
    if (*s != 0) return true;
    eItem = Nul(s) == ENul::Window ? More() : Throw(EXmlStatus::BadPi, s);
    return false;
}

// True when [p, pEnd) holds no character that CharFault refuses; otherwise
// false with the refusal in eItem.
bool CXmlReader::CharsCarried(char* p, const char* pEnd, EItem& eItem)
{
    for (; p < pEnd; ++p) {
        const EXmlStatus eFault = CharFault(p);
        if (eFault == EXmlStatus::Ok) continue;
        eItem = Throw(eFault, p);
        return false;
    }
    return true;
}

// After a processing instruction's target [pTarget, s): as XML has it, "?>"
// or a blank follows, and the text up to "?>" holds characters XML carries,
// in GBK. The target is looked at first, then the end, then the text.
CXmlReader::EItem CXmlReader::ScanInstruction(char* pTarget, char* s)
{
    EItem eItem = kSkipped;
    if (!CharsCarried(pTarget, s, eItem)) return eItem;
    const char ch = *s++;
    if (ch == '?') {
        if (!EndsWith(s, '>')) return Throw(EXmlStatus::BadPi, s);
        s += *s == '>' ? 1 : 0;
    } else {
        if (!Is(ch, kSpace)) return Throw(EXmlStatus::BadPi, s);
        while (Is(*s, kSpace)) ++s;
        char* pText = s;
        if (!ToInstructionEnd(s, eItem) || !CharsCarried(pText, s, eItem)) return eItem;
        s += s[1] == '>' ? 2 : 1;
    }
    // Inside a declaration left open, what follows a passed-over
    // instruction is read as more of the declaration's attributes.
    if (m_bDeclarationOpen && m_arrOpen.size() == 1) return ScanMoreDeclaration(s);
    m_s = s;
    return kSkipped;  // passed over: the next item follows
}

// After "<!--": the text up to "-->", which holds no "--" and only
// characters XML carries, in GBK.
CXmlReader::EItem CXmlReader::ScanComment(char* s)
{
    for (;; ++s) {
        if (s[0] == '-' && s[1] == '-') {
            if (!EndsWith(s + 2, '>')) return Throw(EXmlStatus::CommentHyphens, s);
            m_s = s + (s[2] == '>' ? 3 : 2);
            return kSkipped;  // passed over
        }
        if (*s == 0) {
            if (Nul(s) == ENul::Window) return More();
            return Throw(EXmlStatus::BadComment, s);
        }
        const EXmlStatus eFault = CharFault(s);
        if (eFault != EXmlStatus::Ok) return Throw(eFault, s);
    }
}

// More attributes of the declaration left open: a kDeclaration item without a
// name, at depth 1.
CXmlReader::EItem CXmlReader::ScanMoreDeclaration(char* s)
{
    m_name = std::string_view();
    m_arrAttrs.clear();
    m_bSelfClosed = false;
    m_bOpenDeclaration = false;
    // Tells Emit that the declaration is on the stack already: it must not be pushed again, and
    // "/>" pops it.
    m_bDeclarationMore = true;
    return ScanAttributes(s, true);
}

// At the '!' after '<'.
CXmlReader::EItem CXmlReader::ScanExclamation(char* s)
{
    ++s;
    if (*s == '-') {
        ++s;
        if (*s != '-') return Throw(EXmlStatus::BadComment, s);
        return ScanComment(s + 1);
    }
    if (*s == '[') {
        const char* pWord = "CDATA[";
        for (int i = 0; i < 6; ++i)
            if (*++s != pWord[i]) return Throw(EXmlStatus::BadCData, s);
        ++s;
        char* pValue = s;
        while (*s != 0 && !(s[0] == ']' && s[1] == ']' && EndsWith(s + 2, '>'))) ++s;
        if (*s == 0) {
            if (Nul(s) == ENul::Window) return More();
            return Throw(EXmlStatus::BadCData, s);
        }
        ++s;
        m_nItemAt = OffsetOf(pValue);
        return Emit(kCData, s + (s[1] == '>' ? 2 : 1));
    }
    if (s[0] == 'D' && s[1] == 'O' && s[2] == 'C' && s[3] == 'T' && s[4] == 'Y' && s[5] == 'P' &&
        EndsWith(s + 6, 'E')) {
        s -= 2;
        if (!m_arrOpen.empty()) return Throw(EXmlStatus::BadDoctype, s);
        m_nItemAt = OffsetOf(s);
        s = DoctypeGroup(s);
        if (s == nullptr) return m_bNeedMore ? More() : kFailed;
        if (*s != 0) ++s;
        return Emit(kDoctype, s);
    }
    if (*s == 0 && s == m_pLast && m_cLast == '-') return Throw(EXmlStatus::BadComment, s);
    if (*s == 0 && s == m_pLast && m_cLast == '[') return Throw(EXmlStatus::BadCData, s);
    return Throw(EXmlStatus::UnrecognizedTag, s);
}

// Steps over one quoted text, instruction or comment as a whole, so that a '>' inside it does not
// count for DoctypeGroup. Answers the place behind it, or null after Throw has noted a fault or
// asked for more.
char* CXmlReader::DoctypePrimitive(char* s)
{
    if (*s == '"' || *s == '\'') {
        char ch = *s++;
        while (*s != 0 && *s != ch) ++s;
        if (*s == 0) return Throw(EXmlStatus::BadDoctype, s), nullptr;
        return s + 1;
    }
    if (s[0] == '<' && s[1] == '?') {
        s += 2;
        while (*s != 0 && !(s[0] == '?' && s[1] == '>')) ++s;
        if (*s == 0) return Throw(EXmlStatus::BadDoctype, s), nullptr;
        return s + 2;
    }
    if (s[0] == '<' && s[1] == '!' && s[2] == '-' && s[3] == '-') {
        s += 4;
        while (*s != 0 && !(s[0] == '-' && s[1] == '-' && s[2] == '>')) ++s;
        if (*s == 0) return Throw(EXmlStatus::BadDoctype, s), nullptr;
        return s + 3;
    }
    return Throw(EXmlStatus::BadDoctype, s), nullptr;
}

// Steps over a "<![" section with those nested in it. In "<![INCLUDE[<![IGNORE[x]]>]]>" the inner
// opening raises nDepth to 1, the first "]]>" lowers it to 0 and the second returns.
char* CXmlReader::DoctypeIgnore(char* s)
{
    std::size_t nDepth = 0;
    s += 3;
    while (*s != 0) {
        if (s[0] == '<' && s[1] == '!' && s[2] == '[') {
            s += 3;
            ++nDepth;
        } else if (s[0] == ']' && s[1] == ']' && s[2] == '>') {
            s += 3;
            if (nDepth == 0) return s;
            --nDepth;
        } else {
            ++s;
        }
    }
    return Throw(EXmlStatus::BadDoctype, s), nullptr;
}

// Finds the '>' that closes the doctype and returns its place, not the one behind it. In
// "<!DOCTYPE r [<!ELEMENT r ANY>]>" the inner declaration raises nDepth to 1, its '>' lowers it
// again, and the last '>' is met at 0.
char* CXmlReader::DoctypeGroup(char* s)
{
    std::size_t nDepth = 0;
    s += 2;
    while (*s != 0) {
        // A '-' as third character means a comment, which is left to DoctypePrimitive.
        if (s[0] == '<' && s[1] == '!' && s[2] != '-') {
            if (s[2] == '[') {
                s = DoctypeIgnore(s);
                if (s == nullptr) return nullptr;
            } else {
                s += 2;
                ++nDepth;
            }
        } else if (s[0] == '<' || s[0] == '"' || s[0] == '\'') {
            s = DoctypePrimitive(s);
            if (s == nullptr) return nullptr;
        } else if (*s == '>') {
            if (nDepth == 0) return s;
            --nDepth;
            ++s;
        } else {
            ++s;
        }
    }
    // A doctype that ends the file has its '>' in m_cLast, so the stop's place is the answer,
    // provided no inner declaration is open.
    if (nDepth != 0 || !(s == m_pLast && m_cLast == '>')) return Throw(EXmlStatus::BadDoctype, s), nullptr;
    return s;
}

// Looks for a zero byte in the rest of the input and, if there is one, makes it the reported
// fault. It moves m_s and uses up the source, so it belongs after the last Next; an earlier
// fault's line stays known if its offset was pinned.
bool CXmlReader::FindZeroByte()
{
    if (m_eStatus == EXmlStatus::ZeroByte) return true;
    // Everything before the item being read has been looked at already.
    const char* p = m_s;
    for (;;) {
        if (const void* pNul = std::memchr(p, '\0', static_cast<std::size_t>(m_pEnd - p))) {
            const char* pAt = static_cast<const char*>(pNul);
            // The zero at m_pLast is the stop itself unless the file really ends in one; nothing
            // follows it, so the search is over either way.
            if (pAt != m_pLast || m_cLast == 0) {
                Fail(EXmlStatus::ZeroByte, OffsetOf(pAt));
                return true;
            }
            return false;
        }
        if (m_bFinal) return false;
        // Everything up to m_pEnd has been searched, so Refill may discard it all.
        m_s = m_pEnd;
        Refill();
        p = m_pBuf;
        // The held-back byte came in again at the window's start.
    }
}

}  // namespace Trelis
