#include "project/FileLock.h"

#include "KaQVAttData/KaQVAttData.h"

namespace kaqvtool {

void LockForEdit(const std::string& strNative)
{
    // Held until the process ends; the library's lock, which hosts take too.
    static KAQV::CFileLock s_lock;
    if (s_lock.IsLocked()) return;
    s_lock.Lock(CString(strNative));
}

}  // namespace kaqvtool
