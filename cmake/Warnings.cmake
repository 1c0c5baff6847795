# Warnings are errors for our own code; sanitizers for the CI build.
add_library(reef_options INTERFACE)
target_compile_options(reef_options INTERFACE
  -Wall -Wextra -Wpedantic -Werror -Wshadow=local -Wnon-virtual-dtor -Wno-missing-field-initializers)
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
