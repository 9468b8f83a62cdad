// The application frame's few uses of the game document and the engine
// singletons, kept in one place: created by the first screen, deleted at exit.
#pragma once

#include <string>

namespace ov::app {

// Creates the game document (loading its tables and building the weapon
// catalogue) and the engine main window when they do not exist yet. The
// document takes the factors of the investment levels (options 52-62) from
// the investment table (GetInvestKindFactor).
void CreateGameSingletons();
// Deletes the document and the engine main window (exit).
void DeleteGameSingletons();
// Whether the game document exists.
bool HasGameDocument();

class SystemDataRecord;
struct SaveDescription;

// The save side of the system data: the document's corps into the current
// corps record and, with no game in progress, into the record's corps slot;
// the corps slots; the nine investment settings into the slot; the rule
// options, the story-game flag and the phase record into the campaign state.
void StoreDocumentIntoSystemData(SystemDataRecord& record);
// The load side: the corps slots, the investment settings, the rule options,
// the story-game flag and the phase record back into the document; with no
// game in progress the slot's corps becomes the document's corps.
void LoadDocumentFromSystemData(const SystemDataRecord& record);
// The description's parts that come from the document: class counts,
// investment factors and the character count of the slot's corps; for a
// game in progress also the turn limit, the phase, the number of leading
// sides in play and side 0's funds in place of the corps' funds.
void DescribeDocument(const SystemDataRecord& record, SaveDescription& description);
// The rule class named by rule option 0 gives options 1-62, except 8, 16,
// 26, 48, 49, 51 and 57, which keep their values.
void ApplyRuleClassOptions();
// The new-game reset of the document: rule class options applied, campaign
// flag cleared, characters and corps reset, the investments' options at
// their new-game values (ResetInvestOptions) and the facility levels 0.
void ResetDocumentForNewGame();
// Marks the document's game as a story game (the story screen does, so the
// battles it starts go back to it).
void SetDocumentStoryGame(bool on);
// Names the document's corps (at most 36 bytes, Shift-JIS).
void SetDocumentCorpsName(const char* name);
std::string DocumentCorpsName();
// The document corps' funds.
int DocumentCorpsFunds();
void SetDocumentCorpsFunds(int funds);
// The investment rows' levels and switches into the document's rule options.
void ApplyInvestmentsToDocument();

class CampaignVariables;
// The story's campaign check (officers and brokers joining) on the document's
// officer table and the brokers' table; false without a document or request.
bool RunDocumentCampaignJoinCheck(CampaignVariables& vars);

}  // namespace ov::app
