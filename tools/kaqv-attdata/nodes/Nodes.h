// The tool's view of the tree: component paths from the command line, node
// kinds, and walks over children, all through the exported classes.
#pragma once

#include <string>
#include <vector>

#include "KaQVAttData/KaQVAttData.h"

namespace kaqvtool {

enum class ENodeKind {
    Data,        // the data node (component paths start below it)
    Folder,      // a folder of components, carrying colours and codes
    Composite,   // a plain composite of the component tree (a folder without attributes)
    Item,        // a component item
    SystemCopy,  // a copy of a system-definition node below an item
    Root,        // the root, carrying the project header
    Unknown,     // a node of a class this library does not know, kept as read
};

ENodeKind KindOf(CXMLBase* pNode);
// "folder", "item", ... for messages and JSON.
const char* KindName(ENodeKind nKind);
// "a folder", "an item", ...
std::string WithArticle(ENodeKind nKind);

// GBK component path of a command-line path, as SplitShownPath reads it ("/"
// or "\\" between names, "\xHH" a byte), separators at either end dropped.
// Throws CToolError(ExitEncoding), or CToolError(ExitNoPath) for a name
// holding "\\", which no component path reaches.
CString ToComponentPath(const std::string& strUtf8, std::string_view strWhat);
// strParent "\\" strName, or strName alone below the data node.
CString JoinPath(const CString& strParent, const CString& strName);
// The names of a component path, split at its separators (a separator ending
// a double-byte character is none).
std::vector<CString> NamesOf(const CString& strPath);
// The path before the last separator (a separator ending a double-byte
// character is none), empty when there is none; and the name after it.
CString FolderOf(const CString& strPath);
CString LastNameOf(const CString& strPath);
// The path for messages, UTF-8, control bytes escaped and cut to a readable
// length unless !bCut; "(data node)" for the empty path.
std::string ShowPath(const CString& strPath, bool bCut = true);

// "no node at PATH in FILE", naming the deepest part of the path that exists
// and what it holds.
std::string MissingPath(const CString& strPath, const std::string& strFile);

// The data node (first child of the root of its class), or null.
CXMLBase* DataNode();
// The node at a component path (the data node for the empty path), or null.
CXMLBase* FindNode(const CString& strPath);
// The node at strPath when it is of kind nKind; throws CToolError(ExitNoPath) naming the path and the file
// otherwise.
CXMLBase* RequireNode(const CString& strPath, ENodeKind nKind, const std::string& strFile);

// The non-null children of pNode in child order; empty for a leaf.
std::vector<CXMLBase*> Children(CXMLBase* pNode);

}  // namespace kaqvtool
