// Shared fixture of the attribute-data tests: a fresh manager around every
// test, a recording message-box handler, and helpers that build a component
// tree in memory below the manager's root or open a small fixture file.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KaQVAttData/KaQVAttData.h"
#include "KaQVAttData/model/CAttDataFold.h"
#include "KaQVAttData/model/CAttDataNode.h"
#include "KaQVAttData/model/CMyComposite.h"
#include "common/TestUtil.h"
#include "platform/MessageBox.h"

namespace attdatatest {

// A new child of class T named strName, appended to parent (which owns it).
template <class T>
T* AddNode(CXMLComposite& parent, const std::string& strName, const std::string& strIndex = "")
{
    T* pNode = new T;
    pNode->SetNodeName(CString(strName));
    pNode->SetNodeIndex(CString(strIndex));
    EXPECT_TRUE(parent.Add(pNode)) << strName;
    return pNode;
}

inline std::vector<std::string> ToVector(const CStringArray& arr)
{
    std::vector<std::string> out;
    for (const CString& str : arr) out.push_back(str.Str());
    return out;
}

inline CStringArray ToArray(const std::vector<std::string>& arrText)
{
    CStringArray arr;
    for (const std::string& str : arrText) arr.Add(CString(str));
    return arr;
}

// Every message box shown through the platform, in order.
inline std::vector<std::string>& Boxes()
{
    static std::vector<std::string> s_boxes;
    return s_boxes;
}

inline int RecordBox(const char* pszText, unsigned int)
{
    Boxes().emplace_back(pszText);
    return IDOK;
}

// Starts and ends every test with a fresh manager (empty root, no document)
// and records message boxes instead of showing them.
class CAttDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetManager();
        Boxes().clear();
        m_pfnPreviousBox = SetMessageBoxHandler(&RecordBox);
    }
    void TearDown() override
    {
        SetMessageBoxHandler(m_pfnPreviousBox);
        ResetManager();
    }

    static void ResetManager()
    {
        CAttDataMng::DeleteInst();
        CAttDataMng::instance();
    }
    static CAttDataMng* Mng() { return CAttDataMng::instance(); }
    static CAttDataRoot* Root() { return Mng()->GetBuild(); }

    static CAttDataNode* AddDataNode(const std::string& strName = "Data")
    {
        return AddNode<CAttDataNode>(*Root(), strName);
    }
    static CAttDataFold* AddFolder(CXMLComposite& parent, const std::string& strName)
    {
        return AddNode<CAttDataFold>(parent, strName);
    }
    static KAQV::CAttDataItem* AddItem(CXMLComposite& parent, const std::string& strName)
    {
        return AddNode<KAQV::CAttDataItem>(parent, strName);
    }
    // An item with the three system copies below it, as a new item gets them:
    // attribute description (with arrAtt), section information, quota library.
    static KAQV::CAttDataItem* AddItemWithCopies(CXMLComposite& parent, const std::string& strName,
                                                 const std::vector<std::string>& arrAtt = {})
    {
        KAQV::CAttDataItem* pItem = AddItem(parent, strName);
        AddNode<CItemAttDesc>(*pItem, kaqvtest::Gbk("属性描述"))->SetAttList(ToArray(arrAtt));
        AddNode<CItemAttSect>(*pItem, kaqvtest::Gbk("截面信息"));
        AddNode<KAQV::CItemDefDeLib>(*pItem, kaqvtest::Gbk("默认定额库"));
        return pItem;
    }

    // Path of a fixture file under tests/data/KaQVAttData/.
    static std::string FixturePath(const std::string& strName)
    {
        return kaqvtest::SourcePath("tests/data/KaQVAttData/" + strName);
    }
    // Opens a fixture file into the manager's tree.
    static bool OpenFixture(const std::string& strName)
    {
        return KAQV::CIAttDataFile::Open(CString(FixturePath(strName)));
    }

private:
    PFN_MESSAGEBOX_HANDLER m_pfnPreviousBox = nullptr;
};

}  // namespace attdatatest
