// Thin stand-ins for the XML DOM node and document handed through Serialize.
//
// They carry the reader's and writer's own handles without exposing them: a
// node is whatever the active reader hands each node's Serialize (the element
// it is at), a document is the base of the reader's or writer's state. Our own
// names (CDomNode, CDomDocument) keep them apart from a Windows host's
// <msxml.h>, which <windows.h> brings in and which declares IXMLDOMNode and
// IXMLDOMDocument globally; the node classes give Serialize's signature its
// DOM names as class-scope aliases (CXMLBase).
#pragma once

#include "platform/PlatformExport.h"

class KAQVPLATFORM_API CDomNode {
public:
    CDomNode() = default;
    explicit CDomNode(void* pHandle) : m_pHandle(pHandle) {}
    void* Get() const { return m_pHandle; }
    explicit operator bool() const { return m_pHandle != nullptr; }

private:
    void* m_pHandle = nullptr;
};

class KAQVPLATFORM_API CDomDocument {
public:
    CDomDocument() = default;
    CDomDocument(const CDomDocument&) = delete;
    CDomDocument& operator=(const CDomDocument&) = delete;

protected:
    ~CDomDocument() = default;
};
