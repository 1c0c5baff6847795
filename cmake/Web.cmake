# The browser build's compiler settings: C++ exceptions (the game catches its own), the
# compatibility headers for the older C++ library of Debian's Emscripten, and no threads.
target_include_directories(reef_options SYSTEM INTERFACE ${PROJECT_SOURCE_DIR}/cmake/webcompat)
target_compile_options(reef_options INTERFACE -fexceptions -Wno-deprecated-experimental-coroutine
  -Wno-unknown-warning-option
  # EM_ASM blocks name their arguments $0, $1; the desktop writer thread's fields stay unused.
  -Wno-dollar-in-identifier-extension -Wno-unused-private-field)
# Coroutines hand over to each other by tail calls, which the browsers run (wasm tail calls).
target_compile_options(reef_options INTERFACE -mtail-call)
target_link_options(reef_options INTERFACE -fexceptions -mtail-call)
# Executables take whole libraries (see reef_whole_archive); wasm-ld knows the flags, CMake's
# Emscripten platform does not name them.
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
