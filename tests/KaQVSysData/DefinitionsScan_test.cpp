// Definitions built at random, from code and from files, answer every lookup
// as the sibling-scanning tree of ScanDefTree.h does: the same folders in the
// same order, the same refusals with the same reasons, the same paths.
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "KaQVSysData/SysData.h"
#include "ScanDefTree.h"
#include "SysTestUtil.h"

using KAQV::CISysAtt;
using KAQV::CISysdata;
using KAQV::CISysDetail;
using systest::CScanDefTree;
using systest::CScanNode;
using systest::U;

namespace {

// 錦: a double-byte character whose second byte is the separator's byte.
const std::string kJin = "\xE5\x5C";

struct CShape {
    const char* m_pszLabel;
    int m_nNames;        // ordinary names and indexes are drawn from this many
    int m_nOddPerMille;  // how often a name or index is an awkward one instead
    int m_nMaxWidth;     // the most folders the top gets
    int m_nOps;          // folders set from code
    int m_nChainDepth;   // a chain of single folders this deep below the first folder (0: none)
};

void PrintTo(const CShape& shape, std::ostream* pOut) { *pOut << shape.m_pszLabel; }

// Awkward names and indexes: empty, holding the separator, made of or ending
// in a character whose second byte is the separator's byte, or clashing with
// the first ordinary ones.
const std::string kOdd[] = {"", "A\\B", kJin, "N" + kJin, kJin + "N", "\\", "N0", "1", "a&b"};

class CRandomText {
public:
    CRandomText(unsigned nSeed, const CShape& shape) : m_rng(nSeed), m_shape(shape) {}

    // bUnique: an ordinary text not drawn before (else from the pool).
    CString Text(const std::string& strPrefix, bool bUnique)
    {
        if (static_cast<int>(m_rng() % 1000) < m_shape.m_nOddPerMille) {
            return CString(kOdd[m_rng() % std::size(kOdd)]);
        }
        const int n =
            bUnique ? m_nNext++ : static_cast<int>(m_rng() % static_cast<unsigned>(m_shape.m_nNames));
        return CString((n % 3 == 1 ? kJin : std::string()) + strPrefix + std::to_string(n));
    }
    int Below(int n) { return n <= 0 ? 0 : static_cast<int>(m_rng() % static_cast<unsigned>(n)); }
    std::mt19937& Rng() { return m_rng; }

private:
    std::mt19937 m_rng;
    CShape m_shape;
    int m_nNext = 0;
};

KAQV::CSysDefFolder Folder(const CString& strName, const CString& strIndex, const CString& strDefName,
                           int nColor = 0)
{
    KAQV::CSysDefFolder folder;
    folder.m_strNodeName = strName;
    folder.m_strNodeIndex = strIndex;
    folder.m_strDefName = strDefName;
    folder.m_nDefColor = nColor;
    return folder;
}

void ExpectSameFolder(const KAQV::CSysDefFolder& a, const KAQV::CSysDefFolder& b)
{
    EXPECT_EQ(a.m_strNodeName, b.m_strNodeName);
    EXPECT_EQ(a.m_strNodeIndex, b.m_strNodeIndex);
    EXPECT_EQ(a.m_strDefName, b.m_strDefName);
    EXPECT_EQ(a.m_nDefColor, b.m_nDefColor);
    EXPECT_EQ(a.m_nMainColor, b.m_nMainColor);
}

// Every answer of the loaded definitions against the reference: each folder,
// then paths made of drawn names and indexes that may or may not exist.
void ExpectSameAnswers(CScanDefTree& ref, CRandomText& text)
{
    CStringArray arrPaths;
    CISysdata::GetFolderPaths(arrPaths);
    CStringArray arrExpected;
    ref.CollectPaths(arrExpected);
    ASSERT_EQ(arrPaths, arrExpected);
    std::vector<CString> arrProbes(arrPaths.begin(), arrPaths.end());
    for (int i = 0; i < 200; ++i) {
        CString strPath = text.Text("N", false);
        for (int n = text.Below(3); n > 0; --n) strPath += "\\" + text.Text("N", false);
        arrProbes.push_back(strPath);
    }
    for (const CString& strPath : arrProbes) {
        SCOPED_TRACE(U(strPath));
        KAQV::CSysDefFolder folder;
        const CScanNode* pExact = ref.FindExact(strPath, false);
        ASSERT_EQ(CISysdata::GetDefinition(strPath, folder), pExact != nullptr);
        if (pExact != nullptr) ExpectSameFolder(folder, pExact->m_folder);
        const CString strBelow = strPath + "\\" + kJin.c_str();
        const CScanNode* pNearest = ref.FindNearest(strBelow);
        EXPECT_EQ(CISysDetail::GetDefName(strBelow),
                  pNearest != nullptr ? pNearest->m_folder.m_strDefName : CString());
        const CString strIndexPath = ref.ToIndexPath(strPath);
        EXPECT_EQ(CISysAtt::getIndexPath(strPath), strIndexPath);
        EXPECT_EQ(CISysAtt::getNamePath(strIndexPath), ref.ToNamePath(strIndexPath));
        CString strIndexes = text.Text("", false);
        for (int n = text.Below(3); n > 0; --n) strIndexes += "\\" + text.Text("", false);
        EXPECT_EQ(CISysAtt::getNamePath(strIndexes), ref.ToNamePath(strIndexes)) << U(strIndexes);
    }
}

class DefinitionsScanTest : public ::testing::TestWithParam<CShape> {
protected:
    void SetUp() override { CISysdata::ClearDefinitions(); }
    void TearDown() override { CISysdata::ClearDefinitions(); }
};

// Random folders set from code below random parents, some of them replacing
// the fields (and index) of an existing folder.
TEST_P(DefinitionsScanTest, SetDefinitionAnswersAsTheSiblingScan)
{
    const CShape& shape = GetParam();
    for (unsigned nSeed = 1; nSeed <= 12; ++nSeed) {
        SCOPED_TRACE(nSeed);
        CISysdata::ClearDefinitions();
        CScanDefTree ref(CISysdata::GetTopName());
        CRandomText text(nSeed, shape);
        CString strChain;
        for (int i = 0; i < shape.m_nChainDepth; ++i) {
            const KAQV::CSysDefFolder folder = Folder("C", CString(std::to_string(i)), "c");
            ASSERT_EQ(CISysdata::SetDefinition(strChain, folder), ref.SetDefinition(strChain, folder)) << i;
            strChain += strChain.IsEmpty() ? "C" : "\\C";
        }
        // Parents: the top half of the time (so that it grows wide), a folder
        // set before, or a path that may name nothing.
        std::vector<CString> arrParents;
        for (int nOp = 0; nOp < shape.m_nOps; ++nOp) {
            CString strParent;
            const int nPick = text.Below(10);
            if (nPick == 0) strParent = text.Text("N", false);
            if (nPick > 5 && !arrParents.empty())
                strParent = arrParents[static_cast<size_t>(text.Below(static_cast<int>(arrParents.size())))];
            const KAQV::CSysDefFolder folder =
                Folder(text.Text("N", false), text.Text("", false), CString(std::to_string(nOp)), nOp % 7);
            const bool bSet = ref.SetDefinition(strParent, folder);
            ASSERT_EQ(CISysdata::SetDefinition(strParent, folder), bSet)
                << U(strParent) << " / " << U(folder.m_strNodeName) << " / " << U(folder.m_strNodeIndex);
            if (bSet)
                arrParents.push_back(strParent.IsEmpty() ? folder.m_strNodeName
                                                         : strParent + "\\" + folder.m_strNodeName);
        }
        ExpectSameAnswers(ref, text);
    }
}

struct CGenFolder {
    CString m_strName;
    CString m_strIndex;
    CString m_strDefName;
    std::vector<CGenFolder> m_arrChildren;
};

std::string Escaped(const CString& str)
{
    std::string strOut;
    for (char c : str.Str()) strOut += c == '&' ? std::string("&amp;") : std::string(1, c);
    return strOut;
}

void WriteFolder(const CGenFolder& folder, std::string& strXml)
{
    strXml += "<node name=\"" + Escaped(folder.m_strName) + "\" index=\"" + Escaped(folder.m_strIndex) +
              "\"><att name=\"DefName\" value=\"" + Escaped(folder.m_strDefName) + "\"/>";
    for (const CGenFolder& child : folder.m_arrChildren) WriteFolder(child, strXml);
    strXml += "</node>\n";
}

// What the reader makes of the folders: each put below its parent in file
// order, the first refusal ending the load with its place and reason.
bool ReadInto(const std::vector<CGenFolder>& arrFolders, CScanNode& parent, int nDepth,
              const CString& strPath, CString& strError)
{
    for (const CGenFolder& gen : arrFolders) {
        CString strWhy;
        CScanNode* pNode = CScanDefTree::PutFolder(
            parent, nDepth, Folder(gen.m_strName, gen.m_strIndex, gen.m_strDefName), false, strWhy);
        if (pNode == nullptr) {
            strError = strPath.IsEmpty() ? strWhy : "folder " + strPath + ": " + strWhy;
            return false;
        }
        const CString strChild = strPath.IsEmpty() ? gen.m_strName : strPath + "\\" + gen.m_strName;
        if (!ReadInto(gen.m_arrChildren, *pNode, nDepth + 1, strChild, strError)) return false;
    }
    return true;
}

// A random tree three levels deep: half to all of m_nMaxWidth folders below
// the top, a few below each of them (now and then twenty), and the chain
// first.
std::vector<CGenFolder> RandomFolders(CRandomText& text, const CShape& shape, int nLevel)
{
    std::vector<CGenFolder> arrFolders;
    if (nLevel > 2) return arrFolders;
    const int nHalf = shape.m_nMaxWidth / 2;
    const int nWidth =
        nLevel == 0 ? nHalf + text.Below(nHalf + 1) : (text.Below(6) == 0 ? text.Below(21) : text.Below(3));
    for (int i = 0; i < nWidth; ++i) {
        CGenFolder folder{text.Text("N", true), text.Text("", true), text.Text("d", false), {}};
        folder.m_arrChildren = RandomFolders(text, shape, nLevel + 1);
        arrFolders.push_back(std::move(folder));
    }
    if (nLevel == 0 && shape.m_nChainDepth > 0) {
        arrFolders.insert(arrFolders.begin(), CGenFolder{"C", "c", "c", {}});
        CGenFolder* pLink = &arrFolders.front();
        for (int i = 1; i < shape.m_nChainDepth; ++i) {
            pLink->m_arrChildren.push_back(CGenFolder{"C", "c", "c", {}});
            pLink = &pLink->m_arrChildren.back();
        }
    }
    return arrFolders;
}

// Random definition files, loaded: the same outcome, the same reason for a
// refusal, and after a load the same answers.
TEST_P(DefinitionsScanTest, LoadedFileAnswersAsTheSiblingScan)
{
    const CShape& shape = GetParam();
    kaqvtest::CTempDir dir;
    int nLoaded = 0;
    for (unsigned nSeed = 1; nSeed <= 12; ++nSeed) {
        SCOPED_TRACE(nSeed);
        CRandomText text(nSeed, shape);
        const std::vector<CGenFolder> arrFolders = RandomFolders(text, shape, 0);
        std::string strXml =
            "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<node format=\"1\" name=\"top\">"
            "<att name=\"SysDefFormat\" value=\"1\"/>\n";
        for (const CGenFolder& folder : arrFolders) WriteFolder(folder, strXml);
        strXml += "</node>\n";
        const std::string strFile = dir.File("defs" + std::to_string(nSeed) + ".xml");
        kaqvtest::WriteFile(strFile, strXml);

        CScanDefTree ref("top");
        CString strError;
        const bool bExpected = ReadInto(arrFolders, ref.Top(), 0, CString(), strError);
        CISysdata::ClearDefinitions();
        ASSERT_EQ(CISysdata::LoadDefinitions(CString(strFile)), bExpected) << U(CISysdata::GetLastError());
        if (!bExpected) {
            EXPECT_EQ(CISysdata::GetLastError(), CString(strFile) + ": " + strError);
            continue;
        }
        ++nLoaded;
        EXPECT_EQ(CISysdata::GetTopName(), "top");
        ExpectSameAnswers(ref, text);
    }
    // Clean shapes must load, or the answers above were never compared.
    if (shape.m_nOddPerMille == 0 && shape.m_nChainDepth <= 64) {
        EXPECT_EQ(nLoaded, 12);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, DefinitionsScanTest,
                         ::testing::Values(CShape{"FewNamesManyClashes", 6, 150, 12, 300, 0},
                                           CShape{"Clean", 40, 0, 60, 600, 0},
                                           CShape{"WideWithRareClashes", 400, 3, 400, 2000, 0},
                                           CShape{"WideClean", 3000, 0, 1000, 3000, 0},
                                           CShape{"ChainAtTheLimit", 20, 0, 8, 200, 63},
                                           CShape{"ChainBeyondTheLimit", 20, 20, 8, 200, 65}),
                         [](const auto& info) { return std::string(info.param.m_pszLabel); });

}  // namespace
