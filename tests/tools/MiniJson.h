// A small JSON reader for checking the tool's --json output.
#pragma once

#include <string>
#include <vector>

namespace kaqvtest {

struct CJson {
    enum class EType { Null, Bool, Number, String, Array, Object };
    EType m_nType = EType::Null;
    bool m_b = false;
    double m_d = 0;
    std::string m_str;  // UTF-8
    std::vector<CJson> m_arr;
    // Object members in order: m_keys[i] names m_values[i]. Two vectors, since a
    // pair holding CJson would need the complete type inside CJson itself.
    std::vector<std::string> m_keys;
    std::vector<CJson> m_values;

    bool Has(const std::string& strKey) const;
    // The member / element; throws std::out_of_range when there is none.
    const CJson& operator[](const std::string& strKey) const;
    const CJson& operator[](size_t nIndex) const;
};

// Parses one JSON text (surrounding white space allowed); throws
// std::runtime_error naming the offset of the first error.
CJson ParseJson(const std::string& strText);

}  // namespace kaqvtest
