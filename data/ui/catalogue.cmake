# The weapon catalogue and the research page: their layouts and the icons of
# the detail panel (66 property icons and the movement kinds 16-19).
foreach(layout 170_kyo_database 171_kyo_databasefilter 525_slg_inf_win_weaponinf 160_weapon_study_list
               163_weapon_study_dialog)
  string(TOUPPER ${layout} upper)
  mnu_layout(${layout}.layout ${upper}.MNU)
endforeach()

# catalogue_icon(<file under UI/ICN/> <qva gen arguments...>)
function(catalogue_icon file)
  set(out ${ui_out}/ICN/${file})
  get_filename_component(dir ${out} DIRECTORY)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND $<TARGET_FILE:qva> gen ${ARGN} ${out}
    DEPENDS qva
    COMMENT "Drawing UI/ICN/${file}" VERBATIM)
  set(ui_outputs ${ui_outputs} ${out} PARENT_SCOPE)
endfunction()

# Property icons: a dial per group of the flags, its hand by the flag's place.
set(catalogue_colours F0C040FF 60C0F0FF F07060FF 80E080FF C080F0FF)
foreach(k RANGE 1 66)
  math(EXPR group "(${k} - 1) / 14")
  math(EXPR hand "(${k} - 1) % 8")
  list(GET catalogue_colours ${group} colour)
  string(LENGTH "${k}" digits)
  if(digits EQUAL 1)
    set(n 00${k})
  else()
    set(n 0${k})
  endif()
  catalogue_icon(WEP_PROPERTY/ICN_WEP_PROP_${n}.QVA dial 40 40 ${hand} 8 ${colour})
endforeach()
# The mount, unit type, boarding class and movement kind 0-15 icons are the
# hangar's (home_hangar.cmake); the catalogue adds the movement kinds past them.
foreach(k RANGE 16 19)
  catalogue_icon(TYPE/ICN_TYPE_MOVE_${k}.QVA frame 40 40 90F090FF 103010E0)
endforeach()
