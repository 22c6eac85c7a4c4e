// A pull reader of XML for the node format (private to Trelis).
//
// It reads the file a window at a time and hands out one item at a time:
// start tags with their attributes, end tags, texts, CDATA sections, the
// declaration and a DOCTYPE; comments and processing instructions are checked
// and passed over. What it accepts and refuses, and where it places a refusal,
// is exactly what the XML reader the format was first read with answered for
// the options that format used, so that a file opens or fails as it always
// did. An item's bytes stay in the window until the next call of Next; an item
// that runs past the window is read again from its start once the window holds
// more of the file (the window grows as long as the item needs).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Trelis/CTextPack.h"

namespace Trelis {

// Where the reader takes the bytes from.
class CByteSource {
public:
    virtual ~CByteSource() = default;
    // Up to nMax bytes into p; 0 at the end or on a read error.
    virtual std::size_t Read(char* p, std::size_t nMax) = 0;
    // The system's reason when a read failed; empty while none has.
    virtual std::string ReadError() const { return std::string(); }
};

// What the reader refused, in the words of that first reader.
enum class EXmlStatus {
    Ok,
    ZeroByte,  // a zero byte in the file (always reported before any other fault)
    UnrecognizedTag,
    BadPi,
    BadComment,
    BadCData,
    BadDoctype,
    BadStartElement,
    BadAttribute,
    BadEndElement,
    EndElementMismatch,
    // Refused where the first reader was lax, as XML refuses them:
    CommentHyphens,    // "--" inside a comment (or a comment ending "--->")
    ControlCharacter,  // in a comment or a processing instruction
    NotGbk,            // bytes that are no GBK character, there too
    NoConverter        // the GBK converter could not be loaded to tell
};
const char* XmlStatusText(EXmlStatus eStatus);

struct CXmlAttr {
    std::string_view m_name;
    // The raw value (references not expanded), ended by a zero byte in the window.
    const char* m_pValue;
    std::size_t m_nValue;
};

class CXmlReader {
public:
    enum EItem { kStart, kEnd, kText, kCData, kDeclaration, kDoctype, kEndOfFile, kFailed, kSkipped };

    // Reads from rSource in a window of nWindow bytes (more when an item needs it).
    CXmlReader(CByteSource& rSource, std::size_t nWindow, unsigned long long nTotal);
    // Reads from bytes already in memory (taken over), as one window.
    explicit CXmlReader(std::string&& strAll);
    CXmlReader(const CXmlReader&) = delete;
    CXmlReader& operator=(const CXmlReader&) = delete;

    // Fills the first window; false when the source holds no byte at all.
    bool Start();
    // The first bytes of the file (at least a window's worth, or all of it).
    std::string_view Head() const;
    // Takes every byte not yet read (for a file that must be converted whole).
    std::string TakeAll();

    // Reads the next item.
    EItem Next();

    // The common elements of a node's lists, read in one pass over their
    // bytes: when the next item is <v value="TEXT"/> (or <att name="NAME"
    // value="TEXT"/>, NAME not empty) exactly so, with texts that read as they
    // stand (PlainTextEnd), passes over it and answers its texts (in the
    // window, until the next call). Otherwise false, with nothing read: Next
    // reads the item as ever, so that every fault is found and placed there.
    bool NextPlainValue(std::string_view& rValue);
    bool NextPlainAtt(std::string_view& rName, std::string_view& rValue);
    // Every such value element in a row, added to rValues as plain; stops
    // before the first item that is not one.
    void AddPlainValues(CTextPack::CBuilder& rValues);

    // The current item: its place (offset in the file of its '<', or of a
    // text's first byte, of a CDATA section's content) and, for start tags and
    // the declaration, its name, attributes and whether it closed itself.
    unsigned long long Offset() const { return m_nItemAt; }
    std::string_view Name() const { return m_name; }
    const std::vector<CXmlAttr>& Attrs() const { return m_arrAttrs; }
    bool SelfClosed() const { return m_bSelfClosed; }
    // Open elements before and after the current item.
    std::size_t DepthBefore() const { return m_nDepthBefore; }
    std::size_t Depth() const { return m_arrOpen.size(); }

    // After kFailed: what and where.
    EXmlStatus Status() const { return m_eStatus; }
    unsigned long long ErrorOffset() const { return m_nErrAt; }
    // Reads on to the end of the file looking for a zero byte, which outranks
    // any other fault; true (and Status ZeroByte) when there is one.
    bool FindZeroByte();

    // The file offset of a byte of the current window.
    unsigned long long OffsetOf(const char* p) const;
    // Keeps line and column of this offset for when its bytes leave the window.
    void Pin(unsigned long long nOffset)
    {
        if (nOffset == m_nPin) return;
        m_nPin = nOffset;
        m_bPinKnown = false;
    }
    // Line and column (1-based, columns in GBK characters) of an offset in the
    // window, of the pinned offset, or of offset 0.
    void LineColumn(unsigned long long nOffset, int& nLine, int& nColumn);

    // The bytes of the window from nOffset on (the file's last byte may read
    // as zero); empty when nOffset has left the window or is not yet in it.
    std::string_view WindowFrom(unsigned long long nOffset) const
    {
        if (nOffset < m_nBase || nOffset >= m_nBase + static_cast<unsigned long long>(m_pEnd - m_pBuf))
            return {};
        return std::string_view(
            m_pBuf + (nOffset - m_nBase),
            static_cast<std::size_t>(m_pEnd - m_pBuf) - static_cast<std::size_t>(nOffset - m_nBase));
    }

    // Why reading the source failed; empty while it has not (what was read
    // then ended early, and any fault found in it is no fault of the file).
    std::string ReadError() const { return m_pSource != nullptr ? m_pSource->ReadError() : std::string(); }
    // Bytes read from the source so far.
    unsigned long long BytesRead() const { return m_nRead; }
    unsigned long long Total() const { return m_nTotal; }

private:
    struct CCounter {
        int m_nLine = 1;
        int m_nColumn = 1;
        bool m_bTrail = false;  // the next byte is the second of a GBK pair
        void Advance(const char* p, const char* pEnd);
    };
    struct COpen {
        std::size_t m_nNameAt;  // in m_strNames
        std::size_t m_nName;
    };

    const char* PlainElementStart(const char* pszOpen, std::size_t nOpen) const;
    static const char* PlainText(const char* p, std::string_view& rText);
    EItem Scan();
    EItem ScanTag(char* s);
    EItem ScanAttributes(char* s, bool bDeclaration);
    EItem ScanEndTag(char* s);
    EItem ScanExclamation(char* s);
    EItem ScanQuestion(char* s);
    EItem ScanInstruction(char* pTarget, char* s);
    EItem ScanComment(char* s);
    EXmlStatus CharFault(char*& p) const;
    bool CharsCarried(char* p, const char* pEnd, EItem& eItem);
    bool ToInstructionEnd(char*& s, EItem& eItem);
    EItem ScanMoreDeclaration(char* s);
    char* DoctypeGroup(char* s);
    char* DoctypePrimitive(char* s);
    char* DoctypeIgnore(char* s);
    EItem AtEnd(char* s);
    EItem Throw(EXmlStatus eStatus, const char* pAt);
    EItem Fail(EXmlStatus eStatus, unsigned long long nAt);
    EItem More();
    // A zero byte read at p: the end of the file, the end of the window (more
    // is needed) or a zero byte in the file.
    enum class ENul { End, Window, Stray };
    ENul Nul(const char* p) const;
    bool EndsWith(const char* p, char c) const
    {
        return *p == c || (*p == 0 && p == m_pLast && m_cLast == c);
    }
    EItem Emit(EItem eItem, char* s);
    void PushOpen(std::string_view name);
    void PopOpen();
    std::string_view OpenName() const;
    bool Refill();
    void Discard(std::size_t nKeepFrom);

    CByteSource* m_pSource = nullptr;
    unsigned long long m_nTotal = 0;
    unsigned long long m_nRead = 0;
    std::string m_strBuf;
    char* m_pBuf = nullptr;
    char* m_pEnd = nullptr;   // end of the bytes in the window (a zero byte follows)
    char* m_pLast = nullptr;  // the file's last byte, once in the window (read as zero)
    char m_cLast = 0;         // its value
    bool m_bFinal = false;    // the window holds the end of the file
    char m_cHeld = 0;         // the window's last byte read, held back until more follows
    bool m_bHeld = false;
    bool m_bNeedMore = false;  // the item ran into the window's end
    std::size_t m_nCap = 0;
    unsigned long long m_nBase = 0;  // file offset of the window's first byte

    char* m_s = nullptr;           // where the next item starts
    bool m_bAfterLt = false;       // it starts after a '<' already passed over
    char* m_pDeclSlash = nullptr;  // the declaration's closing '?' read as '/'

    unsigned long long m_nItemAt = 0;
    std::string_view m_name;
    std::vector<CXmlAttr> m_arrAttrs;
    bool m_bSelfClosed = false;
    bool m_bOpenDeclaration = false;
    bool m_bDeclarationOpen = false;  // the outermost open element is the declaration, left open by its '>'
    bool m_bDeclarationMore = false;  // the item is more attributes of that declaration
    std::size_t m_nDepthBefore = 0;
    std::string m_strNames;
    std::vector<COpen> m_arrOpen;

    EXmlStatus m_eStatus = EXmlStatus::Ok;
    unsigned long long m_nErrAt = 0;

    CCounter m_counter;  // at m_nBase
    unsigned long long m_nPin = ~0ull;
    bool m_bPinKnown = false;
    CCounter m_pinned;
};

}  // namespace Trelis
