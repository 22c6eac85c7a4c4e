// Everything the library exports: the three facades, the manager, the public
// node classes, the kind of the others, the node-keyed answers behind the
// facades and the change callback (a member of CInterItem).
#pragma once

#include "KaQVAttData/facade/CIAttData.h"
#include "KaQVAttData/facade/CIAttDataFile.h"
#include "KaQVAttData/facade/CInterItem.h"
#include "KaQVAttData/facade/NodeFacts.h"
#include "KaQVAttData/facade/NodeKind.h"
#include "KaQVAttData/facade/Salvage.h"
#include "KaQVAttData/manager/CAttDataMng.h"
#include "KaQVAttData/model/CAttDataItem.h"
#include "KaQVAttData/model/CAttDataRoot.h"
