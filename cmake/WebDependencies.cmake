# The browser build's dependencies: the libraries scripts/web-deps built with Emscripten from
# Debian's source packages into REEF_WEB_DEPS, under the same target names the desktop build uses.
# The desktop-only ones (libcurl, SQLite, Redis, Boost, the test frameworks) are not needed here.
set(REEF_WEB_DEPS "${PROJECT_SOURCE_DIR}/build-web/deps/prefix" CACHE PATH
    "Prefix of the libraries built for the browser (scripts/web-deps)")
if(NOT EXISTS "${REEF_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "The browser libraries are missing from ${REEF_WEB_DEPS}: run scripts/web-deps")
endif()
# Only these: Emscripten's own stand-ins (which would download their sources) are not used.
list(APPEND CMAKE_PREFIX_PATH "${REEF_WEB_DEPS}")
list(APPEND CMAKE_FIND_ROOT_PATH "${REEF_WEB_DEPS}")

find_package(SDL2 REQUIRED CONFIG PATHS "${REEF_WEB_DEPS}/lib/cmake/SDL2" NO_DEFAULT_PATH)
find_package(SDL2_mixer REQUIRED CONFIG PATHS "${REEF_WEB_DEPS}/lib/cmake/SDL2_mixer" NO_DEFAULT_PATH)
find_package(SDL2_ttf REQUIRED CONFIG PATHS "${REEF_WEB_DEPS}/lib/cmake/SDL2_ttf" NO_DEFAULT_PATH)
# SDL2_image reads and writes PNG with its built-in code here, but its package file asks for
# libpng all the same: an empty stand-in answers that.
add_library(PNG::PNG INTERFACE IMPORTED)
find_package(SDL2_image REQUIRED CONFIG PATHS "${REEF_WEB_DEPS}/lib/cmake/SDL2_image" NO_DEFAULT_PATH)
find_package(pugixml REQUIRED CONFIG PATHS "${REEF_WEB_DEPS}/lib/cmake/pugixml" NO_DEFAULT_PATH)

function(reef_web_alias name real)
  if(NOT TARGET ${name})
    add_library(${name} INTERFACE IMPORTED)
    target_link_libraries(${name} INTERFACE ${real})
  endif()
endfunction()
reef_web_alias(SDL2_mixer::SDL2_mixer SDL2_mixer::SDL2_mixer-static)
reef_web_alias(SDL2_ttf::SDL2_ttf SDL2_ttf::SDL2_ttf-static)
reef_web_alias(SDL2_image::SDL2_image SDL2_image::SDL2_image-static)

# Header-only libraries, copied into the prefix by scripts/web-deps.
function(reef_web_headers name)
  add_library(${name} INTERFACE IMPORTED)
  target_include_directories(${name} INTERFACE "${REEF_WEB_DEPS}/include")
  target_compile_definitions(${name} INTERFACE ${ARGN})
endfunction()
reef_web_headers(nlohmann_json::nlohmann_json)
reef_web_headers(fmt::fmt FMT_HEADER_ONLY=1)
reef_web_headers(spdlog::spdlog SPDLOG_FMT_EXTERNAL=1 FMT_HEADER_ONLY=1 SPDLOG_NO_THREAD_ID=1)
reef_web_headers(cereal::cereal)
reef_web_headers(CLI11::CLI11)

add_library(PkgConfig::SODIUM INTERFACE IMPORTED)
target_include_directories(PkgConfig::SODIUM INTERFACE "${REEF_WEB_DEPS}/include")
target_link_libraries(PkgConfig::SODIUM INTERFACE "${REEF_WEB_DEPS}/lib/libsodium.a")

add_library(PkgConfig::ZSTD INTERFACE IMPORTED)
target_include_directories(PkgConfig::ZSTD INTERFACE "${REEF_WEB_DEPS}/include")
target_link_libraries(PkgConfig::ZSTD INTERFACE "${REEF_WEB_DEPS}/lib/libzstd.a")

# ICU's common library (pkg-config file written by scripts/web-deps), found as on the desktop.
set(ENV{PKG_CONFIG_LIBDIR} "${REEF_WEB_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
find_package(PkgConfig REQUIRED)

# No worker threads in the browser build.
add_library(Threads::Threads INTERFACE IMPORTED)
