// Scenario event files: "DATA\SLG\EVENTCOMMON.DAT" (the events every battle
// has) and "DATA/SLG/<map stem>.DAT" (a scenario's own), each 100 records of
// 472 bytes with no header. A record names a trigger with four parameters,
// a condition, a condition and a result variable (prefixed "SLG" in the
// script variables), a script to run and a follow-up action.
//
// The readable form that the tool evt builds from and dumps to lives here
// too, so that the tool and the tests share it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ov::tactics {

namespace evrec {
inline constexpr size_t RECORD_SIZE = 472;
inline constexpr int RECORDS_PER_FILE = 100;
inline constexpr size_t FILE_SIZE = RECORD_SIZE * RECORDS_PER_FILE; // 47,200
// Field offsets.
inline constexpr size_t TRIGGER = 0;
inline constexpr size_t TRIGGER_PARAMS = 4;  // i32 x 4
inline constexpr size_t CONDITION_KIND = 20;
inline constexpr size_t CONDITION_VALUES = 24; // i32 x 2
inline constexpr size_t CONDITION_NAME = 32;   // char[64]
inline constexpr size_t CONDITION_VALUE = 96;
inline constexpr size_t RESULT_NAME = 100; // char[64]
inline constexpr size_t RESULT_VALUE = 164;
inline constexpr size_t SCRIPT = 168; // char[256]
inline constexpr size_t ACTION = 424;
inline constexpr size_t ACTION_PARAMS = 428; // i32 x 5
inline constexpr size_t ACTION2 = 448;
inline constexpr size_t ACTION2_PARAMS = 452; // i32 x 5
inline constexpr size_t NAME_SIZE = 64;
inline constexpr size_t SCRIPT_SIZE = 256;
// The script variables of events carry this prefix; a prefixed name must fit
// 64 bytes with its terminator, so a name has at most 60 bytes.
inline constexpr const char* VARIABLE_PREFIX = "SLG";
inline constexpr size_t NAME_LIMIT = 60;
// The condition variable name that means "no variable condition".
inline constexpr const char* NO_VARIABLE = "-1";
} // namespace evrec

struct ScenarioEventRecord
{
    int32_t trigger = 0; // 0: never fires
    std::array<int32_t, 4> p{};
    int32_t conditionKind = 0; // 0 none, 1 turn range, 2 value match, 3 event done, 4 event untriggered
    std::array<int32_t, 2> c{};
    std::string conditionName; // Shift-JIS, without the prefix
    int32_t conditionValue = 0;
    std::string resultName; // may end in " inc" or " dec"
    int32_t resultValue = 0;
    std::string script; // as stored (backslash pairs kept)
    int32_t action = 0;
    std::array<int32_t, 5> x{};
    int32_t action2 = 0; // loaded, never acted on
    std::array<int32_t, 5> y{};

    bool operator==(const ScenarioEventRecord&) const = default;
};

// Reads one record. A record whose names or script path have no terminator
// in their fields, or whose names exceed 60 bytes, is refused (false, why
// filled) and `out` is left a zero record.
bool ReadScenarioEventRecord(const uint8_t* bytes, ScenarioEventRecord& out, std::string* why);
// Writes one record (texts cut to their fields, always terminated).
void WriteScenarioEventRecord(const ScenarioEventRecord& record, uint8_t* bytes);

// Reads a whole event file into 100 records. A short file gives its whole
// records, the rest zero; bytes after 100 records are ignored; a refused
// record stays zero. Each of these is one log line naming the file. The
// count of records that came from the file.
int ParseScenarioEventFile(const uint8_t* data, size_t size, std::array<ScenarioEventRecord, 100>& out,
                           const char* fileName);

// The program's own label of a trigger code (as UTF-8), "" for codes without one.
const char* ScenarioTriggerLabel(int code);

// The readable source: blocks "slot N" followed by clauses
//   trigger CODE P1 P2 P3 P4       condition KIND C1 C2
//   if NAME VALUE                  result NAME [inc|dec] VALUE
//   script PATH                    action KIND X1-X5      action2 KIND X1-X5
// Texts are UTF-8 (stored as Shift-JIS), quoted with "" when empty or
// holding blanks; "#" starts a comment; a bracketed word after the trigger
// code (the label the dump writes) is skipped. Unset clauses: no variable
// condition ("-1" 0), everything else 0 or empty.
bool BuildScenarioEventFile(const std::string& source, std::vector<uint8_t>& bytes, std::string& error);
// One line per slot with a trigger, in the source's syntax (so it builds
// back to the same bytes); refused records go to `refusals`, one line each.
std::string DumpScenarioEventFile(const std::vector<uint8_t>& bytes, std::vector<std::string>* refusals);

}  // namespace ov::tactics
