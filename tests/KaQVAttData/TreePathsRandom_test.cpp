// Short tree paths of random trees, deep and wide, against the operation as
// first written (TreePathsReference.h): the same answer and the same list for
// every start node, whatever the names and the node classes.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "AttDataFixture.h"
#include "TreePathsReference.h"
#include "common/TestUtil.h"

namespace {

using attdatatest::AddNode;
using attdatatest::ToVector;

// 錦: a double-byte character whose second byte is the separator's byte.
const std::string kJin = "\xE5\x5C";

// Names that move the separators: empty, holding separators, made of or
// ending in 錦, and ending in a lone lead byte that takes the separator
// after it as its second byte.
const std::string kOddNames[] = {"",   "A",     kJin,   "N" + kJin, kJin + kJin, "A\\B",
                                 "\\", "Z\x81", "\x81", "\x81\\\\", "a\\\\b",    "\\\\"};

// A composite that gives a directory path of its own.
class COwnDirNode : public CXMLComposite {
public:
    CString GetDir(const CString&) const override { return m_strDir; }
    CString m_strDir;
};

// A composite that claims no parent: the paths below it start with its name.
class CNoParentNode : public CXMLComposite {
public:
    CXMLBase* GetParent() override { return nullptr; }
};

// A composite whose index lists its subtree out of order, with empty records
// and records without a node among them.
class CShuffledIndexNode : public CXMLComposite {
public:
    CCpsIndexAry* CreateIndexAry() override
    {
        CCpsIndexAry* pAry = CXMLComposite::CreateIndexAry();
        std::vector<CCpsIndex*> arrRecords;
        for (int i = 0; i < pAry->GetSize(); ++i) arrRecords.push_back(pAry->GetAt(i));
        std::mt19937 rng(static_cast<unsigned>(arrRecords.size()));
        std::shuffle(arrRecords.begin(), arrRecords.end(), rng);
        arrRecords.push_back(nullptr);
        arrRecords.insert(arrRecords.begin(), new CCpsIndex{1, "x", nullptr});
        pAry->RemoveAll();
        for (CCpsIndex* pRecord : arrRecords) pAry->Add(pRecord);
        return pAry;
    }
};

// A node that is no composite.
class CLeafNode : public CXMLBase {};

struct CTreeShape {
    const char* m_pszLabel;
    int m_nNodes;         // about this many nodes
    int m_nMaxWidth;      // the most children of one node
    int m_nDeepPerMille;  // how often a node goes below one of the last two composites made
    int m_nOddPerMille;   // how often a node is of one of the odd classes above
    int m_nOddNamePerMille;
    bool m_bRootNamed;
};

void PrintTo(const CTreeShape& shape, std::ostream* pOut) { *pOut << shape.m_pszLabel; }

// Bytes as text for a failure message: ASCII as it is, the others in hex.
std::string Shown(const CString& str) { return kaqvtest::Escaped(str.Str()); }

class TreePathsRandomTest : public attdatatest::CAttDataTest,
                            public ::testing::WithParamInterface<CTreeShape> {
protected:
    std::string Name()
    {
        if (static_cast<int>(m_rng() % 1000) < GetParam().m_nOddNamePerMille) {
            return kOddNames[m_rng() % std::size(kOddNames)];
        }
        const unsigned n = m_rng() % 50;
        return (n % 4 == 1 ? kJin : std::string()) + "n" + std::to_string(n);
    }

    CXMLBase* AddRandomChild(CXMLComposite& parent)
    {
        const std::string strName = Name();
        if (static_cast<int>(m_rng() % 1000) >= GetParam().m_nOddPerMille) {
            switch (m_rng() % 4) {
                case 0:
                    return AddNode<KAQV::CAttDataItem>(parent, strName);
                case 1:
                    return AddNode<CMyComposite>(parent, strName);
                case 2:
                    return AddNode<CItemAttDesc>(parent, strName);
                default:
                    return AddFolder(parent, strName);
            }
        }
        switch (m_rng() % 4) {
            case 0: {
                COwnDirNode* pNode = AddNode<COwnDirNode>(parent, strName);
                for (int n = static_cast<int>(m_rng() % 8); n > 0; --n) {
                    pNode->m_strDir += CString(Name() + (n > 1 ? "\\" : ""));
                }
                return pNode;
            }
            case 1:
                return AddNode<CNoParentNode>(parent, strName);
            case 2:
                return AddNode<CShuffledIndexNode>(parent, strName);
            default:
                return AddNode<CLeafNode>(parent, strName);
        }
    }

    // Grows the tree below top, node by node, each below one of the last two
    // composites made (deep) or any made so far (wide).
    void Grow(CXMLComposite& top)
    {
        std::vector<CXMLComposite*> arrComposites{&top};
        std::vector<int> arrChildren{0};
        for (int i = 0; i < GetParam().m_nNodes; ++i) {
            const size_t nSize = arrComposites.size();
            const bool bDeep = static_cast<int>(m_rng() % 1000) < GetParam().m_nDeepPerMille;
            size_t nPick = bDeep ? nSize - 1 - m_rng() % std::min<size_t>(nSize, 2) : m_rng() % nSize;
            if (arrChildren[nPick] >= GetParam().m_nMaxWidth) nPick = nSize - 1;
            ++arrChildren[nPick];
            CXMLBase* pChild = AddRandomChild(*arrComposites[nPick]);
            if (auto* pComposite = dynamic_cast<CXMLComposite*>(pChild)) {
                arrComposites.push_back(pComposite);
                arrChildren.push_back(0);
                m_arrStarts.push_back(pComposite);
            }
        }
    }

    // The component path of pNode: the names from below the data node down.
    static CString ComponentPath(CXMLBase* pNode, CXMLBase* pData)
    {
        std::vector<CString> arrNames;
        for (CXMLBase* p = pNode; p != nullptr && p != pData; p = p->CXMLBase::GetParent()) {
            arrNames.push_back(p->GetNodeName());
        }
        CString strPath;
        for (auto it = arrNames.rbegin(); it != arrNames.rend(); ++it) {
            if (it != arrNames.rbegin()) strPath += '\\';
            strPath += *it;
        }
        return strPath;
    }

    std::mt19937 m_rng;
    std::vector<CXMLComposite*> m_arrStarts;
};

TEST_P(TreePathsRandomTest, EveryStartNodeGivesTheReferenceList)
{
    for (unsigned nSeed = 1; nSeed <= 6; ++nSeed) {
        SCOPED_TRACE(nSeed);
        ResetManager();
        m_rng.seed(nSeed);
        m_arrStarts.clear();
        // The root's name is not part of a path to look up, so it may be any;
        // the data node's must be found, and the start folder's too.
        Root()->SetNodeName(GetParam().m_bRootNamed ? CString(Name()) : CString());
        const std::string kDataNames[] = {"D", kJin, kJin + kJin, "N" + kJin};
        CAttDataNode* pData = AddDataNode(kDataNames[m_rng() % std::size(kDataNames)]);
        Grow(*AddFolder(*pData, "S"));
        std::vector<CString> arrStarts{"S", "", "nothing"};
        for (int i = 0; i < 10 && !m_arrStarts.empty(); ++i) {
            arrStarts.push_back(ComponentPath(m_arrStarts[m_rng() % m_arrStarts.size()], pData));
        }
        for (const CString& strStart : arrStarts) {
            SCOPED_TRACE(Shown(strStart));
            CStringArray arrExpected;
            arrExpected.Add("stale");
            const bool bExpected = attdatatest::ReferenceComTreePaths(arrExpected, strStart);
            CStringArray arrPaths;
            arrPaths.Add("stale");
            ASSERT_EQ(KAQV::CIAttData::GetComTreePaths(arrPaths, strStart), bExpected);
            ASSERT_EQ(ToVector(arrPaths), ToVector(arrExpected));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, TreePathsRandomTest,
                         ::testing::Values(CTreeShape{"DeepOrdinary", 1500, 2, 900, 0, 0, true},
                                           CTreeShape{"DeepOddNames", 1500, 2, 900, 0, 300, true},
                                           CTreeShape{"WideOddNames", 1500, 60, 100, 0, 300, true},
                                           CTreeShape{"OddClasses", 800, 6, 700, 150, 200, true},
                                           CTreeShape{"NamelessRoot", 600, 4, 700, 50, 200, false},
                                           CTreeShape{"ChainOfOneChild", 3000, 1, 1000, 0, 100, true}),
                         [](const auto& info) { return std::string(info.param.m_pszLabel); });

}  // namespace
