#include "Trelis/CNodeBuilder.h"

#include <memory>
#include <new>
#include <utility>

#include "Trelis/CXMLUnknown.h"
#include "Trelis/ClassLookup.h"

namespace Trelis {
namespace {

// The node factories answer null when there is no memory: an open must then
// fail as out of memory, not as a file whose class makes no node.
CXMLBase* MadeOrThrow(CXMLBase* pNode)
{
    if (pNode == nullptr) throw std::bad_alloc();
    return pNode;
}

// Two texts kept together; empty when both are.
CTextPack PairOf(const std::string& strFirst, const std::string& strSecond)
{
    if (strFirst.empty() && strSecond.empty()) return CTextPack();
    CTextPack::CBuilder builder;
    builder.Add(strFirst);
    builder.Add(strSecond);
    return builder.Build();
}

}  // namespace

void CNodeBuilder::StoreOwn(CXMLBase& rNode, std::string (&arrFields)[kFieldCount], CTextPack&& atts,
                            CTextPack&& data)
{
    // Every block is made before the node changes. A node made with the item
    // name its file gives it keeps its block.
    const bool bSameItem = ItemIs(rNode.m_pItem, arrFields[kItem], arrFields[kValue]);
    ItemBlock pItem = bSameItem ? ItemBlock() : MakeItem(arrFields[kItem], arrFields[kValue]);
    std::unique_ptr<CXMLBase::CExtra> pExtra;
    if (!atts.IsEmpty() || !data.IsEmpty() || !arrFields[kDeLibQD].empty() || !arrFields[kDeLibDE].empty()) {
        pExtra = std::make_unique<CXMLBase::CExtra>();
        pExtra->m_atts = std::move(atts);
        pExtra->m_data = std::move(data);
        pExtra->m_deLib = PairOf(arrFields[kDeLibQD], arrFields[kDeLibDE]);
    }
    rNode.AssignNodeName(CString(std::move(arrFields[kName])));
    rNode.AssignNodeIndex(CString(std::move(arrFields[kIndex])));
    if (!bSameItem) {
        FreeNodeMemory(rNode.m_pItem);
        rNode.m_pItem = pItem.release();
    }
    // Reading replaces what the node had.
    CXMLBase::CExtra* pOld = rNode.m_pExtra;
    rNode.m_pExtra = pExtra.release();
    delete pOld;
}

CXMLBase* CNodeBuilder::CreateForClass(const CString& strClassIndex)
{
    return CreateForType(FindClassType(strClassIndex.View()), strClassIndex);
}

CXMLBase* CNodeBuilder::CreateForType(const ClassType* pType, const CString& strClassIndex)
{
    if (pType != nullptr && pType->m_pRuntimeClass != nullptr) {
        const CRuntimeClass* pClass = pType->m_pRuntimeClass;
        if (pClass->m_pfnCreateObject == nullptr) return nullptr;
        CObject* pObject = pClass->CreateObject();
        if (pObject == nullptr) throw std::bad_alloc();
        CXMLBase* pNode = KindCast<CXMLBase>(pObject);
        if (pNode == nullptr) delete pObject;
        return pNode;
    }
    if (strClassIndex.IsEmpty()) return MadeOrThrow(static_cast<CXMLBase*>(CXMLComposite::CreateObject()));
    return MadeOrThrow(CXMLUnknown::Make(strClassIndex));
}

CXMLBase* CNodeBuilder::CreateForClass(const CString& strClassIndex, CClassMemo& rMemo)
{
    CClassMemo::CEntry& rEntry = rMemo.m_arrEntries[CClassMemo::SlotOf(strClassIndex.View())];
    if (rEntry.m_pClass != nullptr && rEntry.m_strClass == strClassIndex.View()) {
        CObject* pObject = rEntry.m_pClass->CreateObject();
        if (pObject == nullptr) throw std::bad_alloc();
        return static_cast<CXMLBase*>(pObject);
    }
    // Held until remembered: the look-up and the copy of the index take memory.
    const ClassType* pType = FindClassType(strClassIndex.View());
    std::unique_ptr<CXMLBase> pNode(CreateForType(pType, strClassIndex));
    rEntry.m_pClass = nullptr;
    // Remembered only for a registered class that made a node of its own kind.
    if (pNode != nullptr && pType != nullptr && pType->m_pRuntimeClass != nullptr &&
        pNode->GetRuntimeClass() == pType->m_pRuntimeClass) {
        rEntry.m_strClass = strClassIndex.Str();
        rEntry.m_pClass = pType->m_pRuntimeClass;
    }
    return pNode.release();
}

void CNodeBuilder::ClearChildren(CXMLComposite& rNode) { rNode.DeleteChildren(); }

void CNodeBuilder::AppendChild(CXMLComposite& rParent, CXMLBase* pChild) { rParent.AddChild(pChild); }

void CNodeBuilder::SwapContent(CXMLComposite& rInto, CXMLComposite& rFrom) { rInto.SwapContent(&rFrom); }

}  // namespace Trelis
