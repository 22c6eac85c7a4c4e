#include "Trelis/CXMLWriter.h"

#include "Trelis/CProgress.h"
#include "Trelis/XmlText.h"

namespace {
constexpr size_t kChunk = 1 << 20;
constexpr int kMaxIndent = 16;
}  // namespace

CXMLWriter::CXMLWriter(Trelis::CByteSink* pSink) : m_pSink(pSink) { m_buf.reserve(kChunk + kChunk / 4); }

void CXMLWriter::Declaration() { m_buf += "<?xml version=\"1.0\" encoding=\"GBK\"?>\n"; }

void CXMLWriter::Indent(int nLevel)
{
    m_buf.append(static_cast<size_t>(nLevel < kMaxIndent ? nLevel : kMaxIndent), '\t');
}

void CXMLWriter::CloseStartTag()
{
    if (!m_bStartOpen) return;
    m_buf += ">\n";
    m_bStartOpen = false;
}

void CXMLWriter::FlushIfFull()
{
    if (m_buf.size() >= kChunk) Flush();
}

void CXMLWriter::BeginNode()
{
    CloseStartTag();
    FlushIfFull();
    Indent(m_nOpen);
    m_buf += "<node";
    m_bStartOpen = true;
    ++m_nOpen;
    ++m_nBegun;
}

void CXMLWriter::Value(const char* pszName, std::string_view strValue)
{
    m_buf += ' ';
    m_buf += pszName;
    switch (Trelis::ClassifyText(strValue)) {
        case Trelis::ETextForm::Plain:
            m_buf += "=\"";
            m_buf.append(strValue);
            break;
        case Trelis::ETextForm::Escaped:
            m_buf += "=\"";
            Trelis::AppendEscaped(m_buf, strValue);
            break;
        case Trelis::ETextForm::Hex:
            m_buf += "-hex=\"";
            Trelis::AppendHex(m_buf, strValue);
            break;
    }
    m_buf += '"';
}

void CXMLWriter::Attribute(const char* pszName, std::string_view strValue, bool bAlways)
{
    if (strValue.empty() && !bAlways) return;
    Value(pszName, strValue);
}

void CXMLWriter::AttText(std::string_view strName, std::string_view strValue)
{
    CloseStartTag();
    Indent(m_nOpen);
    m_buf += "<att";
    Value("name", strName);
    Value("value", strValue);
    m_buf += "/>\n";
    FlushIfFull();
}

void CXMLWriter::BeginData()
{
    CloseStartTag();
    Indent(m_nOpen);
}

void CXMLWriter::DataValue(std::string_view strValue)
{
    m_buf += "<v";
    Value("value", strValue);
    m_buf += "/>";
    FlushIfFull();
}

void CXMLWriter::EndData() { m_buf += '\n'; }

void CXMLWriter::EndNode()
{
    if (m_nOpen == 0) return;
    --m_nOpen;
    if (m_bStartOpen) {
        m_buf += "/>\n";
        m_bStartOpen = false;
    } else {
        Indent(m_nOpen);
        m_buf += "</node>\n";
    }
    FlushIfFull();
}

bool CXMLWriter::Flush()
{
    if (m_bFailed) {
        m_buf.clear();
        return false;
    }
    if (m_pSink == nullptr || m_buf.empty()) return true;
    if (!m_pSink->Write(m_buf.data(), m_buf.size())) m_bFailed = true;
    m_nWritten += m_buf.size();
    m_buf.clear();
    CProgress::Report(true, m_nWritten, 0);
    return !m_bFailed;
}
