/*
 * Adds the game's own commands to the general script controller: corps, campaign record, home
 * base, mini-game and chained scripts. Step calls the base controller, which hands opcodes to
 * ExecCommand; a few are dealt with there, the range 'R' to '}' goes through a handler table, and
 * the rest returns to the base. Handlers read their operands from the script in order, then test
 * for failure, then act. Commands that wait for an outside answer clear choiceResult_ and set a
 * waiting state. Changes to the live corps are copied to its slot by StoreCorps, outside a
 * campaign.
 */
#include "script/game_script_controller.h"

#include "rules/corps/corps_funds.h"
#include "script/script_opcodes.h"
#include "script/system_data_layout.h"

#include "host/base/le_bytes.h"
#include "host/base/log.h"
#include "model/facility_levels.h"
#include "model/campaign_globals.h"
#include "model/corps_record.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/home_entry.h"
#include "model/sjis_strings.h"
#include "model/troop_record.h"
#include "platform/p_achievement.h"

#include <array>
#include <cstdio>
#include <cstring>

using namespace ov::platform;

namespace ov::script {

using model::ScriptVariableTable;

namespace {

constexpr int kCorpsSlots = 4;

// The campaign record's names take at most 64 bytes, cut at a character.
template <size_t N> void SetName(std::array<char, N>& field, const std::string& text, size_t limit)
{
    // Clears the whole field first, so no tail of a longer former name stays behind the new one.
    field.fill(0);
    // The extra byte is for the terminator: a limit of 64 copies into at most 65 bytes, or fewer
    // where the field is smaller.
    model::CopySjisTruncated(field.data(), std::min(N, limit + 1), text.c_str());
}

// Cuts a string to the limit in bytes by the same rule as SetName, through a buffer one byte
// larger for the terminator.
std::string Cut(const std::string& s, size_t limit)
{
    std::vector<char> buf(limit + 1);
    model::CopySjisTruncated(buf.data(), buf.size(), s.c_str());
    return buf.data();
}

} // namespace

GScriptController::GScriptController()
{
    std::snprintf(signature_, sizeof signature_, "%s", "TarvelDX Script 1.00");
}

// Null without a game document. Handlers test for it through NeedCorps before they touch the
// corps.
model::MyCorpsInfo_t* GScriptController::Corps()
{
    return Document() ? &Document()->corps().getCorpsInfo() : nullptr;
}

bool GScriptController::RestoreState(const ScriptVariableTable& saved)
{
    if (!AScriptController::RestoreState(saved))
        return false;
    // The style is kept with the script's variables, but the display has to be told again after a
    // restore.
    Out().SetWindowStyle(live_.GetWindowStyle());
    return true;
}

// Does nothing while the output is still loading. Otherwise it loads a waiting chained script, so
// that its first commands run in the same frame, and then lets the base controller run.
int GScriptController::Step(uint32_t now)
{
    if (Out().IsLoading())
        return 0;
    // A chained script requested in an earlier frame is loaded now.
    if (state_ == SCRIPT_WAIT_CHAIN && request_ && !LoadChainedScript())
        return 1;
    const int r = AScriptController::Step(now);
    // Checked after the run, since SCOM_START_SCENARIO sets the name during it. Without a document
    // the script also counts as outside a campaign and stops.
    if (!model::NextScenarioName().empty() && !(Document() && Document()->turn().isCampaign())) {
        state_ = SCRIPT_STOPPED;
        return 1;
    }
    return r;
}

// Resets the restore marker before every load made through this class, chained scripts included.
bool GScriptController::LoadScript(const char* name)
{
    model::GetCampaignRecord().restoreMarker = 0;
    return AScriptController::LoadScript(name);
}

bool GScriptController::ExportVariables()
{
    ExportScriptVariables(*this);
    return false;
}

bool GScriptController::ImportVariables()
{
    ImportScriptVariables(*this);
    return false;
}

// Only notes the request, as the current script is still being run; Step loads it in a later
// frame. A new request replaces one that is waiting. The name is cut to 256 bytes, the label to
// 64.
void GScriptController::RequestNextScript(const char* name, const char* label, int value)
{
    chainLoaded_ = 0;
    state_ = SCRIPT_WAIT_CHAIN;
    request_ = std::make_unique<ChainRequest>();
    request_->name = Cut(name ? name : "", 256);
    request_->label = Cut(label ? label : "", 64);
    request_->value = value;
}

bool GScriptController::LoadChainedScript()
{
    if (!request_)
        return false;
    // Taken out of request_ first, so a failed load uses the request up and is not repeated.
    std::unique_ptr<ChainRequest> req = std::move(request_);
    auto saved = std::make_unique<model::ScriptVariableBlock>();
    // The variables are set aside before the load and put back after it, so the new script goes on
    // with the values the old one left.
    GetCampaignTable().CopyVariablesTo(saved->data());
    if (!LoadScript(req->name.c_str())) {
        opStart_ = pc_;
        return Fail("chained script %s cannot be loaded", req->name.c_str());
    }
    GetCampaignTable().CopyVariablesFrom(saved->data());
    // A label goes before an offset. With neither, the new script runs from where its load left
    // it.
    if (!req->label.empty())
        GotoNamedLabel(req->label.c_str());
    else if (req->value > 0)
        JumpToOffset(uint32_t(req->value));
    // Catches a jump that failed, for example to a label the new script does not have.
    if (Failed())
        return false;
    chainLoaded_ = 1;
    return true;
}

// Accepts 0 and 1. The route goes into the script variable and, where a document is open, into its
// turn data, so both must be changed through here to agree.
bool GScriptController::SetRoute(int route)
{
    if (route < 0 || route > 1) {
        OV_LOG_ERROR(kLog, "route %d refused (route >= 0 && route <=1)", route);
        return false;
    }
    GetCampaignTable().SetByName("routeABC", route);
    if (model::KVORDocument* doc = Document())
        doc->turn().setRoute(route);
    return true;
}

const std::string& GScriptController::GetNextScenarioName() const
{
    return model::NextScenarioName();
}

void GScriptController::SetNextScenarioName(const char* name)
{
    model::NextScenarioName() = name ? name : "";
}

// Copies the live corps to the slot it came from. Handlers call it after a change; during a
// campaign, or without a document, it does nothing.
void GScriptController::StoreCorps()
{
    model::KVORDocument* doc = Document();
    if (doc && !doc->turn().isCampaign())
        doc->corps().getCorpsInfo().StoreSlot(doc->corps().getCorpsSlot());
}

// Guards the handlers that use a script number as an index into the corps' characters. A number
// out of range is logged and the command skipped, without failing the script.
bool GScriptController::CheckCharacter(int n, const char* command)
{
    if (n >= 0 && n < model::kCharacterCapacity)
        return true;
    OV_LOG_WARN(kLog, "%s: character %d outside 0-799 ignored", command, n);
    return false;
}

// The answer tells the run whether to go on: true continues with the next command, false ends it
// for this frame or reports a failed read.
bool GScriptController::ExecCommand(uint8_t op, uint32_t now)
{
    lastCommand_ = -1;
    switch (op) {
    case SCOM_WINDOW_STYLE: {
        int v = ReadValue();
        if (Failed())
            return false;
        // Kept in live_ as well as sent to the display, so RestoreState can set it again.
        live_.SetWindowStyle(v);
        Out().SetWindowStyle(v);
        return true;
    }
    case SCOM_START_SCENARIO: {
        std::string name = ReadString();
        if (Failed())
            return false;
        ExportVariables();
        model::NextScenarioName() = name;
        model::ScenarioLoadedFlag() = 0;
        // The name has been read by now, so pc_ stands behind the command and a resumed script
        // does not start the scenario twice.
        live_.SetResumeOffset(uint32_t(pc_));
        return false;
    }
    case SCOM_OP_75:
    case SCOM_OP_76:
        // The operand is read though unused; otherwise its bytes would be taken for the next
        // command.
        ReadValue();
        return false;
    case SCOM_SET_GAME_FLAG: {
        int n = ReadValue();
        if (Failed())
            return false;
        // Flags take one byte each, from SYS_GAME_FLAGS up to where the message bits begin. The
        // sign is tested before the cast, which would turn -1 into a huge number.
        if (n >= 0 && size_t(n) < SYS_MESSAGE_BITS - SYS_GAME_FLAGS)
            SystemData()[SYS_GAME_FLAGS + size_t(n)] = 1;
        else
            OV_LOG_WARN(kLog, "game flag %d outside the system data field ignored", n);
        return true;
    }
    case SCOM_OP_78:
    case SCOM_OP_79:
    case SCOM_OP_80:
        ReadValue();
        return !Failed();
    case SCOM_OP_81:
        return true;
    default:
        break;
    }
    // As numbers this is 82 to 125. An opcode in the range without a handler still ends the run.
    if (op >= 'R' && op <= '}') {
        GameCommand(op);
        return false; // every game command ends the frame's run
    }
    return AScriptController::ExecCommand(op, now);
}

// The game commands, one handler a command or a group of commands read
// alike. Their answers are not used: every game command ends the frame's run.
struct GScriptController::GameCommands
{
    // The command being run: its code, the game document and the player's corps.
    struct Call
    {
        uint8_t op;
        model::KVORDocument* doc;
        model::MyCorpsInfo_t* corps;
        // The corps commands need a game document: without one they are skipped.
        bool NeedCorps() const
        {
            // The opcode prints as a character, which works because game commands are printable
            // ones. Corps and document are null together, so a handler that passes this test may
            // use g.doc too.
            if (!corps)
                OV_LOG_WARN(kLog, "command %c without a game document ignored", op);
            return corps != nullptr;
        }
    };
    using Handler = bool (*)(GScriptController&, const Call&);
    static Handler Find(uint8_t op);

    // Moves past the operand of a command that has no effect here; the two handlers below do the
    // same for other operand layouts.
    static bool SkipValue(GScriptController& c, const Call&)
    {
        c.ReadValue();
        return true;
    }

    static bool SkipValueAndWord(GScriptController& c, const Call&)
    {
        c.ReadValue();
        c.ReadInt32();
        return true;
    }

    static bool SkipTwoValues(GScriptController& c, const Call&)
    {
        c.ReadValue();
        c.ReadValue();
        return true;
    }

    // The operand is read before the corps is tested, so the script stays in step even when the
    // command is skipped. The other corps handlers keep the same order.
    static bool LoadCorps(GScriptController& c, const Call& g)
    {
        int slot = c.ReadValue();
        if (!c.Failed() && g.NeedCorps())
            g.corps->LoadSlot(*g.doc, slot);
        return true;
    }

    static bool CopyCharacter(GScriptController& c, const Call& g)
    {
        // Declarators in one declaration are evaluated from left to right, so slot is the first
        // operand. Function arguments would give no such order.
        int slot = c.ReadValue(), n = c.ReadValue();
        if (!c.Failed() && g.NeedCorps() && c.CheckCharacter(n, "SCOM_COPY_CHARACTER") && slot <= 3 &&
            slot != g.doc->corps().getCorpsSlot())
            g.corps->StoreCharacterToSlot(*g.doc, slot, n);
        return true;
    }

    static bool CopyCorps(GScriptController& c, const Call& g)
    {
        int slot = c.ReadValue();
        // The slot of the live corps is left out: this command is for copies into the other slots.
        if (!c.Failed() && g.NeedCorps() && slot < kCorpsSlots && slot != g.doc->corps().getCorpsSlot())
            g.corps->StoreSlot(slot);
        return true;
    }

    // SCOM_SET_CHARACTER_FLAG, SCOM_DELETE_CHARACTER
    static bool FlagOrDeleteCharacter(GScriptController& c, const Call& g)
    {
        int n = c.ReadValue();
        if (c.Failed() || !g.NeedCorps() ||
            !c.CheckCharacter(n, g.op == SCOM_SET_CHARACTER_FLAG ? "SCOM_SET_CHARACTER_FLAG"
                                                                 : "SCOM_DELETE_CHARACTER"))
            return true;
        if (g.op == SCOM_SET_CHARACTER_FLAG)
            g.corps->SetCharacterFlag(n);
        else
            g.corps->ReleaseCharacter(n);
        // Both commands change the live corps, so its slot is brought up to date after either.
        c.StoreCorps();
        return true;
    }

    static bool AddUnit(GScriptController& c, const Call& g)
    {
        int weapon = c.ReadValue();
        if (c.Failed() || !g.NeedCorps())
            return true;
        g.corps->AddUnit(*g.doc, weapon, -1, 0);
        c.StoreCorps();
        return true;
    }

    static bool ResetUnit(GScriptController& c, const Call& g)
    {
        int key = c.ReadValue();
        if (c.Failed() || !g.NeedCorps())
            return true;
        g.corps->ResetUnitByKey(uint32_t(key));
        c.StoreCorps();
        return true;
    }

    // SCOM_ADD_STOCK, SCOM_TAKE_STOCK
    static bool AddOrTakeStock(GScriptController& c, const Call& g)
    {
        int index = c.ReadValue();
        if (c.Failed() || !g.NeedCorps())
            return true;
        if (g.op == SCOM_ADD_STOCK)
            g.corps->AddWeaponStock(index);
        else
            g.corps->TakeWeaponStock(index);
        c.StoreCorps();
        return true;
    }

    // SCOM_OWN_WEAPON
    static bool OwnWeapon(GScriptController& c, const Call& g)
    {
        int weapon = c.ReadValue(), on = c.ReadValue();
        if (c.Failed() || !g.NeedCorps())
            return true;
        // Any value but 0 adds the weapon; 0 takes the owned mark away.
        if (on != 0)
            g.corps->AddOwnedWeapon(*g.doc, weapon);
        else
            g.corps->UnmarkOwned(weapon);
        c.StoreCorps();
        return true;
    }

    static bool RemoveWeapon(GScriptController& c, const Call& g)
    {
        int weapon = c.ReadValue();
        if (c.Failed() || !g.NeedCorps())
            return true;
        g.corps->RemoveOwnedWeapon(*g.doc, weapon);
        c.StoreCorps();
        return true;
    }

    // Starts a corps afresh in the given slot. The store comes last, so the slot receives the
    // reset corps, and it goes straight to StoreSlot, so it also happens during a campaign.
    static bool NewCorps(GScriptController& c, const Call& g)
    {
        int slot = c.ReadValue();
        if (c.Failed() || !g.NeedCorps())
            return true;
        g.doc->resetCorpsForNewGame(slot);
        // A new g.corps starts on a base whose facilities are not built up.
        ov::model::ClearFacilityLevels(*g.doc);
        g.corps->StoreSlot(slot);
        return true;
    }

    // Looks up one fact about a character and writes it to the campaign variable var. An unknown
    // kind, or a character without a fitting unit, leaves the variable as it was.
    static bool GetInfo(GScriptController& c, const Call& g)
    {
        int key = c.ReadValue();
        std::string kind = c.ReadString();
        int var = c.ReadInt32();
        if (c.Failed() || !g.NeedCorps() || !c.CheckCharacter(key, "SCOM_GET_INFO"))
            return true;
        ScriptVariableTable& table = c.GetCampaignTable();
        if (kind == "BUTAI") {
            for (const auto& u : g.corps->units)
                if (u.weaponNo != 0 && int(u.characterIndex1) - 1 == key) {
                    table.SetAt(var, int32_t(u.key));
                    break;
                }
        } else if (kind == "ARMS") {
            for (const auto& u : g.corps->units)
                if (int(u.characterIndex1) - 1 == key) {
                    table.SetAt(var, u.weaponNo);
                    break;
                }
        } else if (kind == "EXP") {
            table.SetAt(var,
                        model::CharacterLevelFromExperience(g.corps->characters[size_t(key)].experience) + 1);
        }
        return true;
    }

    static bool AddFunds(GScriptController& c, const Call& g)
    {
        int amount = c.ReadValue();
        if (c.Failed() || !g.NeedCorps())
            return true;
        ov::rules::AddCorpsFunds(*g.corps, amount);
        c.StoreCorps();
        return true;
    }

    // Lets the owner show the choice and parks the script until a result comes. The count goes out
    // first, then the texts by index, and the opening last, when the list is complete.
    static bool SelectExternal(GScriptController& c, const Call&)
    {
        c.TakeSnapshot();
        int n = 0;
        std::vector<std::string> texts;
        if (!c.ReadChoiceList(n, texts))
            return false;
        if (c.owner_) {
            c.owner_->ExternalChoiceCount(n);
            for (int i = 0; i < n; ++i)
                c.owner_->ExternalChoiceText(i, texts[size_t(i)].c_str());
            c.owner_->ExternalChoiceOpen();
        }
        // Cleared before the wait starts, so an answer from an earlier choice cannot end it.
        c.choiceResult_ = 0;
        c.state_ = SCRIPT_WAIT_RESULT;
        return true;
    }

    static bool Nothing(GScriptController&, const Call&) { return true; }

    static bool ChainScript(GScriptController& c, const Call&)
    {
        std::string name = c.ReadString();
        std::string label = c.ReadString();
        if (!c.Failed())
            c.RequestNextScript(name.c_str(), label.c_str(), 0);
        return true;
    }

    static bool SetChapter(GScriptController& c, const Call&)
    {
        std::string s = c.ReadString();
        if (!c.Failed())
            SetName(model::GetCampaignRecord().chapter, s, 64);
        return true;
    }

    static bool SetPlace(GScriptController& c, const Call&)
    {
        std::string s = c.ReadString();
        if (c.Failed())
            return true;
        model::CampaignRecord& rec = model::GetCampaignRecord();
        SetName(rec.place, s, 64);
        // Built from the place as already cut, with a star in front: "Port" gives "*Port". The
        // limit leaves one byte for the terminator.
        SetName(rec.markedPlace, "*" + std::string(rec.place.data()), rec.markedPlace.size() - 1);
        return true;
    }

    // Takes its input from the variable var, sets the character's experience by it and writes a
    // level figure back into the same variable.
    static bool SetExperience(GScriptController& c, const Call& g)
    {
        int key = c.ReadValue();
        std::string kind = c.ReadString();
        int var = c.ReadInt32();
        if (c.Failed() || kind != "EXP" || !g.NeedCorps() || !c.CheckCharacter(key, "SCOM_SET_EXPERIENCE"))
            return true;
        model::CharacterRecord& ch = g.corps->characters[size_t(key)];
        const uint32_t packed = uint32_t(c.GetValueAt(var));
        // Goes through six four-bit digits from the highest down, calling SetExperience for each,
        // so the lowest digit comes last.
        for (int shift = 20; shift >= 0; shift -= 4) {
            // A digit is one above its level: 4 gives level 3 and 1500 * 3 * 3 = 13500. Digits 0
            // and 1 give 0, and 15 is held at level 9, which is 121500.
            const int level = std::min(9, int((packed >> shift) & 0xF) - 1);
            if (ch.SetExperience(level >= 1 ? int64_t(1500) * level * level : 0))
                p_achievement_unlock(8, 1);
        }
        // Written as level - 1, while SCOM_GET_INFO reports level + 1, so a script cannot use the
        // two figures as one.
        c.GetCampaignTable().SetAt(var, model::CharacterLevelFromExperience(ch.experience) - 1);
        return true;
    }

    // Sends the player to the home base and waits for the result.
    static bool GoHome(GScriptController& c, const Call&)
    {
        std::string mode = c.ReadString();
        if (c.Failed())
            return true;
        c.Out().FlipPage();
        c.Out().FlipPage();
        c.Out().SaveDisplayState();
        // The resume offset is the start of this command, so a script resumed there runs it again,
        // whereas the chained value below is pc_, the place behind it.
        c.live_.SetResumeOffset(uint32_t(c.opStart_));
        c.TakeSnapshot();
        c.live_.SetChainedName(c.live_.GetScriptName().c_str());
        c.live_.SetChainedValue(int32_t(c.pc_));
        // Only the first character counts: "2" gives 2, an empty string 0.
        model::HomeMode() = mode.empty() ? 0 : mode[0] - '0';
        // The home base opens the page the digit names (1 requests, 2 training).
        model::GetHomeEntryState().pendingCommand = model::HomeMode();
        if (c.owner_)
            c.owner_->OpenHome(model::HomeMode());
        c.choiceResult_ = 0;
        c.state_ = SCRIPT_WAIT_RESULT;
        return true;
    }

    static bool GetCostume(GScriptController& c, const Call&)
    {
        int set = c.ReadValue(), bit = c.ReadValue();
        if (c.Failed())
            return true;
        if (set < 1 || set > 5 || bit < 0 || bit > 15) {
            OV_LOG_WARN(kLog, "costume set %d bit %d outside 1-5 / 0-15 ignored", set, bit);
            return true;
        }
        // Each set has two bytes of bits. Set 3 with bit 4 changes the word 4 bytes in by 0x0010
        // and sets the variable getcos_0003_04.
        uint8_t* at = c.SystemData() + SYS_COSTUME_BITS + size_t(set - 1) * 2;
        StoreU16(at, uint16_t(LoadU16(at) | (1u << bit)));
        char name[32];
        std::snprintf(name, sizeof name, "getcos_%04d_%02d", set, bit);
        c.GetCampaignTable().SetByName(name, 1);
        return true;
    }

    static bool GetRecordByte(GScriptController& c, const Call&)
    {
        int index = c.ReadValue();
        // This operand is not used but stands between the index and the variable, so it must be
        // read for var to come out right.
        c.ReadByte();
        int var = c.ReadInt32();
        if (c.Failed())
            return true;
        if (index < 0 || index >= model::kCampaignByteTableSize) {
            OV_LOG_WARN(kLog, "campaign record byte %d outside 0-%d ignored", index,
                        model::kCampaignByteTableSize - 1);
            return true;
        }
        const int v = model::GetCampaignRecord().bytes[size_t(index)];
        // Written to the running script's variables and to the global state alike, so both hold
        // the same value afterwards.
        c.live_.SetAt(var, v);
        model::GetGlobalScriptState().SetAt(var, v);
        return true;
    }

    static bool Achievement(GScriptController& c, const Call&)
    {
        int n = c.ReadValue();
        if (c.Failed())
            return true;
        p_achievement_unlock(n, 1);
        c.Out().SetMessageFlag(true);
        return true;
    }

    // Writes the battle's outcome to a variable, -1 standing in when there is no document. Values
    // other than -1, 0, 1, 3 and 4 are folded into 2, so a script has six cases to test.
    static bool GetOutcome(GScriptController& c, const Call& g)
    {
        c.ReadByte();
        int var = c.ReadInt32();
        if (c.Failed())
            return true;
        const int outcome = g.doc ? g.doc->turn().getGameOutcome() : -1;
        c.SetValueAt(var, (outcome == -1 || outcome == 0 || outcome == 1 || outcome == 3 || outcome == 4)
                              ? outcome
                              : 2);
        return true;
    }

    static bool GetCampaignValues(GScriptController& c, const Call&)
    {
        int first = c.ReadInt32(), second = c.ReadInt32();
        if (c.Failed())
            return true;
        c.SetValueAt(first, model::GetCampaignRecord().valueA);
        c.SetValueAt(second, model::GetCampaignRecord().valueB);
        return true;
    }

    static bool SetCampaignValues(GScriptController& c, const Call&)
    {
        int a = c.ReadValue(), b = c.ReadValue();
        if (c.Failed())
            return true;
        model::GetCampaignRecord().valueA = a;
        model::GetCampaignRecord().valueB = b;
        return true;
    }

    // Hands four numbers to the mini-game record and waits in a state of its own. MiniGameBranch
    // later compares the same four with the value chosen.
    static bool MiniGame(GScriptController& c, const Call&)
    {
        int v[4];
        for (int& x : v)
            x = c.ReadValue();
        if (c.Failed())
            return true;
        model::MiniGameRecord& rec = model::GetMiniGameRecord();
        for (size_t i = 0; i < 4; ++i)
            rec.candidates[i] = v[i];
        if (c.owner_)
            c.owner_->StartMiniGame();
        c.choiceResult_ = 0;
        c.state_ = SCRIPT_WAIT_MINI_GAME;
        return true;
    }

    static bool MiniGameBranch(GScriptController& c, const Call&)
    {
        std::string labels[4];
        // All four labels are read before a jump, because reading goes on from pc_ and a jump
        // moves it.
        for (auto& l : labels)
            l = c.ReadString();
        if (c.Failed())
            return true;
        const model::MiniGameRecord& rec = model::GetMiniGameRecord();
        // The loop does not stop at a match, so with equal candidates the last one's jump is made
        // last. Without a match the script goes on behind the command.
        for (size_t i = 0; i < 4; ++i)
            if (rec.candidates[i] == rec.ChosenValue())
                c.GotoNamedLabel(labels[i].c_str());
        return true;
    }

    static bool MarkCharacter(GScriptController& c, const Call& g)
    {
        int n = c.ReadValue();
        if (!c.Failed() && g.NeedCorps() && c.CheckCharacter(n, "SCOM_MARK_CHARACTER"))
            g.corps->characters[size_t(n)].flags |= 0x80;
        return true;
    }

    static bool GetCharacterState(GScriptController& c, const Call& g)
    {
        int n = c.ReadValue();
        c.ReadByte();
        int var = c.ReadInt32();
        if (c.Failed() || !g.NeedCorps() || !c.CheckCharacter(n, "SCOM_GET_CHARACTER_STATE"))
            return true;
        const model::CharacterRecord& ch = g.corps->characters[size_t(n)];
        int v = ch.joined > 0 ? 1 : 0;
        // Tested after joined, so a character kept out gives -1 even when it has joined.
        if (ch.flags & model::CHARACTER_KEPT_OUT)
            v = -1;
        c.SetValueAt(var, v);
        return true;
    }
};

GScriptController::GameCommands::Handler GScriptController::GameCommands::Find(uint8_t op)
{
    using G = GameCommands;
    // Built at compile time, with null for opcodes without a handler. The array ends at
    // SCOM_GET_CHARACTER_STATE; adding an entry for a higher opcode without enlarging it does not
    // compile.
    static constexpr auto TABLE = [] {
        std::array<Handler, SCOM_GET_CHARACTER_STATE + 1> t{};
        t[SCOM_OP_82] = &G::SkipValue;
        t[SCOM_OP_83] = &G::SkipValue;
        t[SCOM_OP_85] = &G::SkipValue;
        t[SCOM_OP_86] = &G::SkipValue;
        t[SCOM_OP_87] = &G::SkipValue;
        t[SCOM_OP_88] = &G::SkipValue;
        t[SCOM_OP_84] = &G::SkipValueAndWord;
        t[SCOM_OP_89] = &G::SkipTwoValues;
        t[SCOM_LOAD_CORPS] = &G::LoadCorps;
        t[SCOM_COPY_CHARACTER] = &G::CopyCharacter;
        t[SCOM_COPY_CORPS] = &G::CopyCorps;
        t[SCOM_SET_CHARACTER_FLAG] = &G::FlagOrDeleteCharacter;
        t[SCOM_DELETE_CHARACTER] = &G::FlagOrDeleteCharacter;
        t[SCOM_ADD_UNIT] = &G::AddUnit;
        t[SCOM_RESET_UNIT] = &G::ResetUnit;
        t[SCOM_ADD_STOCK] = &G::AddOrTakeStock;
        t[SCOM_TAKE_STOCK] = &G::AddOrTakeStock;
        t[SCOM_OWN_WEAPON] = &G::OwnWeapon;
        t[SCOM_OWN_WEAPON2] = &G::OwnWeapon;
        t[SCOM_REMOVE_WEAPON] = &G::RemoveWeapon;
        t[SCOM_NEW_CORPS] = &G::NewCorps;
        t[SCOM_GET_INFO] = &G::GetInfo;
        t[SCOM_ADD_FUNDS] = &G::AddFunds;
        t[SCOM_SELECT_EXTERNAL] = &G::SelectExternal;
        t[SCOM_OP_105] = &G::Nothing;
        t[SCOM_OP_113] = &G::Nothing;
        t[SCOM_OP_114] = &G::Nothing;
        t[SCOM_OP_115] = &G::Nothing;
        t[SCOM_OP_116] = &G::Nothing;
        t[SCOM_CHAIN_SCRIPT] = &G::ChainScript;
        t[SCOM_SET_CHAPTER] = &G::SetChapter;
        t[SCOM_SET_PLACE] = &G::SetPlace;
        t[SCOM_SET_EXPERIENCE] = &G::SetExperience;
        t[SCOM_GO_HOME] = &G::GoHome;
        t[SCOM_GET_COSTUME] = &G::GetCostume;
        t[SCOM_GET_RECORD_BYTE] = &G::GetRecordByte;
        t[SCOM_ACHIEVEMENT] = &G::Achievement;
        t[SCOM_GET_OUTCOME] = &G::GetOutcome;
        t[SCOM_GET_CAMPAIGN_VALUES] = &G::GetCampaignValues;
        t[SCOM_SET_CAMPAIGN_VALUES] = &G::SetCampaignValues;
        t[SCOM_MINI_GAME] = &G::MiniGame;
        t[SCOM_MINI_GAME_BRANCH] = &G::MiniGameBranch;
        t[SCOM_MARK_CHARACTER] = &G::MarkCharacter;
        t[SCOM_GET_CHARACTER_STATE] = &G::GetCharacterState;
        return t;
    }();
    // Opcodes may lie beyond the table's end, so the size is tested before the lookup.
    return op < TABLE.size() ? TABLE[op] : nullptr;
}

// Document and corps are fetched anew for each command, so a handler sees the ones current at that
// moment. An opcode without a handler reads no operands.
bool GScriptController::GameCommand(uint8_t op)
{
    const GameCommands::Handler handler = GameCommands::Find(op);
    return handler ? handler(*this, {op, Document(), Corps()}) : true;
}

} // namespace ov::script
