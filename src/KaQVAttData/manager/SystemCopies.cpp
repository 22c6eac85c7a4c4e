/*
 * Clones a definition node and hands the clone to an item, which owns it once Add accepts it.
 */
#include "KaQVAttData/manager/SystemCopies.h"

#include <memory>

#include "KaQVAttData/model/CAttDataItem.h"

namespace KAQV {

bool AttachSystemCopy(CAttDataItem& item, CXMLBase* pSysNode)
{
    CXMLComposite* pTemplate = KindCast<CXMLComposite>(pSysNode);
    // A null or non-composite node means nothing to attach, which counts as success.
    if (pTemplate == nullptr) {
        return true;
    }
    std::unique_ptr<CXMLBase> pCopy(pTemplate->Clone());
    if (pCopy == nullptr || !item.Add(pCopy.get())) {
        return false;
    }
    static_cast<void>(pCopy.release());  // the item owns it now
    return true;
}

}  // namespace KAQV
