# The shipped program's link check (cmake/Shipped.cmake) over planted
# projects: a program that links only game libraries passes; a harness or
# test library reached directly, through another library or by a plain file
# name stops the configuration with the chain that reaches it. Run by ctest
# (Shipped.CheckRefusesAHarnessLinkedIntoTheProgram).
set(root ${WORK_DIR}/shipped_check)
file(REMOVE_RECURSE ${root})

function(plant name links expect chain)
  set(project ${root}/${name})
  file(WRITE ${project}/CMakeLists.txt "
cmake_minimum_required(VERSION 3.25)
project(shipped_check_${name} NONE)
include(${CMAKE_CURRENT_LIST_DIR}/MediaFree.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Shipped.cmake)
add_library(game_area INTERFACE)
add_library(game_top INTERFACE)
target_link_libraries(game_top INTERFACE game_area)
add_library(harness_lib INTERFACE)
target_link_libraries(harness_lib INTERFACE game_top)
ostrevan_support(harness_lib)
add_library(middle INTERFACE)
target_link_libraries(middle INTERFACE game_area $<LINK_ONLY:harness_lib>)
add_library(program INTERFACE)
target_link_libraries(program INTERFACE ${links})
ostrevan_shipped(program)
ostrevan_check_shipped()
")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${project} -B ${project}/build
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect STREQUAL "pass" AND NOT rc EQUAL 0)
    message(FATAL_ERROR "${name}: the check refused a program of game libraries only:\n${err}")
  endif()
  if(expect STREQUAL "fail")
    if(rc EQUAL 0)
      message(FATAL_ERROR "${name}: the check let the program link ${links}")
    endif()
    string(REGEX REPLACE "[ \n]+" " " said "${err}")
    if(NOT said MATCHES "${chain}")
      message(FATAL_ERROR "${name}: the refusal does not give the chain ${chain}:\n${err}")
    endif()
  endif()
endfunction()

plant(game "game_top" pass "")
plant(direct "harness_lib" fail "program -> harness_lib")
plant(through "game_top;middle" fail "program -> middle -> harness_lib")
plant(framework "game_top;/usr/lib/libgtest.a" fail "program -> /usr/lib/libgtest.a")
file(REMOVE_RECURSE ${root})
