// Storage that includes a text coding of the writer.
#pragma once

#include "Trelis/XmlText.h"
