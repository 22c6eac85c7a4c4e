// The example project opened with the example definitions, edited through the
// facade (items added in several folders, one copied, one renamed, one
// deleted), saved under a new name and opened again: the tree read back is
// exactly the one expected, and the example file itself is untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FacadeTree.h"
#include "platform/Mbcs.h"

namespace {

using KAQV::CIAttData;

// What a node is, for comparing trees: class index, node name, item name and
// the same for its children.
struct CModel {
    std::string m_strClass;
    std::string m_strName;
    std::string m_strItem;
    std::vector<CModel> m_arrChildren;
};

CModel ModelOf(CXMLBase* pNode)
{
    CModel model{pNode->GetClassIndex().Str(), pNode->GetNodeName().Str(), pNode->GetItemName().Str(), {}};
    if (auto* pComposite = KindCast<CXMLComposite>(pNode)) {
        for (int i = 0; i < pComposite->GetChildCount(); ++i) {
            model.m_arrChildren.push_back(ModelOf(pComposite->GetChildAt(i)));
        }
    }
    return model;
}

std::string Describe(const CModel& model, int nDepth = 0)
{
    std::string strOut = std::string(static_cast<size_t>(nDepth) * 2, ' ') + model.m_strClass + " [" +
                         kaqvtest::Utf8(model.m_strName) + "] (" + kaqvtest::Utf8(model.m_strItem) + ")\n";
    for (const CModel& child : model.m_arrChildren) {
        strOut += Describe(child, nDepth + 1);
    }
    return strOut;
}

// The model node at component path strPath (UTF-8) below model.
CModel* Find(CModel& model, const std::string& strPath)
{
    CModel* pNode = &model;
    size_t nStart = 0;
    const std::string strGbk = kaqvtest::Gbk(strPath);
    while (pNode != nullptr && nStart <= strGbk.size()) {
        const int nFound = platform::MbFind(strGbk, '\\', static_cast<int>(nStart));
        const size_t nEnd = nFound < 0 ? strGbk.size() : static_cast<size_t>(nFound);
        const std::string strName = strGbk.substr(nStart, nEnd - nStart);
        CModel* pNext = nullptr;
        for (CModel& child : pNode->m_arrChildren) {
            if (child.m_strName == strName) {
                pNext = &child;
                break;
            }
        }
        pNode = pNext;
        nStart = nEnd + 1;
    }
    return pNode;
}

// A new item named strName as AddNewItem leaves it below strParent (UTF-8):
// the copies of the definitions' templates for that place, in their order.
CModel NewItem(const std::string& strParent, const std::string& strName)
{
    CModel item{"QV_3_1_4", strName, kaqvtest::Gbk("构件"), {}};
    const CString strPath(kaqvtest::Gbk(strParent));
    for (CXMLBase* pTemplate :
         {KAQV::CISysDetail::GetSysDescItem(strPath), KAQV::CISysDetail::GetSysSectItem(strPath),
          KAQV::CISysDetail::GetDefDeLibItem(strPath)}) {
        if (pTemplate != nullptr) {
            item.m_arrChildren.push_back(ModelOf(pTemplate));
        }
    }
    return item;
}

class EndToEndTest : public facadetest::CFacadeTest {
protected:
    void SetUp() override
    {
        CFacadeTest::SetUp();
        m_strExample = kaqvtest::SourcePath("examples/project.xml");
        m_strExampleBytes = kaqvtest::ReadFile(m_strExample);
        ASSERT_TRUE(KAQV::CISysdata::LoadDefinitions(CString(kaqvtest::SourcePath("examples/sysdata.xml"))));
        ASSERT_TRUE(KAQV::CIAttDataFile::Open(CString(m_strExample)));
    }

    static CString P(const std::string& strUtf8) { return CString(kaqvtest::Gbk(strUtf8)); }

    std::string m_strExample;
    std::string m_strExampleBytes;
};

TEST_F(EndToEndTest, EditsSurviveSaveAsAndTheExampleStaysAsItWas)
{
    CModel expected = ModelOf(Mng()->GetDataNode());
    ASSERT_NE(Find(expected, "墙\\混凝土墙\\Q-1"), nullptr);

    // Added with the default name of the place: free there, so unchanged.
    const CString strQ = CIAttData::AddNewItem(P("墙\\混凝土墙"), "", false);
    EXPECT_EQ(strQ, "Q");
    Find(expected, "墙\\混凝土墙")->m_arrChildren.push_back(NewItem("墙\\混凝土墙", "Q"));

    // Added with a name a sibling has: the folder's unique form of it.
    const CString strKZ = CIAttData::AddNewItem(P("柱\\框架柱"), "KZ-1", false);
    EXPECT_NE(strKZ, "");
    EXPECT_NE(strKZ, "KZ-1");
    Find(expected, "柱\\框架柱")->m_arrChildren.push_back(NewItem("柱\\框架柱", strKZ.Str()));

    // Added to a group folder without default name or templates.
    const CString strNew = CIAttData::AddNewItem(P("门窗"), "", false);
    EXPECT_EQ(strNew.Str(), kaqvtest::Gbk("新构件"));
    Find(expected, "门窗")->m_arrChildren.push_back(NewItem("门窗", strNew.Str()));
    EXPECT_TRUE(Find(expected, "门窗")->m_arrChildren.back().m_arrChildren.empty());

    // Copied into another folder under its own name.
    const CString strCopy = CIAttData::Copy(P("墙\\混凝土墙\\Q-1"), P("梁\\圈梁"), "");
    EXPECT_EQ(strCopy, "Q-1");
    Find(expected, "梁\\圈梁")->m_arrChildren.push_back(*Find(expected, "墙\\混凝土墙\\Q-1"));

    // Renamed to a free name.
    EXPECT_EQ(CIAttData::ReSetName(P("柱\\构造柱\\GZ-1"), "GZ-2"), "GZ-2");
    Find(expected, "柱\\构造柱\\GZ-1")->m_strName = "GZ-2";

    // Deleted.
    EXPECT_TRUE(CIAttData::Delete(P("梁\\框架梁\\KL-2")));
    auto& arrBeams = Find(expected, "梁\\框架梁")->m_arrChildren;
    std::erase_if(arrBeams, [](const CModel& m) { return m.m_strName == "KL-2"; });

    ASSERT_EQ(Describe(ModelOf(Mng()->GetDataNode())), Describe(expected));
    const std::string strEdited = facadetest::DumpTree(Mng()->GetBuild());

    kaqvtest::CTempDir dir;
    const std::string strSaved = dir.File(kaqvtest::Gbk("编辑后.xml"));
    ASSERT_TRUE(KAQV::CIAttDataFile::SaveAs(CString(strSaved)));
    ASSERT_TRUE(Reopen(strSaved));

    EXPECT_EQ(Describe(ModelOf(Mng()->GetDataNode())), Describe(expected));
    EXPECT_EQ(facadetest::DumpTree(Mng()->GetBuild()), strEdited);  // node indexes included
    EXPECT_EQ(kaqvtest::ReadFile(m_strExample), m_strExampleBytes);

    // The copies below the new item carry the definitions' content.
    CStringArray arrAtt, arrTemplate;
    ASSERT_TRUE(KAQV::CInterItem::GetAttList(P("墙\\混凝土墙\\Q"), arrAtt));
    KindCast<CItemAttDesc>(KAQV::CISysDetail::GetSysDescItem(P("墙\\混凝土墙")))->GetAttList(arrTemplate);
    EXPECT_EQ(arrAtt, arrTemplate);
    // Folder attributes came through too.
    EXPECT_EQ(CIAttData::GetDetailColorIndex(P("柱\\框架柱")), 14);
}

TEST_F(EndToEndTest, SaveWritesTheOpenedFileOnlyWhenAskedTo)
{
    // Edits stay in memory: the file changes only through Save/SaveAs.
    ASSERT_NE(CIAttData::AddNewItem(P("墙\\混凝土墙"), "", false), "");
    ASSERT_TRUE(CIAttData::Delete(P("梁\\框架梁\\KL-2")));
    Reset();
    EXPECT_EQ(kaqvtest::ReadFile(m_strExample), m_strExampleBytes);
}

}  // namespace
