/*
 * Runs a script's byte code for the game: it loads a script file, seeds a variable table from it
 * and executes commands until one gives the frame back. Start or RestoreState puts the controller
 * in the running state, then the caller polls Step, which checks the timed wait and the output
 * before Execute acts on the current state. Execute decodes at pc_, and the Read functions take
 * operands from there and move it on. live_ holds the working variables and the script name, while
 * image_ holds the code, labels and initial variables. The first failure is recorded and stops the
 * script, after which operand reads yield zero or empty values.
 */
#include "script/script_controller.h"

#include "script/system_data_layout.h"

#include "engine/core/c_rand.h"
#include "engine/core/path_fold.h"
#include "host/base/le_bytes.h"
#include "host/base/log.h"
#include "model/campaign_globals.h"
#include "model/corps_record.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/sjis_strings.h"
#include "platform/frame_hooks.h"
#include "platform/p_bgm_state.h"
#include "platform/p_sound_front.h"
#include "platform/p_system.h"
#include "platform/shell_services.h"
#include "script/script_opcodes.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

using namespace ov::platform;
using namespace ov::core;

namespace ov::script {

using model::ScriptVariableTable;

namespace {

std::atomic<AScriptController*> g_current{nullptr};
// When set, this reader takes the place of PSystem::LoadFile for every script; an empty reader
// brings the platform loader back.
ScriptFileReader g_reader;

ScriptVariableTable* CampaignProvider(void* context)
{
    return &static_cast<AScriptController*>(context)->GetCampaignTable();
}

} // namespace

void SetScriptFileReader(ScriptFileReader reader)
{
    g_reader = std::move(reader);
}

void AScriptOutput::ShowMessage(const ScriptMessageRecord& r, bool alreadyRead)
{
    std::string lines;
    // At most MAX_LINES lines are joined, with a newline between them, though the note below still
    // carries lineCount as it came in.
    for (int i = 0; i < r.lineCount && i < ScriptMessageRecord::MAX_LINES; ++i)
        lines += (i ? "\n" : "") + std::string(r.lines[i]);
    Note("ShowMessage", {r.messageId, alreadyRead, r.name, r.lineCount, lines});
}

AScriptController::AScriptController()
{
    // The one place the interpreter reaches for the process-wide document.
    document_ = model::GetGameDocument();
    // The controller built last becomes the current one.
    g_current.store(this);
    model::SetCampaignTableProvider(&CampaignProvider, this);
}

AScriptController::~AScriptController()
{
    AScriptController* self = this;
    // Clears the pointer only if it still names this controller, so destroying an older one does
    // not unregister a newer one.
    g_current.compare_exchange_strong(self, nullptr);
    model::ClearCampaignTableProvider(this);
}

AScriptController* AScriptController::Current()
{
    return g_current.load();
}

uint8_t* AScriptController::SystemData()
{
    return ShellSystemSaveData();
}

// Records the first error with the script name and the offset of the current command; later calls
// keep that text, since what follows is usually a consequence. Returning false lets callers write
// "return Fail(...)", and callers with another return type use the comma operator.
bool AScriptController::Fail(const char* format, ...)
{
    char text[300];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (error_.empty()) {
        char where[420];
        std::snprintf(where, sizeof where, "%s at offset %zu: %s", live_.GetScriptName().c_str(), opStart_,
                      text);
        error_ = where;
        OV_LOG_ERROR(kLog, "%s", error_.c_str());
    }
    state_ = SCRIPT_STOPPED;
    return false;
}

// ------------------------------------------------------------ operands

uint8_t AScriptController::ReadByte()
{
    if (Failed())
        return 0;
    if (pc_ >= CodeSize())
        return Fail("operand past the end of the code"), 0;
    return image_.Code()[pc_++];
}

int32_t AScriptController::ReadInt32()
{
    if (Failed())
        return 0;
    // The subtraction is unsigned, so a pc_ beyond the end would wrap to a huge number; the second
    // test catches that case.
    if (CodeSize() - pc_ < 4 || pc_ > CodeSize())
        return Fail("operand past the end of the code"), 0;
    int32_t v = LoadI32(image_.Code() + pc_);
    pc_ += 4;
    return v;
}

std::string AScriptController::ReadString()
{
    if (Failed())
        return {};
    const uint8_t* code = image_.Code();
    const void* z = pc_ < CodeSize() ? std::memchr(code + pc_, 0, CodeSize() - pc_) : nullptr;
    if (!z)
        return Fail("string runs past the end of the code"), std::string();
    size_t n = size_t(static_cast<const uint8_t*>(z) - (code + pc_));
    std::string s(reinterpret_cast<const char*>(code + pc_), n);
    // Moves past the whole string and its terminator before any shortening, so the next operand is
    // read from the right place even when the text is cut to kScriptMaxString.
    pc_ += n + 1;
    if (s.size() > kScriptMaxString) {
        char cut[kScriptMaxString + 1];
        model::CopySjisTruncated(cut, sizeof cut, s.c_str());
        s = cut;
    }
    return s;
}

// A value is a type byte followed, for types 0 to 3, by four bytes. Type 1 treats them as a
// variable index and returns that variable's value; 0, 2 and 3 return them as they are. A higher
// type has no operand bytes and yields 0. Callers that care about the type, such as
// EvalExpression, pass a pointer.
int32_t AScriptController::ReadValue(int* type)
{
    int t = ReadByte();
    if (type)
        *type = t;
    if (Failed())
        return 0;
    if (t == 1)
        return GetValueAt(ReadInt32());
    if (t <= 3)
        return ReadInt32();
    return 0;
}

void AScriptController::Skip(size_t n)
{
    if (Failed())
        return;
    if (CodeSize() - pc_ < n) {
        Fail("operand past the end of the code");
        return;
    }
    pc_ += n;
}

// ------------------------------------------------------------ loading

bool AScriptController::ReadFile(const char* name, std::vector<uint8_t>& out)
{
    // The name must fit a name field with its terminator and pass the containment check, because
    // it is pasted straight into a path: "ABC" becomes "/DATA/SCRIPT/ABC.SD".
    if (!name || !*name || std::strlen(name) >= model::script_table::NAME_SIZE ||
        !IsContainedDataName(name)) {
        OV_LOG_ERROR(kLog, "refused script name \"%s\"", name ? name : "");
        return false;
    }
    const std::string path = std::string("/DATA/SCRIPT/") + name + ".SD";
    // A file that stays unreadable is reported after a few attempts.
    for (int attempt = 0; attempt < kScriptLoadAttempts; ++attempt) {
        out.clear();
        if (g_reader) {
            // An empty result counts as a failed attempt, even if the reader reports success.
            if (g_reader(path, out) && !out.empty())
                return true;
            continue;
        }
        void* data = nullptr;
        long size = PSystem::LoadFile(path.c_str(), &data);
        if (size > 0 && data) {
            // The bytes are copied out first because the loader's buffer has to be released with
            // ShellFree.
            out.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
            ShellFree(data);
            return true;
        }
    }
    OV_LOG_ERROR(kLog, "cannot read %s", path.c_str());
    return false;
}

// Parses into a local image, so a refused file leaves image_, the variables and pc_ alone. On
// success the variables are cleared before the script's own entries are copied in, which keeps
// values of the previous script from lingering.
bool AScriptController::ParseScript(std::vector<uint8_t> bytes)
{
    ScriptFileImage img;
    std::string why;
    if (!ParseScriptFile(std::move(bytes), img, &why)) {
        OV_LOG_ERROR(kLog, "script %s refused: %s", live_.GetScriptName().c_str(), why.c_str());
        return false;
    }
    image_ = std::move(img);
    live_.ClearVariables();
    for (int i = 0; i < image_.Vars(); ++i)
        std::memcpy(live_.Variables() + size_t(i) * model::kScriptVariableEntrySize, image_.VarField(i),
                    model::kScriptVariableEntrySize);
    pc_ = 0;
    return true;
}

bool AScriptController::LoadScript(const char* name)
{
    std::vector<uint8_t> bytes;
    // Reading comes before unloading, so a missing file leaves the current script in place.
    if (!ReadFile(name, bytes))
        return false;
    UnloadScript();
    // Must be taken before the name is set. The snapshot is made for the first script loaded into
    // an unnamed table; a chained script or a restore, where live_ already has a name, keeps the
    // existing one.
    const bool fresh = live_.GetScriptName().empty();
    live_.SetScriptName(name);
    if (!ParseScript(std::move(bytes)))
        return false;
    if (fresh)
        TakeSnapshot();
    return true;
}

// Brings the code back without touching the variables, unlike LoadScript. Name and image change
// only after the parse succeeds, and pc_ is kept if it still fits the code.
bool AScriptController::ReloadScript(const char* name)
{
    std::vector<uint8_t> bytes;
    if (!ReadFile(name, bytes))
        return false;
    ScriptFileImage img;
    std::string why;
    if (!ParseScriptFile(std::move(bytes), img, &why)) {
        OV_LOG_ERROR(kLog, "script %s refused: %s", name, why.c_str());
        return false;
    }
    live_.SetScriptName(name);
    image_ = std::move(img);
    if (pc_ > CodeSize())
        pc_ = 0;
    return true;
}

void AScriptController::UnloadScript()
{
    image_ = ScriptFileImage();
    pc_ = 0;
}

bool AScriptController::Start(const char* name, int value)
{
    error_.clear();
    // Set ahead of loading because GetCampaignTable picks its table by this value.
    live_.SetStartValue(value);
    if (!LoadScript(name))
        return false;
    state_ = SCRIPT_RUNNING;
    return true;
}

// ------------------------------------------------------------ jumps

void AScriptController::GotoLabel(int index)
{
    // An index outside the label table restarts the script at offset 0 instead of failing.
    if (index < 0 || index >= image_.Labels()) {
        pc_ = 0;
        return;
    }
    pc_ = image_.LabelOffset(index);
    if (image_.LabelName(index) == "tutorial_2")
        model::SetTutorialMode(1);
}

// Goes through GotoLabel, so the tutorial switch applies here too. With duplicate names the last
// match decides the position; an unknown name leaves it unchanged.
void AScriptController::GotoLabelByName(const char* name)
{
    if (!name || !*name)
        return;
    for (int i = 0; i < image_.Labels(); ++i)
        if (image_.LabelName(i) == name)
            GotoLabel(i);
}

// Reports whether the label exists and, unlike GotoLabel, sets the position without switching the
// tutorial mode.
bool AScriptController::GotoNamedLabel(const char* name)
{
    int i = image_.FindLabel(name ? name : "");
    if (i < 0)
        return false;
    pc_ = image_.LabelOffset(i);
    return true;
}

// Looks the index up in the entry table, not the label table GotoLabel uses; a bad index again
// means offset 0.
void AScriptController::JumpToLabel(int index)
{
    pc_ = (index >= 0 && index < image_.Entries()) ? image_.EntryOffset(index) : 0;
}

void AScriptController::JumpToOffset(uint32_t offset)
{
    // An offset equal to the code size is allowed: Execute treats it as the end of the script.
    if (offset > CodeSize()) {
        Fail("jump to offset %u outside the code (%zu bytes)", offset, CodeSize());
        return;
    }
    pc_ = offset;
}

void AScriptController::SavePosition()
{
    // The position has to be stored before UnloadScript, which resets pc_ to 0. The variables and
    // the script name stay in live_ for RestorePosition to use.
    savedPosition_ = int32_t(pc_);
    UnloadScript();
}

void AScriptController::RestorePosition()
{
    if (ReloadScript(live_.GetScriptName().c_str()))
        JumpToOffset(uint32_t(savedPosition_));
}

// ------------------------------------------------------------ variables

bool AScriptController::SetVariable(const char* name, int value, bool toSnapshot)
{
    return (toSnapshot ? snapshot_ : live_).SetByName(name, value);
}

bool AScriptController::GetVariable(const char* name, int* out) const
{
    return live_.GetByName(name, out);
}

// An index the table rejects reads as 0, so a script cannot tell it from a variable holding 0.
int AScriptController::GetValueAt(int index) const
{
    int32_t v = 0;
    return live_.GetAt(index, &v) ? v : 0;
}

// With start value 2 the script's own table serves as the campaign table; otherwise it is the
// global script state. CampaignProvider hands this choice to the model, so it is made afresh on
// each call.
ScriptVariableTable& AScriptController::GetCampaignTable()
{
    return live_.GetStartValue() == 2 ? live_ : model::GetGlobalScriptState();
}

void AScriptController::ImportCampaignVariables()
{
    GetCampaignTable().CopyVariablesFrom(model::ExportedScriptVariables().data());
}

void AScriptController::CopyVariablesForBattle()
{
    live_.CopyVariablesTo(model::BattleScriptVariables().data());
}

void ExportScriptVariables(AScriptController& controller)
{
    controller.Live().CopyVariablesTo(model::ExportedScriptVariables().data());
}

void ImportScriptVariables(AScriptController& controller)
{
    controller.Live().CopyVariablesFrom(model::ExportedScriptVariables().data());
}

// ------------------------------------------------------------ restore

bool AScriptController::CheckSavedTable(const ScriptVariableTable& saved, const ScriptFileImage& image) const
{
    const int depth = saved.GetCallDepth();
    if (!saved.TextsTerminated()) {
        OV_LOG_ERROR(kLog, "saved script state refused: a text field is not terminated");
        return false;
    }
    // The depth is bounded before it is used as the loop limit for the call entries below.
    if (depth < 0 || depth > model::kScriptCallStackDepth) {
        OV_LOG_ERROR(kLog, "saved script state refused: call depth %d", depth);
        return false;
    }
    if (saved.GetResumeOffset() > image.CodeSize()) {
        OV_LOG_ERROR(kLog, "saved script state refused: resume offset %u outside the code",
                     saved.GetResumeOffset());
        return false;
    }
    for (int i = 0; i < depth; ++i)
        if (saved.GetCallEntry(i) > image.CodeSize()) {
            OV_LOG_ERROR(kLog, "saved script state refused: return offset outside the code");
            return false;
        }
    return true;
}

bool AScriptController::RestoreState(const uint8_t* bytes, size_t size)
{
    if (!bytes || size != model::kScriptTableSize) {
        OV_LOG_ERROR(kLog, "saved script state refused: %zu bytes", size);
        return false;
    }
    auto saved = std::make_unique<ScriptVariableTable>();
    saved->Read(bytes, size);
    return RestoreState(*saved);
}

bool AScriptController::RestoreState(const ScriptVariableTable& savedIn)
{
    // Everything is checked against the script before the controller changes.
    auto saved = std::make_unique<ScriptVariableTable>(savedIn);
    if (!saved->TextsTerminated()) {
        OV_LOG_ERROR(kLog, "saved script state refused: a text field is not terminated");
        return false;
    }
    const std::string name = saved->GetScriptName();
    std::vector<uint8_t> bytes;
    ScriptFileImage probe;
    if (!ReadFile(name.c_str(), bytes) || !ParseScriptFile(std::move(bytes), probe) ||
        !CheckSavedTable(*saved, probe))
        return false;

    error_.clear();
    live_ = *saved;
    snapshot_ = *saved;
    // LoadScript reads the file a second time, so the table is checked again against the image
    // really in use. Since live_ already carries the name, this load takes no new snapshot and
    // snapshot_ stays equal to the saved table.
    if (!LoadScript(name.c_str()) || !CheckSavedTable(*saved, image_))
        return false;

    const uint8_t* sys = SystemData();
    // Each costume set has a 16-bit word in the system data, one bit per costume. If the third
    // word is 0x0005, getcos_0003_00 and getcos_0003_02 are set to 1. This goes into the saved
    // copy before either branch below transfers its variables to live_.
    for (int p = 1; p <= SYS_COSTUME_SETS; ++p) {
        const uint16_t bits = LoadU16(sys + SYS_COSTUME_BITS + size_t(p - 1) * 2);
        for (int b = 0; b < 16; ++b)
            if (bits & (1u << b)) {
                char n[32];
                std::snprintf(n, sizeof n, "getcos_%04d_%02d", p, b);
                saved->SetByName(n, 1);
            }
    }
    if (saved->IsAtStart()) {
        // A fresh start: nobody stays fallen, the campaign screen's counters start over.
        auto clearFallen = [](model::MyCorpsInfo_t& corps) {
            for (auto& c : corps.characters)
                c.flags &= uint8_t(~model::CHARACTER_KEPT_OUT);
        };
        if (model::KVORDocument* doc = Document())
            clearFallen(doc->corps().getCorpsInfo());
        model::CampaignProgress& progress = model::GetCampaignProgress();
        clearFallen(progress.working);
        for (auto& slot : progress.slots)
            clearFallen(slot);
        model::GetCampaignCounters() = model::CampaignCounters();
        // Only the names the freshly loaded script declares keep their values.
        for (int i = 0; i < model::kScriptVariableCount; ++i) {
            std::string n = saved->NameAt(i);
            int32_t v = 0;
            if (!n.empty() && saved->GetAt(i, &v))
                live_.SetByName(n.c_str(), v);
        }
    } else {
        // A resumed script takes the saved variables back as a whole, replacing the initial values
        // LoadScript just put there.
        live_.CopyVariablesFrom(saved->Variables());
    }
    pc_ = saved->GetResumeOffset();
    state_ = SCRIPT_RUNNING;
    const std::string music = live_.GetLoopMusic();
    if (!music.empty()) {
        Out().PlayBgm(music.c_str(), true);
        // Replaces the running state, so the script goes on only once the restored loop music has
        // started or its start has failed.
        state_ = SCRIPT_WAIT_MUSIC_START;
    }
    return true;
}

// ------------------------------------------------------------ running

void AScriptController::Wait(uint32_t now, int frames)
{
    // Converts frames at 30 per second to milliseconds: 45 frames give 1500. The 64-bit product
    // keeps large counts from overflowing before the division.
    waitEnd_ = uint32_t(now + uint32_t(int64_t(frames) * 1000 / 30));
    // Zero means no wait is pending, so an end time that lands on 0 is moved by one millisecond.
    if (waitEnd_ == 0)
        waitEnd_ = 1;
}

// Returns 0 while there is more to do or something to wait for, and passes on Execute's 1 when the
// script has ended or failed.
int AScriptController::Step(uint32_t now)
{
    if (waitEnd_ != 0) {
        if (now >= waitEnd_) {
            waitEnd_ = 0;
            if (state_ == SCRIPT_WAIT_SKIPPABLE)
                state_ = SCRIPT_RUNNING;
        } else if (state_ != SCRIPT_WAIT_SKIPPABLE) {
            return 0;
        }
    }
    if (!IsRunning())
        return 0;
    if (Out().IsBusy() || !Out().IsMessageReady())
        return 0;
    movieFlag_ = false;
    return Execute(now);
}

int AScriptController::Execute(uint32_t now)
{
    switch (state_) {
    case SCRIPT_RUNNING:
        for (int count = 0;; ++count) {
            // Stops a script that loops without yielding from freezing the game. opStart_ is moved
            // first so that the error names the command about to run.
            if (count >= commandLimit_) {
                opStart_ = pc_;
                Fail("more than %d commands without handing back the frame", commandLimit_);
                return 1;
            }
            opStart_ = pc_;
            // Running off the end acts like an end mark with result 0, and no operand is read for
            // it.
            const bool atEnd = pc_ >= CodeSize();
            const uint8_t op = atEnd ? SCOM_END_MARK : image_.Code()[pc_++];
            if (op == SCOM_END_MARK) {
                result_ = atEnd ? 0 : ReadValue();
                if (Failed())
                    return 1;
                const std::string chained = live_.GetChainedName();
                // A chained script follows only a result of 0. Its name and value are copied and
                // then cleared before the request, so the same chain is not taken again at the
                // next end.
                if (result_ == 0 && !chained.empty()) {
                    const int value = live_.GetChainedValue();
                    live_.SetChainedName("");
                    live_.SetChainedValue(0);
                    RequestNextScript(chained.c_str(), nullptr, value);
                    return 0;
                }
                state_ = SCRIPT_STOPPED;
                return 1;
            }
            // False from a command means either that it gave the frame back or that it failed;
            // Failed() tells the two apart.
            if (!ExecCommand(op, now))
                return Failed() ? 1 : 0;
            if (Failed())
                return 1;
        }
    case SCRIPT_WAIT_CHOICE:
        if (choiceResult_ != 0) {
            // Answers count from 1 because 0 means none yet: 2 selects choiceTargets_[1]. The
            // answer is cleared before the range test, so a bad one is dropped and the next can
            // arrive.
            const int item = choiceResult_ - 1;
            choiceResult_ = 0;
            if (item < 0 || item >= choiceCount_)
                return 0; // not one of the offered items: keep waiting
            GotoLabel(choiceTargets_[item]);
            state_ = SCRIPT_RUNNING;
            Out().ClearChoices();
        }
        return 0;
    case SCRIPT_WAIT_SKIPPABLE:
        if (skipRequest_ == 1) {
            state_ = SCRIPT_RUNNING;
            // Without this, the running state would still be held back in Step until the original
            // end time.
            waitEnd_ = 0;
        }
        return 0;
    case SCRIPT_WAIT_RESULT:
        if (choiceResult_ != 0)
            Resume();
        return 0;
    case SCRIPT_WAIT_MINI_GAME:
        if (choiceResult_ != 0)
            state_ = SCRIPT_RUNNING;
        return 0;
    case SCRIPT_WAIT_CHAIN:
        if (chainLoaded_)
            state_ = SCRIPT_RUNNING;
        return 0;
    case SCRIPT_WAIT_MUSIC_START:
        // Playing or starting ends the wait; a stopped stream means the start
        // failed, which counts as started rather than waiting for ever.
        if (p_bgm_is_playing() || p_bgm_is_starting() || p_bgm_is_stopped())
            state_ = SCRIPT_RUNNING;
        return 0;
    case SCRIPT_WAIT_MUSIC_STOP:
        if (p_bgm_is_stopped())
            state_ = SCRIPT_RUNNING;
        return 0;
    default:
        return 1;
    }
}

// Only the low three bits choose the comparison, so flag bits may stay in op; codes 0 and 1 give
// false.
bool AScriptController::CompareValues(int32_t a, int32_t op, int32_t b)
{
    switch (op & 7) {
    case 2:
        return a == b;
    case 3:
        return a > b;
    case 4:
        return a < b;
    case 5:
        return a >= b;
    case 6:
        return a <= b;
    case 7:
        return a != b;
    default:
        return false;
    }
}

// Reads values and operators in turn up to a type 2 token, whose four operand bytes are consumed
// as well. For a == 5 AND b > 3 the tokens are a, ==, 5, AND, b, >, 3: the truths become {a == 5,
// b > 3} with AND between them. An empty expression is false.
bool AScriptController::EvalExpression()
{
    std::vector<int32_t> tokens;
    for (;;) {
        int type = 0;
        int32_t v = ReadValue(&type);
        if (Failed())
            return false;
        if (type == 2)
            break;
        if (int(tokens.size()) >= kScriptMaxTokens)
            return Fail("expression of more than %d tokens", kScriptMaxTokens);
        tokens.push_back(v);
    }
    std::vector<bool> truths;
    std::vector<int> ops;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (i % 2 == 0) {
            truths.push_back(tokens[i] != 0);
            continue;
        }
        const int32_t op = tokens[i];
        if (op & SCRIPT_OP_COMPARE) {
            const int32_t right = i + 1 < tokens.size() ? tokens[i + 1] : 0;
            // Replaces the plain non-zero test of the left operand, pushed one step earlier. The
            // extra increment skips the right operand, so the next token is again read as an
            // operator.
            truths.back() = CompareValues(tokens[i - 1], op, right);
            ++i;
            continue;
        }
        // Inverts the truth to its left; the low bits are still queued as the connector to the
        // next one.
        if (op & SCRIPT_OP_NOT)
            truths.back() = !truths.back();
        ops.push_back(op & 7);
    }
    if (truths.empty())
        return false;
    bool value = truths[0];
    // Works strictly left to right, with no precedence: 1 OR 0 AND 0 is (1 OR 0) AND 0, which is
    // false. A trailing connector with nothing after it is ignored.
    for (size_t k = 0; k < ops.size() && k + 1 < truths.size(); ++k) {
        if (ops[k] == SCRIPT_OP_AND)
            value = value && truths[k + 1];
        else if (ops[k] == SCRIPT_OP_OR)
            value = value || truths[k + 1];
    }
    return value;
}

void AScriptController::SetChoiceTarget(int item, int label)
{
    if (item >= 0 && item < kScriptMaxChoices)
        choiceTargets_[item] = label;
}

// The code holds a count byte, then all the label indexes, then all the texts, so the two loops
// cannot be merged. The count is checked first to keep it within choiceTargets_, and choiceCount_
// later bounds the answers Execute accepts.
bool AScriptController::ReadChoiceList(int& count, std::vector<std::string>& texts)
{
    count = ReadByte();
    if (Failed())
        return false;
    if (count > kScriptMaxChoices)
        return Fail("%d choices (at most %d)", count, kScriptMaxChoices);
    for (int i = 0; i < count; ++i)
        SetChoiceTarget(i, ReadInt32());
    choiceCount_ = count;
    texts.clear();
    for (int i = 0; i < count; ++i)
        texts.push_back(ReadString());
    return !Failed();
}

} // namespace ov::script
