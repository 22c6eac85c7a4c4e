// The message box shown when no handler was installed: the one place where the
// platforms differ (a console line on POSIX, a real box on Windows).
#pragma once

namespace platform::detail {

// Shows pszText (GBK) and answers the button pressed; IDOK when nothing else is
// known.
int ShowDefaultMessageBox(const char* pszText, unsigned int nType);

}  // namespace platform::detail
