// The game's rule options by name. The document keeps them as a 78-byte
// block (byte 0 the rule class, byte n + 1 option n); the rule class files
// name options 0-51 by key, options 52-62 are the extension settings read as
// factors, and 63-76 belong to the home base's investment settings. Every
// name keeps the option's number, so a rule class file, a saved block or an
// `--option N=V` of the tools maps onto it at a glance.
//
// The rules read an option through RuleOption(doc, option) (rules/framework/doc_adapter.h),
// which takes only these names; the document's own getRuleOption(n) also
// serves the screens that walk the block by number.
#pragma once

namespace ov::model {

enum RuleOptionId : int
{
    kOption0SidesPublic = 0,            // side information made public (no rule reads it)
    kOption1Production = 1,             // production exists
    kOption2ProductionDistance = 2,     // read raw: 1 = producing hexes within 8 rings of a capital
    kOption3MarketPrice = 3,            // the price level follows the side's spending
    kOption4ProductionCount = 4,        // production takes turns
    kOption5InitialProduction = 5,      // with option 4, turn-1 production starts at 1
    kOption6ProductionLimit = 6,        // production counted against the side's limit
    kOption7SupplyCostsFunds = 7,       // ammunition and supplies cost funds
    kOption8SupplyLines = 8,            // always reads off
    kOption9RandomSidePhases = 9,       // the side order of each turn is drawn
    kOption10SameSideTwice = 10,        // with option 9, a side may play twice in a row
    kOption11AlliedProduction = 11,     // production at friendly sides' bases
    kOption12AlliedReplenish = 12,      // friendly bases replenish members
    kOption13AlliedRepair = 13,         // friendly bases repair
    kOption14AlliedRearm = 14,          // friendly bases rearm
    kOption15AttackAllies = 15,         // friendly troops and bases may be attacked
    kOption16DayNight = 16,             // night turns exist
    kOption17Stowing = 17,              // troops are stowed in bases
    kOption18CapitalNeighbours = 18,    // production on hexes next to the capital
    kOption19AnyOwnerBoarding = 19,     // bases take troops in whatever their owner
    kOption20OccupationDurability = 20, // bases have an occupation durability
    kOption21Bombing = 21,              // demolition and bombing
    kOption22DestroyCapitals = 22,      // capitals may be bombed
    kOption23RuinsKeepOwner = 23,       // read raw: a destroyed base keeps its owner
    kOption24Strengthen = 24,           // command 106 exists
    kOption25CapitalTakesBases = 25,    // read raw: a taken capital passes the side's bases on
    kOption26MissilePhase = 26,         // always reads off
    kOption27SupplyPhase = 27,          // the side resupplies in its supply phase
    kOption28Stacking = 28,             // one troop per altitude layer of a hex
    kOption29Zoc = 29,                  // zones of control
    kOption30ZocNeedsWeapon = 30,       // with option 29, only an armed troop stops a mover
    kOption31Scouting = 31,             // fog of war
    kOption32LayeredScouting = 32,      // scouting and sight per altitude layer
    kOption33Concealment = 33,          // detection radius for troops under cover
    kOption34CarriedLimit = 34,         // carried troops capped by the carrier's strength
    kOption35Replenishment = 35,        // bases replenish members
    kOption36Repair = 36,               // bases and carriers repair
    kOption37Fatigue = 37,              // troops tire
    kOption38Experience = 38,           // battles give experience
    kOption39MinimumMoveCost = 39,      // read raw: minimum fuel an aircraft burns away from refuelling
    kOption40HighSpeedMove = 40,        // moves beyond the normal range at double fuel
    kOption41Interception = 41,         // moving troops and missiles are intercepted
    kOption42CriticalHits = 42,         // critical hits
    kOption43StrayFire = 43,            // shots from afar may stray
    kOption44StrayFriendlyDamage = 44,  // stray and area fire hurt friendly troops
    kOption45Encirclement = 45,         // no rule reads it
    kOption46PreemptiveAttack = 46,     // a defender fires back with its survivors only
    kOption47IndirectAtPoints = 47,     // indirect fire at a hex without a troop
    kOption48Dispersal = 48,            // always reads off
    kOption49Joining = 49,              // no rule reads it
    kOption50MinimumFuel = 50,          // no rule reads it
    kOption51ActionSetting = 51,        // no rule reads it
    kOption57 = 57,                     // extension setting read as a factor
    kOption58 = 58,                     // extension setting: the tactical screen's factor at start
    kOption59HumanIncome = 59,          // extension setting: factor of a human side's income
    kOption60CostLowLayers = 60,        // extension setting: cost factor of layers 0-2
    kOption61CostGroundLayers = 61,     // extension setting: cost factor of layers 3 and 6
    kOption62CostHighLayers = 62,       // extension setting: cost factor of layers 4 and 5
};

} // namespace ov::model
