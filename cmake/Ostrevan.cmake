# Shared build helpers: warnings, sanitizers, area libraries, tests, fuzz targets.

set(OSTREVAN_WARNINGS -Wall -Wextra -Werror)
set(OSTREVAN_LIBRARIES "" CACHE INTERNAL "")

if(OSTREVAN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(OSTREVAN_SANITIZE=1)
endif()

# Fuzz targets see the coverage of the libraries they drive, not just their own file.
if(OSTREVAN_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(OSTREVAN_AREA_FLAGS -fsanitize=fuzzer-no-link)
else()
  set(OSTREVAN_AREA_FLAGS "")
endif()

# Programs load only the shared libraries they use (tools link ov_all).
add_link_options(-Wl,--as-needed)

find_package(Threads REQUIRED)

# ostrevan_area(<target> [DEPS <libs>...])
# One static library from every .cpp under the calling folder.
function(ostrevan_area target)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_compile_options(${target} PRIVATE ${OSTREVAN_WARNINGS} ${OSTREVAN_AREA_FLAGS})
    target_link_libraries(${target} PUBLIC ${A_DEPS} Threads::Threads)
    # Areas call each other in a few places (the lock table, the message
    # emulation); let the linker walk the group more than once.
    set_target_properties(${target} PROPERTIES LINK_INTERFACE_MULTIPLICITY 4)
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${A_DEPS} Threads::Threads)
  endif()
  set(OSTREVAN_LIBRARIES ${OSTREVAN_LIBRARIES} ${target} CACHE INTERNAL "")
endfunction()

# Public link libraries of an area, whatever kind of library it became.
function(ostrevan_area_link target)
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_link_libraries(${target} INTERFACE ${ARGN})
  else()
    target_link_libraries(${target} PUBLIC ${ARGN})
  endif()
endfunction()

# ostrevan_tests(<area-name> <dir>)
# Builds one test program per label from the files of <dir>:
#   *_test.cpp -> label unit, *_itest.cpp -> label integration, *_golden.cpp -> label golden.
function(ostrevan_tests name dir)
  foreach(kind unit integration golden)
    if(kind STREQUAL "unit")
      set(pattern "*_test.cpp")
    elseif(kind STREQUAL "integration")
      set(pattern "*_itest.cpp")
    else()
      set(pattern "*_golden.cpp")
    endif()
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/${pattern})
    if(NOT sources)
      continue()
    endif()
    set(exe test_${name}_${kind})
    add_executable(${exe} ${sources})
    target_compile_options(${exe} PRIVATE ${OSTREVAN_WARNINGS})
    target_link_libraries(${exe} PRIVATE ov_testsupport ov_all GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${exe} PRIVATE
      OSTREVAN_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      OSTREVAN_BINARY_DIR="${CMAKE_BINARY_DIR}")
    if(TARGET demo_data)
      add_dependencies(${exe} demo_data)
    endif()
    gtest_discover_tests(${exe}
      DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
      PROPERTIES LABELS ${kind} ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy")
  endforeach()
endfunction()

# ostrevan_fuzz(<source> [MAX_LEN <bytes>] [SEEDS <folder>...])
# A libFuzzer target with clang and OSTREVAN_FUZZ; otherwise the same entry point
# behind a small driver that runs the files given on the command line.
# Each target runs a few seconds under the fuzz-smoke label, seeded from
# fuzz/corpus/<name>/ when that folder exists and from the SEEDS folders (seeds
# made at build time). MAX_LEN is the largest input it makes: without it
# libFuzzer keeps to its own small default.
function(ostrevan_fuzz source)
  cmake_parse_arguments(F "" "MAX_LEN" "SEEDS" ${ARGN})
  get_filename_component(name ${source} NAME_WE)
  set(exe fuzz_${name})
  if(OSTREVAN_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_executable(${exe} ${source})
    target_compile_options(${exe} PRIVATE -fsanitize=fuzzer ${OSTREVAN_WARNINGS})
    target_link_options(${exe} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${exe} PRIVATE ov_all ov_testsupport)
    set(corpus ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
    set(work ${CMAKE_BINARY_DIR}/fuzz-work/${name})
    file(MAKE_DIRECTORY ${work})
    if(EXISTS ${corpus})
      set(dirs ${work} ${corpus})
    else()
      set(dirs ${work})
    endif()
    list(APPEND dirs ${F_SEEDS})
    set(limits "")
    if(F_MAX_LEN)
      set(limits -max_len=${F_MAX_LEN})
    endif()
    add_test(NAME fuzz_smoke_${name}
             COMMAND ${exe} -max_total_time=5 -rss_limit_mb=2048 -timeout=10 ${limits} ${dirs})
    set_tests_properties(fuzz_smoke_${name} PROPERTIES LABELS fuzz-smoke)
  else()
    add_executable(${exe} ${source} ${CMAKE_SOURCE_DIR}/fuzz/driver/run_files.cpp)
    target_compile_options(${exe} PRIVATE ${OSTREVAN_WARNINGS})
    target_link_libraries(${exe} PRIVATE ov_all ov_testsupport)
  endif()
endfunction()

# ostrevan_tool(<name> [LIBS <extra libs>...])
# A command-line tool from every .cpp of the calling folder.
function(ostrevan_tool name)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_compile_options(${name} PRIVATE ${OSTREVAN_WARNINGS})
  target_link_libraries(${name} PRIVATE ov_all ${T_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endfunction()
