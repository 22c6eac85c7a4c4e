#include "Progress.h"

namespace kaqvtool {

void ShowProgress(bool) {}

}  // namespace kaqvtool
