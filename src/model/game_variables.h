// Campaign variables and saved-slot options: the little of the script and
// application state that the stage set-up reads.
//
// The script subsystem fills the variable table ("Select_Stage_ID" and the
// rest of the campaign's named values); the save screens keep the option
// values of the current save slot. Until they exist the table is empty and
// no slot keeps options and no side setting is in use, so a map load keeps
// what the map gave.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ov::model {

class KVORDocument;

// Reads a named campaign variable; false when the name is not in the table.
bool GetGameVariable(const char* name, int& out);
void SetGameVariable(const char* name, int value);
// Forgets the variables, the slot options and the side settings (a new
// campaign, tests).
void ClearGameVariables();

// Option values 1..n kept with the current save slot (at most 62; value i
// of the list is option i + 1). An empty list means the slot keeps none.
void SetSavedSlotOptions(const std::vector<uint8_t>& values);
std::vector<uint8_t> GetSavedSlotOptions();
// Copies the slot's option values into the document's current rule options
// (options 1 to 62, as many as the slot keeps); the defaults stay untouched.
void ApplySavedOptionsToDocument(KVORDocument& doc);

// The pre-game settings of a side (the settings window's 300-byte record):
// the map loader reads only whether it is in use and its unit count.
struct PreGameSideSetting
{
    uint8_t inUse = 0;
    uint16_t unitCount = 0;
};
PreGameSideSetting GetPreGameSideSetting(int side);
void SetPreGameSideSetting(int side, const PreGameSideSetting& setting);

} // namespace ov::model
