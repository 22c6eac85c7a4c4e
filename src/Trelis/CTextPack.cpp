#include "Trelis/CTextPack.h"

#include <cstring>
#include <new>
#include <utility>

void CTextPack::CBuilder::Add(std::string_view str)
{
    char arrLength[10];
    std::size_t nLength = str.size();
    int n = 0;
    do {
        unsigned char b = nLength & 0x7F;
        nLength >>= 7;
        arrLength[n++] = static_cast<char>(nLength != 0 ? b | 0x80 : b);
    } while (nLength != 0);
    // The only allocation: the appends that follow fit, so they cannot throw.
    m_buf.reserve(m_buf.size() + static_cast<std::size_t>(n) + str.size());
    m_buf.append(arrLength, static_cast<std::size_t>(n));
    m_buf.append(str);
    ++m_nCount;
}

void CTextPack::CBuilder::Clear()
{
    m_buf.clear();
    m_nCount = 0;
}

CTextPack CTextPack::CBuilder::Build() const
{
    CTextPack pack;
    if (m_nCount == 0) return pack;
    // Lengths are kept in 32 bits: a node's texts beyond that are out of reach.
    if (m_buf.size() > UINT32_MAX) throw std::bad_alloc();
    pack.m_pBlock = new unsigned char[m_buf.size()];
    std::memcpy(pack.m_pBlock, m_buf.data(), m_buf.size());
    pack.m_nBytes = static_cast<std::uint32_t>(m_buf.size());
    pack.m_nCount = m_nCount;
    return pack;
}

CTextPack::CTextPack(const CTextPack& other)
{
    if (other.m_nCount == 0) return;
    m_pBlock = new unsigned char[other.m_nBytes];
    std::memcpy(m_pBlock, other.m_pBlock, other.m_nBytes);
    m_nBytes = other.m_nBytes;
    m_nCount = other.m_nCount;
}

void CTextPack::Swap(CTextPack& other) noexcept
{
    std::swap(m_pBlock, other.m_pBlock);
    std::swap(m_nBytes, other.m_nBytes);
    std::swap(m_nCount, other.m_nCount);
}
