// The map command window's orders and the turn's phases by their short
// names, for the human input's sources (gplayer*.cpp); not for other
// includers.
#pragma once

#include "model/hex_record.h"
#include "rules/commands/command_rules.h"
#include "rules/mapwin/map_orders.h"

namespace ov::tactics {

using ov::rules::HexClickOrder;
using ov::rules::InputPhaseOrder;
using ov::rules::MarksAction;
using ov::rules::MarksOrder;
using ov::rules::OrderStateNotice;
using ov::rules::OrderStateOrder;
using ov::rules::PrepareAgainOrder;
using ov::rules::PrepareOrder;
using ov::rules::ResetDisplayOrder;
using ov::rules::SelectTroopOrder;
using ov::rules::SpecialChoiceOrder;
using ov::rules::WeaponChoiceOrder;
using ov::rules::WeaponSlotOrder;
namespace turnphase = ov::model::turnphase;
// The map commands' codes, which are also their command letters.
using enum ov::rules::CommandCode;

} // namespace ov::tactics
