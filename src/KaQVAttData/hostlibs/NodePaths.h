// The tree layer's node paths (split, split off the last name, join), for
// this library's own sources: not installed, unlike HostLibs.h.
#pragma once

#include "Trelis/NodePath.h"
