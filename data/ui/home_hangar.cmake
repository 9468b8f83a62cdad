# The hangar pages: the purchase page's layouts (brokers, weapon list,
# quantity panel, confirmation), the unit list with its detail panel and its
# confirmation, and their pictures: brokers' portraits, weapon pictures, the
# type, boarding, movement, cargo and armament icons and the panels' parts.
foreach(layout 180_kyoten_weapon_broker 181_kyoten_weapon_buy_inf 182_kyoten_weaponpurchase
               183_kyoten_weaponpurchase_dialog 130_kyoten_unitlist 132_kyoten_cheackdialog)
  string(TOUPPER ${layout} upper)
  mnu_layout(${layout}.layout ${upper}.MNU)
endforeach()

# hangar_picture(<file under UI/> <qva gen arguments...>)
function(hangar_picture file)
  set(out ${ui_out}/${file})
  get_filename_component(dir ${out} DIRECTORY)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND $<TARGET_FILE:qva> gen ${ARGN} ${out}
    DEPENDS qva
    COMMENT "Drawing UI/${file}" VERBATIM)
  set(ui_outputs ${ui_outputs} ${out} PARENT_SCOPE)
endfunction()

set(hangar_colours E06050FF 50A0E0FF 60C070FF E0C050FF B070E0FF 50D0D0FF E090B0FF A0A0A0FF)
# hangar_colour(<out variable> <index>): one of eight colours by index.
function(hangar_colour out index)
  math(EXPR at "${index} % 8")
  list(GET hangar_colours ${at} colour)
  set(${out} ${colour} PARENT_SCOPE)
endfunction()

# The panels' parts.
hangar_picture(KYOTEN/HANGAR/PANEL.QVA frame 280 340 A0B0C0FF 182838FF)
hangar_picture(KYOTEN/HANGAR/CSR.QVA frame 292 352 FFD040FF 00000000)
hangar_picture(KYOTEN/HANGAR/COVER.QVA solid 280 340 101418FF)
hangar_picture(KYOTEN/HANGAR/NOPIC.QVA solid 200 240 00000000)
hangar_picture(KYOTEN/HANGAR/NOICN.QVA solid 56 56 00000000)
hangar_picture(KYOTEN/HANGAR/NOWEP.QVA solid 400 240 00000000)
hangar_picture(KYOTEN/HANGAR/NOCHARA.QVA solid 120 160 00000000)
# The quantity arrows, drawn from SVG sources.
svg_picture(${ui_out}/KYOTEN/HANGAR/ARW_L.QVA ui/arrow_left.svg ui_outputs)
svg_picture(${ui_out}/KYOTEN/HANGAR/ARW_R.QVA ui/arrow_right.svg ui_outputs)
hangar_picture(KYOTEN/HANGAR/SETCSR.QVA frame 700 96 FFD040FF 00000000)
hangar_picture(KYOTEN/HANGAR/SETROW.QVA frame 700 96 506070FF 10202880)
hangar_picture(KYOTEN/HANGAR/DIALOG.QVA frame 1160 640 C0D0E0FF 101820FF)
hangar_picture(KYOTEN/HANGAR/CONFIRM.QVA frame 760 320 F0E060FF 101820FF)
hangar_picture(KYOTEN/HANGAR/MARK.QVA solid 24 24 F05040FF)
hangar_picture(KYOTEN/HANGAR/SET_CUR.QVA frame 56 40 F0E060FF 806020FF)
hangar_picture(KYOTEN/HANGAR/SET_PEND.QVA frame 56 40 60C0F0FF 205080FF)
hangar_picture(KYOTEN/HANGAR/SET_OK.QVA frame 56 40 A0A0A0FF 404040FF)
foreach(i RANGE 1 4)
  hangar_colour(colour ${i})
  hangar_picture(KYOTEN/HANGAR/PACK${i}.QVA frame 56 56 ${colour} 202830FF)
endforeach()

# The brokers' portraits and the weapon pictures are drawn in data/art.

# Icons: unit types 0-47, boarding classes 1-8, movement kinds 0-15 and
# cargo classes 1-8 (the armament icons are the battle screen's).
foreach(n RANGE 0 47)
  hangar_colour(colour ${n})
  string(LENGTH "${n}" digits)
  set(nn ${n})
  if(digits EQUAL 1)
    set(nn 0${n})
  endif()
  hangar_picture(ICN/TYPE/ICN_TYPE_ARM_${nn}.QVA frame 56 56 ${colour} 182028FF)
  if(n LESS 16)
    hangar_picture(ICN/TYPE/ICN_TYPE_MOVE_${nn}.QVA dial 56 56 ${n} 16 ${colour})
  endif()
  if(n GREATER 0 AND n LESS 9)
    hangar_picture(ICN/TYPE/ICN_TYPE_BOARD_${nn}.QVA solid 56 56 ${colour})
    hangar_picture(ICN/WEP_MOUNT/ICN_WEP_MOUNT_0${nn}.QVA frame 56 56 ${colour} 000000FF)
  endif()
endforeach()
