/*
 * Packs many byte strings into one arena block. A builder gathers length-prefixed entries in a
 * scratch buffer that grows as needed, and Build copies the used part into a block of exactly that
 * size. Each pack owns its block, so copying allocates a second one while Swap only trades
 * pointers and counts.
 */
#include "Trelis/CTextPack.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

void CTextPack::CBuilder::AddLong(std::string_view str)
{
    unsigned char arrLength[10];
    std::size_t nLength = str.size();
    std::size_t n = 0;
    // The lowest seven bits go first: a length of 300 is stored as 0xAC 0x02. Testing at the end
    // gives a zero length its one byte.
    do {
        unsigned char b = nLength & 0x7F;
        nLength >>= 7;
        arrLength[n++] = nLength != 0 ? b | 0x80 : b;
    } while (nLength != 0);
    const std::size_t nNeed = n + str.size();
    if (m_nCap - m_nSize < nNeed) Grow(nNeed);
    std::memcpy(m_pBuf.get() + m_nSize, arrLength, n);
    if (!str.empty()) std::memcpy(m_pBuf.get() + m_nSize + n, str.data(), str.size());
    m_nSize += nNeed;
    ++m_nCount;
}

void CTextPack::CBuilder::Grow(std::size_t nNeed)
{
    // Grown aside: without memory the builder stays as it was.
    const std::size_t nCap = std::max<std::size_t>({2 * m_nCap, m_nSize + nNeed, 256});
    std::unique_ptr<unsigned char[]> pNew(new unsigned char[nCap]);
    if (m_nSize != 0) std::memcpy(pNew.get(), m_pBuf.get(), m_nSize);
    m_pBuf = std::move(pNew);
    m_nCap = nCap;
}

CTextPack CTextPack::CBuilder::Build() const
{
    CTextPack pack;
    // An empty pack has no block and no plain bit, even if the builder's flag is set.
    if (m_nCount == 0) return pack;
    // Lengths are kept in 32 bits and counts in 31: a node's texts beyond
    // that are out of reach.
    if (m_nSize > UINT32_MAX || m_nCount >= kPlainBit) throw std::bad_alloc();
    pack.m_pBlock = static_cast<unsigned char*>(Trelis::AllocateNodeMemory(m_nSize, 1));
    std::memcpy(pack.m_pBlock, m_pBuf.get(), m_nSize);
    pack.m_nBytes = static_cast<std::uint32_t>(m_nSize);
    pack.m_nCount = m_bPlain ? m_nCount | kPlainBit : m_nCount;
    return pack;
}

CTextPack::CTextPack(const CTextPack& other)
{
    if (other.m_nCount == 0) return;
    m_pBlock = static_cast<unsigned char*>(Trelis::AllocateNodeMemory(other.m_nBytes, 1));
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
