#include "page/Page.h"

#include <charconv>
#include <filesystem>
#include <memory>
#include <utility>

#include "PageAssets.h"
#include "cli/ToolError.h"
#include "platform/AtomicFile.h"
#include "text/Console.h"
#include "text/Encoding.h"
#include "text/Output.h"

namespace kaqvtool {
namespace {

constexpr size_t kBlock = 1 << 20;

// The page's files, built into the tool as bytes.
std::string_view Asset(const unsigned char* p) { return reinterpret_cast<const char*>(p); }

// The template's text between two markers ("@NAME@"); the markers are the template's own, never data.
std::string_view Part(std::string_view strTemplate, std::string_view strFrom, std::string_view strTo)
{
    size_t nFrom = strFrom.empty() ? 0 : strTemplate.find(strFrom);
    nFrom = nFrom == std::string_view::npos ? strTemplate.size() : nFrom + strFrom.size();
    size_t nTo = strTo.empty() ? strTemplate.size() : strTemplate.find(strTo, nFrom);
    if (nTo == std::string_view::npos) nTo = strTemplate.size();
    return strTemplate.substr(nFrom, nTo - nFrom);
}

// A file name from the command line (UTF-8) as the system takes it.
std::filesystem::path FsPath(const std::string& strUtf8)
{
#if defined(_WIN32)
    return std::filesystem::path(std::u8string(strUtf8.begin(), strUtf8.end()));
#else
    return std::filesystem::path(NativePath(strUtf8));
#endif
}

// Whether the two names reach one file (device and inode, through links); false when either is missing.
bool SameFile(const std::string& strA, const std::string& strB)
{
    std::error_code ec;
    bool bSame = std::filesystem::equivalent(FsPath(strA), FsPath(strB), ec);
    return !ec && bSame;
}

}  // namespace

CPageJson& CPageJson::Int(long long n)
{
    char buf[24];
    std::to_chars_result result = std::to_chars(buf, buf + sizeof buf, n);
    m_str.append(buf, result.ptr);
    return *this;
}

CPageJson& CPageJson::String(std::string_view strUtf8)
{
    static const char kHex[] = "0123456789abcdef";
    m_str += '"';
    for (char ch : strUtf8) {
        auto b = static_cast<unsigned char>(ch);
        if (b == '"' || b == '\\') {
            m_str += '\\';
            m_str += ch;
        } else if (b < 0x20 || b == 0x7F || b == '<' || b == '>' || b == '&') {
            // Markup characters too, so that nothing in the data block reads as a tag.
            m_str += "\\u00";
            m_str += kHex[b >> 4];
            m_str += kHex[b & 15];
        } else {
            m_str += ch;
        }
    }
    m_str += '"';
    Flush();
    return *this;
}

void CPageJson::Flush(bool bAll)
{
    if (m_str.size() < kBlock && !bAll) return;
    m_out.write(m_str.data(), static_cast<std::streamsize>(m_str.size()));
    m_str.clear();
    CheckOutput(m_out);
}

std::string HtmlText(std::string_view strUtf8)
{
    std::string strOut;
    for (char ch : strUtf8) {
        switch (ch) {
            case '&':
                strOut += "&amp;";
                break;
            case '<':
                strOut += "&lt;";
                break;
            case '>':
                strOut += "&gt;";
                break;
            case '"':
                strOut += "&quot;";
                break;
            case '\'':
                strOut += "&#39;";
                break;
            default:
                strOut += ch;
        }
    }
    return strOut;
}

// The page goes to its file as a project is saved: into a temporary file
// beside it, renamed over it once whole, so that a full disk or a signal
// leaves the old page (or none), never a part of one. A failed write throws
// CToolError(ExitOutput) with the system's reason, through the stream.
class CPageFileBuf : public std::streambuf {
public:
    explicit CPageFileBuf(std::string strShown) : m_strShown(std::move(strShown))
    {
        setp(m_arrBuffer, m_arrBuffer + sizeof m_arrBuffer);
    }
    void Open(const std::string& strNative)
    {
        if (!m_file.Open(strNative)) Throw();
    }
    // Whether a page could be saved there, before the long read that makes it.
    void Check(const std::string& strNative)
    {
        Open(strNative);
        m_file.Abort();
    }
    void Commit()
    {
        Drain();
        if (!m_file.Commit()) Throw();
    }

protected:
    int_type overflow(int_type ch) override
    {
        Drain();
        if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
        *pptr() = traits_type::to_char_type(ch);
        pbump(1);
        return ch;
    }
    int sync() override
    {
        Drain();
        return 0;
    }

private:
    void Drain()
    {
        const std::size_t nSize = static_cast<std::size_t>(pptr() - pbase());
        setp(m_arrBuffer, m_arrBuffer + sizeof m_arrBuffer);
        if (nSize != 0 && !m_file.Write(m_arrBuffer, nSize)) Throw();
    }
    [[noreturn]] void Throw() const
    {
        throw CToolError(ExitOutput, "cannot write " + ShowText(m_strShown) + ": " + m_file.GetError());
    }

    std::string m_strShown;
    platform::CAtomicFile m_file;
    char m_arrBuffer[1 << 16];
};

struct CPageOutput::CFile {
    explicit CFile(const std::string& strShown) : m_buf(strShown) { m_file.exceptions(std::ios::badbit); }
    CPageFileBuf m_buf;
    std::ostream m_file{&m_buf};
};

CPageOutput::CPageOutput(const CCommandArgs& args, const std::vector<std::string>& arrInputs)
{
    if (args.m_strOut == "-") {
        // The page is UTF-8 whatever the terminal speaks.
        ConvertOutput(false);
        m_pOut = &Out();
        return;
    }
    if (!args.m_bOutGiven) {
        throw CToolError(ExitUsage, args.m_strCommand +
                                        ": -o PAGE.html says where the page goes (\"-o -\": "
                                        "standard output)");
    }
    for (const std::string& strInput : arrInputs) {
        if (SameFile(args.m_strOut, strInput)) {
            throw CToolError(ExitRefused, "-o " + ShowText(args.m_strOut) + " is " + ShowText(strInput) +
                                              ", the file read; the page would overwrite it");
        }
    }
    m_strPath = args.m_strOut;
    // The save itself starts with the page (Begin): a signal stops a save at its next write, and none
    // comes while the project is read.
    auto pFile = std::make_unique<CFile>(m_strPath);
    pFile->m_buf.Check(NativePath(m_strPath));
    m_pFile = pFile.release();
    m_pOut = &m_pFile->m_file;
}

CPageOutput::~CPageOutput() { delete m_pFile; }

void CPageOutput::Begin(EPageKind nKind, const std::string& strTitle)
{
    if (m_pFile != nullptr) m_pFile->m_buf.Open(NativePath(m_strPath));
    std::string_view strHtml = Asset(kPageHtml);
    std::ostream& out = *m_pOut;
    out << Part(strHtml, "", "@TITLE@") << HtmlText(strTitle) << Part(strHtml, "@TITLE@", "@STYLE@")
        << Asset(kPageCss) << Part(strHtml, "@STYLE@", "@KIND@")
        << (nKind == EPageKind::View ? "view" : "diff") << Part(strHtml, "@KIND@", "@DATA@");
    CheckOutput(out);
}

void CPageOutput::End()
{
    std::string_view strHtml = Asset(kPageHtml);
    std::ostream& out = *m_pOut;
    out << Part(strHtml, "@DATA@", "@SCRIPT@") << Asset(kPageJs) << Part(strHtml, "@SCRIPT@", "");
    out.flush();
    if (m_pFile == nullptr) {
        CheckOutput(out);
        return;
    }
    m_pFile->m_buf.Commit();
}

}  // namespace kaqvtool
