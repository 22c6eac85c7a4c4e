// Helpers of the facade tests on top of the shared fixture: the system
// definitions and the change callback reset around every test, tree dumps and
// a few node helpers.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "AttDataFixture.h"

namespace facadetest {

// A node that is no composite, for the cases that need one.
class CLeafNode : public CXMLBase {
public:
    CLeafNode() = default;
};

// The last child of parent, or null.
inline CXMLBase* LastChild(const CXMLComposite& parent)
{
    const int nCount = parent.GetChildCount();
    return nCount > 0 ? parent.GetChildAt(nCount - 1) : nullptr;
}

// Every node below node (node itself not counted).
inline int CountNodes(CXMLBase* pNode)
{
    auto* pComposite = KindCast<CXMLComposite>(pNode);
    if (pComposite == nullptr) {
        return 0;
    }
    int nCount = 0;
    for (int i = 0; i < pComposite->GetChildCount(); ++i) {
        nCount += 1 + CountNodes(pComposite->GetChildAt(i));
    }
    return nCount;
}

// One line per node below pNode, pre-order: depth, class index, node name,
// node index, item name.
inline std::string DumpTree(CXMLBase* pNode, int nDepth = 0)
{
    std::string strOut;
    auto* pComposite = KindCast<CXMLComposite>(pNode);
    if (pComposite == nullptr) {
        return strOut;
    }
    for (int i = 0; i < pComposite->GetChildCount(); ++i) {
        CXMLBase* pChild = pComposite->GetChildAt(i);
        strOut += std::string(static_cast<size_t>(nDepth) * 2, ' ') + pChild->GetClassIndex().Str() + " [" +
                  pChild->GetNodeName().Str() + "] #" + pChild->GetNodeIndex().Str() + " (" +
                  pChild->GetItemName().Str() + ")\n";
        strOut += DumpTree(pChild, nDepth + 1);
    }
    return strOut;
}

// Every test starts and ends with a fresh manager (empty tree), no system
// definitions and no change callback.
class CFacadeTest : public attdatatest::CAttDataTest {
protected:
    void SetUp() override
    {
        CAttDataTest::SetUp();
        m_strTopName = KAQV::CISysdata::GetTopName();
        Reset();
    }
    void TearDown() override
    {
        Reset();
        KAQV::CISysdata::SetTopName(m_strTopName);
        CAttDataTest::TearDown();
    }

    static void Reset()
    {
        ResetManager();
        KAQV::CISysdata::ClearDefinitions();
        KAQV::CInterItem::m_pSetMarkAftAttChg = nullptr;
    }

    // A fresh manager that has read strPath.
    static bool Reopen(const std::string& strPath)
    {
        CAttDataMng::DeleteInst();
        return KAQV::CIAttDataFile::Open(CString(strPath));
    }
    // The definitions' folder below strParentPath, with its defaults.
    static void Define(const std::string& strParentPath, const std::string& strName,
                       const std::string& strIndex, const std::string& strDefName = "", int nColor = 0,
                       int nMain = 0)
    {
        KAQV::CSysDefFolder folder;
        folder.m_strNodeName = CString(strName);
        folder.m_strNodeIndex = CString(strIndex);
        folder.m_strDefName = CString(strDefName);
        folder.m_nDefColor = nColor;
        folder.m_nMainColor = nMain;
        ASSERT_TRUE(KAQV::CISysdata::SetDefinition(CString(strParentPath), folder)) << strName;
    }

    CString m_strTopName;
};

// The tree most facade tests use:
//
//   Data
//     Walls (folder)
//       Brick (item)
//       Outer (folder)
//     Plain (folder)
class CWallsTest : public CFacadeTest {
protected:
    void SetUp() override
    {
        CFacadeTest::SetUp();
        m_pData = AddDataNode();
        m_pWalls = attdatatest::AddNode<CAttDataFold>(*m_pData, "Walls", "1");
        m_pBrick = attdatatest::AddNode<KAQV::CAttDataItem>(*m_pWalls, "Brick", "1");
        m_pOuter = attdatatest::AddNode<CAttDataFold>(*m_pWalls, "Outer", "2");
        m_pPlain = attdatatest::AddNode<CAttDataFold>(*m_pData, "Plain", "3");
    }

    CAttDataNode* m_pData = nullptr;
    CAttDataFold* m_pWalls = nullptr;
    KAQV::CAttDataItem* m_pBrick = nullptr;
    CAttDataFold* m_pOuter = nullptr;
    CAttDataFold* m_pPlain = nullptr;
};

}  // namespace facadetest
