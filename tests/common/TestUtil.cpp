/*
 * Helpers for the tests: conversion between UTF-8 and GBK, a temporary folder that removes itself,
 * reading and writing whole files, and text made fit for test names or messages. Conversion and
 * folder creation exist twice, once for Windows and once for iconv and POSIX, behind the same
 * functions. In both variants, text that cannot be converted and a folder that cannot be made end
 * in a std::runtime_error.
 */
#include "common/TestUtil.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <random>
#else
#include <iconv.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kaqvtest {
namespace {

#if defined(_WIN32)
constexpr UINT kGbkCodePage = 936;

// Windows converts through UTF-16; a character with no place in the target
// code page is an error, as it is for iconv.
std::wstring ToWide(UINT nCodePage, const std::string& strIn)
{
    // The Windows call reports failure for a length of 0, so empty text is answered before it.
    if (strIn.empty()) return {};
    int nIn = static_cast<int>(strIn.size());
    // The first call, without a buffer, only measures. The flag makes malformed input fail instead
    // of being replaced.
    int nChars = ::MultiByteToWideChar(nCodePage, MB_ERR_INVALID_CHARS, strIn.data(), nIn, nullptr, 0);
    if (nChars <= 0) throw std::runtime_error("text not convertible: " + strIn);
    std::wstring wide(static_cast<size_t>(nChars), L'\0');
    ::MultiByteToWideChar(nCodePage, MB_ERR_INVALID_CHARS, strIn.data(), nIn, wide.data(), nChars);
    return wide;
}

// strIn serves only the error message.
std::string FromWide(UINT nCodePage, const std::wstring& wide, const std::string& strIn)
{
    if (wide.empty()) return {};
    int nIn = static_cast<int>(wide.size());
    BOOL bDefaulted = FALSE;
    // UTF-8 takes neither the default-character flag nor its answer.
    BOOL* pbDefaulted = nCodePage == CP_UTF8 ? nullptr : &bDefaulted;
    int nBytes = ::WideCharToMultiByte(nCodePage, 0, wide.data(), nIn, nullptr, 0, nullptr, pbDefaulted);
    // A character missing from the target code page is replaced and the call still succeeds; only
    // bDefaulted tells.
    if (nBytes <= 0 || bDefaulted) throw std::runtime_error("text not convertible: " + strIn);
    std::string out(static_cast<size_t>(nBytes), '\0');
    ::WideCharToMultiByte(nCodePage, 0, wide.data(), nIn, out.data(), nBytes, nullptr, nullptr);
    return out;
}

std::string Convert(UINT nTo, UINT nFrom, const std::string& strIn)
{
    return FromWide(nTo, ToWide(nFrom, strIn), strIn);
}
#else
std::string Convert(const char* pszTo, const char* pszFrom, const std::string& strIn)
{
    iconv_t cd = iconv_open(pszTo, pszFrom);
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
    // Four bytes out for each byte in, plus 16, is more than either direction needs, so one call
    // to iconv is enough.
    std::string out(strIn.size() * 4 + 16, '\0');
    char* pIn = const_cast<char*>(strIn.data());
    size_t nIn = strIn.size();
    char* pOut = out.data();
    size_t nOut = out.size();
    size_t r = iconv(cd, &pIn, &nIn, &pOut, &nOut);
    // Closed before the result is checked, so that the throw below does not leak the descriptor.
    iconv_close(cd);
    if (r == static_cast<size_t>(-1)) throw std::runtime_error("text not convertible: " + strIn);
    // nOut is now the unused space. Two Chinese characters are 6 bytes of UTF-8: the buffer has
    // 40, 36 stay free, and the 4 bytes of GBK are kept.
    out.resize(out.size() - nOut);
    return out;
}
#endif

}  // namespace

#if defined(_WIN32)
std::string Gbk(const std::string& strUtf8) { return Convert(kGbkCodePage, CP_UTF8, strUtf8); }
std::string Utf8(const std::string& strGbk) { return Convert(CP_UTF8, kGbkCodePage, strGbk); }

CTempDir::CTempDir()
{
    // No mkdtemp: try fresh random names until one folder is created.
    std::random_device rd;
    std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int nTry = 0; nTry < 100; ++nTry) {
        std::filesystem::path candidate = base / ("kaqvtest-" + std::to_string(rd()));
        std::error_code ec;
        // True only when this call created the folder; an existing one gives false, so two tests
        // never share a folder.
        if (std::filesystem::create_directory(candidate, ec)) {
            m_path = candidate;
            return;
        }
    }
    throw std::runtime_error("no temporary folder could be made");
}
#else
std::string Gbk(const std::string& strUtf8) { return Convert("GBK", "UTF-8", strUtf8); }
std::string Utf8(const std::string& strGbk) { return Convert("UTF-8", "GBK", strGbk); }

CTempDir::CTempDir()
{
    // mkdtemp writes the chosen name over the X's, so it needs a string it may change.
    std::string tmpl = (std::filesystem::temp_directory_path() / "kaqvtest-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_path = tmpl;
}
#endif

CTempDir::~CTempDir()
{
    // The error_code forms report failures without throwing, which a destructor must not do; what
    // cannot be removed stays behind.
    std::error_code ec;
    // Tests may leave read-only files or folders behind; make them removable.
    for (auto it = std::filesystem::recursive_directory_iterator(m_path, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // Done before the iterator moves on, because that step is what opens a folder to go into
        // it.
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
}

std::string ReadFile(const std::string& strPath)
{
    // Binary mode keeps CR LF pairs as they are on Windows. A file that cannot be opened reads as
    // empty text.
    std::ifstream in(strPath, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFile(const std::string& strPath, const std::string& strBytes)
{
    std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
    out.write(strBytes.data(), static_cast<std::streamsize>(strBytes.size()));
}

std::string SourcePath(const std::string& strRelative)
{
    return std::string(KAQV_SOURCE_DIR) + "/" + strRelative;
}

// GoogleTest accepts only letters, digits and underscores here. The work is per byte, so "cut hex"
// becomes "cut_hex" and a character of three bytes becomes three underscores. Texts that differ
// only in such bytes get the same name, which GoogleTest refuses within one suite.
std::string TestName(const std::string& strText)
{
    std::string strName = strText;
    for (char& c : strName) {
        const unsigned char uc = static_cast<unsigned char>(c);
        const bool bAlnum = (uc >= '0' && uc <= '9') || (uc >= 'A' && uc <= 'Z') || (uc >= 'a' && uc <= 'z');
        if (!bAlnum) c = '_';
    }
    return strName;
}

std::string Escaped(std::string_view strBytes)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string strOut;
    // Unsigned, so that the shift below gives an index from 0 to 15: 0x81 becomes \x81. A
    // backslash is printable and passes unchanged, so the result cannot always be turned back.
    for (unsigned char b : strBytes) {
        if (b >= 0x20 && b < 0x7F) {
            strOut += static_cast<char>(b);
        } else {
            strOut += "\\x";
            strOut += kHex[b >> 4];
            strOut += kHex[b & 15];
        }
    }
    return strOut;
}

}  // namespace kaqvtest
