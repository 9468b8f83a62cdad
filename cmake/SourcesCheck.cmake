# sources-check: compiles every source of the area libraries on its own,
# outside the unity batches, so a source that leans on what an earlier
# source of its batch included is found at once. Only the compiler's front
# end runs (-fsyntax-only: no object is written), with the library's own
# options, definitions, include paths and links. Built on request
# (`--target sources-check`) and by CI.
add_custom_target(sources-check)

# Called at the end of the folder that made <lib> (ostrevan_area defers it
# there), when its links are complete and its imported targets are in scope.
function(ostrevan_sources_check lib)
  get_target_property(sources ${lib} SOURCES)
  get_target_property(links ${lib} LINK_LIBRARIES)
  set(check ${lib}_sources_check)
  add_library(${check} OBJECT EXCLUDE_FROM_ALL ${sources})
  set_target_properties(${check} PROPERTIES UNITY_BUILD OFF)
  target_compile_options(${check} PRIVATE -fsyntax-only
                         $<TARGET_PROPERTY:${lib},COMPILE_OPTIONS>)
  target_compile_definitions(${check} PRIVATE $<TARGET_PROPERTY:${lib},COMPILE_DEFINITIONS>)
  target_include_directories(${check} PRIVATE $<TARGET_PROPERTY:${lib},INCLUDE_DIRECTORIES>)
  if(links)
    target_link_libraries(${check} PRIVATE ${links})
  endif()
  add_dependencies(sources-check ${check})
endfunction()
