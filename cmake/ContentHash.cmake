# Run at build time (cmake -P): the content hash of the game, SHA-256 over the path and SHA-256 of
# every file of the code and the assets the game is built from, written as a C++ source file.
# A replay names the hash of the build that recorded it. The file is rewritten only when the
# hash changes, so an unchanged tree relinks nothing.
#   -DSOURCE_DIR=<checkout> -DOUTPUT=<file.cpp>
set(folders engine framework data game player ui online replay ranking tools app assets config cmake)
set(listing "")
set(files "")
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE found RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*)
  list(APPEND files ${found})
endforeach()
list(APPEND files CMakeLists.txt)
list(SORT files)
foreach(f IN LISTS files)
  file(SHA256 ${SOURCE_DIR}/${f} h)
  string(APPEND listing "${f} ${h}\n")
endforeach()
string(SHA256 hash "${listing}")
set(text "// Written by the build (cmake/ContentHash.cmake): the content hash of this build.\n")
string(APPEND text "namespace reef {\nextern const char kContentHash[];\nconst char kContentHash[] = \"${hash}\";\n}  // namespace reef\n")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
else()
  set(old "")
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUTPUT} "${text}")
endif()
