/*
 * Moves the game's state between the live record, byte images and the save-data service. Saving
 * first gathers the document and the script variables into the shared record, then builds the
 * image and a separate description from it; loading parses into locals and replaces the live state
 * only once the whole image has been accepted. The static blocks below are the buffers the service
 * is given through its hooks, so their addresses have to stay put. SaveDataRequest runs as start,
 * poll, read the data, end, while the slot scan drives the same service and waits in place.
 */
#include "app/system_data_service.h"

#include "app/app_log.h"
#include "app/document_link.h"
#include "app/game_options.h"
#include "app/screen_flags.h"
#include "host/base/log.h"
#include "model/script_variables.h"
#include "platform/frame_hooks.h"
#include "platform/p_capture.h"
#include "platform/p_savedata.h"
#include "platform/shell_services.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <thread>

using namespace ov::platform;

namespace ov::app {

namespace {

uint8_t g_systemBlock[SYSTEM_SAVE_BLOCK_BYTES];
uint8_t g_optionsBlock[GAME_OPTIONS_BYTES];
// Sized once and afterwards only copied into, so the pointer handed out by the currentDescription
// hook stays valid.
std::vector<uint8_t> g_currentDescription(SAVE_DESCRIPTION_BYTES);
std::vector<uint8_t> g_slotDescriptionBytes[SAVE_SLOTS];
SaveDescription g_slotDescriptions[SAVE_SLOTS];
bool g_slotHoldsBody[SAVE_SLOTS] = {}; // a body file lies in the slot, whatever its description

uint8_t* SlotDescriptionBytes(int slot)
{
    // The first call sizes the vector; later calls resize to the same length, which moves nothing,
    // so pointers given out earlier still hold.
    auto& v = g_slotDescriptionBytes[std::clamp(slot, 0, SAVE_SLOTS - 1)];
    v.resize(SAVE_DESCRIPTION_BYTES);
    return v.data();
}

// A block the save-data service takes over (it frees what it is handed).
void* ServiceCopy(const std::vector<uint8_t>& bytes)
{
    // Null goes back to the caller when the allocation fails, with nothing copied.
    void* block = ShellAlloc(bytes.size(), 16);
    if (block)
        std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

} // namespace

SystemDataExtras& HeldSystemDataExtras()
{
    static SystemDataExtras extras;
    return extras;
}

SystemDataSave SaveSystemData(int64_t time)
{
    // The document has to go in first: the image and the description are both read from this
    // record.
    SystemDataRecord& record = GetSystemDataRecord();
    StoreDocumentIntoSystemData(record);
    // The campaign's script variables are the record's table: saved with it.
    ov::model::GetGlobalScriptState().Write(record.ScriptVariables());
    SystemDataExtras extras;
    // Outside a game (state 0) the image is built with empty extras, whatever is still held.
    if (record.GetState() != 0) {
        extras = HeldSystemDataExtras();
        record.SetTurn(record.Turn());
    }
    SystemDataSave out;
    out.image = BuildSystemDataImage(record, extras);

    SaveDescription d;
    d.time = time;
    // Clamped so that an out-of-range slot still picks one of the four corps: 7 reads corps 3.
    const int s = std::clamp(record.CorpsSlot(), 0, 3);
    const std::string name = record.CorpsName(s);
    std::memcpy(d.corpsName.data(), name.data(), std::min(name.size(), d.corpsName.size()));
    int levels[INVESTMENT_SETTINGS];
    for (int k = 0; k < INVESTMENT_SETTINGS; ++k)
        levels[k] = record.InvestLevel(s, k);
    d.investPercent = static_cast<uint8_t>(InvestPercent(levels));
    d.funds = record.CorpsFunds(s);
    // The document's figures; a game in progress puts side 0's funds in place.
    DescribeDocument(record, d);
    if (record.GetState() != 0) {
        // The copy stops one byte short of the field, so a long map name never overwrites its last
        // byte.
        const std::string map = record.MapName();
        std::memcpy(d.mapName.data(), map.data(), std::min(map.size(), d.mapName.size() - 1));
        d.turn = static_cast<uint16_t>(record.Turn());
    }
    // The thumbnail: the last screen capture (the new game's title, or the
    // screen the save was asked from), box-filtered down; none without one.
    if (CaptureBuffer(nullptr, nullptr))
        p_get_screen_capture(d.thumbnail.data(), nullptr, THUMBNAIL_WIDTH, THUMBNAIL_HEIGHT);
    out.description = WriteSaveDescription(d);
    return out;
}

namespace {

// The image read into the caller's record, extras and variable table, or
// refused (one warning line); nothing outside them is touched.
bool ParseLoadableImage(const uint8_t* data, size_t size, SystemDataRecord& loaded, SystemDataExtras& extras,
                        ov::model::ScriptVariableTable& variables)
{
    std::string why;
    if (!ParseSystemDataImage(data, size, loaded, extras, &why)) {
        OV_LOG_WARN("app", "system data refused: %s", why.c_str());
        return false;
    }
    variables.Read(loaded.ScriptVariables(), ov::model::kScriptTableSize);
    // A bad name refuses the whole image although the record already parsed, so on false the
    // caller must drop all three outputs.
    if (!variables.TextsTerminated()) {
        OV_LOG_WARN("app", "system data refused: a name of its script variable table runs past its field");
        return false;
    }
    return true;
}

} // namespace

// Goes through the same parser as LoadSystemData, so both give the same verdict; the results are
// locals that vanish on return.
bool CheckSystemDataImage(const uint8_t* data, size_t size)
{
    SystemDataRecord loaded;
    SystemDataExtras extras;
    ov::model::ScriptVariableTable variables;
    return ParseLoadableImage(data, size, loaded, extras, variables);
}

int LoadSystemData(const uint8_t* data, size_t size)
{
    SystemDataRecord loaded;
    SystemDataExtras extras;
    ov::model::ScriptVariableTable variables;
    if (!ParseLoadableImage(data, size, loaded, extras, variables))
        return -1;
    // Nothing can be refused from here on, so the live state may now be overwritten piece by
    // piece.
    ov::model::GetGlobalScriptState() = variables;
    SystemDataRecord& record = GetSystemDataRecord();
    record = std::move(loaded);
    // record already holds the loaded game here. A state 0 image empties the extras, so those of
    // the previous game can't slip into the next save.
    HeldSystemDataExtras() = record.GetState() != 0 ? std::move(extras) : SystemDataExtras{};
    LoadDocumentFromSystemData(record);
    bool singleMap = false;
    {
        ScreenFlags& f = GetScreenFlags();
        std::lock_guard<std::mutex> hold(f.lock);
        // resume is 0 only when the state and the first script variable entry are both 0; state 0
        // with an entry of 5 still gives 1.
        f.resume = record.GetState() == 0 && record.ScriptVariables()[0] == 0 ? 0 : 1;
        f.second = 0;
        f.third = 1;
        // Only a game saved in state 2 keeps a pending single-map resume.
        if (record.GetState() != 2)
            f.singleMapResume = -1;
        // A game without the story that brought its side set-up along resumes as a single-map game.
        const bool sideSetup = !HeldSystemDataExtras().sideSetup.empty();
        // In state 2 a pending value of 1 is enough. In state 1 the value has just become -1, so a
        // clear story flag and a non-empty side set-up are both needed. In state 0 the extras were
        // emptied, so the answer is false.
        singleMap = f.singleMapResume > 0 || (record.StoryGameFlag() == 0 && sideSetup);
        if (singleMap)
            f.singleMapResume = 2;
    }
    // Runs after the block above has released the flags' lock; singleMap is declared outside it to
    // carry the answer here.
    SetTutorialMode(record.StoryKind());
    return ResumeKindOfRecord(record, singleMap);
}

uint8_t* SystemSaveDataBlock()
{
    return g_systemBlock;
}

uint8_t* GameOptionsBlock()
{
    return g_optionsBlock;
}

void RegisterSystemSaveHooks()
{
    ShellSaveHooks hooks;
    hooks.systemSaveData = [] { return g_systemBlock; };
    hooks.gameOptions = [] { return g_optionsBlock; };
    hooks.currentDescription = [] { return g_currentDescription.data(); };
    hooks.slotDescription = [](int slot) { return SlotDescriptionBytes(slot); };
    RegisterSaveHooks(hooks);
    // Fills the option block at once, so it already matches the live options when the service
    // first asks for it.
    OptionsToBlock();
}

void OptionsFromBlock()
{
    ReadGameOptions(g_optionsBlock, *GetGameOptions());
    // The range check works on the live options, so a corrected value has to be written back or
    // the block would still carry the bad one.
    if (ResetOptionsOutOfRange(*GetGameOptions()) > 0)
        OptionsToBlock(); // the block holds what the game now uses
}

void OptionsToBlock()
{
    WriteGameOptions(*GetGameOptions(), g_optionsBlock);
}

bool SlotHoldsSave(int slot)
{
    // Slots out of range answer for the nearest one: -1 for slot 0, 9 for slot 4.
    const int s = std::clamp(slot, 0, SAVE_SLOTS - 1);
    return !g_slotDescriptions[s].IsEmpty() || g_slotHoldsBody[s];
}

SaveDescription& SlotDescription(int slot)
{
    return g_slotDescriptions[std::clamp(slot, 0, SAVE_SLOTS - 1)];
}

// Blocks the calling thread until all slots are read. The count covers slots whose description
// could be read and is not empty.
int readSlotDescriptions()
{
    // The service's slot is the game's own (a later save goes there): kept.
    const int gameSlot = p_savedata_get_slot();
    int used = 0;
    for (int slot = 0; slot < SAVE_SLOTS; ++slot) {
        SaveDescription& d = g_slotDescriptions[slot];
        // Emptied before anything can fail, so a slot that can't be read doesn't keep its earlier
        // description.
        d = SaveDescription{};
        void* buffer = ShellAlloc(SAVE_DESCRIPTION_BYTES, 16);
        if (!buffer)
            continue;
        // Zeroed so that a load which brings nothing leaves zeros for the raw copy below, not
        // stray memory.
        std::memset(buffer, 0, SAVE_DESCRIPTION_BYTES);
        p_savedata_set_slot(slot);
        p_savedata_set_data(buffer, static_cast<long>(SAVE_DESCRIPTION_BYTES));
        // Stays 0 when the request can't start, which the checks below treat like any other
        // failure.
        int r = 0;
        if (p_savedata_init_load(SAVE_MODE_LOAD, SAVE_KIND_DESCRIPTION))
            while ((r = p_savedata_update()) == 0)
                std::this_thread::yield();
        std::string why;
        std::error_code ec;
        g_slotHoldsBody[slot] = std::filesystem::exists(GameDataSavePath(slot), ec);
        // Asking for the .info file keeps a slot that simply has no description from being logged
        // as damaged.
        if (r == SAVE_RESULT_DONE && std::filesystem::exists(GameDataSavePath(slot) + ".info", ec) &&
            !ReadSaveDescription(static_cast<const uint8_t*>(buffer), SAVE_DESCRIPTION_BYTES, d, &why))
            OV_LOG_WARN("app", "slot %d: the save's description is damaged: %s", slot, why.c_str());
        // Has to come before p_savedata_end, which releases the buffer.
        std::memcpy(SlotDescriptionBytes(slot), buffer, SAVE_DESCRIPTION_BYTES);
        p_savedata_end(); // frees the buffer
        if (r != SAVE_RESULT_DONE)
            d = SaveDescription{};
        used += !d.IsEmpty();
    }
    p_savedata_set_slot(gameSlot);
    return used;
}

bool SaveDataRequest::StartGameSave(int slot, const SystemDataSave& save)
{
    // A request still held by this object is ended first, so that each start begins with the
    // service released.
    End();
    p_savedata_set_slot(slot);
    std::memcpy(g_currentDescription.data(), save.description.data(),
                std::min(save.description.size(), g_currentDescription.size()));
    // The service gets its own copies, so the caller may let go of save as soon as this returns.
    p_savedata_set_main_data(ServiceCopy(save.image), static_cast<long>(save.image.size()));
    p_savedata_set_data(ServiceCopy(save.description), static_cast<long>(save.description.size()));
    slot_ = slot;
    running_ = p_savedata_init_load(SAVE_MODE_SAVE, SAVE_KIND_GAME);
    return running_;
}

bool SaveDataRequest::StartGameLoad(int slot)
{
    End();
    p_savedata_set_slot(slot);
    slot_ = slot;
    // Cleared so that a failed load reports no bytes instead of the size of an earlier one.
    loadedSize_ = 0;
    running_ = p_savedata_init_load(SAVE_MODE_LOAD, SAVE_KIND_GAME);
    return running_;
}

bool SaveDataRequest::StartSystemSave()
{
    End();
    // Takes the live options at the last moment; the system block is written as it stands.
    OptionsToBlock();
    running_ = p_savedata_init_load(SAVE_MODE_SAVE, SAVE_KIND_SYSTEM);
    return running_;
}

bool SaveDataRequest::StartSystemLoad()
{
    End();
    running_ = p_savedata_init_load(SAVE_MODE_STARTUP_LOAD, SAVE_KIND_SYSTEM);
    return running_;
}

int SaveDataRequest::Poll()
{
    // Doesn't answer 0 without a running request, so a caller waiting for a non-zero value can't
    // wait forever.
    if (!running_)
        return result_ ? result_ : SAVE_RESULT_WRITE_FAILED;
    const int r = p_savedata_update();
    if (r == 0)
        return 0;
    // running_ stays true after completion: the loaded data is still with the service, and End has
    // to be called once it has been used.
    result_ = r;
    if (r == SAVE_RESULT_DONE && slot_ >= 0 && p_savedata_get_main_data()) {
        // The service reads into a buffer of its own size; the image is as long as the file.
        std::error_code ec;
        const auto size = std::filesystem::file_size(GameDataSavePath(slot_), ec);
        // A 5000-byte file in an 8000-byte buffer gives 5000; a file whose size can't be read
        // gives 0.
        loadedSize_ = ec ? 0 : std::min<size_t>(size, static_cast<size_t>(p_savedata_get_main_size()));
    }
    return r;
}

// The memory belongs to the service, so read or copy it before End.
const uint8_t* SaveDataRequest::LoadedData() const
{
    return static_cast<const uint8_t*>(p_savedata_get_main_data());
}

// May be called repeatedly, and the destructor does so too; the flag makes sure the service is
// ended once per started request. The result and size stay readable.
void SaveDataRequest::End()
{
    if (running_)
        p_savedata_end();
    running_ = false;
}

}  // namespace ov::app
