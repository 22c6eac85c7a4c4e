// Ordered, indexable list of CString.
#pragma once

#include <vector>

#include "platform/CString.h"
#include "platform/PlatformExport.h"

class KAQVPLATFORM_API CStringArray {
public:
    int GetSize() const { return static_cast<int>(m_data.size()); }
    int GetCount() const { return GetSize(); }
    int GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return m_data.empty(); }

    // Index must be in range (as with the platform's own array).
    const CString& GetAt(int nIndex) const { return m_data[static_cast<size_t>(nIndex)]; }
    CString& ElementAt(int nIndex) { return m_data[static_cast<size_t>(nIndex)]; }
    const CString& operator[](int nIndex) const { return GetAt(nIndex); }
    CString& operator[](int nIndex) { return ElementAt(nIndex); }
    void SetAt(int nIndex, const CString& str) { m_data[static_cast<size_t>(nIndex)] = str; }

    // Returns the index of the added element.
    int Add(const CString& str)
    {
        m_data.push_back(str);
        return GetSize() - 1;
    }
    int Add(CString&& str)
    {
        m_data.push_back(std::move(str));
        return GetSize() - 1;
    }
    // Returns the index of the first appended element.
    int Append(const CStringArray& src);
    // All or nothing: when no memory is obtained the array keeps its content.
    void Copy(const CStringArray& src);
    void InsertAt(int nIndex, const CString& str, int nCount = 1);
    void RemoveAt(int nIndex, int nCount = 1);
    void RemoveAll() { m_data.clear(); }
    void SetSize(int nNewSize) { m_data.resize(nNewSize < 0 ? 0 : static_cast<size_t>(nNewSize)); }

    friend bool operator==(const CStringArray& a, const CStringArray& b) { return a.m_data == b.m_data; }

    // Range access for modern code.
    std::vector<CString>::const_iterator begin() const { return m_data.begin(); }
    std::vector<CString>::const_iterator end() const { return m_data.end(); }
    void Reserve(int n) { m_data.reserve(static_cast<size_t>(n)); }
    std::vector<CString>& Data() { return m_data; }

private:
    std::vector<CString> m_data;
};
