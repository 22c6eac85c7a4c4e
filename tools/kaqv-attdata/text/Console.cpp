/*
 * Holds two sets of the same functions, one for Windows and one for other systems, chosen by
 * _WIN32. The Windows set carries text through UTF-16 with the system's conversion calls; the
 * other hands arguments on as they came and converts only file names. A failed conversion or query
 * yields a fallback or an empty result, not an exception.
 */
#include "text/Console.h"

#include "text/Output.h"

#include <cstdio>
#include <system_error>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, which they need.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#else
#include <unistd.h>
#endif

namespace kaqvtool {

#if defined(_WIN32)

namespace {

std::string WideToUtf8(const wchar_t* pszWide)
{
    // The length -1 makes the count include the terminator: "abc" gives 4, cut back to 3 below. An
    // empty string gives 1 and a failure 0, and both return empty text.
    int nBytes = WideCharToMultiByte(CP_UTF8, 0, pszWide, -1, nullptr, 0, nullptr, nullptr);
    if (nBytes <= 1) return {};
    std::string str(static_cast<size_t>(nBytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, pszWide, -1, str.data(), nBytes, nullptr, nullptr);
    str.resize(static_cast<size_t>(nBytes - 1));
    return str;
}

}  // namespace

std::vector<std::string> Utf8Arguments(int argc, char** argv)
{
    int nWide = 0;
    LPWSTR* ppszWide = CommandLineToArgvW(GetCommandLineW(), &nWide);
    std::vector<std::string> arrArgs;
    if (ppszWide == nullptr) return std::vector<std::string>(argv, argv + argc);
    for (int i = 0; i < nWide; ++i) arrArgs.push_back(WideToUtf8(ppszWide[i]));
    // The argument list is one block that the caller must release, after every string has been
    // copied out of it.
    LocalFree(ppszWide);
    return arrArgs;
}

void UseUtf8Console()
{
    SetConsoleOutputCP(CP_UTF8);
    // Lines end in "\n" as elsewhere: text mode would add "\r" to every one.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

std::string NativePath(const std::string& strUtf8)
{
    // Goes from UTF-8 to the ANSI code page by way of UTF-16. If either stage yields no text, the
    // name is returned unchanged.
    int nWide = MultiByteToWideChar(CP_UTF8, 0, strUtf8.c_str(), -1, nullptr, 0);
    if (nWide <= 1) return strUtf8;
    std::wstring strWide(static_cast<size_t>(nWide), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, strUtf8.c_str(), -1, strWide.data(), nWide);
    int nBytes = WideCharToMultiByte(CP_ACP, 0, strWide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (nBytes <= 1) return strUtf8;
    std::string str(static_cast<size_t>(nBytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, strWide.c_str(), -1, str.data(), nBytes, nullptr, nullptr);
    str.resize(static_cast<size_t>(nBytes - 1));
    return str;
}

bool StdoutIsTerminal() { return _isatty(_fileno(stdout)) != 0; }

std::filesystem::path ExecutableDir()
{
    wchar_t szPath[MAX_PATH];
    DWORD nLength = GetModuleFileNameW(nullptr, szPath, MAX_PATH);
    // A length equal to MAX_PATH means the path was cut to fit the buffer, so the folder counts as
    // unknown.
    if (nLength == 0 || nLength == MAX_PATH) return {};
    return std::filesystem::path(szPath).parent_path();
}

#else

std::vector<std::string> Utf8Arguments(int argc, char** argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

void UseUtf8Console() {}

// File names are the bytes the terminal sent: typed in its character set.
std::string NativePath(const std::string& strUtf8) { return FromUtf8ToTerminal(strUtf8); }

bool StdoutIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

std::filesystem::path ExecutableDir()
{
    std::error_code ec;
    // With ec passed in, an unreadable link gives an empty path and no exception.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

#endif

}  // namespace kaqvtool
