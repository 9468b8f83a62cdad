// Game events: small records of a kind and four values that the document
// composes when the rules move, attack, destroy or capture, delivered at once
// or queued and delivered as a batch when the action is complete; and the
// texts the battle view shows for a character.
//
// The screens and the script subsystem attach through GameEventHooks; with
// no hook installed an event is composed and then dropped, as the delivery
// point of the game itself does nothing.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/map_block_table.h"

namespace ov::model {

inline constexpr int kEventQueueReserve = 2048;

// Event kinds composed by the document.
enum GameEventKind : int32_t
{
    EVENT_TROOP_MOVED = 2,
    EVENT_TROOP_HIT = 3,
    EVENT_TROOP_HIT_BY_CODE = 4,
    EVENT_PAIR = 5,
    EVENT_CHARACTER_LOST = 7,
    EVENT_SIDE = 9,
    EVENT_BASE_TAKEN = 10,
    EVENT_BASE_LAND_TAKEN = 11,
    EVENT_ALL_LAND_TAKEN = 12,
    EVENT_STRENGTH = 13,
    EVENT_STRENGTH_2 = 14,
    EVENT_VALUES = 16,
    EVENT_INTERRUPT = 18,
    EVENT_PAIR_ALTERNATIVE = 19,
};

// Application commands that a lost character sends to the main window (the
// corps' app-command sender; the value in the first parameter, as the screen
// reads it): MSG_OFFICER_LOST and MSG_CHARACTER_LOST (model/game_messages.h).
inline constexpr int kAppCommandOfficerLostValue = 312;
inline constexpr int kAppCommandCharacterLostTag = 0x60000;

struct MessageArgs
{
    int32_t kind = 0;
    int32_t a = 0, b = 0, c = 0, d = 0;
    bool operator==(const MessageArgs&) const = default;
};

// (side, index or character); (-1, -1) when none.
struct EventSubject
{
    int32_t side = -1, value = -1;
    bool operator==(const EventSubject&) const = default;
};

// One per base: who took it last (12 bytes, zeroed when the base list is made).
struct BaseEventEntry
{
    int32_t character = 0;
    int32_t side = 0;
    int32_t spare = 0;
};

// What the events reach outside the model. Every hook may stay empty.
struct GameEventHooks
{
    // The delivery point: a batch of one or more events.
    std::function<void(const MessageArgs* batch, int count)> deliver;
    // The tactical screen's event manager: trigger kind and four values.
    std::function<void(int kind, int a, int b, int c, int d)> notifyTrigger;
    // The tactical screen's panel 64: null when the screen or the panel is missing.
    std::function<bool(const char* text)> showStageText;
    // An officer voice line (number, line).
    std::function<void(int number, int line)> playOfficerVoice;
};

// The texts the battle view shows for a character: numbered lines (1-based)
// and three media names. No data file carries them yet; whoever loads them
// fills this table.
struct CharacterTexts
{
    std::vector<std::string> lines; // lines[n - 1] is line n
    std::array<std::string, 3> media;
};

// The document's event state (one per document).
struct GameEventState
{
    uint8_t enabled = 1; // the event switch: while 0 nothing is delivered or queued
    std::vector<MessageArgs> queue;
    int queued = 0;
    EventSubject subject;
    std::vector<BaseEventEntry> baseEntries;
    uint8_t characterLost = 0;
    int8_t triggerOverride = 0;
    int stageNumber = 0;
    GameEventHooks hooks;
    std::vector<CharacterTexts> characterTexts; // by character index, grown on demand
    MapBlockTable blocks;

    GameEventState() { queue.reserve(kEventQueueReserve); }
};

class KVORDocument;
struct OfficerRecord;

// The operator of the current stage: the officer record keyed by the corps'
// stage number, null when there is none.
const OfficerRecord* StageOperator(const KVORDocument& doc);
// Message n (0-53) of the operator, cut to its 124 bytes; false outside.
bool OperatorMessage(const OfficerRecord& officer, int n, char (&text)[125]);

// The document's events part: the event state and the operations that compose
// and deliver events. It reads the rest of the document it belongs to.
class DocumentEvents
{
public:
    explicit DocumentEvents(KVORDocument& doc) : doc_(doc), state_(std::make_unique<GameEventState>()) {}
    DocumentEvents(const DocumentEvents&) = delete;
    DocumentEvents& operator=(const DocumentEvents&) = delete;

    // The event state: queue, switch, subject, per-base entries and the hooks.
    GameEventState& eventState();
    const GameEventState& eventState() const;
    // Delivers one event at once while the switch is on.
    void applyListIfEnabled(const MessageArgs& event);
    // Appends the event while the switch is on; the new count (0 when off).
    int queueEvent(const MessageArgs& event);
    // Delivers the queue as one batch and empties it (switch on, queue not empty).
    void flushEvents();
    // The delivery point: passes the batch to the installed listener, if any.
    void deliverEvents(const MessageArgs* batch, int count);
    void resetEvents();
    // Side 8 gives (8, -1); byIndex keeps the index, else the troop's character.
    void setEventSubject(int side, int index, bool byIndex);
    EventSubject getEventSubject() const;
    void clearEventSubject();
    void reportTroopMoved(int side, int index);
    void reportTroopHit(int side, int index, int targetSide, int targetIndex);
    void reportTroopHitByCode(int side, int index, int targetSide, int targetIndex);
    void reportPair(int a, int b, int c, int d, bool alternative);
    void reportTroopLost(int side, int index);
    void reportSide(int side);
    void reportBaseTaken(int troopIndex, int side, int base);
    void reportStrength(int side, int index);
    void reportValues(int a, int b, int c, int d);
    void reportInterrupt(bool flag);
    void reportTrigger8(int value);
    void notifyTacticsPanel64(int n);
    // Battle-view texts of character a: kind 0 uses lines 1-2, kind 1 lines 7-8.
    int countCutInLines(int character, int kind) const;
    const char* getCutInLine(int character, int kind, int n) const;
    const char* getCharacterMediaName(int character, int type) const;
    void setCharacterLine(int character, int line, const char* text);
    void setCharacterMediaName(int character, int type, const char* text);
    // Byte 16,060 of the scenario block.
    int getScenarioFlag() const;
    int getStageNumber() const;
    void setStageNumber(int n);

private:
    KVORDocument& doc_;
    std::unique_ptr<GameEventState> state_;
};

} // namespace ov::model
