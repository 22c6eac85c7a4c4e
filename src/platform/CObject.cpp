/*
 * Kind tests start at the record an object's virtual GetRuntimeClass returns and follow base-class
 * queries upward until the wanted record or the root is reached.
 */
#include "platform/CObject.h"

// The null base query ends the walk in IsDerivedFrom here; the null creator makes CreateObject
// return null.
CRuntimeClass CObject::classCObject = {"CObject", sizeof(CObject), 0xFFFF, nullptr,
                                       nullptr,   nullptr,         nullptr};

CObject* CRuntimeClass::CreateObject() const
{
    if (m_pfnCreateObject == nullptr) return nullptr;
    return m_pfnCreateObject();
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBase) const
{
    if (pBase == nullptr) return false;
    for (const CRuntimeClass* pClass = this; pClass != nullptr;
         pClass = pClass->m_pfnGetBaseClass != nullptr ? pClass->m_pfnGetBaseClass() : nullptr) {
        // Records match by address, not by class name.
        if (pClass == pBase) return true;
    }
    return false;
}

CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

void CObject::Serialize(CArchive&) {}

void CObject::AssertValid() const {}

void CObject::Dump(CDumpContext&) const {}

bool CObject::IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass); }
