// Registry lookup by byte string (private to Trelis).
#pragma once

#include <string_view>

#include "Trelis/ClassRegistry.h"

namespace Trelis {
const ClassType* FindClassType(std::string_view strClassIndex);
}
