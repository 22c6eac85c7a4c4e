// Thin stand-ins for the XML DOM node and document handed through Serialize.
//
// They wrap pugixml's handles without exposing its header: a node is the
// underlying node record, a document the pugixml document object.
#pragma once

#include "platform/PlatformExport.h"

namespace pugi {
struct xml_node_struct;
class xml_document;
}  // namespace pugi

class KAQVPLATFORM_API IXMLDOMNode {
public:
    IXMLDOMNode() = default;
    explicit IXMLDOMNode(pugi::xml_node_struct* pNode) : m_pNode(pNode) {}
    pugi::xml_node_struct* Get() const { return m_pNode; }
    explicit operator bool() const { return m_pNode != nullptr; }

private:
    pugi::xml_node_struct* m_pNode = nullptr;
};

// The platform's smart pointer to a node; here the handle itself.
using IXMLDOMNodePtr = IXMLDOMNode;

class KAQVPLATFORM_API IXMLDOMDocument {
public:
    IXMLDOMDocument() = default;
    explicit IXMLDOMDocument(pugi::xml_document* pDoc) : m_pDoc(pDoc) {}
    pugi::xml_document* Get() const { return m_pDoc; }

private:
    pugi::xml_document* m_pDoc = nullptr;
};
