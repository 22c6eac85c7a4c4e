// Three-way merge of two edited copies of one project against their common
// ancestor, node by node and field by field. Nodes are matched by component
// path; a node with another name under the same parent and with the same node
// index is the same node renamed, and a subtree that left one place and
// arrived unchanged at another is the same subtree moved.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "merge/TreeSnapshot.h"

namespace kaqvtool {

// Two changes that do not go together; ours stands in the result.
struct CConflict {
    CString m_strPath;                     // GBK; empty for the header and the data node
    bool m_bHeader = false;                // a field of the project header
    std::string m_strField;                // GBK: a field's name, or "name", "parent", "index", "node"
    std::optional<std::string> m_strBase;  // GBK; none where the node or field is not there
    std::optional<std::string> m_strOurs;
    std::optional<std::string> m_strTheirs;
    std::string m_strNote;  // UTF-8: what the result holds, when neither value says it
};

struct CMergeResult {
    std::vector<CConflict> m_arrConflicts;
    int m_nTaken = 0;  // changes of theirs taken into ours
};

// Sets m_nBase of every node of side that is a node of base.
void MatchToBase(const CTreeSnapshot& base, CTreeSnapshot& side);

// Puts theirs' changes (against base) into the open tree ours was read from,
// and the merged header into the common parameters. ours and theirs must have
// been matched to base; theirs' tree must still be open (added subtrees are
// copied from it).
CMergeResult MergeInto(const CTreeSnapshot& base, const CTreeSnapshot& ours, const CTreeSnapshot& theirs);

}  // namespace kaqvtool
