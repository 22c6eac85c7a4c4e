// Thin stand-ins for the XML DOM node and document handed through Serialize.
//
// They wrap the reader's and writer's handles without exposing their headers.
// Our own names (CDomNode, CDomDocument) keep them apart from a Windows host's
// <msxml.h>, which <windows.h> brings in and which declares IXMLDOMNode and
// IXMLDOMDocument globally; the node classes give Serialize's signature its
// DOM names as class-scope aliases (CXMLBase).
#pragma once

#include "platform/PlatformExport.h"

namespace pugi {
struct xml_node_struct;
class xml_document;
}  // namespace pugi

class KAQVPLATFORM_API CDomNode {
public:
    CDomNode() = default;
    explicit CDomNode(pugi::xml_node_struct* pNode) : m_pNode(pNode) {}
    pugi::xml_node_struct* Get() const { return m_pNode; }
    explicit operator bool() const { return m_pNode != nullptr; }

private:
    pugi::xml_node_struct* m_pNode = nullptr;
};

class KAQVPLATFORM_API CDomDocument {
public:
    CDomDocument() = default;
    explicit CDomDocument(pugi::xml_document* pDoc) : m_pDoc(pDoc) {}
    pugi::xml_document* Get() const { return m_pDoc; }

private:
    pugi::xml_document* m_pDoc = nullptr;
};
