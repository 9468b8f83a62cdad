// One-line readers and writers of shared fields that the tactical screen,
// its windows and the side controllers use. Fields the document keeps are
// reached through it (hand-over bytes, display settings); the few it does
// not keep yet live in TacDisplayState (tac_shared.h), one field one name.
#pragma once

#include <cstddef>

namespace ov::tactics {

namespace tacdoc {

// Hand-over bytes of the document.
bool isWaitingForUi();
int getEndRequest();
void setEndRequest(int v);
void setEndRequestB(int v);
bool isMapCommandBusy();
void setMapCommandBusy(bool v);
int getListSwitch();
// Display settings of the document.
void setViewToggle(bool v);
bool getViewToggle();
int getShowOwnerColours();
// Kept by the tactical map (TacDisplayState) until the document has them.
int getShowMines();
void getActingTroop(int* side, int* troop);
void setActingTroop(int side, int troop);
bool isTroopCountShown();
// The decoration flag (byte 36) of a 37-byte place-label record.
bool IsByteAt36Set(const unsigned char* entry);
// The placeholder weapon-table name of the player's side in campaign maps.
const char* GetDummyProductName();

} // namespace tacdoc

// The two 260-byte path fields of the scenario record.
struct ScenarioPaths
{
    char path[260] = {};
    char path2[260] = {};
};
// Copies the text into both fields, cut at 259 bytes so each stays ended.
void SetScenarioPath(ScenarioPaths& record, const char* text);

}  // namespace ov::tactics
