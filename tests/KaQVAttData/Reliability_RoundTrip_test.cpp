// Property: any tree the library can hold in memory survives a save and an
// open unchanged, and saving what was read writes the same bytes again.
// Trees are random: depth and width, node classes (ours, the system copies,
// generic composites and classes nothing registered), and names, indexes,
// item names and values, attribute texts and data lists made of GBK text,
// XML's special characters, blanks, control bytes and bytes that are no GBK.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "FacadeTree.h"
#include "Reliability_Fixture.h"

namespace {

// A node of a class index nothing registered; read back, it is kept as the
// library's generic node for unknown classes, with the same class index.
class CForeignNode : public CXMLComposite {
public:
    explicit CForeignNode(CString strClass) : m_strClass(std::move(strClass)) {}
    CString GetClassIndex() override { return m_strClass; }
    CObject* CreateNew() const override { return new CForeignNode(m_strClass); }

private:
    CString m_strClass;
};

class CRandomTree {
public:
    explicit CRandomTree(unsigned nSeed) : m_rng(nSeed) {}

    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    bool OneIn(int n) { return Below(n) == 0; }

    // A byte string of up to nMax pieces, each a kind of text files carry.
    std::string Text(int nMax)
    {
        static const char* const kSpecials[] = {"<", ">",  "&",  "\"", "'",    "&amp;", "]]>", "\\",
                                                " ", "\t", "\r", "\n", "\r\n", "%s",    "=",   "/"};
        std::string str;
        const int nPieces = Below(nMax + 1);
        for (int i = 0; i < nPieces; ++i) {
            switch (Below(7)) {
                case 0:
                    str += static_cast<char>(0x20 + Below(0x5F));
                    break;  // printable ASCII
                case 1:
                    str += kSpecials[Below(std::size(kSpecials))];
                    break;
                case 2:
                    str += static_cast<char>(1 + Below(0x1F));
                    break;  // control bytes
                case 3: {   // GBK, any trail byte
                    str += static_cast<char>(0x81 + Below(0x20));
                    const int nTrail = 0x40 + Below(0xBE);
                    str += static_cast<char>(nTrail == 0x7F ? 0x5C : nTrail);
                    break;
                }
                case 4:
                    str += static_cast<char>(0x81 + Below(0x20)) + std::string(OneIn(2) ? "\x5C" : "\x7C");
                    break;
                case 5:
                    str += static_cast<char>(0x80 + Below(0x80));
                    break;  // a lone high byte
                default:
                    str += kaqvtest::Gbk(OneIn(2) ? "墙体" : "门窗");
                    break;
            }
        }
        return str;
    }

    CXMLComposite* NewNode()
    {
        switch (Below(8)) {
            case 0:
                return new CAttDataFold;
            case 1:
                return new KAQV::CAttDataItem;
            case 2:
                return new CMyComposite;
            case 3:
                return new CItemAttDesc;
            case 4:
                return new CItemAttSect;
            case 5:
                return new KAQV::CItemDefDeLib;
            case 6:
                return new CForeignNode(CString("X" + Text(3)));
            default:
                return new CAttDataFold;
        }
    }

    void Fill(CXMLBase& node)
    {
        node.SetNodeName(CString(Text(6)));
        if (!OneIn(3)) node.SetNodeIndex(CString(OneIn(2) ? std::to_string(Below(100)) : Text(3)));
        if (OneIn(2)) node.SetItemName(CString(Text(4)));
        if (OneIn(3)) node.SetItemVal(CString(Text(8)));
        for (int n = Below(5); n > 0; --n) node.SetAttText(CString("a" + Text(3)), CString(Text(10)));
        if (OneIn(3)) {
            CStringArray arrData;
            for (int n = Below(9); n > 0; --n) arrData.Add(CString(Text(5)));
            node.SetDataList(arrData);
        }
        if (OneIn(4)) node.SetDefDeLibCode(CString(Text(4)), OneIn(2));
    }

    // Random children below parent, down to nDepth more levels.
    void Grow(CXMLComposite& parent, int nDepth)
    {
        if (nDepth == 0) return;
        for (int n = Below(6); n > 0; --n) {
            CXMLComposite* pChild = NewNode();
            Fill(*pChild);
            parent.Add(pChild);
            if (!OneIn(3)) Grow(*pChild, nDepth - 1);
        }
    }

    // A chain of nLevels nodes below parent.
    void Chain(CXMLComposite& parent, int nLevels)
    {
        CXMLComposite* pAt = &parent;
        for (int i = 0; i < nLevels; ++i) {
            CXMLComposite* pChild = NewNode();
            Fill(*pChild);
            pAt->Add(pChild);
            pAt = pChild;
        }
    }

private:
    std::mt19937 m_rng;
};

class RoundTripTest : public reliability::CReliabilityTest {};

TEST_F(RoundTripTest, RandomTreesComeBackAsTheyWere)
{
    // What the trees held, to show that the hard cases were reached.
    int nNodes = 0;
    int nHexFiles = 0;
    int nForeignFiles = 0;
    int nDeepFiles = 0;
    for (unsigned nSeed = 1; nSeed <= 60; ++nSeed) {
        SCOPED_TRACE("seed " + std::to_string(nSeed));
        ResetManager();
        CRandomTree random(nSeed);
        random.Fill(*Root());
        CAttDataNode* pData = AddDataNode(random.Text(4));
        random.Grow(*pData, 1 + random.Below(6));
        if (random.OneIn(2)) random.Grow(*Root(), 2);
        if (random.OneIn(10)) random.Chain(*pData, 500 + random.Below(1500));

        const std::string strFirst = m_dir.File("first.xml");
        const std::string strBefore = reliability::DumpTree(Root(), true);
        ASSERT_TRUE(KAQV::CIAttDataFile::SaveAs(CString(strFirst)));
        const std::string strSaved = reliability::DumpTree(Root());
        ASSERT_TRUE(reliability::DumpTree(Root(), true) == strBefore)
            << "the save changed more than the header";

        CAttDataMng::DeleteInst();
        ASSERT_TRUE(KAQV::CIAttDataFile::Open(CString(strFirst))) << Mng()->GetTopXML()->GetLastError().Str();
        const std::string strRead = reliability::DumpTree(Root());
        ASSERT_TRUE(strRead == strSaved) << reliability::FirstDifference(strSaved, strRead);

        const std::string strSecond = m_dir.File("second.xml");
        ASSERT_TRUE(KAQV::CIAttDataFile::SaveAs(CString(strSecond)));
        const std::string strFile = kaqvtest::ReadFile(strFirst);
        ASSERT_TRUE(kaqvtest::ReadFile(strSecond) == strFile) << "the second save differs";
        EXPECT_TRUE(attdatatest::Boxes().empty());
        nNodes += facadetest::CountNodes(Root());
        nHexFiles += strFile.find("-hex=") != std::string::npos;
        nForeignFiles += strFile.find("class=\"X") != std::string::npos;
        nDeepFiles += strSaved.find("\n500 ") != std::string::npos;
    }
    EXPECT_GT(nNodes, 3000);
    EXPECT_GT(nHexFiles, 10);
    EXPECT_GT(nForeignFiles, 10);
    EXPECT_GT(nDeepFiles, 0);
}

}  // namespace

namespace {

// The fuzzer's seeds pass the fuzzer's own check here too, so that the
// property holds in every test run, fuzzer or not.
TEST_F(RoundTripTest, FuzzSeedsOpenSaveAndReadBack)
{
    int nOpened = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kaqvtest::SourcePath("fuzz/corpus"))) {
        const std::string strName = entry.path().filename().string();
        bool bOpened = false;
        EXPECT_EQ(reliability::SaveAndReopen(entry.path().string(), m_dir.File("saved.xml"),
                                             m_dir.File("again.xml"), bOpened),
                  "")
            << strName;
        // The definitions file is another format, and a malformed seed keeps a
        // fault of the reader covered: seeds for the parser only.
        const bool bRefused = strName == "example-sysdata.xml" || strName == "doctype-after-text.xml" ||
                              strName == "declaration-open-then-instruction.xml" ||
                              strName == "declaration-continued.xml";
        EXPECT_EQ(bOpened, !bRefused) << strName << ": " << Mng()->GetTopXML()->GetLastError().Str();
        nOpened += bOpened;
    }
    EXPECT_GE(nOpened, 9);
}

}  // namespace
