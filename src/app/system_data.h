// The system data: the game's big record of a campaign (SystemDataRecord,
// 4,386,580 bytes: the game in progress, the campaign state with the script
// variable table, the current corps and the four corps slots), the image the
// save-data service writes as GAMEDATA%02d.SAV (the record, three sizes and
// the held map image, side set-up and save game), and the SaveDescription
// written beside it as ".info".
//
// (The 9,072-byte block that SYSTEM.SAV holds with the option block keeps the
// name SystemSaveData; this record is the larger one.)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ov::app {

constexpr size_t SYSTEM_DATA_RECORD_SIZE = 4386580;
constexpr size_t SYSTEM_DATA_IMAGE_HEADER = SYSTEM_DATA_RECORD_SIZE + 12;
constexpr size_t SAVE_DESCRIPTION_BYTES = 393560;
constexpr size_t CORPS_RECORD_BYTES = 668728;
constexpr size_t SCRIPT_VARIABLE_TABLE_BYTES = 141596;
constexpr size_t SIDE_SETUP_BLOCK_BYTES = 2401;
constexpr size_t PHASE_RECORD_BYTES = 2350;
constexpr size_t RULE_OPTION_BYTES = 78;
constexpr int THUMBNAIL_WIDTH = 384, THUMBNAIL_HEIGHT = 216;
constexpr size_t THUMBNAIL_BYTES = THUMBNAIL_WIDTH * THUMBNAIL_HEIGHT * 4;
constexpr const char* SYSTEM_DATA_VERSION = "1.08";
constexpr const char* PRODUCT_TYPE_TEXT = "DummyProductType";
constexpr int INVESTMENT_SETTINGS = 9;

// Offsets within the record.
namespace sysrec {
constexpr size_t TURN = 0, CORPS_SLOT = 4, GAME_NAME = 6, POSITION_A = 266, POSITION_B = 330;
constexpr size_t SIDE_NAME = 394, MAP_NAME = 436;
constexpr size_t CAMPAIGN = 480, CAMPAIGN_SIZE = 347124;
constexpr size_t STORY_KIND = 740, RESUME_KIND = 756, DOCUMENT_WORD = 760;
// The script engine's variable table, stored here whole as its image.
constexpr size_t SCRIPT_VARIABLES = 768, SCRIPT_VARIABLE_ENTRIES = 1136;
constexpr size_t DOCUMENT_BLOCK_800 = 344356, DOCUMENT_BLOCK_16 = 345156, STORY_GAME_FLAG = 345172;
constexpr size_t RULE_OPTIONS = 345173, PHASE_RECORD = 345252;
constexpr size_t FURTHER_BLOCK = 347604, FURTHER_BLOCK_SIZE = 695324;
constexpr size_t CURRENT_CORPS = 1042928, CORPS_SLOTS = 1711656;
constexpr size_t TAIL_BYTES = 4386568, TAIL_WORD = 4386576;
// Within a corps record: the nine investment settings, 16-bit each.
constexpr size_t CORPS_FUNDS = 45, CORPS_NAME = 8, CORPS_NAME_BYTES = 37, CORPS_INVEST = 668686;
} // namespace sysrec

class SystemDataRecord
{
public:
    SystemDataRecord() : bytes_(SYSTEM_DATA_RECORD_SIZE, 0) {}

    // Zeroes every field (the main menu does this when a new game starts).
    void Clear() { bytes_.assign(SYSTEM_DATA_RECORD_SIZE, 0); }
    // 0 no game in progress, 1 a game with position text B, 2 one without.
    int GetState() const;
    bool HasNoPosition() const;

    int32_t Turn() const { return I32(sysrec::TURN); }
    void SetTurn(int32_t v) { SetI32(sysrec::TURN, v); }
    int CorpsSlot() const;
    void SetCorpsSlot(int slot);
    std::string GameName() const { return Text(sysrec::GAME_NAME, 260); }
    void SetGameName(const std::string& s) { SetText(sysrec::GAME_NAME, 260, s); }
    std::string PositionA() const { return Text(sysrec::POSITION_A, 64); }
    std::string PositionB() const { return Text(sysrec::POSITION_B, 64); }
    std::string SideName() const { return Text(sysrec::SIDE_NAME, 42); }
    void SetSideName(const std::string& s) { SetText(sysrec::SIDE_NAME, 42, s); }
    std::string MapName() const { return Text(sysrec::MAP_NAME, 42); }
    void SetMapName(const std::string& s) { SetText(sysrec::MAP_NAME, 42, s); }
    std::string Version() const { return Text(sysrec::CAMPAIGN, 8); }
    void SetVersion() { SetText(sysrec::CAMPAIGN, 8, SYSTEM_DATA_VERSION); }
    int32_t StoryKind() const { return I32(sysrec::STORY_KIND); }
    void SetStoryKind(int32_t v) { SetI32(sysrec::STORY_KIND, v); }
    int32_t ResumeKind() const { return I32(sysrec::RESUME_KIND); }
    void SetResumeKind(int32_t v) { SetI32(sysrec::RESUME_KIND, v); }
    uint8_t StoryGameFlag() const { return bytes_[sysrec::STORY_GAME_FLAG]; }
    void SetStoryGameFlag(uint8_t v) { bytes_[sysrec::STORY_GAME_FLAG] = v; }
    uint8_t* ScriptVariables() { return &bytes_[sysrec::SCRIPT_VARIABLES]; }
    const uint8_t* ScriptVariables() const { return &bytes_[sysrec::SCRIPT_VARIABLES]; }
    // The campaign state: the story's script save record lives here.
    uint8_t* Campaign() { return &bytes_[sysrec::CAMPAIGN]; }
    uint8_t* RuleOptions() { return &bytes_[sysrec::RULE_OPTIONS]; }
    const uint8_t* RuleOptions() const { return &bytes_[sysrec::RULE_OPTIONS]; }
    uint8_t* PhaseRecordBytes() { return &bytes_[sysrec::PHASE_RECORD]; }
    const uint8_t* PhaseRecordBytes() const { return &bytes_[sysrec::PHASE_RECORD]; }
    // Corps record -1 the current corps, 0-3 the slots.
    uint8_t* Corps(int which);
    const uint8_t* Corps(int which) const;
    std::string CorpsName(int which) const;
    int32_t CorpsFunds(int which) const;
    int InvestLevel(int which, int k) const;
    void SetInvestLevel(int which, int k, int level);

    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    std::vector<uint8_t>& Bytes() { return bytes_; }

private:
    int32_t I32(size_t off) const;
    void SetI32(size_t off, int32_t v);
    std::string Text(size_t off, size_t n) const;
    void SetText(size_t off, size_t n, const std::string& s);

    std::vector<uint8_t> bytes_;
};

// The process-wide record.
SystemDataRecord& GetSystemDataRecord();
// Zeroes the process-wide record, as Clear does; a record not made yet is
// left to be made (zeroed) at its first use.
void ClearSystemDataRecord();
// -1 for a null record, else its state.
int GetSystemDataState(const SystemDataRecord* record);

// What the image carries behind the record.
struct SystemDataExtras
{
    std::vector<uint8_t> mapImage;
    std::vector<uint8_t> sideSetup; // the present mark and the side set-up, or empty
    std::vector<uint8_t> saveGame;
};

std::vector<uint8_t> BuildSystemDataImage(const SystemDataRecord& record, const SystemDataExtras& extras);
// Reads an image after checking its three sizes against the bytes it has;
// false (with the reason, nothing written) for an image that is short, whose
// sizes pass its end or leave bytes over, or whose side set-up size is wrong.
bool ParseSystemDataImage(const uint8_t* data, size_t size, SystemDataRecord& record,
                          SystemDataExtras& extras, std::string* why);

struct SaveDescription
{
    int64_t time = 0;
    std::array<char, 37> corpsName{};
    uint8_t investPercent = 0;
    int32_t funds = 0;
    std::array<uint16_t, 3> classCounts{};
    std::array<uint16_t, 3> classFactors{};
    uint16_t characters = 0;
    std::array<char, 42> mapName{};
    uint16_t turn = 0, turnLimit = 0, sideCount = 0, phaseValue = 0;
    std::vector<uint8_t> thumbnail = std::vector<uint8_t>(THUMBNAIL_BYTES, 0);

    bool IsEmpty() const { return time <= 0; }
    bool operator==(const SaveDescription&) const = default;
};

std::vector<uint8_t> WriteSaveDescription(const SaveDescription& d);
// False (with the reason) when the bytes are not a whole description.
bool ReadSaveDescription(const uint8_t* data, size_t size, SaveDescription& d, std::string* why);
// The investment percentage of nine settings: their sum x 100 / 81.
int InvestPercent(const int levels[INVESTMENT_SETTINGS]);

// The window kind a loaded record resumes in (the load's result): the stored
// kind (one that names no screen counts as 0), 17 when a single-map game
// resumes, but 11 for any game in progress and 9 when nothing else is named.
int ResumeKindOfRecord(const SystemDataRecord& record, bool singleMap = false);
constexpr int RESUME_KIND_SINGLE_MAP = 17;

}  // namespace ov::app
