# Numbers that have names: a map command's code, a window's child id and a
# sound effect are written by name in src/ (the command codes in
# rules/commands/command_rules.h, the tactical screen's children in
# tactics/standin/tac_child_ids.h, other windows' children in their own
# headers, the sound effects in platform/p_sound_front.h, the side
# controller's input-record kinds and sub-kinds in tactics/screen/gplayer.h).
# Checked when the tree is configured: executeCommand(1.., FindChild(<digit>..,
# HandToChild(<digit>.., p_se_play(<digit>.. and a screen's
# PlaySound(<digit>.. or TacPlaySound(<digit>.. are refused, and so are an
# input record made with a bare kind (Input({<digit>.., PostInput(<digit>..,
# TacInputRecord{<digit>.., TacInputRecord name{<digit>..)
# and a record's kind or sub-kind compared with a bare number
# (e.kind == <digit>.., e.sub != -<digit>..), and a bare command result
# (rules/mapwin/map_orders.h, cmdresult::) handed to the controller
# (SetCommandResult(<digit>.., inputPhase(<digit>.., InputPhaseOrder{<digit>..)
# and a map order or prepared command of a bare code (PrepareOrder{1..,
# PrepareAgainOrder{1.., ExecuteOrder{1.., WeaponSlotOrder{1..,
# prepareCommand(1..), and a bare weapon choice (WeaponChoiceOrder{<digit>..;
# rules/mapwin/map_orders.h, weaponchoice::).
# In the tactical screen's
# sources (tactics/screen/, tactics/player_base.*) the side controller's
# numbers are named too (tacstep::, tacnotice::, orderkind:: and the
# GPlayerBase::k* states): a step set or compared with a bare number
# (step_ = <digit>.., returnState_ == <digit>..), a command of a bare kind
# (command_.kind = <digit>..), a command result set or compared bare
# (result_ == <digit>..; a switch's case labels are left to review), a bare
# notice (Notify(<digit>)), a state set
# or compared bare (SetState(<digit>.., GetState() != <digit>..) and an
# answer table's bare code ({<digit>, &GPlayer::..). There and in the map
# command window (rules/mapwin/), the turn thread (rules/turn/), the battle
# rules (rules/battle/), the command rules (rules/commands/) and the document
# (model/) a turn phase is named too
# (model/hex_record.h, turnphase::): GetPhase() == <digit>.., Phase() != ..,
# phase() != .., a phase variable compared bare (phase == <digit>..) and a
# phase set bare (SetPhase(<digit>..) are refused. Also a script
# (cmake -DOSTREVAN_BARE_ROOT=<dir> -P cmake/BareNumbers.cmake), which the
# check's own test runs over planted trees.
set(OSTREVAN_BARE_NUMBER_FORMS
    "executeCommand\\(1|FindChild\\([0-9]|HandToChild\\([0-9]|p_se_play\\([0-9]|PlaySound\\([0-9]|Input\\(\\{-?[0-9]|TacInputRecord( [A-Za-z_][A-Za-z0-9_]*)?\\{ *-?[0-9]|PostInput\\(-?[0-9]|[ (!]e\\.(kind|sub) [=!<>]=? -?[0-9]|SetCommandResult\\(-?[0-9]|inputPhase\\(-?[0-9]|InputPhaseOrder\\{ *-?[0-9]|(Prepare|PrepareAgain|Execute|WeaponSlot)Order\\{ *1[0-9][0-9]|prepareCommand\\(1[0-9][0-9]|WeaponChoiceOrder\\{ *-?[0-9]")
set(OSTREVAN_BARE_CONTROLLER_FORMS
    "(step_|returnState_) [=!]?= -?[0-9]|command_\\.kind [=!]?= [0-9]|[^A-Za-z_]Notify\\([0-9]+\\)|SetState\\(-?[0-9]|GetState\\(\\) [=!<>]=? -?[0-9]|\\{-?[0-9]+, &GPlayer::|[^A-Za-z_.]result_ [=!<>]?= -?[0-9]")
set(OSTREVAN_BARE_CONTROLLER_FILES "/tactics/screen/[^/]+$|/tactics/player_base\\.[a-z]+$")
set(OSTREVAN_BARE_PHASE_FORMS "[pP]hase\\(\\) (==|!=|<=|>=|<|>) [0-9]|[ (!]phase (==|!=|<=|>=|<|>) [0-9]|SetPhase\\(-?[0-9]")
set(OSTREVAN_BARE_PHASE_FILES "/tactics/screen/[^/]+$|/rules/(mapwin|turn|battle|commands)/[^/]+$|/model/[^/]+$")

function(ostrevan_check_bare_numbers root)
  if(CMAKE_SCRIPT_MODE_FILE)
    file(GLOB_RECURSE sources ${root}/*.cpp ${root}/*.h)
  else()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${root}/*.cpp ${root}/*.h)
  endif()
  set(found "")
  foreach(source IN LISTS sources)
    set(forms "${OSTREVAN_BARE_NUMBER_FORMS}")
    if(source MATCHES "${OSTREVAN_BARE_CONTROLLER_FILES}")
      string(APPEND forms "|${OSTREVAN_BARE_CONTROLLER_FORMS}")
    endif()
    if(source MATCHES "${OSTREVAN_BARE_PHASE_FILES}")
      string(APPEND forms "|${OSTREVAN_BARE_PHASE_FORMS}")
    endif()
    file(STRINGS ${source} lines REGEX "${forms}")
    foreach(line IN LISTS lines)
      string(STRIP "${line}" line)
      string(APPEND found "\n  ${source}: ${line}")
    endforeach()
  endforeach()
  if(found)
    message(FATAL_ERROR "A command code, child id, sound effect, input-record kind, command result, turn phase or side controller's step, notice, order kind or state is a bare number; use its name:${found}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED OSTREVAN_BARE_ROOT)
  ostrevan_check_bare_numbers(${OSTREVAN_BARE_ROOT})
endif()
