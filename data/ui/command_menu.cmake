# The battle screen's command and system menu and the windows of a
# scenario's end (banners, results) with their pictures.
mnu_layout(502_slg_commandmenu.layout 502_SLG_COMMANDMENU.MNU)
mnu_layout(230_system_menu.layout 230_SYSTEM_MENU.MNU)
mnu_layout(540_vod_win.layout 540_VOD_WIN.MNU)
mnu_layout(540_vod_lose.layout 540_VOD_LOSE.MNU)
mnu_layout(540_vod_pullout.layout 540_VOD_PULLOUT.MNU)
mnu_layout(540_vod_dialog.layout 540_VOD_DIALOG.MNU)
mnu_layout(541_result_total_evaluation.layout 541_RESULT_TOTAL_EVALUATION.MNU)
mnu_layout(542_result_battle_detail.layout 542_RESULT_BATTLE_DETAIL.MNU)
mnu_layout(543_result_battle_change.layout 543_RESULT_BATTLE_CHANGE.MNU)
mnu_layout(541_result_win.layout 541_RESULT_WIN.MNU)
mnu_layout(544_result_dialog.layout 544_RESULT_DIALOG.MNU)
# The game-over screen's notice.
mnu_layout(545_result_gameover.layout 545_RESULT_GAMEOVER.MNU)

# The chart titles (the rank medals are drawn in data/art).
file(MAKE_DIRECTORY ${ui_out}/RESULT)
qva_image(RESULT/SLG_RESULT_CHART_BUILDING_NEW.QVA gradient 320 48 C08040FF 402010FF)
qva_image(RESULT/SLG_RESULT_CHART_TROOPS_NEW.QVA gradient 320 48 40C080FF 104020FF)
qva_image(RESULT/SLG_RESULT_CHART_COST_NEW.QVA gradient 320 48 C0C040FF 404010FF)
qva_image(RESULT/SLG_RESULT_CHART_DESTROY_NEW.QVA gradient 320 48 E04040FF 401010FF)
qva_image(RESULT/SLG_RESULT_CHART_LOST_NEW.QVA gradient 320 48 4080E0FF 102040FF)

# The level-up text that follows a troop's hex.
mnu_layout(531_slg_lvup_eftxt.layout 531_SLG_LVUP_EFTXT.MNU)
