// The part of the Windows host that includes <windows.h> before the library.
#pragma once

// A host node class of its own, named after the item at pszItemPath, keeps
// the name and meets the system's DOM interfaces without a clash; true when
// all went as expected.
bool HostWindowsFirst(const char* pszItemPath);
