// Registration of the system-node classes with the object-tree registry while
// the library loads, in a fixed order, so that reading a file creates them.
#include "KaQVSysData/SysNodes.h"
#include "Trelis/ClassRegistry.h"

namespace {

ClassType g_typeAttDesc = {CItemAttDesc::kClassIndex, &CItemAttDesc::classCItemAttDesc, nullptr};
ClassType g_typeAttSect = {CItemAttSect::kClassIndex, &CItemAttSect::classCItemAttSect, nullptr};
ClassType g_typeDefDeLib = {KAQV::CItemDefDeLib::kClassIndex, &KAQV::CItemDefDeLib::classCItemDefDeLib,
                            nullptr};

// Initialised in declaration order within this one translation unit.
ClassTypeInit g_initAttDesc(&g_typeAttDesc);
ClassTypeInit g_initAttSect(&g_typeAttSect);
ClassTypeInit g_initDefDeLib(&g_typeDefDeLib);

}  // namespace
