# headers-check: compiles every header of src/ on its own, so a header that
# leans on what its includer happened to include before it is found at once
# (unity batches hide such a header). One small source per header, generated
# at configure time; only the compiler's front end runs (-fsyntax-only: no
# object is written). Built on request (`--target headers-check`) and by CI.
file(GLOB_RECURSE ostrevan_headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/src
     ${CMAKE_SOURCE_DIR}/src/*.h)
set(check_dir ${CMAKE_BINARY_DIR}/headers-check)
set(check_sources "")
foreach(header IN LISTS ostrevan_headers)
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
add_dependencies(headers-check ov_headers_check)
