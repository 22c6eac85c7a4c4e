#include "Trelis/FieldRules.h"

#include <unordered_set>
#include <vector>

namespace Trelis {
namespace {

constexpr CFieldRule kNodeFields[] = {
    {"class", kClass, false},         {"name", kName, false},           {"index", kIndex, false},
    {"item", kItem, false},           {"value", kValue, false},         {"delib-qd", kDeLibQD, false},
    {"delib-de", kDeLibDE, false},    {"class-hex", kClass, true},      {"name-hex", kName, true},
    {"index-hex", kIndex, true},      {"item-hex", kItem, true},        {"value-hex", kValue, true},
    {"delib-qd-hex", kDeLibQD, true}, {"delib-de-hex", kDeLibDE, true}, {"format", kFormat, false}};

constexpr CFieldRule kAttFields[] = {
    {"name", 0, false}, {"value", 1, false}, {"name-hex", 0, true}, {"value-hex", 1, true}};
constexpr CFieldRule kDataFields[] = {{"value", 0, false}, {"value-hex", 0, true}};

template <size_t N>
const CFieldRule* FindRule(const CFieldRule (&arrRules)[N], std::string_view name)
{
    for (const CFieldRule& rule : arrRules)
        if (!name.empty() && rule.m_pszName[0] == name[0] && name == rule.m_pszName) return &rule;
    return nullptr;
}

}  // namespace

const CFieldRule* FindField(EElement eElement, std::string_view name)
{
    switch (eElement) {
        case EElement::Node:
            return FindRule(kNodeFields, name);
        case EElement::Att:
            return FindRule(kAttFields, name);
        case EElement::Data:
            return FindRule(kDataFields, name);
    }
    return nullptr;
}

// Names sit at the even places of the pack.
bool AttNamesUnique(const CTextPack& atts)
{
    std::vector<std::string_view> arrNames;
    arrNames.reserve(atts.Count() / 2);
    for (auto it = atts.begin(); it != atts.end(); ++it, ++it) arrNames.push_back(*it);
    if (arrNames.size() <= 16) {
        for (size_t i = 0; i < arrNames.size(); ++i)
            for (size_t j = 0; j < i; ++j)
                if (arrNames[i] == arrNames[j]) return false;
        return true;
    }
    std::unordered_set<std::string_view> seen;
    for (std::string_view strName : arrNames)
        if (!seen.insert(strName).second) return false;
    return true;
}

}  // namespace Trelis
