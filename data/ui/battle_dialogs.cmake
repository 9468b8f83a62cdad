# The battle screen's dialogs: the forecast panels and weapon lists, the pack,
# merge, supply, repair and income dialogs, the turn-start banner, and the
# occupation gauge's picture. Included from this folder's CMakeLists.txt.
mnu_layout(532_slg_battle_result.layout 532_SLG_BATTLE_RESULT.MNU)
mnu_layout(530_slg_armsmenu.layout 530_SLG_ARMSMENU.MNU)
mnu_layout(530_slg_armsmenu_r.layout 530_SLG_ARMSMENU_R.MNU)
mnu_layout(551_slg_win_armschange.layout 551_SLG_WIN_ARMSCHANGE.MNU)
mnu_layout(552_slg_win_commandconf.layout 552_SLG_WIN_COMMANDCONF.MNU)
mnu_layout(553_slg_win_chestbopdialog.layout 553_SLG_WIN_CHESTBOPDIALOG.MNU)
mnu_layout(554_slg_win_supplydialog.layout 554_SLG_WIN_SUPPLYDIALOG.MNU)
mnu_layout(555_slg_win_repairdialog.layout 555_SLG_WIN_REPAIRDIALOG.MNU)
mnu_layout(500_slg_start.layout 500_SLG_START.MNU)
mnu_layout(556_slg_win_occupy.layout 556_SLG_WIN_OCCUPY.MNU)

set(occupy_gauge ${OSTREVAN_DATA_ROOT}/IMAGE/SLG/ggOcpy.QVA)
add_custom_command(OUTPUT ${occupy_gauge}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${OSTREVAN_DATA_ROOT}/IMAGE/SLG
  COMMAND $<TARGET_FILE:qva> gen gradient 310 41 E0A030FF 60C0F0FF ${occupy_gauge}
  DEPENDS qva
  COMMENT "Drawing IMAGE/SLG/ggOcpy.QVA" VERBATIM)
list(APPEND ui_outputs ${occupy_gauge})

# The merge and repair dialogs' member pictures by unit-icon number: a framed
# box for the unit and its outline alone, one pair per weapon of the demo
# tables.
set(unit_icon_numbers 2001 2002 2003 2004 2005 2006 2007 2008 2009 2010 2011 2012 2013 2014
    2015 2016 2017 3801 3840 3854 3855 3867 3873 3877 3882 3888 3894 3900 3906 3913 3921
    3927 3943 3944 3950 3951 3955 3956 3957 3958 3959 3960 4001 4002 4003 4004 4005 4006)
foreach(number IN LISTS unit_icon_numbers)
  qva_image(ICN/WEP_SLG/UNIT_0${number}.QVA frame 48 48 90A8C0FF 405868FF)
  qva_image(ICN/WEP_SLG/UNIT_LINE_0${number}.QVA frame 48 48 F0E060FF 00000000)
endforeach()
