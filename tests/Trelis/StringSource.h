// Bytes held in memory, read as a file is (for the tests that load a tree
// without a file).
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "Trelis/CTreeReader.h"

namespace trelistest {

class CStringSource final : public Trelis::CByteSource {
public:
    explicit CStringSource(const std::string& strBytes) : m_strBytes(strBytes) {}
    std::size_t Read(char* p, std::size_t nMax) override
    {
        std::size_t n = std::min(nMax, m_strBytes.size() - m_nAt);
        std::memcpy(p, m_strBytes.data() + m_nAt, n);
        m_nAt += n;
        return n;
    }

private:
    const std::string& m_strBytes;
    std::size_t m_nAt = 0;
};

}  // namespace trelistest
