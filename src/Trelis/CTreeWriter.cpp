#include "Trelis/CTreeWriter.h"

#include "Trelis/CNodeArchive.h"
#include "Trelis/CNodeBuilder.h"
#include "Trelis/CTreeWalk.h"
#include "Trelis/CXMLComposite.h"

namespace Trelis {
namespace {

class CTreeWriter final : public CNodeArchive {
public:
    CTreeWriter(CByteSink& rSink, const CXMLBase& rRoot)
        : CNodeArchive(false), m_writer(&rSink), m_pRoot(&rRoot)
    {
    }
    bool ReadOwn(CXMLBase&) override { return false; }
    bool ReadChildren(CXMLComposite&) override { return false; }
    bool WriteOwn(CXMLBase& rNode) override;
    bool WriteChildren(CXMLComposite& rTop) override;

    bool Run(CXMLComposite& rTop, std::string& strWhy);

private:
    bool Fail(std::string strWhy)
    {
        if (m_strWhy.empty()) m_strWhy = std::move(strWhy);
        return false;
    }
    bool WriteChild(CTreeWalk& rWalk);

    CXMLWriter m_writer;
    const CXMLBase* m_pRoot;
    std::string m_strWhy;
};

bool CTreeWriter::WriteOwn(CXMLBase& rNode)
{
    m_writer.BeginNode();
    if (&rNode == m_pRoot) m_writer.Attribute("format", "1");
    CString strClass = rNode.GetClassIndex();
    m_writer.Attribute("class", strClass.View());
    const CNodeBuilder::COwnView own = CNodeBuilder::Own(rNode);
    m_writer.Attribute("name", own.m_strName);
    m_writer.Attribute("index", own.m_strIndex);
    m_writer.Attribute("item", own.m_strItem);
    m_writer.Attribute("value", own.m_strValue);
    if (own.m_pAtts == nullptr) return !m_writer.Failed();
    if (!own.m_pDeLib->IsEmpty()) {
        auto it = own.m_pDeLib->begin();
        m_writer.Attribute("delib-qd", *it);
        m_writer.Attribute("delib-de", *++it);
    }
    // Texts read as they stand are written so, unchecked.
    const bool bPlainAtts = own.m_pAtts->IsPlain();
    for (auto it = own.m_pAtts->begin(); it != own.m_pAtts->end(); ++it) {
        std::string_view strName = *it;
        m_writer.AttText(strName, *++it, bPlainAtts);
    }
    if (!own.m_pData->IsEmpty()) {
        m_writer.BeginData();
        if (own.m_pData->IsPlain()) {
            m_writer.PlainDataValues(*own.m_pData);
        } else {
            for (std::string_view str : *own.m_pData) m_writer.DataValue(str);
        }
        m_writer.EndData();
    }
    return !m_writer.Failed();
}

// The walk's current node, through its own Serialize, which must leave
// exactly its element open.
bool CTreeWriter::WriteChild(CTreeWalk& rWalk)
{
    CXMLBase& node = rWalk.Current();
    const int nOpen = m_writer.OpenNodes();
    CDomNode element = Element();
    if (!node.Serialize(element, this, false, false) || m_writer.OpenNodes() != nOpen + 1)
        return Fail("a node of class '" + node.GetClassIndex().Str() + "' could not be written");
    const CXMLComposite* pComposite = node.AsComposite();
    if (pComposite != nullptr && pComposite->GetChildCount() > 0 && rWalk.Depth() + 2 > kMaxDepth)
        return Fail("the tree is deeper than " + std::to_string(kMaxDepth) +
                    " levels, more than a file may hold");
    return true;
}

bool CTreeWriter::WriteChildren(CXMLComposite& rTop)
{
    for (CTreeWalk walk(rTop); !m_writer.Failed() && walk.Next();) {
        if (!walk.IsEnter()) {
            m_writer.EndNode();
            continue;
        }
        if (walk.Depth() > 0 && !WriteChild(walk)) return false;
    }
    return !m_writer.Failed();
}

bool CTreeWriter::Run(CXMLComposite& rTop, std::string& strWhy)
{
    m_writer.Declaration();
    CDomNode element = Element();
    // The top must have written exactly its one, closed element.
    const bool bOk =
        rTop.Serialize(element, this, false, true) && m_writer.OpenNodes() == 0 && m_writer.NodesBegun() > 0;
    if (bOk && m_writer.Flush()) return true;
    if (m_writer.Failed())
        strWhy.clear();
    else
        strWhy = m_strWhy.empty() ? std::string("the top node could not be written") : m_strWhy;
    return false;
}

}  // namespace

bool SaveTree(CXMLComposite& rTop, CByteSink& rSink, std::string& strWhy)
{
    CTreeWriter writer(rSink, rTop);
    return writer.Run(rTop, strWhy);
}

}  // namespace Trelis
