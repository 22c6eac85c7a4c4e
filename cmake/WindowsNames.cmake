# Loaded at the end of project() in the Windows cross build: DLLs carry their
# plain names (KaQVAttData.dll), as a Windows host expects them.
set(CMAKE_SHARED_LIBRARY_PREFIX "")
