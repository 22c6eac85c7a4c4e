/*
 * Appends, copies, inserts and removes runs of strings in one vector, with special care for an
 * array passed to itself and for indexes outside the current size.
 */
#include "platform/CStringArray.h"

#include <algorithm>

int CStringArray::Append(const CStringArray& src)
{
    int nFirst = GetSize();
    if (this == &src) {
        // A vector may not insert a range of its own elements, since growing moves them, so
        // self-append goes through a copy.
        std::vector<CString> copy(src.m_data);
        m_data.insert(m_data.end(), copy.begin(), copy.end());
    } else {
        m_data.insert(m_data.end(), src.m_data.begin(), src.m_data.end());
    }
    return nFirst;
}

void CStringArray::Copy(const CStringArray& src)
{
    if (this == &src) return;
    std::vector<CString> copy(src.m_data);
    m_data.swap(copy);
}

void CStringArray::InsertAt(int nIndex, const CString& str, int nCount)
{
    if (nCount <= 0) return;
    // Inserting past the end grows the array, as the platform's array does.
    if (nIndex > GetSize()) m_data.resize(static_cast<size_t>(nIndex));
    nIndex = std::max(nIndex, 0);
    m_data.insert(m_data.begin() + nIndex, static_cast<size_t>(nCount), str);
}

void CStringArray::RemoveAt(int nIndex, int nCount)
{
    if (nIndex < 0 || nIndex >= GetSize() || nCount <= 0) return;
    // Cuts the run at the end: with 5 elements, RemoveAt(3, 10) erases 3 and 4.
    int nLast = std::min(GetSize(), nIndex + nCount);
    m_data.erase(m_data.begin() + nIndex, m_data.begin() + nLast);
}
