# Warnings are errors for our own code; sanitizers for the CI build.
add_library(reef_options INTERFACE)
target_compile_options(reef_options INTERFACE
  -Wall -Wextra -Wpedantic -Werror -Wshadow=local -Wnon-virtual-dtor -Wno-missing-field-initializers
  # GCC 12 reports false positives inside libstdc++ string code at -O2/-O3.
  -Wno-restrict)
target_include_directories(reef_options INTERFACE ${PROJECT_SOURCE_DIR})
if(REEF_DEVELOPMENT)
  target_compile_definitions(reef_options INTERFACE REEF_DEVELOPMENT=1)
endif()
if(REEF_SANITIZE)
  target_compile_options(reef_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(reef_options INTERFACE -fsanitize=address,undefined)
endif()

# Collects the sources of a folder tree (new files are picked up at the next build).
function(reef_sources out)
  set(result)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Executables take every object of the engine and game libraries, so that components that
# register themselves for templates (and are otherwise unreferenced) are always present.
function(reef_whole_archive target)
  set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE_engine WHOLE_ARCHIVE)
  if(TARGET reef)
    get_target_property(kind reef TYPE)
    if(kind STREQUAL "STATIC_LIBRARY")
      set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE_reef WHOLE_ARCHIVE)
    endif()
  endif()
endfunction()
