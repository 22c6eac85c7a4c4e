#include "text/Output.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <streambuf>

#if !defined(_WIN32)
#include <langinfo.h>
#endif

#include "cli/ToolError.h"
#include "platform/TextCodec.h"

namespace kaqvtool {
namespace {

std::string g_strCharset = "UTF-8";

bool IsUtf8Name(std::string strName)
{
    for (char& ch : strName) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // Plain ASCII (the C locale) is taken for UTF-8, of which it is a part.
    return strName.empty() || strName == "UTF-8" || strName == "UTF8" || strName == "ANSI_X3.4-1968" ||
           strName == "ASCII" || strName == "US-ASCII" || strName == "646";
}

// The character set part of a locale name ("zh_CN.GBK@x" gives "GBK").
std::string CharsetOfLocaleName(const char* pszName)
{
    std::string strName = pszName != nullptr ? pszName : "";
    size_t nDot = strName.find('.');
    if (nDot == std::string::npos) return {};
    std::string strSet = strName.substr(nDot + 1);
    return strSet.substr(0, strSet.find('@'));
}

// The locale variable that decides the character type, as the C library reads them.
const char* LocaleVariable()
{
    for (const char* pszName : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* pszValue = std::getenv(pszName);
        if (pszValue != nullptr && *pszValue != '\0') return pszValue;
    }
    return nullptr;
}

// Converts as much as converts; a character with no form becomes "?".
std::string ConvertLossy(const char* pszTo, const char* pszFrom, std::string_view str)
{
    std::string strOut;
    while (!str.empty()) {
        size_t nDone = 0;
        if (platform::ConvertText(pszTo, pszFrom, str, strOut, nDone) == platform::ECodecResult::Done) break;
        strOut += '?';
        // Skip the whole UTF-8 sequence (or one byte of anything else).
        size_t nSkip = 1;
        if (std::strcmp(pszFrom, "UTF-8") == 0) {
            while (nDone + nSkip < str.size() &&
                   (static_cast<unsigned char>(str[nDone + nSkip]) & 0xC0) == 0x80)
                ++nSkip;
        }
        str.remove_prefix(std::min(str.size(), nDone + nSkip));
    }
    return strOut;
}

// Bytes at the end of strUtf8 that start a UTF-8 sequence without its end.
size_t IncompleteTail(const std::string& strUtf8)
{
    for (size_t nBack = 1; nBack <= 3 && nBack <= strUtf8.size(); ++nBack) {
        auto b = static_cast<unsigned char>(strUtf8[strUtf8.size() - nBack]);
        if ((b & 0xC0) == 0x80) continue;
        size_t nLength = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return nLength > nBack ? nBack : 0;
    }
    return 0;
}

// Standard output, buffered here so that every write's result is seen.
class COutBuf : public std::streambuf {
public:
    COutBuf() { setp(m_buf, m_buf + sizeof m_buf); }
    bool m_bConvert = false;
    int m_nError = 0;  // errno of the first failed write

protected:
    int overflow(int ch) override
    {
        if (!Drain()) return traits_type::eof();
        if (ch != traits_type::eof()) {
            *pptr() = static_cast<char>(ch);
            pbump(1);
        }
        return ch == traits_type::eof() ? 0 : ch;
    }
    int sync() override { return Drain() && std::fflush(stdout) == 0 ? 0 : Fail(); }

private:
    int Fail()
    {
        if (m_nError == 0) m_nError = errno != 0 ? errno : EIO;
        return -1;
    }
    bool Write(std::string_view str)
    {
        if (m_nError != 0) return false;
        errno = 0;
        if (std::fwrite(str.data(), 1, str.size(), stdout) == str.size()) return true;
        Fail();
        return false;
    }
    bool Drain()
    {
        std::string_view strPending(pbase(), static_cast<size_t>(pptr() - pbase()));
        setp(m_buf, m_buf + sizeof m_buf);
        if (!m_bConvert) return Write(strPending);
        // A UTF-8 sequence cut by the buffer's end waits for its rest.
        m_strCarry.append(strPending);
        size_t nKeep = IncompleteTail(m_strCarry);
        std::string strWhole = m_strCarry.substr(0, m_strCarry.size() - nKeep);
        m_strCarry.erase(0, strWhole.size());
        return Write(ForTerminal(strWhole));
    }

    char m_buf[1 << 16];
    std::string m_strCarry;
};

COutBuf& Buffer()
{
    static COutBuf s_buf;
    return s_buf;
}

[[noreturn]] void ThrowOutputError()
{
    int nError = Buffer().m_nError != 0 ? Buffer().m_nError : EIO;
    throw CToolError(ExitOutput, std::string("cannot write the output: ") + std::strerror(nError));
}

}  // namespace

void SetUpTerminalCharset()
{
    std::string strSet;
#if !defined(_WIN32)
    if (std::setlocale(LC_CTYPE, "") != nullptr) strSet = nl_langinfo(CODESET);
    // A locale that is not installed still says what the terminal sends.
    if (IsUtf8Name(strSet)) strSet = CharsetOfLocaleName(LocaleVariable());
    std::setlocale(LC_CTYPE, "C");
#endif
    if (IsUtf8Name(strSet)) return;
    std::string strOut;
    size_t nDone = 0;
    // A name iconv does not know leaves the terminal at UTF-8.
    if (platform::ConvertText("UTF-8", strSet.c_str(), "a", strOut, nDone) != platform::ECodecResult::Done)
        return;
    g_strCharset = strSet;
}

const std::string& TerminalCharset() { return g_strCharset; }
bool TerminalIsUtf8() { return g_strCharset == "UTF-8"; }

std::vector<std::string> ArgumentsAsUtf8(const std::vector<std::string>& arrArgs)
{
    if (TerminalIsUtf8()) return arrArgs;
    std::vector<std::string> arrOut;
    for (size_t i = 0; i < arrArgs.size(); ++i) {
        std::string strOut;
        size_t nDone = 0;
        if (platform::ConvertText("UTF-8", g_strCharset.c_str(), arrArgs[i], strOut, nDone) !=
            platform::ECodecResult::Done) {
            throw CToolError(ExitEncoding, "argument " + std::to_string(i) + " is not " + g_strCharset +
                                               ", the terminal's character set (from the locale)");
        }
        arrOut.push_back(std::move(strOut));
    }
    return arrOut;
}

std::string ForTerminal(std::string_view strUtf8)
{
    if (TerminalIsUtf8()) return std::string(strUtf8);
    return ConvertLossy(g_strCharset.c_str(), "UTF-8", strUtf8);
}

std::string FromUtf8ToTerminal(std::string_view strUtf8) { return ForTerminal(strUtf8); }

std::ostream& Out()
{
    static std::ostream s_out(&Buffer());
    return s_out;
}

void ConvertOutput(bool bConvert) { Buffer().m_bConvert = bConvert && !TerminalIsUtf8(); }

void FlushOutput()
{
    Out().flush();
    if (!Out() || Buffer().m_nError != 0) ThrowOutputError();
}

void CheckOutput(std::ostream& out)
{
    if (!out) ThrowOutputError();
}

bool WriteErrorLine(const std::string& strUtf8)
{
    std::string strLine = ForTerminal(strUtf8) + "\n";
    return std::fwrite(strLine.data(), 1, strLine.size(), stderr) == strLine.size() &&
           std::fflush(stderr) == 0;
}

}  // namespace kaqvtool
