// The nodes of a file read share large blocks: the blocks go once the last
// node made in them is freed, in whatever order and on whatever thread, and
// nodes made elsewhere come from the heap.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "StringSource.h"
#include "Trelis/CNodeArena.h"
#include "Trelis/CTreeReader.h"
#include "TrelisTestNodes.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace {

using trelistest::CStringSource;

// A folder of nItems items, each with an item name and value, an attribute
// text and two values.
std::string FolderOf(int nItems)
{
    std::string str = "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<node format=\"1\" class=\"TT_ROOT\">\n";
    str += "<node class=\"TT_FOLD\" name=\"f\" index=\"1\">\n";
    for (int i = 0; i < nItems; ++i) {
        const std::string strN = std::to_string(i);
        str += "<node class=\"TT_ITEM\" name=\"i" + strN + "\" index=\"" + strN + "\" item=\"n" + strN +
               "\" value=\"v" + strN + "\"><att name=\"a\" value=\"" + strN +
               "\"/><v value=\"x\"/><v value=\"" + strN + "\"/></node>\n";
    }
    return str + "</node>\n</node>\n";
}

void Load(CXMLComposite& rTop, const std::string& strBytes)
{
    CStringSource source(strBytes);
    std::string strError;
    ASSERT_TRUE(Trelis::LoadTree(rTop, source, strBytes.size(), "p.xml", strError)) << strError;
}

CXMLComposite* Folder(CXMLComposite& rTop) { return static_cast<CXMLComposite*>(rTop.GetChildAt(0)); }

TEST(NodeArenaTest, TheBlocksOfAFileGoWithItsLastNodeInAnyOrder)
{
    const std::size_t nBefore = Trelis::NodeArenaBlocks();
    auto pRoot = std::make_unique<CTestRoot>();
    ASSERT_NO_FATAL_FAILURE(Load(*pRoot, FolderOf(3000)));
    EXPECT_GT(Trelis::NodeArenaBlocks(), nBefore + 1);
    // One item taken out and kept, one deleted on its own, then the tree.
    CXMLComposite* pFolder = Folder(*pRoot);
    CXMLBase* pKept = pFolder->GetChildAt(1500);
    ASSERT_TRUE(pFolder->Remove(pKept, false));
    ASSERT_TRUE(pFolder->Remove(pFolder->GetChildAt(7), true));
    pRoot.reset();
    EXPECT_GT(Trelis::NodeArenaBlocks(), nBefore);
    EXPECT_EQ(pKept->GetItemName(), "n1500");
    EXPECT_EQ(pKept->GetItemVal(), "v1500");
    CString strAtt;
    EXPECT_TRUE(pKept->GetAttText("a", strAtt));
    EXPECT_EQ(strAtt, "1500");
    delete pKept;
    EXPECT_EQ(Trelis::NodeArenaBlocks(), nBefore);
}

TEST(NodeArenaTest, ATreeReadOnOneThreadIsFreedOnAnother)
{
    const std::size_t nBefore = Trelis::NodeArenaBlocks();
    auto pRoot = std::make_unique<CTestRoot>();
    std::thread reader([&] { Load(*pRoot, FolderOf(2000)); });
    reader.join();
    ASSERT_EQ(Folder(*pRoot)->GetChildCount(), 2000);
    std::thread freer([&] { pRoot.reset(); });
    freer.join();
    EXPECT_EQ(Trelis::NodeArenaBlocks(), nBefore);
}

TEST(NodeArenaTest, ReadingAgainFreesTheFormerTreesBlocks)
{
    const std::size_t nBefore = Trelis::NodeArenaBlocks();
    auto pRoot = std::make_unique<CTestRoot>();
    ASSERT_NO_FATAL_FAILURE(Load(*pRoot, FolderOf(3000)));
    const std::size_t nLarge = Trelis::NodeArenaBlocks();
    ASSERT_NO_FATAL_FAILURE(Load(*pRoot, FolderOf(2)));
    EXPECT_LT(Trelis::NodeArenaBlocks(), nLarge);
    EXPECT_EQ(Folder(*pRoot)->GetChildAt(1)->GetItemVal(), "v1");
    // A failed read leaves the tree it had, and no blocks of its own.
    const std::string strBad = "<?xml version=\"1.0\"?><node format=\"1\" class=\"TT_ROOT\"><node>";
    CStringSource bad(strBad);
    std::string strError;
    const std::size_t nTwo = Trelis::NodeArenaBlocks();
    EXPECT_FALSE(Trelis::LoadTree(*pRoot, bad, strBad.size(), "p.xml", strError));
    EXPECT_EQ(Trelis::NodeArenaBlocks(), nTwo);
    EXPECT_EQ(Folder(*pRoot)->GetChildCount(), 2);
    pRoot.reset();
    EXPECT_EQ(Trelis::NodeArenaBlocks(), nBefore);
}

#if defined(_WIN32)
// The region of address space that holds p: its committed bytes and those it
// only reserves.
struct CRegion {
    std::size_t m_nCommitted = 0;
    std::size_t m_nReservedOnly = 0;
};

CRegion RegionOf(const void* p)
{
    CRegion region;
    MEMORY_BASIC_INFORMATION info;
    if (VirtualQuery(p, &info, sizeof info) == 0) return region;
    const void* pBase = info.AllocationBase;
    for (const char* pAt = static_cast<const char*>(pBase);
         VirtualQuery(pAt, &info, sizeof info) != 0 && info.AllocationBase == pBase; pAt += info.RegionSize) {
        (info.State == MEM_COMMIT ? region.m_nCommitted : region.m_nReservedOnly) += info.RegionSize;
    }
    return region;
}
#endif

TEST(NodeArenaTest, ALargeBlockTakesNoAddressSpaceBeyondItsPages)
{
#if !defined(_WIN32)
    GTEST_SKIP() << "reads the process's address space with VirtualQuery";
#else
    // Enough nodes for the largest blocks; the last node is in the newest.
    auto pRoot = std::make_unique<CTestRoot>();
    ASSERT_NO_FATAL_FAILURE(Load(*pRoot, FolderOf(20000)));
    const CRegion region = RegionOf(Folder(*pRoot)->GetChildAt(19999));
    // A region of the block's own, wholly in use: a 32-bit process runs out
    // of address space, not of memory.
    EXPECT_GE(region.m_nCommitted, 1024u * 1024);
    EXPECT_LE(region.m_nCommitted, 2u * 1024 * 1024);
    EXPECT_EQ(region.m_nReservedOnly, 0u);
#endif
}

struct alignas(64) CWideAligned {
    unsigned char m_bytes[64];
};

class CAlignedNode : public CXMLComposite {
public:
    CWideAligned m_wide;
};

TEST(NodeArenaTest, MemoryKeepsTheAlignmentOfWhatIsMadeInIt)
{
    const std::size_t nBefore = Trelis::NodeArenaBlocks();
    std::unique_ptr<CXMLBase> pHeap(new CTestLeaf);
    EXPECT_EQ(Trelis::NodeArenaBlocks(), nBefore);
    {
        Trelis::CNodeArenaScope scope;
        std::unique_ptr<CXMLBase> arrNodes[5];
        for (auto& pNode : arrNodes) {
            pNode.reset(new CTestLeaf);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pNode.get()) % alignof(std::max_align_t), 0u);
        }
        // A list of one byte, then a node: each on its own boundary.
        void* pByte = Trelis::AllocateNodeMemory(1, 1);
        std::unique_ptr<CAlignedNode> pAligned(new CAlignedNode);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pAligned.get()) % 64, 0u);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pByte) % alignof(std::uintptr_t), 0u);
        Trelis::FreeNodeMemory(pByte);
        EXPECT_EQ(Trelis::NodeArenaBlocks(), nBefore + 1);
        {
            // An inner scope's nodes are an arena of their own.
            Trelis::CNodeArenaScope inner;
            std::unique_ptr<CXMLBase> pInner(new CTestLeaf);
            EXPECT_EQ(Trelis::NodeArenaBlocks(), nBefore + 2);
        }
        EXPECT_EQ(Trelis::NodeArenaBlocks(), nBefore + 1);
    }
    EXPECT_EQ(Trelis::NodeArenaBlocks(), nBefore);
}

}  // namespace
