// The hooks through which the document reaches subsystems built later.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace ov::model {

// The computer player's strategic analysis as the document holds it: the
// rules' area limit reads it, the turn thread releases its region records.
class StrategicAnalysisLink
{
public:
    virtual ~StrategicAnalysisLink() = default;
    // The hex lies in the strategic area of the side last analysed.
    virtual bool isInStrategicArea(int col, int row) const = 0;
    // Changes whenever the area may have changed: the same nonzero stamp
    // (of the same link) means the same area. 0: no stamp is kept.
    virtual uint64_t strategicAreaStamp() const { return 0; }
    virtual void releaseRegionRecords() = 0;
};

// What the document asks of subsystems built later (rules, screens, options).
// Each hook has a safe default; those subsystems install their own.
struct DocumentServices
{
    // Game-option factor table (codes 52-62): factor for (level, code); 1.0 when absent.
    std::function<float(int level, int code)> optionFactor;
    // Low-funds warning settings of the game options.
    std::function<bool()> lowFundsWarningEnabled;
    std::function<int()> lowFundsThreshold;
    std::function<void(int effect)> playSoundEffect;
    std::function<void(int achievement)> unlockAchievement;
    // Posts a think-progress percentage to the engine main window.
    std::function<void(int percent)> reportThinkProgress;
    // Fog of war for a troop standing on the map (default: everything is seen).
    std::function<bool(int viewer, int sideCode, int index)> isTroopVisibleToSide;
    // May the carried troop (side, index) still act at its carrier's hex?
    // Default: no, until the rules decide.
    std::function<bool(int side, int index)> canCarriedTroopAct;
    // With rule option 2 (raw 1): has the side a capital or a headquarters troop
    // within 8 rings of the hex? Unset: yes (the rules install the ring walk).
    std::function<bool(int col, int row, int side)> productionCentreNear;
    // Layers in which the side may place a unit at the hex (phase 6 base cycling);
    // unset: the document's own getPlaceableLayerMask.
    std::function<int(int col, int row, int side)> placeableLayerMask;
    // The map screen centres the main window's map on the hex.
    std::function<void(int col, int row)> centreMapOn;
    // The engine main window's sub-window exists and reports itself busy.
    std::function<bool()> isMainSubWindowBusy;
    // The document's one strategic analysis (installed by the computer player).
    std::shared_ptr<StrategicAnalysisLink> strategicAnalysis;
};

} // namespace ov::model
