/*
 * Provides the single parameter object, built on the first call.
 */
#include "KaQVSysData/SysData.h"

ISglComPar* ISglComPar::Instance()
{
    static ISglComPar s_instance;
    return &s_instance;
}
