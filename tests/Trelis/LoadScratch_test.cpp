// A load's scratch space belongs to that load: after opening a file with one
// node of many values and then a small file, the heap in use is the small
// file's, not the large one's.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "StringSource.h"
#include "Trelis/CTreeReader.h"
#include "TrelisTestNodes.h"
#include "common/HeapInUse.h"

namespace {

using trelistest::CStringSource;

// A project file whose one item has nValues data values and nAtts attribute texts.
std::string FileWith(int nValues, int nAtts)
{
    std::string str = "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<node format=\"1\" class=\"TT_ROOT\">\n";
    str += "<node class=\"TT_ITEM\" name=\"item\">\n";
    for (int i = 0; i < nAtts; ++i)
        str += "<att name=\"a" + std::to_string(i) + "\" value=\"text of attribute " + std::to_string(i) +
               "\"/>\n";
    for (int i = 0; i < nValues; ++i) str += "<v value=\"value " + std::to_string(i) + "\"/>";
    return str + "\n</node>\n</node>\n";
}

void Load(CXMLComposite& rTop, const std::string& strBytes)
{
    CStringSource source(strBytes);
    std::string strError;
    ASSERT_TRUE(Trelis::LoadTree(rTop, source, strBytes.size(), "p.xml", strError)) << strError;
}

TEST(LoadScratchTest, TheHeapAfterALargeAndASmallLoadIsTheSmallOnes)
{
#if defined(_WIN32)
    GTEST_SKIP() << "counts the heap in use through glibc's mallinfo2";
#else
    const std::string strSmall = FileWith(3, 2);
    const std::string strLarge = FileWith(300000, 20000);
    CTestRoot root;
    // The first load also makes what lives as long as the process.
    ASSERT_NO_FATAL_FAILURE(Load(root, strSmall));
    const long nSmall = kaqvtest::HeapInUse();
    ASSERT_NO_FATAL_FAILURE(Load(root, strLarge));
    const long nLarge = kaqvtest::HeapInUse();
    ASSERT_NO_FATAL_FAILURE(Load(root, strSmall));
    const long nAfter = kaqvtest::HeapInUse();
    // The large tree itself holds megabytes, its scratch about as much.
    EXPECT_GT(nLarge - nSmall, 2L << 20);
    EXPECT_LT(nAfter - nSmall, 64L << 10) << "bytes still in use after the small load: " << nAfter - nSmall;
#endif
}

}  // namespace
