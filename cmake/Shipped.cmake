# The program a player starts links no harness.
#
# The tools', tests' and benchmarks' support libraries (the harness area
# src/harness/, ov_harness_core and ov_harness, and the tests' own
# ov_testsupport_core and ov_testsupport) are marked with
# ostrevan_support(); the program with ostrevan_shipped().
# ostrevan_check_shipped() walks every shipped target's links at the end of
# configuration and stops the configuration with the chain that reaches a
# support library or the test framework. The walk is the media-free check's
# (cmake/MediaFree.cmake).

# The test framework, by target and by plain library name or path.
set(OSTREVAN_TEST_FRAMEWORK_NAMES "(^|[/ ]|-l|lib)(gtest|gtest_main|gmock|gmock_main|benchmark)([.]|$)")

# ostrevan_support(<targets>...): marks targets as tools', tests' or benchmarks' support.
function(ostrevan_support)
  foreach(t IN LISTS ARGN)
    set_property(GLOBAL APPEND PROPERTY OSTREVAN_SUPPORT_TARGETS ${t})
  endforeach()
endfunction()

# ostrevan_shipped(<targets>...): marks targets as shipped to players.
function(ostrevan_shipped)
  foreach(t IN LISTS ARGN)
    set_property(GLOBAL APPEND PROPERTY OSTREVAN_SHIPPED_TARGETS ${t})
  endforeach()
endfunction()

function(ostrevan_check_shipped)
  get_property(shipped GLOBAL PROPERTY OSTREVAN_SHIPPED_TARGETS)
  get_property(ov_support_and_tests GLOBAL PROPERTY OSTREVAN_SUPPORT_TARGETS)
  list(APPEND ov_support_and_tests GTest::gtest GTest::gtest_main GTest::gmock GTest::gmock_main
       GTest::GTest GTest::Main benchmark::benchmark benchmark::benchmark_main)
  foreach(t IN LISTS shipped)
    _ostrevan_link_chain(${t} chain ov_support_and_tests "${OSTREVAN_TEST_FRAMEWORK_NAMES}")
    if(chain)
      message(FATAL_ERROR "${t} is shipped to players but links a harness or test library: ${chain}")
    endif()
  endforeach()
endfunction()
