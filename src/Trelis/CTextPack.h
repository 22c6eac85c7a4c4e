// A list of byte strings in one block (private to Trelis), from the node arena.
//
// A node's attribute texts and data list are many short texts; one string
// object per text costs several times the text. Here each entry is its length
// (7 bits a byte, high bit set while more follow) and then its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "Trelis/CNodeArena.h"

class CTextPack {
public:
    class CIter {
    public:
        explicit CIter(const unsigned char* p) : m_p(p) {}
        std::string_view operator*() const
        {
            const unsigned char* p = m_p;
            std::size_t nLength = 0;
            for (int nShift = 0;; nShift += 7) {
                nLength |= static_cast<std::size_t>(*p & 0x7F) << nShift;
                if ((*p++ & 0x80) == 0) break;
            }
            return std::string_view(reinterpret_cast<const char*>(p), nLength);
        }
        CIter& operator++()
        {
            Take();
            return *this;
        }
        // The entry at hand, moving on past it.
        std::string_view Take()
        {
            std::string_view str = **this;
            m_p = reinterpret_cast<const unsigned char*>(str.data()) + str.size();
            return str;
        }
        bool operator!=(const CIter& other) const { return m_p != other.m_p; }

    private:
        const unsigned char* m_p;
    };

    // Collects entries for a pack; reusable (Clear) so that reading a file
    // allocates its scratch space once.
    class CBuilder {
    public:
        CBuilder() = default;
        CBuilder(const CBuilder&) = delete;
        CBuilder& operator=(const CBuilder&) = delete;
        // An entry of any bytes.
        void Add(std::string_view str)
        {
            m_bPlain = false;
            AddPlain(str);
        }
        // An entry known to be written as it stands (see IsPlain).
        void AddPlain(std::string_view str)
        {
            // A length of one byte, and room enough, in most lists.
            if (str.size() < 0x80 && m_nCap - m_nSize > str.size()) {
                m_pBuf[m_nSize] = static_cast<unsigned char>(str.size());
                if (!str.empty()) std::memcpy(m_pBuf.get() + m_nSize + 1, str.data(), str.size());
                m_nSize += 1 + str.size();
                ++m_nCount;
                return;
            }
            AddLong(str);
        }
        // For a reader that copies a short plain entry as it checks it: room
        // for one of up to kShortMax bytes and kShortSpill more (a copy may
        // move a fixed number of bytes past the entry's end), written from the
        // pointer answered, then committed with its length (at most
        // kShortMax). Throws std::bad_alloc when the room cannot be had.
        static constexpr std::size_t kShortMax = 0x7F;
        static constexpr std::size_t kShortSpill = 32;
        unsigned char* ShortRoom()
        {
            if (m_nCap - m_nSize <= kShortMax + kShortSpill) Grow(kShortMax + kShortSpill + 1);
            return m_pBuf.get() + m_nSize + 1;
        }
        void CommitShort(std::size_t nLength)
        {
            m_pBuf[m_nSize] = static_cast<unsigned char>(nLength);
            m_nSize += 1 + nLength;
            ++m_nCount;
        }
        void Clear()
        {
            m_nSize = 0;
            m_nCount = 0;
            m_bPlain = true;
        }
        std::uint32_t Count() const { return m_nCount; }
        // A pack of the entries added so far (the builder keeps them).
        CTextPack Build() const;

    private:
        void AddLong(std::string_view str);
        // Room for nNeed more bytes; the builder stays as it was without memory.
        void Grow(std::size_t nNeed);

        std::unique_ptr<unsigned char[]> m_pBuf;
        std::size_t m_nSize = 0;
        std::size_t m_nCap = 0;
        std::uint32_t m_nCount = 0;
        bool m_bPlain = true;
    };

    CTextPack() = default;
    CTextPack(const CTextPack& other);
    CTextPack(CTextPack&& other) noexcept { Swap(other); }
    CTextPack& operator=(CTextPack other) noexcept
    {
        Swap(other);
        return *this;
    }
    ~CTextPack() { Trelis::FreeNodeMemory(m_pBlock); }

    std::uint32_t Count() const { return m_nCount & ~kPlainBit; }
    bool IsEmpty() const { return Count() == 0; }
    // True when every entry was added as plain: text that a file carries as
    // it stands, with nothing to escape, so that it is written unchecked.
    bool IsPlain() const { return (m_nCount & kPlainBit) != 0; }
    CIter begin() const { return CIter(m_pBlock); }
    CIter end() const { return CIter(m_pBlock + m_nBytes); }
    // Where the block's entries end (a reader may look ahead up to there).
    const unsigned char* BlockEnd() const { return m_pBlock + m_nBytes; }
    void Swap(CTextPack& other) noexcept;
    // The block itself, for freeing ahead.
    const unsigned char* Block() const { return m_pBlock; }

private:
    static constexpr std::uint32_t kPlainBit = 0x80000000u;

    unsigned char* m_pBlock = nullptr;
    std::uint32_t m_nBytes = 0;
    std::uint32_t m_nCount = 0;  // the count, and kPlainBit
};
