// Generator of attribute data files for the benchmarks.
//
// The file is written directly (not through the library), so the peers can be
// measured on it whatever state the library is in. The same settings always give
// the same bytes: every item is drawn from a generator seeded by their
// seed and the item's number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kaqvbench {

struct CProjectShape {
    std::size_t m_nTargetBytes = 5u << 20;  // the file comes within a few percent of it
    std::uint32_t m_nSeed = 20240611;
    int m_nRecords = 40;  // four-string records per attribute list
};

// What the benchmarks need to know of a generated project. Paths are
// component paths (below the data node, "\\"-joined, GBK).
struct CProjectInfo {
    std::size_t m_nBytes = 0;
    std::size_t m_nItems = 0;
    std::size_t m_nFolders = 0;
    std::string m_strDataNodeName;
    std::vector<std::string> m_arrTopFolders;
    std::vector<std::string> m_arrItemPaths;
    std::string m_strWidestFolder;
    std::size_t m_nWidestCount = 0;
    std::vector<std::string> m_arrKeys;  // the attribute keys every item carries
};

// Writes the project of shape to strPath; false when the file cannot be written.
bool WriteProject(const std::string& strPath, const CProjectShape& shape, CProjectInfo* pInfo = nullptr);
// The description of the project WriteProject would write, without writing it.
CProjectInfo DescribeProject(const CProjectShape& shape);

// A benchmark file's shape by its size in MB (the fixed seed of the suite).
CProjectShape ShapeForMegabytes(int nMegabytes);

}  // namespace kaqvbench
