/*
 * Keeps text in a std::string behind int positions and pointers that may be null. Null text reads
 * as empty, and a position or count out of range is clamped or refused before the cast to size_t,
 * where a negative number would turn into a huge one. Cutting and indexing go by bytes, while the
 * searches hand over to the Mb functions, which step by whole characters.
 */
#include "platform/CString.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/Mbcs.h"

CString::CString(const char* psz) : m_str(psz != nullptr ? psz : "") {}

CString::CString(const char* pch, int nLength)
{
    // Takes nLength bytes as they are, NULs included; Compare sees such text only up to its first
    // NUL.
    if (pch != nullptr && nLength > 0) m_str.assign(pch, static_cast<size_t>(nLength));
}

CString::CString(char ch, int nRepeat)
{
    if (nRepeat > 0) m_str.assign(static_cast<size_t>(nRepeat), ch);
}

char CString::GetAt(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetLength()) return '\0';
    return m_str[static_cast<size_t>(nIndex)];
}

void CString::SetAt(int nIndex, char ch)
{
    if (nIndex >= 0 && nIndex < GetLength()) m_str[static_cast<size_t>(nIndex)] = ch;
}

CString& CString::operator=(const char* psz)
{
    m_str.assign(psz != nullptr ? psz : "");
    return *this;
}

CString& CString::operator+=(const char* psz)
{
    if (psz != nullptr) m_str += psz;
    return *this;
}

int CString::Compare(const char* psz) const
{
    // Unsigned byte comparison, up to the first NUL of either side, as strcmp.
    return std::strcmp(m_str.c_str(), psz != nullptr ? psz : "");
}

void CString::Format(const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

void CString::FormatV(const char* pszFormat, va_list args)
{
    if (pszFormat == nullptr) {
        m_str.clear();
        return;
    }
    // A va_list can be walked only once, so the measuring pass uses a copy and leaves args for the
    // second pass.
    va_list copy;
    va_copy(copy, args);
    char small[256];
    int nNeeded = std::vsnprintf(small, sizeof small, pszFormat, copy);
    va_end(copy);
    if (nNeeded < 0) {
        m_str.clear();
        return;
    }
    // The count leaves out the closing NUL: 255 bytes still fit in small, 256 take the second
    // pass.
    if (static_cast<size_t>(nNeeded) < sizeof small) {
        m_str.assign(small, static_cast<size_t>(nNeeded));
        return;
    }
    std::string buf(static_cast<size_t>(nNeeded) + 1, '\0');
    std::vsnprintf(buf.data(), buf.size(), pszFormat, args);
    buf.resize(static_cast<size_t>(nNeeded));
    // The text is replaced only after formatting ends, so an argument may point into this string's
    // own text.
    m_str = std::move(buf);
}

CString CString::Left(int nCount) const
{
    nCount = std::clamp(nCount, 0, GetLength());
    return CString(m_str.substr(0, static_cast<size_t>(nCount)));
}

CString CString::Mid(int nFirst) const { return Mid(nFirst, GetLength()); }

CString CString::Mid(int nFirst, int nCount) const
{
    nFirst = std::clamp(nFirst, 0, GetLength());
    // The count is limited to what follows nFirst: Mid(2, 100) of "hello" gives 3 bytes, "llo".
    nCount = std::clamp(nCount, 0, GetLength() - nFirst);
    return CString(m_str.substr(static_cast<size_t>(nFirst), static_cast<size_t>(nCount)));
}

CString CString::Right(int nCount) const
{
    nCount = std::clamp(nCount, 0, GetLength());
    return CString(m_str.substr(m_str.size() - static_cast<size_t>(nCount)));
}

int CString::Find(char ch, int nStart) const
{
    if (nStart >= GetLength()) return -1;
    return platform::MbFind(m_str, ch, nStart);
}

int CString::Find(const char* pszSub, int nStart) const
{
    // A start equal to the length is let through, unlike in the character search, because an empty
    // substring is found there.
    if (pszSub == nullptr || nStart > GetLength()) return -1;
    return platform::MbFindSub(m_str, pszSub, nStart);
}

int CString::ReverseFind(char ch) const { return platform::MbReverseFind(m_str, ch); }
