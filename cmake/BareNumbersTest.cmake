# The bare-number check over planted trees: a tree that names its numbers
# passes; each bare form, in a source or a header, fails and is reported
# with its file. Run by ctest (BareNumbers.CheckRefusesPlantedBareCodes).
set(check ${CMAKE_CURRENT_LIST_DIR}/BareNumbers.cmake)
set(root ${WORK_DIR}/bare_numbers)
file(REMOVE_RECURSE ${root})

# file: the path below the planted tree's area/ (tactics/screen/x.cpp holds
# the side controller's forms too).
function(plant name file text expect)
  set(tree ${root}/${name})
  file(WRITE ${tree}/area/${file} "${text}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DOSTREVAN_BARE_ROOT=${tree} -P ${check}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect STREQUAL "pass" AND NOT rc EQUAL 0)
    message(FATAL_ERROR "${name}: the check refused a tree without bare numbers:\n${err}")
  endif()
  if(expect STREQUAL "fail")
    if(rc EQUAL 0)
      message(FATAL_ERROR "${name}: the check let a bare number through: ${text}")
    endif()
    if(NOT err MATCHES "area/${file}")
      message(FATAL_ERROR "${name}: the refusal does not name the file:\n${err}")
    endif()
  endif()
endfunction()

plant(named a.cpp [[
executeCommand(CMD_MOVE, 0, 0);
executeCommand(code, 1, 2);
FindChild(tacchild::MAP);
FindChild(id);
p_se_play(se::DECIDE, 0);
p_se_play(effect, 0);
PlaySound(se::MENU_OPEN);
TacPlaySound(number);
HandToChild(tacchild::SUPPLY, message, a, b, ev);
p->Input({tacinput::HEX_CLICK, col, row, tacinput::PLAIN});
p->Input({code, 0, 0, tacinput::FOCUS});
PostInput(tacinput::RESULT);
rec = TacInputRecord{tacinput::HEX_CURSOR, col, row, tacinput::PLAIN};
TacInputRecord answer{tacinput::DIALOG_ANSWER, 0, 0, tacinput::CONFIRMED};
TacInputRecord record{};
if (e.kind == tacinput::UNIT_CHOSEN && e.sub == tacinput::INFO)
if (command_.kind == 0 || other.kind == 2)]] pass)
plant(command a.cpp "    executeCommand(115, a, b);" fail)
plant(child a.cpp "    if (AWindow* w = FindChild(7))" fail)
plant(sound a.cpp "    p_se_play(2, 0);" fail)
plant(screen_sound a.cpp "        PlaySound(305);" fail)
plant(tac_sound a.cpp "    TacPlaySound(12);" fail)
plant(handed a.cpp "    HandToChild(7, message, a, b, ev);" fail)
plant(input_kind a.cpp "    p->Input({33, 0, 0, 0});" fail)
plant(made_input a.cpp "    rec = ok ? TacInputRecord{5, col, row, 0} : TacInputRecord{tacinput::RESULT};" fail)
plant(made_input_else a.cpp "    rec = ok ? TacInputRecord{tacinput::HEX_CURSOR} : TacInputRecord{1, -1, -1, 0};" fail)
plant(named_input a.cpp "    TacInputRecord answer{-1, -1, -1, -1};" fail)
plant(posted_input a.cpp "        s.PostInput(1);" fail)
plant(kind_compared a.cpp "    if (e.kind == 4 && step_ == 3) {" fail)
plant(sub_compared a.cpp "    } else if (e.sub != -2) {" fail)
plant(controller_named tactics/screen/gplayer.cpp [[
step_ = tacstep::NONE;
if (step_ == tacstep::ATTACK && returnState_ == kEndOfCommand)
command_.kind = orderkind::END;
Notify(tacnotice::UNIT_SELECTED);
SetState(kAwaitResult);
if (p->GetState() != GPlayerBase::kIdle)
{tacstep::OCCUPY, &GPlayer::AnswerPrepared},
{ANSWER_ATTACK, &GPlayer::AnswerAttack},]] pass)
plant(phase_named rules/mapwin/map_win.cpp [[
if (phase == turnphase::PRODUCTION && rules_->isWaitingForUi())
if (doc.turn().phase().GetPhase() == ov::model::turnphase::COMMANDS)
return MapOrderMessage{o.phase == 8 ? a : b, 0, 0};
    int phase = 2;]] pass)
plant(phase_compared rules/mapwin/map_win.cpp "    else if (phase == 5)" fail)
plant(phase_read tactics/screen/tactics_screen.cpp "    return !(doc_->turn().phase().GetPhase() == 5 && x);" fail)
plant(port_phase tactics/screen/gplayer_placement.cpp "    if (port_->Phase() == 6) {" fail)
plant(phase_either tactics/screen/gplayer.cpp "    if (side && (phase == 5 || phase == 6))" fail)
# Elsewhere these names mean other things and stay free.
plant(controller_forms_elsewhere ui/dialog.cpp [[
step_ = 0;
mgr->Notify(6, sound, 0);
if (record.GetState() != 0)
if (doc.turn().phase().GetPhase() == 5)]] pass)
plant(step_set tactics/screen/gplayer.cpp "    step_ = 27;" fail)
plant(step_compared tactics/screen/gplayer_targets.cpp "    if (step_ == 9 && !repeat_)" fail)
plant(return_state tactics/screen/gplayer.cpp "        returnState_ = 5;" fail)
plant(command_kind tactics/screen/gplayer.cpp "    command_.kind = 2;" fail)
plant(notice tactics/screen/gplayer.cpp "        Notify(23);" fail)
plant(state_set tactics/screen/tactics_messages.cpp "        p->SetState(2);" fail)
plant(state_compared tactics/screen/tactics_screen.cpp "    if (!p || (p->GetState() != 0))" fail)
plant(answer_table tactics/screen/gplayer.cpp "        {13, &GPlayer::AnswerPrepared}," fail)
plant(base_state tactics/player_base.cpp "        SetState(0);" fail)
plant(result_named tactics/screen/gplayer.cpp [[
if (result_ == cmdresult::CHOOSE)
result_ = cmdresult::NONE;
p->SetCommandResult(cmdresult::DEPLOYMENT);
PostAnswer(InputPhaseOrder{cmdresult::PLACEMENT}, ANSWER_IDLE_CLICK);
inputPhase(cmdresult::TROOP, 1);
inputPhase(o.phase, 1);]] pass)
plant(result_set tactics/screen/gplayer.cpp "        result_ = 9;" fail)
plant(result_compared tactics/screen/gplayer.cpp "    if (GetState() == kAwaitResult && result_ == 9)" fail)
plant(result_handed tactics/screen/tactics_hud.cpp "                p->SetCommandResult(0);" fail)
plant(result_sent rules/mapwin/map_win_orders.cpp "    inputPhase(3, 1);" fail)
plant(result_sent_first rules/mapwin/map_win.cpp "        inputPhase(6, 0);" fail)
plant(result_order tactics/screen/gplayer_targets.cpp "            PostAnswer(InputPhaseOrder{8}, ANSWER_IDLE_CLICK);" fail)
plant(result_elsewhere app/save_load_window.cpp "    result_ = 0;" pass)
plant(code_named tactics/screen/gplayer.cpp [[
PostAnswer(PrepareOrder{CMD_OCCUPY}, tacstep::OCCUPY);
Send(PrepareAgainOrder{CMD_DESTROY, e.kind - tacinput::WEAPON_SLOT_0});
Send(WeaponSlotOrder{CMD_ATTACK});
prepareCommand(slot >= 0 && slot <= 4 ? CMD_ATTACK + slot : CMD_ATTACK);
Send(WeaponChoiceOrder{weaponchoice::WEAPON_WINDOW});
Send(WeaponChoiceOrder{v});]] pass)
plant(prepare_code tactics/screen/gplayer.cpp "        PostAnswer(PrepareOrder{120}, ANSWER_ROUTE_CANCELLED);" fail)
plant(prepare_again_code tactics/screen/gplayer_targets.cpp "    Send(PrepareAgainOrder{103, slot});" fail)
plant(weapon_slot_code tactics/screen/gplayer_targets.cpp "    Send(WeaponSlotOrder{101});" fail)
plant(prepared_command rules/mapwin/map_win.cpp "        prepareCommand(116);" fail)
plant(weapon_choice tactics/screen/gplayer.cpp "        Send(WeaponChoiceOrder{10});" fail)
plant(weapon_choice_placed tactics/screen/gplayer_placement.cpp "        Send(WeaponChoiceOrder{ 1 });" fail)
plant(phase_set rules/turn/game_main_thread.cpp "        ph.SetPhase(6);" fail)
plant(phase_turn rules/turn/victory.cpp "    if (phase == 5 || phase == 6)" fail)
plant(phase_battle rules/battle/missiles.cpp "    if (doc.turn().phase().GetPhase() != 5)" fail)
plant(phase_model model/save_game.cpp "    if (img.phase.GetPhase() > 7)" fail)
plant(phase_rules_read rules/mapwin/map_win.cpp "    if (rules_->phase() != 5 || side < 0)" fail)
plant(phase_commands rules/commands/command_rules.cpp "    return !afterMove && doc.turn().phase().GetPhase() == 5 &&" fail)
plant(phase_set_named model/scenario_setup.cpp "    p.SetPhase(turnphase::MISSILES);" pass)
plant(header b.h "inline void f() { p_se_play(305, 0); }" fail)
file(REMOVE_RECURSE ${root})
