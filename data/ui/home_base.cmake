# The home base: its layouts and pictures (the facilities at three picture
# levels each, the area map and the missions' area pictures).
foreach(layout 101_kyoten_bg 101_kyoten_menu 000_cmn_head 101_kyoten_head 101_kyoten_r_top
               101_kyoten_r_inf 000_cmn_subhead 110_kyoten_s_menu 110_kyoten_r_irai 120_kyoten_r_kunren)
  string(TOUPPER ${layout} upper)
  mnu_layout(${layout}.layout ${upper}.MNU)
endforeach()

# home_picture(<file under UI/KYOTEN/> <qva gen arguments...>)
function(home_picture file)
  set(out ${ui_out}/KYOTEN/${file})
  get_filename_component(dir ${out} DIRECTORY)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND $<TARGET_FILE:qva> gen ${ARGN} ${out}
    DEPENDS qva
    COMMENT "Drawing UI/KYOTEN/${file}" VERBATIM)
  set(ui_outputs ${ui_outputs} ${out} PARENT_SCOPE)
endfunction()

home_picture(BG.QVA gradient 256 256 2C4A3AFF 101C18FF)
home_picture(BTN.QVA frame 320 72 C0D0E0FF 203848E0)
home_picture(HEAD.QVA gradient 256 80 304860FF 101820FF)
home_picture(TAB.QVA frame 220 60 D0C080FF 302818E0)
home_picture(ROW.QVA frame 420 64 A0B0C0FF 182838E0)
home_picture(SIDE.QVA solid 40 40 E05040FF)
home_picture(MAPFRAME.QVA solid 16 16 000000FF)
home_picture(AREA/AREA_MAP.QVA checker 880 560 3C5A44FF 4A6A52FF 40)
home_picture(AREA/KYOTEN_PIC_AREA001.QVA frame 160 120 F0E060FF 806020FF)
home_picture(AREA/KYOTEN_PIC_AREA002.QVA frame 160 120 60C0F0FF 205080FF)
home_picture(AREA/KYOTEN_PIC_AREA003.QVA frame 160 120 F07080FF 802030FF)
set(home_facilities KKN_AIR KKN_LAND KKN_SEA MNT_AIR MNT_LAND MNT_SEA BARRACK MEDICAL KENKYU)
set(home_facility_numbers 07 11 08 06 10 09 03 02 04)
set(home_level_colours 8890A0FF C0C8D0FF F0E8A0FF)
foreach(i RANGE 0 8)
  list(GET home_facilities ${i} name)
  list(GET home_facility_numbers ${i} number)
  foreach(level 1 2 3)
    math(EXPR at "${level} - 1")
    list(GET home_level_colours ${at} colour)
    home_picture(HOMELV/KYO_BG_${number}_${name}_LV${level}.QVA frame 260 200 ${colour} 30404CFF)
  endforeach()
endforeach()
