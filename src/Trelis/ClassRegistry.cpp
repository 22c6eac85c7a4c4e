#include "Trelis/ClassRegistry.h"

#include <string>
#include <unordered_map>

#include "Trelis/ClassLookup.h"

namespace {

// Made on first use, so that registrars in other libraries' start-up find it.
std::unordered_map<std::string, ClassType*>& Registry()
{
    static std::unordered_map<std::string, ClassType*> s_map;
    return s_map;
}

}  // namespace

ClassTypeInit::ClassTypeInit(ClassType* pType)
{
    if (pType == nullptr) return;
    Registry()[pType->m_lpszClassIndex != nullptr ? pType->m_lpszClassIndex : ""] = pType;
}

namespace Trelis {
const ClassType* FindClassType(std::string_view strClassIndex)
{
    auto& map = Registry();
    auto it = map.find(std::string(strClassIndex));
    return it == map.end() ? nullptr : it->second;
}

const ClassType* FindClassType(const char* pszClassIndex)
{
    return FindClassType(std::string_view(pszClassIndex != nullptr ? pszClassIndex : ""));
}
}  // namespace Trelis
