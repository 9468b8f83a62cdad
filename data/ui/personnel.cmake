# The barracks, medical, renovation and adjutant pages: their layouts and
# pictures (character and officer portraits, the facilities' renovation
# pictures at three stages each, the gauges' track).
foreach(layout 210_kyoten_barrack_officer 210_kyoten_win 211_kyoten_barrack_check 220_kyoten_medical
               150_kyoten_menu_base 150_kyoten_menu_move1 150_kyoten_menu_move2 151_outword_dialog
               151_building 140_kyoten_adjutant_list 141_kyoten_adjutant_dialog)
  string(TOUPPER ${layout} upper)
  mnu_layout(${layout}.layout ${upper}.MNU)
endforeach()

qva_image(KYOTEN/GAUGE_BACK.QVA solid 256 32 203040FF)
qva_image(KYOTEN/PAGE_PANEL.QVA frame 256 128 C0D0E0FF 1C2A38FF)
# Character portraits by portrait number, officers' by theirs.
set(portrait_numbers 001 002 003 004 006 500)
set(portrait_colours D08060FF 60A0D0FF 70C080FF C070C0FF D0C060FF A0A0A0FF)
foreach(i RANGE 0 5)
  list(GET portrait_numbers ${i} number)
  list(GET portrait_colours ${i} colour)
  qva_image(CHARA/CHARA_${number}.QVA frame 128 128 ${colour} 202830FF)
endforeach()
set(officer_colours 002:60C0B0FF 003:D09050FF 004:9080E0FF)
foreach(entry IN LISTS officer_colours)
  string(REPLACE ":" ";" parts ${entry})
  list(GET parts 0 number)
  list(GET parts 1 colour)
  qva_image(CHARA_OFFICER/OFFICER_${number}.QVA frame 128 128 ${colour} 405060FF)
endforeach()
set(renovation_names KKN_AIR KKN_LAND KKN_SEA MNT_AIR MNT_LAND MNT_SEA BARRACK MEDICAL KENKYU)
set(renovation_colours 8890A0FF C0C8D0FF F0E8A0FF)
foreach(name IN LISTS renovation_names)
  foreach(stage 1 2 3)
    math(EXPR at "${stage} - 1")
    list(GET renovation_colours ${at} colour)
    qva_image(KYOTEN/HOMELV/KYO_LVUP_${name}_LV${stage}.QVA checker 256 128 ${colour} 30404CFF ${stage}0)
  endforeach()
endforeach()
