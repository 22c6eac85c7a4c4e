// What this library requires of its two sibling libraries: the XML object
// tree and the system definitions. The only place that includes their headers.
#pragma once

#include "KaQVSysData/SysData.h"
#include "KaQVSysData/SysNodes.h"
#include "Trelis/CCpsIndexAry.h"
#include "Trelis/CTopXML.h"
#include "Trelis/CTreeWalk.h"
#include "Trelis/CXMLBase.h"
#include "Trelis/CXMLComposite.h"
#include "Trelis/ClassRegistry.h"
#include "Trelis/ObjIterator.h"
