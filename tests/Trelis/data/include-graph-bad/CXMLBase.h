// A node class that reaches a text coding of the writer through its storage.
#pragma once

#include "Trelis/NodeState.h"
