// 8-bit GBK (code page 936) text with value semantics.
//
// Lengths and positions are byte counts. The searches (Find, ReverseFind) are
// multibyte-aware: a byte 0x81..0xFE starts a two-byte character, so its second
// byte is never found on its own and a substring only matches where a character
// begins. Comparison is byte-wise (unsigned).
#pragma once

#include <cstdarg>
#include <string>
#if __cplusplus >= 201703L
#include <string_view>
#endif

#include "platform/GbkByte.h"
#include "platform/PlatformExport.h"

class KAQVPLATFORM_API CString {
public:
    CString() = default;
    CString(const char* psz);  // null reads as empty
    CString(const char* pch, int nLength);
    CString(char ch, int nRepeat = 1);
#if __cplusplus >= 201703L
    CString(std::string_view sv) : m_str(sv) {}
#else
    // A host built before C++17: the same conversion from a std::string.
    explicit CString(const std::string& s) : m_str(s) {}
#endif
    CString(std::string&& s) : m_str(std::move(s)) {}

    int GetLength() const { return static_cast<int>(m_str.size()); }
    bool IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }

    const char* GetString() const { return m_str.c_str(); }
    operator const char*() const { return m_str.c_str(); }
    // Direct access for code that needs the bytes without a copy.
    const std::string& Str() const { return m_str; }
    std::string& Str() { return m_str; }
#if __cplusplus >= 201703L
    std::string_view View() const { return m_str; }
#endif

    // Byte at nIndex; 0 when out of range.
    char GetAt(int nIndex) const;
    char operator[](int nIndex) const { return GetAt(nIndex); }
    void SetAt(int nIndex, char ch);

    CString& operator=(const char* psz);
    CString& operator+=(const CString& str)
    {
        m_str += str.m_str;
        return *this;
    }
    CString& operator+=(const char* psz);
    CString& operator+=(char ch)
    {
        m_str += ch;
        return *this;
    }

    // <0, 0, >0 as the unsigned bytes compare.
    int Compare(const char* psz) const;

    // printf semantics; the result replaces the text.
    void Format(const char* pszFormat, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    void FormatV(const char* pszFormat, va_list args);

    // Substrings by byte positions, clamped to the text.
    CString Left(int nCount) const;
    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;
    CString Right(int nCount) const;

    // Position of the first character ch / substring at or after nStart, or -1.
    int Find(char ch, int nStart = 0) const;
    int Find(const char* pszSub, int nStart = 0) const;
    // Position of the last character ch, or -1.
    int ReverseFind(char ch) const;

    // True when b is a byte that starts a two-byte GBK character.
    static bool IsLeadByte(unsigned char b) { return platform::IsGbkLeadByte(b); }

    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_str + b.m_str); }
    friend CString operator+(const CString& a, const char* b)
    {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(const char* a, const CString& b)
    {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(const CString& a, char b)
    {
        CString r(a);
        r += b;
        return r;
    }

    friend bool operator==(const CString& a, const CString& b) { return a.m_str == b.m_str; }
    friend bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
    friend bool operator==(const char* a, const CString& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, const char* b) { return !(a == b); }
    friend bool operator!=(const char* a, const CString& b) { return !(a == b); }
    friend bool operator<(const CString& a, const CString& b) { return a.m_str < b.m_str; }

private:
    std::string m_str;
};
