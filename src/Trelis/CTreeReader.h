// Opening a file straight into the tree (private to Trelis; exported for the
// tests and the fuzzer).
//
// The file is read a window at a time and each node is built as soon as its
// element has been read: there is never a document tree beside the node tree,
// nor the whole file in memory (except a file that must first be converted to
// GBK, which is converted whole). The tree is built into a fresh node of the
// top node's class and moved into the top node only when all of the file
// proved right; a failure leaves the top node untouched.
#pragma once

#include <cstddef>
#include <string>

#include "Trelis/XmlReader.h"

class CXMLComposite;

namespace Trelis {

// Bytes read at a time.
constexpr std::size_t kReadWindow = std::size_t(2) << 20;

// Reads the file behind rSource (nTotal bytes long, strPath in messages) into
// rTop. On failure answers false with the description in strError.
bool LoadTree(CXMLComposite& rTop, CByteSource& rSource, unsigned long long nTotal,
              const std::string& strPath, std::string& strError, std::size_t nWindow = kReadWindow);

}  // namespace Trelis
