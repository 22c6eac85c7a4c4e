// Definitions of the identity members that KAQV_DECLARE_NODE_CLASS declares.
// Used only by the node classes' own sources.
#pragma once

#include <new>

#include "KaQVAttData/model/NodeClass.h"

// pfnBase is the base-class query of the record, or nullptr when the base lives
// in another library and the query is filled in during load (see
// Registration.cpp). The registry entry's run-time class is filled in there too.
#define KAQV_IMPLEMENT_NODE_CLASS(class_name, name_text, class_index, pfnBase)             \
    static_assert(sizeof(class_name) == sizeof(CXMLComposite),                             \
                  "node classes add no data to the library composite");                    \
    IMPLEMENT_RUNTIMECLASS(class_name, name_text, &class_name::CreateObject, pfnBase)      \
    int class_name::m_FoldType = -1;                                                       \
    ClassType class_name::m_pClassType = {class_index, nullptr, nullptr};                  \
    CString class_name::GetClassIndex() { return CString(m_pClassType.m_lpszClassIndex); } \
    int class_name::GetFoldType() { return m_FoldType; }                                   \
    CObject* class_name::CreateObject() { return new (std::nothrow) class_name; }          \
    CObject* class_name::CreateNew() const { return CreateObject(); }
