# headers-check: compiles every header of src/ on its own, so a header that
# leans on what its includer happened to include before it is found at once
# (unity batches hide such a header). One small source per header, generated
# at configure time; only the compiler's front end runs (-fsyntax-only: no
# object is written). Built on request (`--target headers-check`) and by CI.
# A header whose own source (x.h, x.cpp) includes it before anything else is
# compiled on its own already by sources-check, which headers-check builds
# too; it gets no source of its own here.
file(GLOB_RECURSE ostrevan_headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/src
     ${CMAKE_SOURCE_DIR}/src/*.h)
set(check_dir ${CMAKE_BINARY_DIR}/headers-check)
set(check_sources "")
foreach(header IN LISTS ostrevan_headers)
  string(REGEX REPLACE "\\.h$" ".cpp" own_source ${CMAKE_SOURCE_DIR}/src/${header})
  if(EXISTS ${own_source})
    file(READ ${own_source} text)
    get_filename_component(base ${header} NAME)
    # What comes before the source's first #include: only comments and blanks.
    string(FIND "${text}" "#include" at)
    if(at GREATER -1)
      string(SUBSTRING "${text}" 0 ${at} before)
      string(SUBSTRING "${text}" ${at} -1 rest)
      string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" before "${before}")
      string(REGEX REPLACE "//[^\n]*" "" before "${before}")
      string(STRIP "${before}" before)
      if(before STREQUAL "" AND (rest MATCHES "^#include \"${header}\"" OR rest MATCHES "^#include \"${base}\""))
        continue()
      endif()
    endif()
  endif()
  string(MAKE_C_IDENTIFIER ${header} id)
  set(source ${check_dir}/${id}.cpp)
  set(text "#include \"${header}\"\n")
  # Rewritten only when it changes, so a configure does not rebuild the check.
  if(EXISTS ${source})
    file(READ ${source} old)
  else()
    set(old "")
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${source} ${text})
  endif()
  list(APPEND check_sources ${source})
endforeach()
add_library(ov_headers_check OBJECT EXCLUDE_FROM_ALL ${check_sources})
set_target_properties(ov_headers_check PROPERTIES UNITY_BUILD OFF)
target_compile_options(ov_headers_check PRIVATE -fsyntax-only ${OSTREVAN_WARNINGS})
# Include paths and definitions of every area (the host headers need SDL's).
target_link_libraries(ov_headers_check PRIVATE ov_all)
add_custom_target(headers-check)
add_dependencies(headers-check ov_headers_check sources-check)
