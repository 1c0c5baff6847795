# Writes the page's asset tree: the desktop build's tree without its build files, the sound
# clips as 22.05 kHz mono WAV (sox), a quarter of the bytes the page must download.
# cmake -DFROM=<desktop assets> -DTO=<page assets> -DSOX=<sox> -P PackAssets.cmake
file(REMOVE_RECURSE "${TO}")
file(GLOB_RECURSE files RELATIVE "${FROM}" "${FROM}/*")
foreach(rel IN LISTS files)
  if(rel MATCHES "(^|/)(CMakeFiles|Makefile|cmake_install\\.cmake|.*\\.stamp)($|/)")
    continue()
  endif()
  get_filename_component(dir "${TO}/${rel}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  if(rel MATCHES "\\.wav$")
    execute_process(COMMAND "${SOX}" "${FROM}/${rel}" -r 22050 -c 1 -b 16 "${TO}/${rel}"
                    RESULT_VARIABLE failed ERROR_VARIABLE why)
    if(failed)
      message(FATAL_ERROR "sox cannot convert ${rel}: ${why}")
    endif()
  else()
    file(COPY_FILE "${FROM}/${rel}" "${TO}/${rel}")
  endif()
endforeach()
