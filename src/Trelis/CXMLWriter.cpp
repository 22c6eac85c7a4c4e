#include "Trelis/CXMLWriter.h"

#include <algorithm>
#include <cstring>

#include "Trelis/CProgress.h"
#include "Trelis/XmlText.h"

namespace {
constexpr size_t kChunk = 1 << 20;
constexpr int kMaxIndent = 16;
constexpr size_t kMeasureFrom = 1 << 16;

// memcpy for the short texts that most are: a call costs more than the copy,
// so up to 16 bytes move as two overlapping fixed-size copies.
inline void CopyBytes(char* pTo, const char* pFrom, std::size_t n)
{
    if (n >= 8 && n <= 16) {
        std::memcpy(pTo, pFrom, 8);
        std::memcpy(pTo + n - 8, pFrom + n - 8, 8);
    } else if (n >= 4 && n < 8) {
        std::memcpy(pTo, pFrom, 4);
        std::memcpy(pTo + n - 4, pFrom + n - 4, 4);
    } else if (n < 4) {
        for (std::size_t i = 0; i < n; ++i) pTo[i] = pFrom[i];
    } else {
        std::memcpy(pTo, pFrom, n);
    }
}
}  // namespace

CXMLWriter::CXMLWriter(Trelis::CByteSink* pSink) : m_pSink(pSink) { Room(kChunk + kChunk / 4); }

char* CXMLWriter::Room(std::size_t nBytes)
{
    if (m_nCap - m_nUsed >= nBytes) return m_pBuf.get() + m_nUsed;
    const std::size_t nCap = std::max(2 * m_nCap, m_nUsed + nBytes);
    std::unique_ptr<char[]> pNew(new char[nCap]);
    if (m_nUsed != 0) std::memcpy(pNew.get(), m_pBuf.get(), m_nUsed);
    m_pBuf = std::move(pNew);
    m_nCap = nCap;
    return m_pBuf.get() + m_nUsed;
}

void CXMLWriter::Put(std::string_view str)
{
    std::memcpy(Room(str.size()), str.data(), str.size());
    m_nUsed += str.size();
}

void CXMLWriter::Declaration() { Put("<?xml version=\"1.0\" encoding=\"GBK\"?>\n"); }

void CXMLWriter::Indent(int nLevel)
{
    const std::size_t nTabs = static_cast<std::size_t>(nLevel < kMaxIndent ? nLevel : kMaxIndent);
    std::memset(Room(nTabs), '\t', nTabs);
    m_nUsed += nTabs;
}

void CXMLWriter::CloseStartTag()
{
    if (!m_bStartOpen) return;
    Put(">\n");
    m_bStartOpen = false;
}

void CXMLWriter::FlushIfFull()
{
    if (m_nUsed >= kChunk) Flush();
}

void CXMLWriter::BeginNode()
{
    CloseStartTag();
    FlushIfFull();
    Indent(m_nOpen);
    Put("<node");
    m_bStartOpen = true;
    ++m_nOpen;
    ++m_nBegun;
}

// The room a value of strValue's text needs at most: each byte a six-byte
// reference; a long text is measured first, so that it never asks for more
// than it needs.
std::size_t CXMLWriter::ValueRoom(std::string_view strName, std::string_view strValue)
{
    const std::size_t nText =
        strValue.size() <= kMeasureFrom ? 6 * strValue.size() : Trelis::PutTextSize(strValue);
    return strName.size() + nText + 8;
}

// name="TEXT", or name-hex="HEX" for a text that only that form can carry, at
// p, which has ValueRoom; the end of what was written.
char* CXMLWriter::PutValue(char* p, std::string_view strName, std::string_view strValue)
{
    *p++ = ' ';
    std::memcpy(p, strName.data(), strName.size());
    p += strName.size();
    char* const pForm = p;
    *p++ = '=';
    *p++ = '"';
    p = Trelis::PutText(p, strValue);
    if (p == nullptr) {
        p = pForm;
        std::memcpy(p, "-hex=\"", 6);
        p = Trelis::PutHex(p + 6, strValue);
    }
    *p++ = '"';
    return p;
}

void CXMLWriter::Value(std::string_view strName, std::string_view strValue)
{
    char* const pStart = Room(ValueRoom(strName, strValue));
    m_nUsed += static_cast<std::size_t>(PutValue(pStart, strName, strValue) - pStart);
}

void CXMLWriter::Attribute(std::string_view strName, std::string_view strValue, bool bAlways)
{
    if (strValue.empty() && !bAlways) return;
    Value(strName, strValue);
}

void CXMLWriter::AttText(std::string_view strName, std::string_view strValue, bool bPlain)
{
    CloseStartTag();
    Indent(m_nOpen);
    if (bPlain) {
        static constexpr char kName[] = "<att name=\"";
        static constexpr char kValue[] = "\" value=\"";
        static constexpr char kEnd[] = "\"/>\n";
        char* const pStart =
            Room(sizeof kName + sizeof kValue + sizeof kEnd + strName.size() + strValue.size());
        char* p = pStart;
        std::memcpy(p, kName, sizeof kName - 1);
        p += sizeof kName - 1;
        CopyBytes(p, strName.data(), strName.size());
        p += strName.size();
        std::memcpy(p, kValue, sizeof kValue - 1);
        p += sizeof kValue - 1;
        CopyBytes(p, strValue.data(), strValue.size());
        p += strValue.size();
        std::memcpy(p, kEnd, sizeof kEnd - 1);
        m_nUsed += static_cast<std::size_t>(p + sizeof kEnd - 1 - pStart);
    } else {
        Put("<att");
        Value("name", strName);
        Value("value", strValue);
        Put("/>\n");
    }
    FlushIfFull();
}

void CXMLWriter::BeginData()
{
    CloseStartTag();
    Indent(m_nOpen);
}

void CXMLWriter::PlainDataValue(std::string_view strValue)
{
    static constexpr char kOpen[] = "<v value=\"";
    static constexpr char kClose[] = "\"/>";
    char* p = Room(strValue.size() + sizeof kOpen + sizeof kClose);
    std::memcpy(p, kOpen, sizeof kOpen - 1);
    p += sizeof kOpen - 1;
    std::memcpy(p, strValue.data(), strValue.size());
    p += strValue.size();
    std::memcpy(p, kClose, sizeof kClose - 1);
    m_nUsed += sizeof kOpen - 1 + strValue.size() + sizeof kClose - 1;
    FlushIfFull();
}

void CXMLWriter::PlainDataValues(const CTextPack& data)
{
    // Every piece moved by a fixed-size copy that may run past it (the next
    // piece or the batch's unused room takes the excess): the open tag padded
    // to 16 bytes, a text of up to 16 bytes as 16 when the pack holds them,
    // the close with its terminating zero.
    static constexpr char kOpen[16] = "<v value=\"";
    static constexpr std::size_t nOpen = 10;
    static constexpr char kClose[] = "\"/>";
    static constexpr std::size_t nClose = sizeof kClose - 1;
    static constexpr std::size_t nFrame = nOpen + nClose;
    static constexpr std::size_t nSpill = 16;
    static constexpr std::size_t nBatch = 1 << 16;
    const unsigned char* const pPackEnd = data.BlockEnd();
    auto it = data.begin();
    const auto itEnd = data.end();
    while (it != itEnd) {
        // As many as fit a batch's room, written with no check of their own.
        char* const pStart = Room(nBatch);
        char* p = pStart;
        char* const pLimit = pStart + nBatch - nSpill;
        for (auto itNext = it; it != itEnd; it = itNext) {
            const std::string_view str = itNext.Take();
            if (str.size() + nFrame > static_cast<std::size_t>(pLimit - p)) break;
            std::memcpy(p, kOpen, sizeof kOpen);
            p += nOpen;
            if (str.size() <= 16 && pPackEnd - reinterpret_cast<const unsigned char*>(str.data()) >= 16)
                std::memcpy(p, str.data(), 16);
            else
                CopyBytes(p, str.data(), str.size());
            p += str.size();
            std::memcpy(p, kClose, sizeof kClose);
            p += nClose;
        }
        m_nUsed += static_cast<std::size_t>(p - pStart);
        if (it != itEnd && p == pStart) PlainDataValue(it.Take());  // larger than a batch
        FlushIfFull();
    }
}

void CXMLWriter::DataValue(std::string_view strValue)
{
    // The common element in one stretch of room.
    char* const pStart = Room(ValueRoom("value", strValue) + 4);
    char* p = pStart;
    *p++ = '<';
    *p++ = 'v';
    p = PutValue(p, "value", strValue);
    *p++ = '/';
    *p++ = '>';
    m_nUsed += static_cast<std::size_t>(p - pStart);
    FlushIfFull();
}

void CXMLWriter::EndData() { Put("\n"); }

void CXMLWriter::EndNode()
{
    if (m_nOpen == 0) return;
    --m_nOpen;
    if (m_bStartOpen) {
        Put("/>\n");
        m_bStartOpen = false;
    } else {
        Indent(m_nOpen);
        Put("</node>\n");
    }
    FlushIfFull();
}

bool CXMLWriter::Flush()
{
    if (m_bFailed) {
        m_nUsed = 0;
        return false;
    }
    if (m_pSink == nullptr || m_nUsed == 0) return true;
    if (!m_pSink->Write(m_pBuf.get(), m_nUsed)) m_bFailed = true;
    m_nWritten += m_nUsed;
    m_nUsed = 0;
    CProgress::Report(true, m_nWritten, 0);
    return !m_bFailed;
}
