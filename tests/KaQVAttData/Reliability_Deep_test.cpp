// A project nested as deep as a file may be: it opens, and every facade works
// on it, down to the deepest item, without exhausting the call stack; copying
// the whole chain, saving it and destroying it do too.
#include <gtest/gtest.h>

#include <string>

#include "Reliability_Fixture.h"

namespace {

using KAQV::CIAttData;

// Folders below the data node; with the root, the data node and the item at
// the bottom, the deepest the file format allows.
constexpr int kFolders = 9997;

class DeepTest : public reliability::CReliabilityTest {
protected:
    static std::string FolderPath(int nLevels)
    {
        std::string str = "f";
        for (int i = 1; i < nLevels; ++i) str += "\\f";
        return str;
    }
};

TEST_F(DeepTest, DeepestFileWorksThroughEveryFacade)
{
    std::string strXml =
        "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<node format=\"1\" class=\"QV_3_0\" name=\"R\">"
        "<node class=\"QV_3_1\" name=\"D\">";
    for (int i = 0; i < kFolders; ++i) strXml += "<node class=\"QV_3_1_1\" name=\"f\" index=\"1\">";
    strXml += "<node class=\"QV_3_1_4\" name=\"Q\" index=\"1\"/>";
    for (int i = 0; i < kFolders; ++i) strXml += "</node>";
    strXml += "</node></node>\n";
    const std::string strPath = m_dir.File("deep.xml");
    kaqvtest::WriteFile(strPath, strXml);
    ASSERT_TRUE(KAQV::CIAttDataFile::Open(CString(strPath))) << Mng()->GetTopXML()->GetLastError().Str();

    const CString strBottom(FolderPath(kFolders));
    const CString strItem = strBottom + "\\Q";
    // Every path below is some 20 KB long: one call of each kind is enough.
    EXPECT_TRUE(CIAttData::IsExistNode(strItem));
    CStringArray arr;
    ASSERT_TRUE(CIAttData::GetAllItem("f", arr));
    ASSERT_EQ(arr.GetSize(), 1);
    EXPECT_TRUE(arr[0] == strItem);
    EXPECT_TRUE(CIAttData::GetSubNodeNames(strBottom, arr));
    EXPECT_TRUE(CIAttData::GetComTreePaths(arr, CString(FolderPath(kFolders - 50))));
    EXPECT_TRUE(CIAttData::SetDetailColorIndex(strBottom, 3));

    // A copy of the chain below the first folder goes beside it: as deep as
    // the original, and saved and read back with it.
    EXPECT_FALSE(CIAttData::Copy("f\\f", "f", "copy").IsEmpty());
    EXPECT_TRUE(KAQV::CIAttDataFile::Save());
    CAttDataRoot again;
    ASSERT_TRUE(reliability::OpenSeparately(again, strPath));
    EXPECT_TRUE(reliability::DumpTree(&again) == reliability::DumpTree(Root()));
    // One level more than a file may hold: the save is refused, the file kept.
    const std::string strBefore = kaqvtest::ReadFile(strPath);
    ASSERT_FALSE(CIAttData::AddNewItem(strItem, "deeper", false).IsEmpty());
    EXPECT_FALSE(KAQV::CIAttDataFile::Save());
    EXPECT_EQ(attdatatest::Boxes().size(), 1u);
    EXPECT_TRUE(kaqvtest::ReadFile(strPath) == strBefore);
    EXPECT_TRUE(reliability::TempFilesOf(strPath).empty());
    EXPECT_TRUE(CIAttData::Delete("f\\f"));
    CAttDataMng::DeleteInst();
}

}  // namespace
