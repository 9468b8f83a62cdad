// playrun's runner: the script read and checked, the steps run frame by
// frame, and the watch that prints what the screens do.
#include "play_script.h"

#include "app/awindow.h"
#include "app/gwindow.h"
#include "app/main_screens.h"
#include "app/mode_control.h"
#include "app/save_load_window.h"
#include "home/home_screen.h"
#include "host/base/text_code.h"
#include "model/home_entry.h"
#include "platform/p_pad.h"
#include "script/choice_window.h"
#include "script/message_window.h"
#include "script/story_window.h"
#include "tactics/screen/tactics_screen.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include "tool_file.h"

using namespace ov::platform;
using namespace ov::app;
using namespace ov::tactics;

namespace {

// Plays a script against the live screens. Load fills steps_ once; after that each call of Frame
// runs Watch, then AdvanceMessages, then as many steps as can finish in that frame. The steps read
// what Watch has just recorded, so this order matters. A verb's result decides whether its step
// stays, gives way at once or gives way on the next frame, and a failure is final because failed_
// is never cleared. This lock keeps lines printed from different threads whole.
std::mutex g_printLock;

} // namespace

std::string PlayUtf8(const std::string& sjis)
{
    return ov::ConvertTextLossy(ov::TextCode::Utf8, ov::TextCode::Cp932, sjis);
}

// Base 0 takes decimal, hexadecimal and octal words: 16, 0x10 and 020 all give 16. *out is written
// only on success, so a caller's default survives a refused word.
bool PlayNumber(const std::string& word, long long lo, long long hi, long long* out)
{
    if (word.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(word.c_str(), &end, 0);
    // A word such as 12x leaves *end at the x, and a value too large for long long sets errno,
    // which is why errno is cleared before the call.
    if (errno != 0 || *end != 0 || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

bool PlayRun::Load(const std::string& path, std::string* error)
{
    std::string whole;
    if (std::string why = ToolReadWhole(path, whole); !why.empty()) {
        *error = path + ": " + why;
        return false;
    }
    std::istringstream in(whole);
    std::string text;
    // n also counts blank and comment lines, so s.line matches the line in the script file.
    for (int n = 1; std::getline(in, text); ++n) {
        PlayStep s;
        s.line = n;
        s.text = text;
        std::istringstream words(text);
        for (std::string w; words >> w;) {
            // A word that begins with # ends the line wherever it stands: "pad 1 # hold" keeps pad
            // and 1. A # inside a word stays part of it.
            if (w[0] == '#')
                break;
            s.words.push_back(w);
        }
        if (s.words.empty())
            continue;
        const auto& verbs = PlayVerbs();
        auto verb = std::find_if(verbs.begin(), verbs.end(),
                                 [&](const PlayVerb& v) { return s.words[0] == v.name; });
        const int args = int(s.words.size()) - 1;
        // Verbs rely on this check when they index s.words up to their minArgs. "until page" has
        // one argument where until needs two, so it is refused here; what the words mean is
        // checked only when the step runs.
        if (verb == verbs.end() || args < verb->minArgs || (verb->maxArgs >= 0 && args > verb->maxArgs)) {
            *error = path + ":" + std::to_string(n) + ": cannot read \"" + text + "\"";
            return false;
        }
        steps_.push_back(std::move(s));
    }
    if (steps_.empty()) {
        *error = path + ": no step to play";
        return false;
    }
    return true;
}

void PlayRun::Print(const std::string& line)
{
    std::lock_guard hold(g_printLock);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Hands back Fail so that a verb can report and leave in one return statement.
PlayResult PlayRun::Fail(const PlayStep& step, const std::string& why)
{
    failed_ = true;
    std::fprintf(stderr, "playrun: line %d (%s): %s\n", step.line, step.text.c_str(), why.c_str());
    return PlayResult::Fail;
}

int PlayRun::ScreenKind()
{
    AModeControl* c = GetModeControl();
    AModeBase* m = c ? c->GetCurrentMode() : nullptr;
    return m ? m->GetWindowKind() : -1;
}

GMainWindowBase* PlayRun::Screen()
{
    AModeControl* c = GetModeControl();
    auto* m = c ? dynamic_cast<GMode*>(c->GetCurrentMode()) : nullptr;
    return m ? m->GetScreen() : nullptr;
}

ov::script::GWinScript* PlayRun::StoryScript()
{
    GMainWindowBase* s = ScreenKind() == KIND_STORY ? Screen() : nullptr;
    return s ? dynamic_cast<ov::script::GWinScript*>(s->FindChild(0)) : nullptr;
}

ov::home::GMainWinHome* PlayRun::Home()
{
    ov::script::GWinScript* script = StoryScript();
    return script ? dynamic_cast<ov::home::GMainWinHome*>(script->Home()) : nullptr;
}

bool PlayRun::ScreenAtWork()
{
    GMainWindowBase* screen = Screen();
    switch (ScreenKind()) {
    case KIND_OPENING:
        return GMainWinOpening::StartupState() == 4;
    case KIND_MAIN_MENU:
        if (auto* menu = dynamic_cast<GMainWinMainMenu*>(screen)) {
            const GWinSaveLoad* slots = menu->GetSaveLoad();
            return !menu->IsReady() || (slots && slots->IsBusy());
        }
        return false;
    case KIND_STORY:
        if (auto* story = dynamic_cast<GMainWinAdv*>(screen))
            return !story->IsReady();
        return false;
    case KIND_TACTICS:
        if (auto* battle = dynamic_cast<GMainWinTactics*>(screen))
            return battle->GetLoadState() < TAC_LOAD_PRELOADED; // its data loader runs
        return false;
    default:
        return false;
    }
}

bool PlayRun::WindowShown(int kind) const
{
    return std::find(shownKinds_.begin(), shownKinds_.end(), kind) != shownKinds_.end();
}

// The windows made by kind (their user value) that became shown, two
// levels down from the screen.
void PlayRun::WatchWindows(AWindow* parent, int parentId)
{
    for (int id = 0; id <= WINDOW_CHILD_ID_MAX; ++id) {
        AWindow* w = parent->FindChild(id);
        // Only a direct child counts, so that a key of parent id and id names one place in the
        // window tree.
        if (!w || w->GetParent() != parent)
            continue;
        const int kind = w->GetUserValue();
        if (kind > 0 && w->IsVisible()) {
            // Child 3 of the screen has the key (-1, 3), and child 5 of that child has (3, 5). The
            // key keeps a window that stays visible from being printed every frame.
            const std::pair<int, int> key{parentId, id};
            if (std::find(shownWindows_.begin(), shownWindows_.end(), key) == shownWindows_.end()) {
                shownWindows_.push_back(key);
                Print("window " + std::to_string(kind) + " " + std::to_string(id));
            }
            shownKinds_.push_back(kind);
        }
        // Only the call for the screen itself passes -1, so the search stops at the second level.
        if (parentId < 0)
            WatchWindows(w, id);
    }
}

void PlayRun::Watch()
{
    const int kind = ScreenKind();
    if (kind != kind_) {
        kind_ = kind;
        shownWindows_.clear();
        if (kind >= 0)
            Print("screen " + std::to_string(kind));
    }
    // Windows that were hidden are seen again when they show.
    const std::vector<std::pair<int, int>> before = shownWindows_;
    // Rebuilt on every frame, so WindowShown answers for this frame alone.
    shownKinds_.clear();
    if (GMainWindowBase* screen = Screen()) {
        std::vector<std::pair<int, int>> stillShown;
        shownWindows_.clear();
        for (const auto& key : before) {
            AWindow* parent = key.first < 0 ? screen : screen->FindChild(key.first);
            AWindow* w = parent ? parent->FindChild(key.second) : nullptr;
            if (w && w->IsVisible())
                stillShown.push_back(key);
        }
        shownWindows_ = stillShown;
        WatchWindows(screen, -1);
    }

    // The home's notices to the story, and each entry with its reason.
    ov::script::GWinScript* script = StoryScript();
    // A new script window needs its own hook, and its home is counted from 0 again. The hook holds
    // this, so the runner must outlive the script window's use of it.
    if (script && script != hooked_) {
        hooked_ = script;
        homeEnters_ = 0;
        script->SetHomeNoticeHook([this](int code) { Print("notice 8 " + std::to_string(code)); });
    }
    const ov::model::HomeEntryState& entry = ov::model::GetHomeEntryState();
    // The last reason seen is kept, because the entry state may already be back at none when the
    // home's enter count changes.
    if (const int reason = entry.reason.load(); reason != ov::model::HOME_ENTRY_NONE) {
        entryReason_ = reason;
        entryValue_ = entry.value.load();
    }
    if (ov::home::GMainWinHome* home = Home(); home && home->EnterCount() != homeEnters_) {
        homeEnters_ = home->EnterCount();
        Print("enter " + std::to_string(entryReason_) + " " + std::to_string(entryValue_));
        entryReason_ = entryValue_ = 0;
    }
}

// A shown message goes on after the frames asked for; a shown choice is
// answered with the item asked for.
void PlayRun::AdvanceMessages()
{
    GMainWindowBase* screen = Screen();
    if (!screen)
        return;
    press_ = false; // a press lasts one frame
    for (int id = 0; id <= WINDOW_CHILD_ID_MAX; ++id) {
        auto* script = dynamic_cast<ov::script::GWinScript*>(screen->FindChild(id));
        if (!script)
            continue;
        if (ov::script::GWinSCSelect* c = script->Choice();
            chooseItem >= 0 && c && c->IsShown() && !c->IsChosen())
            c->Choose(chooseItem);
        ov::script::GWinMessage* message = script->Message();
        if (!message || advanceFrames <= 0)
            continue;
        // The pad's left bit is read as well, so a pad step can still advance a message while
        // automatic advancing is on.
        message->SetButtonSource([this] {
            const PadRecord* pad = p_pad_get_state(0);
            return press_ || (pad && (pad->held & PAD_LEFT) != 0);
        });
        if (!message->IsShown())
            continue;
        if (message->Text() != messageText_) {
            messageText_ = message->Text();
            messageShown_ = 0;
        }
        // With advance 3 the press comes on the third frame the same text is shown. Clearing the
        // text starts the count afresh, so a message that is still there is pressed again three
        // frames later.
        if (++messageShown_ >= advanceFrames) {
            press_ = true;
            messageShown_ = 0;
            messageText_.clear();
        }
    }
}

void PlayRun::Frame()
{
    Watch();
    AdvanceMessages();
    while (!failed_ && next_ < steps_.size()) {
        const PlayStep& s = steps_[next_];
        const auto& verbs = PlayVerbs();
        // The result needs no check against end, since Load refused every unknown verb.
        auto verb = std::find_if(verbs.begin(), verbs.end(),
                                 [&](const PlayVerb& v) { return s.words[0] == v.name; });
        if (stepFrame_ == 0) {
            workFrames_ = 0;
            stepBegan_ = std::chrono::steady_clock::now();
        }
        // These frames are taken off by CountedFrames: at frame 2000 with 500 of them, a wait has
        // used 1500 of its limit. Past the time allowed they count again, so a worker that hangs
        // cannot hold a step forever.
        if (ScreenAtWork() &&
            std::chrono::steady_clock::now() - stepBegan_ < std::chrono::seconds(kPlayWorkerPatienceSeconds))
            ++workFrames_;
        const PlayResult r = verb->run(*this, s, stepFrame_++);
        if (r == PlayResult::Wait || r == PlayResult::Fail)
            return;
        // Reached for Done and Next alike; stepFrame_ and phase go back to 0 so that the following
        // step starts clean. Done then loops on within this frame.
        ++next_;
        stepFrame_ = 0;
        phase = 0;
        if (r == PlayResult::Next)
            return;
    }
}
