# Shared build helpers: warnings, sanitizers, area libraries, tests, fuzz targets.

# Warnings turn into errors in the presets (CI and developers); a plain
# `cmake` build of a user with another compiler still builds.
set(OSTREVAN_WARNINGS -Wall -Wextra)
if(OSTREVAN_WERROR)
  list(APPEND OSTREVAN_WARNINGS -Werror)
endif()
# Unity builds: each target compiles its sources in batches of
# OSTREVAN_UNITY_BATCH files, one compiler run per batch (the presets turn it
# on; it roughly halves a build from scratch). A file-local name (anonymous
# namespace, static) must then be unique within its target.
if(OSTREVAN_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${OSTREVAN_UNITY_BATCH})
  # gcc exempts only the main file from this warning, and in a batch no
  # source is the main file.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND OSTREVAN_WARNINGS -Wno-subobject-linkage)
  endif()
endif()

# Seconds a test may run unless its suite declares more. The sanitizers run
# whole games several times slower, and they run one step at a time with the
# frames that draw them: a campaign walk from the title takes 50-100 s under
# ASan on two cores, close to the plain builds' limit.
if(OSTREVAN_TSAN OR OSTREVAN_SANITIZE)
  set(OSTREVAN_TEST_TIMEOUT 300)
else()
  set(OSTREVAN_TEST_TIMEOUT 120)
endif()
set(OSTREVAN_LIBRARIES "" CACHE INTERNAL "")

if(OSTREVAN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(OSTREVAN_SANITIZE=1)
endif()
if(OSTREVAN_TSAN)
  if(OSTREVAN_SANITIZE)
    message(FATAL_ERROR "OSTREVAN_TSAN and OSTREVAN_SANITIZE exclude each other")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# Fuzz targets see the coverage of the libraries they drive, not just their own file.
if(OSTREVAN_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(OSTREVAN_AREA_FLAGS -fsanitize=fuzzer-no-link)
else()
  set(OSTREVAN_AREA_FLAGS "")
endif()

# Programs load only the shared libraries they use (tools link ov_all).
add_link_options(-Wl,--as-needed)
# lld when at hand (scripts/install-deps.sh installs it): every program links
# the whole game with its debug information, and lld takes about a quarter of
# the default linker's CPU time for it (2.2 -> 0.45 s a test program under the
# thread checker, 1.7 -> 0.65 s in the optimised build).
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld OSTREVAN_HAS_LLD)
if(OSTREVAN_HAS_LLD)
  add_link_options(-fuse-ld=lld)
endif()

find_package(Threads REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/SourcesCheck.cmake)

# The demo art's SVG sources (data/art/) are drawn by the art tools and the
# art tests with librsvg; the game itself never links it.
find_package(PkgConfig REQUIRED)
pkg_check_modules(OV_RSVG REQUIRED IMPORTED_TARGET librsvg-2.0 cairo)

# ostrevan_area(<target> [SUPPORT] [DIRS <subfolders>...] [DEPS <libs>...])
# One static library from every .cpp under the calling folder, or under the
# given subfolders of it only (a folder that builds two libraries). A SUPPORT
# library is the tools', tests' and benchmarks' own (src/harness/): ov_all
# leaves it out, and the program may not link it (cmake/Shipped.cmake).
function(ostrevan_area target)
  cmake_parse_arguments(A "SUPPORT" "" "DIRS;DEPS" ${ARGN})
  set(roots ${CMAKE_CURRENT_SOURCE_DIR})
  if(A_DIRS)
    list(TRANSFORM A_DIRS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE roots)
  endif()
  set(sources "")
  foreach(root IN LISTS roots)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${root}/*.cpp ${root}/*.c)
    list(APPEND sources ${found})
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_compile_options(${target} PRIVATE ${OSTREVAN_WARNINGS} ${OSTREVAN_AREA_FLAGS})
    target_link_libraries(${target} PUBLIC ${A_DEPS} Threads::Threads)
    # Areas call each other in a few places (the lock table, the message
    # emulation); let the linker walk the group more than once.
    set_target_properties(${target} PROPERTIES LINK_INTERFACE_MULTIPLICITY 4)
    # (a deferred call reads its variables when it runs: pass the name as text)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL ostrevan_sources_check ${target})")
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${A_DEPS} Threads::Threads)
  endif()
  if(A_SUPPORT)
    ostrevan_support(${target})
  else()
    set(OSTREVAN_LIBRARIES ${OSTREVAN_LIBRARIES} ${target} CACHE INTERNAL "")
  endif()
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

# ostrevan_threading_suites(<out-var> <sources>...)
# A GoogleTest filter naming the suites of the files among <sources> that
# start threads, or empty. Read at configure time: a file that starts its
# first thread is seen at the next configure.
# The files among <sources> that start threads, and the other files with
# tests of their suites, go to <files-var> when given.
function(ostrevan_threading_suites out)
  cmake_parse_arguments(S "" "FILES" "" ${ARGN})
  set(filter "")
  set(files "")
  foreach(src IN LISTS S_UNPARSED_ARGUMENTS)
    file(READ ${src} text)
    if(NOT text MATCHES "std::thread|std::async|std::jthread|StartNamedThread|CreateThread")
      continue()
    endif()
    list(APPEND files ${src})
    string(REGEX MATCHALL "TEST(_F|_P)?\\(([A-Za-z0-9_]+)," found "${text}")
    foreach(t IN LISTS found)
      string(REGEX REPLACE "TEST(_F|_P)?\\(([A-Za-z0-9_]+)," "\\2" suite "${t}")
      # Parameterised suites are named <instantiation>/<suite>.
      list(APPEND filter "${suite}.*" "*/${suite}.*")
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES filter)
  # A suite's tests in other files (a shared fixture) are selected by the
  # filter as well: their files go with the thread-starting ones.
  if(S_FILES AND filter)
    foreach(src IN LISTS S_UNPARSED_ARGUMENTS)
      if(src IN_LIST files)
        continue()
      endif()
      file(READ ${src} text)
      string(REGEX MATCHALL "TEST(_F|_P)?\\(([A-Za-z0-9_]+)," found "${text}")
      foreach(t IN LISTS found)
        string(REGEX REPLACE "TEST(_F|_P)?\\(([A-Za-z0-9_]+)," "\\2" suite "${t}")
        if("${suite}.*" IN_LIST filter)
          list(APPEND files ${src})
          break()
        endif()
      endforeach()
    endforeach()
  endif()
  list(JOIN filter ":" filter)
  set(${out} "${filter}" PARENT_SCOPE)
  if(S_FILES)
    set(${S_FILES} "${files}" PARENT_SCOPE)
  endif()
endfunction()

# ostrevan_label_wanted(<out-var> <label>): whether the build's stage runs
# tests of <label>: OSTREVAN_TEST_LABELS is empty (every label) or a ctest
# label regular expression that matches it.
function(ostrevan_label_wanted out label)
  if(OSTREVAN_TEST_LABELS STREQUAL "" OR label MATCHES "${OSTREVAN_TEST_LABELS}")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# ostrevan_tests(<area-name> <dir> [CORE] [TIMEOUT <seconds>])
# Builds one test program per label from the files of <dir>:
#   *_test.cpp -> label unit, *_itest.cpp -> label integration, *_golden.cpp -> label golden,
# leaving out those whose label the stage does not run (OSTREVAN_TEST_LABELS):
# for a stage that runs label threading but not unit, a unit program is built
# from the files of its threading suites only, and only those suites registered.
# Each test may run OSTREVAN_TEST_TIMEOUT seconds, or TIMEOUT when given.
# CORE programs test the game core and link only it (ov_game_core), never a
# media library; the others link every area.
function(ostrevan_tests name dir)
  cmake_parse_arguments(T "CORE" "TIMEOUT" "" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT ${OSTREVAN_TEST_TIMEOUT})
  endif()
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
    # Only the programs whose tests the build's stage runs (see
    # OSTREVAN_TEST_LABELS in the top CMakeLists.txt).
    ostrevan_threading_suites(threaded ${sources} FILES threaded_sources)
    set(register_rest TRUE)
    ostrevan_label_wanted(rest_wanted ${kind})
    ostrevan_label_wanted(threading_wanted unit-threading)
    if(NOT rest_wanted)
      if(kind STREQUAL "unit" AND threaded AND threading_wanted)
        # Only the files of the threading suites.
        set(register_rest FALSE)
        set(sources ${threaded_sources})
      else()
        continue()
      endif()
    endif()
    set(exe test_${name}_${kind})
    add_executable(${exe} ${sources})
    target_compile_options(${exe} PRIVATE ${OSTREVAN_WARNINGS})
    if(T_CORE)
      target_link_libraries(${exe} PRIVATE ov_testsupport_core ov_game_core GTest::gtest GTest::gmock GTest::gtest_main)
      ostrevan_media_free(${exe})
    else()
      target_link_libraries(${exe} PRIVATE ov_testsupport ov_all GTest::gtest GTest::gmock GTest::gtest_main)
    endif()
    target_compile_definitions(${exe} PRIVATE
      OSTREVAN_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      OSTREVAN_BINARY_DIR="${CMAKE_BINARY_DIR}")
    if(TARGET demo_data)
      add_dependencies(${exe} demo_data)
    endif()
    # OSTREVAN_DIALOG_DEFAULTS: a dialog that would wait for a person answers its
    # default at once (host/window/dialogs.h), also where a display is at hand.
    set(env "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;OSTREVAN_DIALOG_DEFAULTS=1")
    if(kind STREQUAL "unit" AND threaded)
      # Suites of files that start threads are labelled unit-threading,
      # which `-L unit` and `-L threading` both select (the ThreadSanitizer
      # preset runs them). One label: discovered tests take no label list.
      gtest_discover_tests(${exe}
        DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
        TEST_FILTER "${threaded}"
        PROPERTIES LABELS unit-threading TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${env}")
      set(others "-${threaded}")
    else()
      set(others "*")
    endif()
    if(NOT register_rest)
      continue()
    endif()
    gtest_discover_tests(${exe}
      DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
      TEST_FILTER "${others}"
      PROPERTIES LABELS ${kind} TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${env}")
  endforeach()
endfunction()

# ostrevan_fuzz(<source> [MAX_LEN <bytes>] [SEEDS <folder>...])
# A libFuzzer target with clang and OSTREVAN_FUZZ; otherwise the same entry point
# behind a small driver that runs the files given on the command line (built
# by the target fuzz_replay).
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
    set_tests_properties(fuzz_smoke_${name} PROPERTIES LABELS fuzz-smoke TIMEOUT 60)
  else()
    # Replay programs are built on request only (`cmake --build <dir>
    # --target fuzz_replay`): no test runs them, and they would only add to
    # every build. The driver is compiled once for all of them.
    if(NOT TARGET ov_fuzz_driver)
      add_library(ov_fuzz_driver OBJECT EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/fuzz/driver/run_files.cpp)
      target_compile_options(ov_fuzz_driver PRIVATE ${OSTREVAN_WARNINGS})
      add_custom_target(fuzz_replay)
    endif()
    add_executable(${exe} EXCLUDE_FROM_ALL ${source} $<TARGET_OBJECTS:ov_fuzz_driver>)
    target_compile_options(${exe} PRIVATE ${OSTREVAN_WARNINGS})
    target_link_libraries(${exe} PRIVATE ov_all ov_testsupport)
    add_dependencies(fuzz_replay ${exe})
  endif()
endfunction()

# ostrevan_tool(<name> [CORE] [LIBS <extra libs>...])
# A command-line tool from every .cpp of the calling folder, with the
# harnesses (src/harness/). A CORE tool links only the game core
# (ov_game_core) and the harness's media-free part, never a media library.
function(ostrevan_tool name)
  cmake_parse_arguments(T "CORE" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_compile_options(${name} PRIVATE ${OSTREVAN_WARNINGS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tools)
  if(T_CORE)
    target_link_libraries(${name} PRIVATE ov_harness_core ov_game_core ${T_LIBS})
    ostrevan_media_free(${name})
  else()
    target_link_libraries(${name} PRIVATE ov_harness ov_all ${T_LIBS})
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endfunction()

# ostrevan_check_unique_names(<root>): no two sources or headers under <root>
# share a file name, so a name in a log line, a debugger's list or a search
# names one file. Checked when the tree is configured.
function(ostrevan_check_unique_names root)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${root}/*.h ${root}/*.cpp ${root}/*.c)
  foreach(f IN LISTS files)
    get_filename_component(name ${f} NAME)
    string(MAKE_C_IDENTIFIER "${name}" key)
    if(DEFINED first_${key})
      message(FATAL_ERROR "two files under ${root} are named ${name}: ${first_${key}} and ${f}")
    endif()
    set(first_${key} ${f})
  endforeach()
endfunction()
