// Load-time registration of the five node classes with the class registry,
// and the creation of the manager. Everything here runs during the load of
// the library, in the order of the definitions below: they share this one
// translation unit so that the order does not depend on the linker.
#include "KaQVAttData/manager/CAttDataMng.h"
#include "KaQVAttData/model/CAttDataFold.h"
#include "KaQVAttData/model/CAttDataItem.h"
#include "KaQVAttData/model/CAttDataNode.h"
#include "KaQVAttData/model/CAttDataRoot.h"
#include "KaQVAttData/model/CMyComposite.h"

namespace {

// Whether the class's direct base is the library composite, whose run-time
// class record lives in the XML library and so can only be linked at load.
enum class EBase { XmlComposite, OwnLibrary };

// Readies a class for the registry: links its run-time class record to its
// base and to its registry entry. Constructing the ClassTypeInit with the
// entry then registers it.
template <class TNode>
ClassType* PrepareClassType(EBase eBase)
{
    if (eBase == EBase::XmlComposite) {
        TNode::GetThisClass()->m_pfnGetBaseClass = &CXMLComposite::GetThisClass;
    }
    ClassType* pType = TNode::GetClassType();
    pType->m_pRuntimeClass = TNode::GetThisClass();
    return pType;
}

// Creates the manager (with its empty root) at load and destroys it at unload.
class CAttDataMngGuard {
public:
    CAttDataMngGuard() { CAttDataMng::instance(); }
    ~CAttDataMngGuard() { CAttDataMng::DeleteInst(); }
    CAttDataMngGuard(const CAttDataMngGuard&) = delete;
    CAttDataMngGuard& operator=(const CAttDataMngGuard&) = delete;
};

ClassTypeInit g_registerFold(PrepareClassType<CAttDataFold>(EBase::OwnLibrary));
ClassTypeInit g_registerItem(PrepareClassType<KAQV::CAttDataItem>(EBase::XmlComposite));
// The manager's root is constructed directly, without the registry, so it
// does not depend on the classes registered after it.
CAttDataMngGuard g_manager;
ClassTypeInit g_registerNode(PrepareClassType<CAttDataNode>(EBase::XmlComposite));
ClassTypeInit g_registerRoot(PrepareClassType<CAttDataRoot>(EBase::XmlComposite));
ClassTypeInit g_registerComposite(PrepareClassType<CMyComposite>(EBase::XmlComposite));

}  // namespace
