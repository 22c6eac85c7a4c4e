// Files of one shape each, for the benchmarks that hold the library to linear
// time and memory where a project file is unusual: nothing but empty nodes,
// one node with a great many attribute texts, one folder of very many items.
// Written directly, the same bytes for the same arguments.
#pragma once

#include <cstddef>
#include <string>

namespace kaqvbench {

// A root holding empty <node/> elements on one line, to about nBytes.
bool WriteNodeHeavy(const std::string& strPath, std::size_t nBytes);

// A root holding <att> rows of distinct names, to about nBytes.
bool WriteAttributeHeavy(const std::string& strPath, std::size_t nBytes);

// A project whose data node holds one folder "wide" of nItems empty component
// items named WideItemName(0 .. nItems-1).
bool WriteWideFolder(const std::string& strPath, std::size_t nItems);
std::string WideItemName(std::size_t nItem);
// The component path of that folder.
inline const char* WideFolderPath() { return "wide"; }

}  // namespace kaqvbench
