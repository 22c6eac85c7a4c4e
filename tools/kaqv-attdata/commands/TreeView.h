// The component tree below one node, walked node by node and drawn with
// box-drawing characters or written as JSON while it is walked.
#pragma once

#include <ostream>
#include <string>

#include "nodes/Nodes.h"

namespace kaqvtool {

// Indentation stops growing at this depth; deeper lines show their depth as a
// number, so that a drawing stays linear in the file however deep it nests.
constexpr int kMaxIndentLevels = 16;

// Draws pNode (component path strPath, shown as strShown) and everything
// below it, system copies left out; bColour adds colour swatches.
void DrawTree(CXMLBase* pNode, const CString& strPath, const std::string& strShown, bool bColour,
              std::ostream& out);
// The same tree as JSON, each node's children nested in it.
void WriteTreeJson(CXMLBase* pNode, const CString& strPath, std::ostream& out);

}  // namespace kaqvtool
