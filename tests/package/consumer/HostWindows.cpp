// <windows.h> first and without WIN32_LEAN_AND_MEAN, as nearly every Windows
// host has it: it brings the system's DOM interfaces (msxml.h) before the
// library's headers.
#include <windows.h>

#include <KaQVAttData/KaQVAttData.h>

#include <type_traits>

#include "HostWindows.h"

// The global names are the system's; the node classes' names are the library's.
static_assert(!std::is_same<IXMLDOMNode, CXMLBase::IXMLDOMNode>::value,
              "the library's DOM handle must not be the system's interface");

namespace {

// Inside a class derived from a node class, the DOM names of the signature are
// the library's, whatever the host included first.
class CHostNode : public CXMLComposite {
public:
    bool Serialize(IXMLDOMNodePtr& pNode, IXMLDOMDocument* pDoc, bool bLoad, bool bDeep) override
    {
        ++m_nSerialized;
        return CXMLComposite::Serialize(pNode, pDoc, bLoad, bDeep);
    }
    int m_nSerialized = 0;
};

}  // namespace

bool HostWindowsFirst(const char* pszItemPath)
{
    ::IXMLDOMNode* pSystemNode = nullptr;  // msxml.h's interface, untouched
    CHostNode node;
    node.SetItemName(pszItemPath);
    return pSystemNode == nullptr && node.GetItemName() == pszItemPath && node.m_nSerialized == 0 &&
           KAQV::CIAttData::IsExistNode(pszItemPath) && GetCurrentProcessId() != 0;
}
