// The one way into the nodes' storage from outside the node classes (private
// to Trelis): the readers fill a node and its children through it, the writer
// views what a node stores. Nothing else of Trelis is a friend of the nodes.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "Trelis/FieldRules.h"
#include "Trelis/NodeState.h"
#include "platform/CString.h"

struct ClassType;

namespace Trelis {

class CNodeBuilder {
public:
    // What a node stores, viewed in place for writing; the lists are null
    // when the node has none.
    struct COwnView {
        std::string_view m_strName;
        std::string_view m_strIndex;
        std::string_view m_strItem;
        std::string_view m_strValue;
        const CTextPack* m_pDeLib = nullptr;
        const CTextPack* m_pAtts = nullptr;
        const CTextPack* m_pData = nullptr;
    };
    // Inline: the writer asks once for every node it saves.
    static COwnView Own(const CXMLBase& rNode)
    {
        COwnView view;
        view.m_strName = rNode.m_strNodeName.View();
        view.m_strIndex = rNode.m_strNodeIndex.View();
        view.m_strItem = ItemText(rNode.m_pItem, 0);
        view.m_strValue = ItemText(rNode.m_pItem, 1);
        if (const CXMLBase::CExtra* pExtra = rNode.m_pExtra) {
            view.m_pDeLib = &pExtra->m_deLib;
            view.m_pAtts = &pExtra->m_atts;
            view.m_pData = &pExtra->m_data;
        }
        return view;
    }

    // Gives rNode the fields, attribute texts and data list read for it.
    static void StoreOwn(CXMLBase& rNode, std::string (&arrFields)[kFieldCount], CTextPack&& atts,
                         CTextPack&& data);
    // A new node for a class index: the registered class, else a composite
    // that keeps the index. Null when the registered class makes no node.
    static CXMLBase* CreateForClass(const CString& strClassIndex);
    // The same, remembering in rMemo what recent class indexes made: a file
    // uses a few classes over and over, and the look-up and the kind test of
    // each class record are then made about once. For the length of one read.
    struct CClassMemo {
        struct CEntry {
            std::string m_strClass;
            const CRuntimeClass* m_pClass = nullptr;  // a class known to make nodes
        };
        // An index's place: a few of its bytes and its length.
        static std::size_t SlotOf(std::string_view str)
        {
            if (str.empty()) return 0;
            const std::size_t n = str.size();
            return (n * 7 + static_cast<unsigned char>(str[n - 1]) * 3 +
                    static_cast<unsigned char>(str[n / 2])) %
                   kSlots;
        }
        static constexpr std::size_t kSlots = 16;
        std::array<CEntry, kSlots> m_arrEntries;
    };
    static CXMLBase* CreateForClass(const CString& strClassIndex, CClassMemo& rMemo);
    static void ClearChildren(CXMLComposite& rNode);
    // Appends a node just made, without the checks of Add.
    static void AppendChild(CXMLComposite& rParent, CXMLBase* pChild);
    // Moves rFrom's fields and children into rInto; rFrom keeps rInto's former ones.
    static void SwapContent(CXMLComposite& rInto, CXMLComposite& rFrom);

private:
    // The node for a class record found (null: none registered) and its index.
    static CXMLBase* CreateForType(const ClassType* pType, const CString& strClassIndex);
};

}  // namespace Trelis
