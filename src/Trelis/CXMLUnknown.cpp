#include "Trelis/CXMLUnknown.h"

#include <new>
#include <utility>

// Not creatable by itself: it needs its class index.
IMPLEMENT_DYNAMIC(CXMLUnknown, CXMLComposite)

CXMLUnknown* CXMLUnknown::Make(const CString& strClassIndex)
{
    CString strCopy = strClassIndex;  // before the node, which would be lost if this failed
    CXMLUnknown* pNode = new (std::nothrow) CXMLUnknown;
    if (pNode != nullptr) pNode->m_strClassIndex = std::move(strCopy);
    return pNode;
}
