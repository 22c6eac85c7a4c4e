// A progress line on standard error while a long open or save runs.
#pragma once

namespace kaqvtool {

// bWanted false (--quiet) keeps the line off; it also stays off unless
// standard error is a terminal and NO_COLOR is unset.
void ShowProgress(bool bWanted);

}  // namespace kaqvtool
