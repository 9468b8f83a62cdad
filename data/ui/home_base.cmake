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
home_picture(BTN.QVA frame 320 72 C0D0E0FF 203848FF)
home_picture(HEAD.QVA gradient 256 80 304860FF 101820FF)
home_picture(TAB.QVA frame 220 60 D0C080FF 302818FF)
# The lit tab of the group shown, the frame of the tab under the pointer,
# the lit menu button and the mark of the menu cursor's button.
home_picture(TAB_ON.QVA frame 220 60 F8E8A8FF 7A5A20FF)
home_picture(TAB_HOVER.QVA frame 220 60 FFFFFFFF 00000000)
home_picture(BTN_ON.QVA frame 320 72 FFFFFFFF 3A6A8CFF)
home_picture(SEL_MARK.QVA solid 10 56 F0C850FF)
# The mark at the cursor row of the request list where the link line starts.
home_picture(LINK_MARK.QVA frame 16 16 FFFFFFFF 8AB8D8FF)
home_picture(ROW.QVA frame 420 64 A0B0C0FF 182838FF)
home_picture(MAPFRAME.QVA solid 16 16 000000FF)
# The area pictures, the facilities' pictures and the side mark are drawn in data/art.
