#include "page/Page.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "PageAssets.h"
#include "cli/ToolError.h"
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

struct CPageOutput::CFile {
    std::ofstream m_file;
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
    m_pFile = new CFile;
    m_pFile->m_file.open(FsPath(m_strPath), std::ios::binary | std::ios::trunc);
    if (!m_pFile->m_file) {
        throw CToolError(ExitOutput, "cannot write " + ShowText(m_strPath) + ": " + std::strerror(errno));
    }
    m_pOut = &m_pFile->m_file;
}

CPageOutput::~CPageOutput() { delete m_pFile; }

void CPageOutput::Begin(EPageKind nKind, const std::string& strTitle)
{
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
    m_pFile->m_file.close();
    if (!m_pFile->m_file) {
        throw CToolError(ExitOutput, "cannot write " + ShowText(m_strPath) + ": " + std::strerror(errno));
    }
}

}  // namespace kaqvtool
