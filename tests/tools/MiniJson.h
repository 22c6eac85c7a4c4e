// A small JSON reader for checking the tool's --json output.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kaqvtest {

struct CJson {
    struct CMember;  // a key and its value; complete below, where CJson is
    enum class EType { Null, Bool, Number, String, Array, Object };
    EType m_nType = EType::Null;
    bool m_b = false;
    double m_d = 0;
    std::string m_str;  // UTF-8
    std::vector<CJson> m_arr;
    std::vector<CMember> m_members;

    bool Has(const std::string& strKey) const;
    // The member / element; throws std::out_of_range when there is none.
    const CJson& operator[](const std::string& strKey) const;
    const CJson& operator[](size_t nIndex) const;
};

struct CJson::CMember {
    CMember(std::string strKey, CJson value) : first(std::move(strKey)), second(std::move(value)) {}
    std::string first;
    CJson second;
};

// Parses one JSON text (surrounding white space allowed); throws
// std::runtime_error naming the offset of the first error.
CJson ParseJson(const std::string& strText);

}  // namespace kaqvtest
