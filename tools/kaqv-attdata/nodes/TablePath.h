// The path of a node as a CSV table of export holds it and import reads it
// back: the component path, with a "\" inside a name written as \x5c, as
// the tool's other output shows it, so that no two items share one path cell
// (a name "a\b" is not folder "a" and item "b"). Other bytes stay as they are.
#pragma once

#include <string>

#include "KaQVAttData/KaQVAttData.h"

namespace kaqvtool {

// Whether a path in the walk's terminal form (CWalkNode::Shown) holds an
// escape; only then can the table's path differ from the component path.
bool NeedsTablePath(const std::string& strShown);

// The table's path of pNode (GBK): its ancestors' names up to the data node,
// each with its "\" escaped, joined by "\"; empty for the data node.
CString TablePath(CXMLBase* pNode);

}  // namespace kaqvtool
