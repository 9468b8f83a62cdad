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
# The portraits are drawn in data/art.
# The renovation pictures are drawn in data/art.
