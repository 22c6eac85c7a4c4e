// Sets the C++ runtime's unwinder up while the DLL loads. The mingw runtime
// does it on the first throw of the process, through pthread_once, whose
// bookkeeping takes a small block from the heap without checking it: when that
// first throw is the std::bad_alloc of a heap that is used up, the process
// faults there instead of unwinding to the host's catch. One exception thrown
// and caught here, once per process as the library loads, moves that setup to
// a time when memory is still there; the exception object is freed when the
// catch ends, and the runtime's own setup is what any later throw would make.
#if defined(_WIN32)

namespace {

struct CUnwinderSetUp {
    CUnwinderSetUp() noexcept
    {
        try {
            throw 0;
        } catch (...) {
        }
    }
};

const CUnwinderSetUp g_unwinderSetUp;

}  // namespace

#endif
