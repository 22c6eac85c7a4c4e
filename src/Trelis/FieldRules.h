// The rules of the file's elements that every reader and the writer share
// (private to Trelis; the reference reader of the tests links the objects).
#pragma once

#include <string_view>

#include "Trelis/CTextPack.h"

namespace Trelis {

// Deepest nesting of node elements a file may have, and a tree may have to be saved.
constexpr int kMaxDepth = 10000;

// The fields of a node element.
enum EField { kClass, kName, kIndex, kItem, kValue, kDeLibQD, kDeLibDE, kFieldCount, kFormat = kFieldCount };
enum class EElement { Node, Att, Data };

// The rule of one attribute of an element: its name, the field it fills,
// whether its text is in the hex form.
struct CFieldRule {
    const char* m_pszName;
    int m_nField;
    bool m_bHex;
};

// The attribute of that name an element may carry, or null.
const CFieldRule* FindField(EElement eElement, std::string_view name);
// No two attribute texts of a pack (name, value, name, value, ...) share a name.
bool AttNamesUnique(const CTextPack& atts);

}  // namespace Trelis
