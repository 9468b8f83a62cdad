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
    field.fill(0);
    model::CopySjisTruncated(field.data(), std::min(N, limit + 1), text.c_str());
}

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

model::MyCorpsInfo_t* GScriptController::Corps()
{
    return Document() ? &Document()->corps().getCorpsInfo() : nullptr;
}

bool GScriptController::RestoreState(const ScriptVariableTable& saved)
{
    if (!AScriptController::RestoreState(saved))
        return false;
    Out().SetWindowStyle(live_.GetWindowStyle());
    return true;
}

int GScriptController::Step(uint32_t now)
{
    if (Out().IsLoading())
        return 0;
    // A chained script requested in an earlier frame is loaded now.
    if (state_ == SCRIPT_WAIT_CHAIN && request_ && !LoadChainedScript())
        return 1;
    const int r = AScriptController::Step(now);
    if (!model::NextScenarioName().empty() && !(Document() && Document()->turn().isCampaign())) {
        state_ = SCRIPT_STOPPED;
        return 1;
    }
    return r;
}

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
    std::unique_ptr<ChainRequest> req = std::move(request_);
    auto saved = std::make_unique<model::ScriptVariableBlock>();
    GetCampaignTable().CopyVariablesTo(saved->data());
    if (!LoadScript(req->name.c_str())) {
        opStart_ = pc_;
        return Fail("chained script %s cannot be loaded", req->name.c_str());
    }
    GetCampaignTable().CopyVariablesFrom(saved->data());
    if (!req->label.empty())
        GotoNamedLabel(req->label.c_str());
    else if (req->value > 0)
        JumpToOffset(uint32_t(req->value));
    if (Failed())
        return false;
    chainLoaded_ = 1;
    return true;
}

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

void GScriptController::StoreCorps()
{
    model::KVORDocument* doc = Document();
    if (doc && !doc->turn().isCampaign())
        doc->corps().getCorpsInfo().StoreSlot(doc->corps().getCorpsSlot());
}

bool GScriptController::CheckCharacter(int n, const char* command)
{
    if (n >= 0 && n < model::kCharacterCapacity)
        return true;
    OV_LOG_WARN(kLog, "%s: character %d outside 0-799 ignored", command, n);
    return false;
}

bool GScriptController::ExecCommand(uint8_t op, uint32_t now)
{
    lastCommand_ = -1;
    switch (op) {
    case SCOM_WINDOW_STYLE: {
        int v = ReadValue();
        if (Failed())
            return false;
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
        live_.SetResumeOffset(uint32_t(pc_));
        return false;
    }
    case SCOM_OP_75:
    case SCOM_OP_76:
        ReadValue();
        return false;
    case SCOM_SET_GAME_FLAG: {
        int n = ReadValue();
        if (Failed())
            return false;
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
    if (op >= 'R' && op <= '}') {
        GameCommand(op);
        return false; // every game command ends the frame's run
    }
    return AScriptController::ExecCommand(op, now);
}

bool GScriptController::GameCommand(uint8_t op)
{
    model::KVORDocument* doc = Document();
    model::MyCorpsInfo_t* corps = Corps();
    auto needCorps = [&]() {
        if (!corps)
            OV_LOG_WARN(kLog, "command %c without a game document ignored", op);
        return corps != nullptr;
    };
    switch (op) {
    case SCOM_OP_82:
    case SCOM_OP_83:
    case SCOM_OP_85:
    case SCOM_OP_86:
    case SCOM_OP_87:
    case SCOM_OP_88:
        ReadValue();
        return true;
    case SCOM_OP_84:
        ReadValue();
        ReadInt32();
        return true;
    case SCOM_OP_89:
        ReadValue();
        ReadValue();
        return true;
    case SCOM_LOAD_CORPS: {
        int slot = ReadValue();
        if (!Failed() && needCorps())
            corps->LoadSlot(*doc, slot);
        return true;
    }
    case SCOM_COPY_CHARACTER: {
        int slot = ReadValue(), n = ReadValue();
        if (!Failed() && needCorps() && CheckCharacter(n, "SCOM_COPY_CHARACTER") && slot <= 3 &&
            slot != doc->corps().getCorpsSlot())
            corps->StoreCharacterToSlot(*doc, slot, n);
        return true;
    }
    case SCOM_COPY_CORPS: {
        int slot = ReadValue();
        if (!Failed() && needCorps() && slot < kCorpsSlots && slot != doc->corps().getCorpsSlot())
            corps->StoreSlot(slot);
        return true;
    }
    case SCOM_SET_CHARACTER_FLAG:
    case SCOM_DELETE_CHARACTER: { // SCOM_SET_CHARACTER_FLAG, SCOM_DELETE_CHARACTER
        int n = ReadValue();
        if (Failed() || !needCorps() ||
            !CheckCharacter(n, op == ']' ? "SCOM_SET_CHARACTER_FLAG" : "SCOM_DELETE_CHARACTER"))
            return true;
        if (op == ']')
            corps->SetCharacterFlag(n);
        else
            corps->ReleaseCharacter(n);
        StoreCorps();
        return true;
    }
    case SCOM_ADD_UNIT: {
        int weapon = ReadValue();
        if (Failed() || !needCorps())
            return true;
        corps->AddUnit(*doc, weapon, -1, 0);
        StoreCorps();
        return true;
    }
    case SCOM_RESET_UNIT: {
        int key = ReadValue();
        if (Failed() || !needCorps())
            return true;
        corps->ResetUnitByKey(uint32_t(key));
        StoreCorps();
        return true;
    }
    case SCOM_ADD_STOCK:
    case SCOM_TAKE_STOCK: { // SCOM_ADD_STOCK, SCOM_TAKE_STOCK
        int index = ReadValue();
        if (Failed() || !needCorps())
            return true;
        if (op == 'a')
            corps->AddWeaponStock(index);
        else
            corps->TakeWeaponStock(index);
        StoreCorps();
        return true;
    }
    case SCOM_OWN_WEAPON:
    case SCOM_OWN_WEAPON2: { // SCOM_OWN_WEAPON
        int weapon = ReadValue(), on = ReadValue();
        if (Failed() || !needCorps())
            return true;
        if (on != 0)
            corps->AddOwnedWeapon(*doc, weapon);
        else
            corps->UnmarkOwned(weapon);
        StoreCorps();
        return true;
    }
    case SCOM_REMOVE_WEAPON: {
        int weapon = ReadValue();
        if (Failed() || !needCorps())
            return true;
        corps->RemoveOwnedWeapon(*doc, weapon);
        StoreCorps();
        return true;
    }
    case SCOM_NEW_CORPS: {
        int slot = ReadValue();
        if (Failed() || !needCorps())
            return true;
        doc->resetCorpsForNewGame(slot);
        // A new corps starts on a base whose facilities are not built up.
        ov::model::ClearFacilityLevels(*doc);
        corps->StoreSlot(slot);
        return true;
    }
    case SCOM_GET_INFO: {
        int key = ReadValue();
        std::string kind = ReadString();
        int var = ReadInt32();
        if (Failed() || !needCorps() || !CheckCharacter(key, "SCOM_GET_INFO"))
            return true;
        ScriptVariableTable& table = GetCampaignTable();
        if (kind == "BUTAI") {
            for (const auto& u : corps->units)
                if (u.weaponNo != 0 && int(u.characterIndex1) - 1 == key) {
                    table.SetAt(var, int32_t(u.key));
                    break;
                }
        } else if (kind == "ARMS") {
            for (const auto& u : corps->units)
                if (int(u.characterIndex1) - 1 == key) {
                    table.SetAt(var, u.weaponNo);
                    break;
                }
        } else if (kind == "EXP") {
            table.SetAt(var,
                        model::CharacterLevelFromExperience(corps->characters[size_t(key)].experience) + 1);
        }
        return true;
    }
    case SCOM_ADD_FUNDS: {
        int amount = ReadValue();
        if (Failed() || !needCorps())
            return true;
        ov::rules::AddCorpsFunds(*corps, amount);
        StoreCorps();
        return true;
    }
    case SCOM_SELECT_EXTERNAL: {
        TakeSnapshot();
        int n = 0;
        std::vector<std::string> texts;
        if (!ReadChoiceList(n, texts))
            return false;
        if (owner_) {
            owner_->ExternalChoiceCount(n);
            for (int i = 0; i < n; ++i)
                owner_->ExternalChoiceText(i, texts[size_t(i)].c_str());
            owner_->ExternalChoiceOpen();
        }
        choiceResult_ = 0;
        state_ = SCRIPT_WAIT_RESULT;
        return true;
    }
    case SCOM_OP_105:
    case SCOM_OP_113:
    case SCOM_OP_114:
    case SCOM_OP_115:
    case SCOM_OP_116:
        return true;
    case SCOM_CHAIN_SCRIPT: {
        std::string name = ReadString();
        std::string label = ReadString();
        if (!Failed())
            RequestNextScript(name.c_str(), label.c_str(), 0);
        return true;
    }
    case SCOM_SET_CHAPTER: {
        std::string s = ReadString();
        if (!Failed())
            SetName(model::GetCampaignRecord().chapter, s, 64);
        return true;
    }
    case SCOM_SET_PLACE: {
        std::string s = ReadString();
        if (Failed())
            return true;
        model::CampaignRecord& rec = model::GetCampaignRecord();
        SetName(rec.place, s, 64);
        SetName(rec.markedPlace, "*" + std::string(rec.place.data()), rec.markedPlace.size() - 1);
        return true;
    }
    case SCOM_SET_EXPERIENCE: {
        int key = ReadValue();
        std::string kind = ReadString();
        int var = ReadInt32();
        if (Failed() || kind != "EXP" || !needCorps() || !CheckCharacter(key, "SCOM_SET_EXPERIENCE"))
            return true;
        model::CharacterRecord& c = corps->characters[size_t(key)];
        const uint32_t packed = uint32_t(GetValueAt(var));
        for (int shift = 20; shift >= 0; shift -= 4) {
            const int level = std::min(9, int((packed >> shift) & 0xF) - 1);
            if (c.SetExperience(level >= 1 ? int64_t(1500) * level * level : 0))
                p_achievement_unlock(8, 1);
        }
        GetCampaignTable().SetAt(var, model::CharacterLevelFromExperience(c.experience) - 1);
        return true;
    }
    case SCOM_GO_HOME: {
        std::string mode = ReadString();
        if (Failed())
            return true;
        Out().FlipPage();
        Out().FlipPage();
        Out().SaveDisplayState();
        live_.SetResumeOffset(uint32_t(opStart_));
        TakeSnapshot();
        live_.SetChainedName(live_.GetScriptName().c_str());
        live_.SetChainedValue(int32_t(pc_));
        model::HomeMode() = mode.empty() ? 0 : mode[0] - '0';
        // The home base opens the page the digit names (1 requests, 2 training).
        model::GetHomeEntryState().pendingCommand = model::HomeMode();
        if (owner_)
            owner_->OpenHome(model::HomeMode());
        choiceResult_ = 0;
        state_ = SCRIPT_WAIT_RESULT;
        return true;
    }
    case SCOM_GET_COSTUME: {
        int set = ReadValue(), bit = ReadValue();
        if (Failed())
            return true;
        if (set < 1 || set > 5 || bit < 0 || bit > 15) {
            OV_LOG_WARN(kLog, "costume set %d bit %d outside 1-5 / 0-15 ignored", set, bit);
            return true;
        }
        uint8_t* at = SystemData() + SYS_COSTUME_BITS + size_t(set - 1) * 2;
        StoreU16(at, uint16_t(LoadU16(at) | (1u << bit)));
        char name[32];
        std::snprintf(name, sizeof name, "getcos_%04d_%02d", set, bit);
        GetCampaignTable().SetByName(name, 1);
        return true;
    }
    case SCOM_GET_RECORD_BYTE: {
        int index = ReadValue();
        ReadByte();
        int var = ReadInt32();
        if (Failed())
            return true;
        if (index < 0 || index >= model::kCampaignByteTableSize) {
            OV_LOG_WARN(kLog, "campaign record byte %d outside 0-%d ignored", index,
                        model::kCampaignByteTableSize - 1);
            return true;
        }
        const int v = model::GetCampaignRecord().bytes[size_t(index)];
        live_.SetAt(var, v);
        model::GetGlobalScriptState().SetAt(var, v);
        return true;
    }
    case SCOM_ACHIEVEMENT: {
        int n = ReadValue();
        if (Failed())
            return true;
        p_achievement_unlock(n, 1);
        Out().SetMessageFlag(true);
        return true;
    }
    case SCOM_GET_OUTCOME: {
        ReadByte();
        int var = ReadInt32();
        if (Failed())
            return true;
        const int outcome = doc ? doc->turn().getGameOutcome() : -1;
        SetValueAt(var, (outcome == -1 || outcome == 0 || outcome == 1 || outcome == 3 || outcome == 4)
                            ? outcome
                            : 2);
        return true;
    }
    case SCOM_GET_CAMPAIGN_VALUES: {
        int first = ReadInt32(), second = ReadInt32();
        if (Failed())
            return true;
        SetValueAt(first, model::GetCampaignRecord().valueA);
        SetValueAt(second, model::GetCampaignRecord().valueB);
        return true;
    }
    case SCOM_SET_CAMPAIGN_VALUES: {
        int a = ReadValue(), b = ReadValue();
        if (Failed())
            return true;
        model::GetCampaignRecord().valueA = a;
        model::GetCampaignRecord().valueB = b;
        return true;
    }
    case SCOM_MINI_GAME: {
        int v[4];
        for (int& x : v)
            x = ReadValue();
        if (Failed())
            return true;
        model::MiniGameRecord& rec = model::GetMiniGameRecord();
        for (size_t i = 0; i < 4; ++i)
            rec.candidates[i] = v[i];
        if (owner_)
            owner_->StartMiniGame();
        choiceResult_ = 0;
        state_ = SCRIPT_WAIT_MINI_GAME;
        return true;
    }
    case SCOM_MINI_GAME_BRANCH: {
        std::string labels[4];
        for (auto& l : labels)
            l = ReadString();
        if (Failed())
            return true;
        const model::MiniGameRecord& rec = model::GetMiniGameRecord();
        for (size_t i = 0; i < 4; ++i)
            if (rec.candidates[i] == rec.ChosenValue())
                GotoNamedLabel(labels[i].c_str());
        return true;
    }
    case SCOM_MARK_CHARACTER: {
        int n = ReadValue();
        if (!Failed() && needCorps() && CheckCharacter(n, "SCOM_MARK_CHARACTER"))
            corps->characters[size_t(n)].flags |= 0x80;
        return true;
    }
    case SCOM_GET_CHARACTER_STATE: {
        int n = ReadValue();
        ReadByte();
        int var = ReadInt32();
        if (Failed() || !needCorps() || !CheckCharacter(n, "SCOM_GET_CHARACTER_STATE"))
            return true;
        const model::CharacterRecord& c = corps->characters[size_t(n)];
        int v = c.joined > 0 ? 1 : 0;
        if (c.flags & model::CHARACTER_KEPT_OUT)
            v = -1;
        SetValueAt(var, v);
        return true;
    }
    default:
        return true;
    }
}

} // namespace ov::script
