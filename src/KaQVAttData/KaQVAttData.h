// Everything the library exports: the three facades, the manager, the public
// node classes, the kind of the others, the node-keyed answers behind the
// facades and the change callback (a member of CInterItem). Every call answers
// failure as its header's line says; why an open or a save failed:
// KAQV::CIAttDataFile::GetLastError().
//
// Exceptions: nothing throws of its own; std::bad_alloc passes out to the caller when memory runs out, and
// the call then has changed nothing (tree, file name, project header, files on disk as before it).
#pragma once

#include "KaQVAttData/facade/CIAttData.h"
#include "KaQVAttData/facade/CIAttDataFile.h"
#include "KaQVAttData/facade/CInterItem.h"
#include "KaQVAttData/facade/NodeFacts.h"
#include "KaQVAttData/facade/NodeKind.h"
#include "KaQVAttData/facade/Salvage.h"
#include "KaQVAttData/manager/CAttDataMng.h"
#include "KaQVAttData/manager/CFileLock.h"
#include "KaQVAttData/model/CAttDataItem.h"
#include "KaQVAttData/model/CAttDataRoot.h"
