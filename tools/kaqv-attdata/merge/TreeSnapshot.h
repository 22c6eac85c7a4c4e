// A project's tree as plain data, node by node: what a three-way merge and the
// line listing for git compare. Each node keeps its name, node index, kind and
// its fields (attribute records, section, colours, codes) as one packed text,
// so that two nodes that hold the same compare as two byte strings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "nodes/Nodes.h"

namespace kaqvtool {

// One field of a node: its name (an attribute key, "colour", "section width",
// ...) and its text (GBK). A field a node does not have is not listed.
struct CField {
    std::string m_strName;
    std::string m_strValue;
};
using CFieldList = std::vector<CField>;

struct CTreeNode {
    int m_nParent = -1;  // -1 for the data node
    int m_nDepth = 0;
    std::vector<int> m_arrChildren;  // in child order
    CString m_strName;
    CString m_strIndex;
    ENodeKind m_nKind = ENodeKind::Unknown;
    std::uint64_t m_nFields = 0;  // hash of the node's fields
    std::string m_strFields;      // PackFields of them, in a snapshot that keeps them
    std::uint64_t m_nHash =
        0;  // of the subtree's content: fields and children, not this node's name or index
    CXMLBase* m_pNode = nullptr;  // the node in the open tree it was read from
    int m_nBase = -1;             // a side's node: the common ancestor's node it is (-1: new)
};

struct CTreeSnapshot {
    std::vector<CTreeNode> m_arrNodes;  // pre-order; [0] is the data node
    CFieldList m_arrHeader;             // the project header, but for the version every save writes
    bool m_bPacked = false;             // the nodes keep their fields (else they are read from m_pNode)

    // The fields of node n.
    CFieldList FieldsOf(int n) const;

    // GBK component path of node n, the names joined by "\\".
    CString PathOf(int n) const;
};

// Reads the tree below pData (the header from the common parameters, which
// the last open set). The snapshot's m_pNode live as long as that tree;
// bPack keeps the fields themselves, for a snapshot that outlives it.
CTreeSnapshot ReadSnapshot(CXMLBase* pData, bool bPack);

// A packed snapshot as bytes, and back (a second process reads one file).
std::string WriteSnapshot(const CTreeSnapshot& snapshot);
CTreeSnapshot ParseSnapshot(std::string_view strBytes);

// The fields of one node as a snapshot reads them.
CFieldList ReadFields(CXMLBase* pNode, ENodeKind nKind);
// The project header as fields, from the common parameters.
CFieldList ReadHeader();
// Sets the common parameters' header fields named in arrFields.
void WriteHeader(const CFieldList& arrFields);

std::string PackFields(const CFieldList& arrFields);
// The name of a packed field as the listing and the conflicts show it (GBK).
std::string FieldName(const std::string& strPacked);
// A field's text as shown: a data list's entries separated by "|".
std::string FieldText(const std::string& strPackedName, const std::string& strValue);
CFieldList UnpackFields(std::string_view strPacked);

// Writes the changes of arrChanges into pNode's fields: a CField with
// bPresent false removes the field (an attribute record). Answers whether
// anything changed.
struct CFieldChange {
    std::string m_strName;
    bool m_bPresent = true;
    std::string m_strValue;
};
bool WriteFields(CXMLBase* pNode, ENodeKind nKind, const std::vector<CFieldChange>& arrChanges);

}  // namespace kaqvtool
