# The battle screen's heads-up windows: the HQ map, land, operator, selection
# and command result panels and the real-fight overlay, with their pictures.
# Included from this folder's CMakeLists.txt.
mnu_layout(500_slg_win_hqmap.layout 500_SLG_WIN_HQMAP.MNU)
mnu_layout(500_slg_win_landinf.layout 500_SLG_WIN_LANDINF.MNU)
mnu_layout(501_slg_win_operator.layout 501_SLG_WIN_OPERATOR.MNU)
mnu_layout(501_slg_win_onboard.layout 501_SLG_WIN_ONBOARD.MNU)
mnu_layout(550_slg_win_command.layout 550_SLG_WIN_COMMAND.MNU)
mnu_layout(531_slg_real_fight.layout 531_SLG_REAL_FIGHT.MNU)
mnu_layout(531_slg_critical_eftxt.layout 531_SLG_CRITICAL_EFTXT.MNU)

# The side colours of the gauges.
set(hud_gauge_colours 3050F0FF E03030FF 30C040FF E0D030FF A040E0FF 30D0E0FF F0A030FF E040E0FF)
set(i 0)
foreach(colour IN LISTS hud_gauge_colours)
  qva_image(DEMO/GAUGE_${i}.QVA gradient 256 20 ${colour} 202020FF)
  math(EXPR i "${i} + 1")
endforeach()
# The hex-tip icons 1-53, the command pictures and the operator's portrait.
foreach(n RANGE 1 53)
  string(LENGTH "${n}" len)
  if(len EQUAL 1)
    set(num "00${n}")
  else()
    set(num "0${n}")
  endif()
  qva_image(ICN/HEXTIP/ICN_HEXTIP_${num}.QVA dial 56 56 ${n} 53 80E0A0FF)
endforeach()
# The lands past 53 in the demo land table (drift ice, mud, highway, inlet,
# harbour city, field strip and the plain with the reserve lands, 54-60):
# the same ring in another tone, so that a plain hex has its icon too.
foreach(n RANGE 54 60)
  qva_image(ICN/HEXTIP/ICN_HEXTIP_0${n}.QVA dial 56 56 ${n} 60 A0E0E0FF)
endforeach()
qva_image(SLG_DLOG/SLG_DLOG_INDEX_DESTROY.QVA gradient 160 48 E04020FF 601008FF)
qva_image(SLG_DLOG/SLG_DLOG_INDEX_REPAIR.QVA gradient 160 48 40C060FF 105020FF)
qva_image(SLG_DLOG/SLG_DLOG_INDEX_SUPPLY.QVA gradient 160 48 4080E0FF 102050FF)
qva_image(SLG_DLOG/SLG_DLOG_INDEX_OCCUPY.QVA gradient 160 48 E0C040FF 604010FF)
# The armament icons ICN/ARM/ICN_ARM_001-013 are drawn in data/art.
qva_image(CHARA_OFFICER/OFFICER_000.QVA frame 112 112 E0C060FF 405060FF)

# Pictures outside UI/: the HQ map's frame and the land panel's bars and zoom slider.
function(hud_image file)
  set(out ${OSTREVAN_DATA_ROOT}/${file})
  get_filename_component(dir ${out} DIRECTORY)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND $<TARGET_FILE:qva> gen ${ARGN} ${out}
    DEPENDS qva
    COMMENT "Drawing ${file}" VERBATIM)
  set(ui_outputs ${ui_outputs} ${out} PARENT_SCOPE)
endfunction()
hud_image(IMAGE/SLG/HQFRAME.QVA frame 296 350 8090A0FF 101820FF)
hud_image(IMAGE/SLG/LInfoBarHi.QVA solid 60 12 80C0FFFF)
hud_image(IMAGE/SLG/LInfoBarLow.QVA solid 60 12 60A0E0FF)
hud_image(IMAGE/SLG/LInfoBarLand.QVA solid 60 12 80C060FF)
hud_image(IMAGE/SLG/LInfoBarSea.QVA solid 60 12 4080C0FF)
hud_image(IMAGE/SLG/LInfoBarUnd.QVA solid 60 12 204080FF)
hud_image(IMAGE/SLG/LInfoBarOccupy.QVA solid 60 12 E0C040FF)
hud_image(IMAGE/SLG/LInfoBarEndurance.QVA solid 60 12 E06040FF)
hud_image(IMAGE/SLG/zoom01.QVA gradient 16 64 C0C0C0FF 404040FF)
hud_image(IMAGE/SLG/zoom02.QVA solid 16 16 FFFFFFFF)

# The lists window: the frame with its tabs, the four terrain pages, the
# situation and troops pages and the three mandate pages.
mnu_layout(520_slg_inf_win.layout 520_SLG_INF_WIN.MNU)
mnu_layout(520_slg_inf_landinf.layout 520_SLG_INF_LANDINF.MNU)
mnu_layout(521_slg_inf_landmove.layout 521_SLG_INF_LANDMOVE.MNU)
mnu_layout(522_slg_inf_landavoi.layout 522_SLG_INF_LANDAVOI.MNU)
mnu_layout(523_slg_inf_landtransp.layout 523_SLG_INF_LANDTRANSP.MNU)
mnu_layout(527_slg_inf_win_situation.layout 527_SLG_INF_WIN_SITUATION.MNU)
mnu_layout(528_slg_inf_win_troops.layout 528_SLG_INF_WIN_TROOPS.MNU)
mnu_layout(529_slg_inf_win_mandate_outline.layout 529_SLG_INF_WIN_MANDATE_OUTLINE.MNU)
mnu_layout(529_slg_inf_win_mandateopera.layout 529_SLG_INF_WIN_MANDATEOPERA.MNU)
mnu_layout(529_slg_inf_win_mandate_vod.layout 529_SLG_INF_WIN_MANDATE_VOD.MNU)
mnu_layout(510_slg_unit_detail.layout 510_SLG_UNIT_DETAIL.MNU)
# The unit detail page's armament pack icons 1-4, in the colours of the hangar's packs.
set(detail_pack_colours 50A0E0FF 60C070FF E0C050FF B070E0FF)
foreach(n RANGE 1 4)
  math(EXPR at "${n} - 1")
  list(GET detail_pack_colours ${at} colour)
  qva_image(ICN/ICN_PACK${n}_CSR.QVA frame 48 48 ${colour} 202830FF)
endforeach()
