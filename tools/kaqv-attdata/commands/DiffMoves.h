// diff's node-level additions and removals, paired where a removal and an
// addition are one node renamed (the same parent, node index and kind) or one
// subtree moved unchanged (the same name, kind and content under another
// parent), so that each is told as one line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "KaQVAttData/KaQVAttData.h"

namespace kaqvtool {

// A content hash built from record bodies, one call per record.
class CContentHash {
public:
    void Add(std::string_view str);
    void Add(long long n);
    std::uint64_t Value() const { return m_nHash; }

private:
    std::uint64_t m_nHash = 0xcbf29ce484222325ULL;
};

struct CNodeEnd {
    CContentHash m_content;  // of the subtree, but for its top's name and index
    bool m_bAdded = false;
    std::string m_strKind;
    CString m_strPath;  // GBK
    std::string m_strShown;
    CString m_strParent;
    CString m_strName;
    CString m_strIndex;
    std::string m_strBody;  // the top's record, for a renamed node's own changes
    int m_nPair = -1;       // an addition: the removal it pairs with
    bool m_bMoved = false;  // the pair is a move, not a rename
};

// Pairs the additions in arrEnds with the removals (sets m_nPair and m_bMoved).
void PairEnds(std::vector<CNodeEnd>& arrEnds);

}  // namespace kaqvtool
