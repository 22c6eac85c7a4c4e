// Saving the tree into a byte sink (private to Trelis), the reader's mirror:
// each node writes its own element through its Serialize, the writer walks the
// tree without recursion and keeps the first failure.
#pragma once

#include <string>

#include "Trelis/CXMLWriter.h"

class CXMLComposite;

namespace Trelis {

// Writes the declaration and rTop's one element with its subtree into rSink,
// and flushes. On failure answers false with the description in strWhy, left
// empty when the sink refused the bytes (the sink knows why).
bool SaveTree(CXMLComposite& rTop, CByteSink& rSink, std::string& strWhy);

}  // namespace Trelis
