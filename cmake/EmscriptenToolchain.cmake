# The browser build's toolchain: Emscripten as Debian installs it (the `emscripten` package),
# found through emcc on PATH. Used by the `web` preset.
find_program(REEF_EMCC emcc REQUIRED)
file(REAL_PATH "${REEF_EMCC}" _reef_emcc_real)
get_filename_component(_reef_emscripten_root "${_reef_emcc_real}" DIRECTORY)
include("${_reef_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake")
