// playrun's verbs: the player's input, the waits, the corps fixture, the
// pictures and the prints.
#include "play_script.h"

#include "app/footer_util.h"
#include "app/main_screens.h"
#include "app/save_load_window.h"
#include "engine/ui/list_object.h"
#include "home/home_page.h"
#include "home/home_screen.h"
#include "home/weapon_catalogue.h"
#include "host/base/image_codec.h"
#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/data_access.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/game_variables.h"
#include "model/home_entry.h"
#include "platform/p_capture.h"
#include "platform/p_pad.h"
#include "platform/startup_dialogs.h"
#include "harness/tactics/tac_pad_script.h"
#include "tactics/screen/tactics_screen.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;
using namespace ov::host;
using namespace ov::tactics;

namespace {

// Holds the steps a script can name, each a function that the runner calls once per frame until it
// stops answering Wait. A step checks its words, acts on the live screens, the pad or the game
// document, and says through its result when the next may run. Some steps only store a setting in
// PlayRun that later frames or steps use, while others wait for a condition and share WaitFor for
// their frame limit. Longer sequences keep their place in run.phase, which the runner clears
// between steps; the battle script and the name answer live in globals here. PlayVerbs ties each
// name to its function and word count.
constexpr int kLeftButton = 1;
constexpr int kShotFrames = 60; // a picture not taken by then is not coming

// A step that waits for a condition, at most run.untilLimit frames (those
// spent waiting on a screen's worker not counted).
PlayResult WaitFor(PlayRun& run, const PlayStep& s, int frame, bool met)
{
    // Tested before the limit, so a condition that comes true on the very last frame still passes.
    // With limit 5 and no worker frames, frames 0 to 4 wait and frame 5 fails.
    if (met)
        return PlayResult::Done;
    if (run.CountedFrames(frame) >= run.untilLimit)
        return run.Fail(s, "not met in " + std::to_string(run.untilLimit) + " frames");
    return PlayResult::Wait;
}

// new-game: the title's menu, its new game, the first slot and a corps name,
// as a player gives them; done when the story screen runs.
PlayResult NewGame(PlayRun& run, const PlayStep& s, int frame)
{
    // Null whenever another screen is up, so phases 0 to 2 simply wait until the title is there.
    auto* menu = dynamic_cast<GMainWinMainMenu*>(PlayRun::ScreenKind() == KIND_MAIN_MENU ? PlayRun::Screen() : nullptr);
    switch (run.phase) {
    case 0: // the title waits for the player
        if (menu && menu->GetState() == 7 && !menu->IsMenuOpen()) {
            p_pad_inject(PAD_LEFT, 1);
            // The phase moves on together with the press, so the press is injected once and not on
            // every frame until the menu opens.
            run.phase = 1;
        }
        break;
    case 1: // the menu opened: its new game
        if (menu && menu->IsMenuOpen()) {
            menu->OnMenuSelect(UI_LIST_EVENT_DECIDE, MENU_NEW_GAME);
            run.phase = 2;
        }
        break;
    case 2: // the slots: the first, confirmed, then the name entry
        if (GWinSaveLoad* slots = menu ? menu->GetSaveLoad() : nullptr; slots && !slots->IsBusy()) {
            slots->MoveCursor(0);
            slots->Choose();
            // The second Choose answers the confirmation, and is made only if the first one raised
            // it.
            if (slots->IsConfirming())
                slots->Choose();
            run.phase = 3;
        }
        break;
    // Nothing here answers the name entry; from phase 3 on the step only watches for the story
    // screen.
    default:
        if (PlayRun::ScreenKind() == KIND_STORY)
            return PlayResult::Done;
        break;
    }
    // All phases share one limit, because frame counts from the start of the step and not from the
    // start of a phase.
    return WaitFor(run, s, frame, false);
}

PlayResult Pad(PlayRun& run, const PlayStep& s, int frame)
{
    long long bits = 0;
    long long frames = 1;
    // The upper bound makes the later cast to uint32_t lossless. Bits may be written in
    // hexadecimal, as PlayNumber allows.
    if (!PlayNumber(s.words[1], 0, UINT32_MAX, &bits))
        return run.Fail(s, "BITS is not a number");
    if (s.words.size() > 2 && !PlayNumber(s.words[2], 1, 300, &frames))
        return run.Fail(s, "FRAMES is not 1-300");
    // Injected once with its whole length; the remaining calls only let that time pass. "pad 1 3"
    // waits on frames 0, 1 and 2 and is done on frame 3, so the next step does not overlap the
    // press.
    if (frame == 0)
        p_pad_inject(uint32_t(bits), int(frames));
    return frame < frames ? PlayResult::Wait : PlayResult::Done;
}

PlayResult Click(PlayRun& run, const PlayStep& s, int frame)
{
    long long x = 0, y = 0;
    if (!PlayNumber(s.words[1], 0, 1919, &x) || !PlayNumber(s.words[2], 0, 1079, &y))
        return run.Fail(s, "X Y lie outside the 1920 x 1080 screen");
    // Press and release fall on different frames, so the program gets a frame in which the button
    // is down. Next then gives the release a frame of its own before another step acts.
    if (frame == 0) {
        PadPointerTo(int(x), int(y));
        PadPointerButton(kLeftButton, true);
        return PlayResult::Wait;
    }
    PadPointerButton(kLeftButton, false);
    return PlayResult::Next;
}

PlayResult Footer(PlayRun& run, const PlayStep& s, int)
{
    long long n = 0;
    if (!PlayNumber(s.words[1], 0, 8, &n))
        return run.Fail(s, "N is not a footer button (0-8)");
    // This does not wait: a footer that is not offering the button in this frame fails the step,
    // so a script must first wait for the page or window that brings it.
    CFooterUtil* f = CFooterUtil::ClickableFooter();
    if (!f || !f->PressButton(int(n)))
        return run.Fail(s, "no footer menu offers button " + std::to_string(n));
    return PlayResult::Next;
}

PlayResult Advance(PlayRun& run, const PlayStep& s, int)
{
    long long n = 0;
    if (!PlayNumber(s.words[1], 0, 100000, &n))
        return run.Fail(s, "N is not a frame count");
    // Stays in force until another advance step. AdvanceMessages has already run in this frame, so
    // the new value first counts on the next one.
    run.advanceFrames = int(n);
    return PlayResult::Done;
}

PlayResult Choose(PlayRun& run, const PlayStep& s, int)
{
    long long n = 0;
    if (!PlayNumber(s.words[1], -1, 63, &n))
        return run.Fail(s, "I is not an item (-1 for none)");
    // Kept for every later choice, not just the next one; -1 turns the answering off again.
    run.chooseItem = int(n);
    return PlayResult::Done;
}

PlayResult Seed(PlayRun& run, const PlayStep& s, int)
{
    long long n = 0;
    if (!PlayNumber(s.words[1], -1, INT64_MAX, &n))
        return run.Fail(s, "N is not a seed (-1 for the game's own numbers)");
    run.battleSeed = n;
    return PlayResult::Done;
}

PlayResult Limit(PlayRun& run, const PlayStep& s, int)
{
    long long n = 0;
    if (!PlayNumber(s.words[1], 1, 1000000, &n))
        return run.Fail(s, "N is not a frame count (1-1000000)");
    // Changes the limit only for steps that go through WaitFor; wait, seek, shot and a battle
    // script already under way do not look at it.
    run.untilLimit = int(n);
    return PlayResult::Done;
}

PlayResult Wait(PlayRun& run, const PlayStep& s, int frame)
{
    long long n = 0;
    if (!PlayNumber(s.words[1], 0, 1000000, &n))
        return run.Fail(s, "N is not a frame count");
    // Uses the plain frame number, so frames spent on a screen's worker count here. "wait 0" is
    // done at once, and "wait 3" is done on the third frame after its first.
    return frame >= n ? PlayResult::Done : PlayResult::Wait;
}

PlayResult Until(PlayRun& run, const PlayStep& s, int frame)
{
    const std::string& what = s.words[1];
    long long v = 0;
    // The number of words is part of each form, since Load only knows that until takes two or
    // three arguments. "until var NAME" passes Load and ends at the usage message below.
    if ((what == "screen" || what == "window") && s.words.size() == 3) {
        if (!PlayNumber(s.words[2], 0, 255, &v))
            return run.Fail(s, "KIND is not a window kind");
        // The screen kind is read live, while the window kinds come from the Watch that ran
        // earlier in this frame.
        const bool met = what == "screen" ? PlayRun::ScreenKind() == v : run.WindowShown(int(v));
        return WaitFor(run, s, frame, met);
    }
    if (what == "page" && s.words.size() == 3) {
        if (s.words[2] == "none") {
            ov::home::GMainWinHome* home = PlayRun::Home();
            // A home base must exist for this to be met; before it is first opened, "page none"
            // keeps waiting.
            return WaitFor(run, s, frame, home && !home->CurrentPage() && !home->PageOpen());
        }
        const auto& pages = PlayPages();
        auto page = std::find_if(pages.begin(), pages.end(), [&](const PlayPage& p) { return s.words[2] == p.name; });
        // An unknown name fails at once, even when no home base is open, instead of using up the
        // whole limit.
        if (page == pages.end())
            return run.Fail(s, "no page " + s.words[2]);
        ov::home::GMainWinHome* home = PlayRun::Home();
        return WaitFor(run, s, frame, home && page->shown(*home));
    }
    if (what == "var" && s.words.size() == 4) {
        if (!PlayNumber(s.words[3], INT32_MIN, INT32_MAX, &v))
            return run.Fail(s, "V is not a number");
        int value = 0;
        // A variable that cannot be read counts as not met, so a misspelt name shows up only when
        // the limit runs out.
        const bool met = ov::model::GetGameVariable(s.words[2].c_str(), value) && value == v;
        return WaitFor(run, s, frame, met);
    }
    return run.Fail(s, "until screen KIND | window KIND | page NAME | var NAME V");
}

// seek BITS catalogue N: BITS pressed once every kSeekFrames frames until
// the catalogue selects weapon N, at most kSeekPresses presses.
constexpr int kSeekFrames = 4, kSeekPresses = 100;

PlayResult Seek(PlayRun& run, const PlayStep& s, int frame)
{
    long long bits = 0, number = 0;
    if (!PlayNumber(s.words[1], 1, UINT32_MAX, &bits) || s.words[2] != "catalogue" ||
        !PlayNumber(s.words[3], 0, 65535, &number))
        return run.Fail(s, "seek BITS catalogue N");
    // Works on frames 0, 4, 8 and so on; the frames between give the catalogue time to react to a
    // press before the selection is read again.
    if (frame % kSeekFrames != 0)
        return PlayResult::Wait;
    ov::home::GMainWinHome* home = PlayRun::Home();
    const ov::home::GDatabase* db = home && home->LaboPage() ? home->LaboPage()->Catalogue() : nullptr;
    // Looked at before pressing, so a weapon that is already selected costs no press.
    if (db && db->Selected() && db->Selected()->number == number)
        return PlayResult::Done;
    // The presses fall on frames 0 to 396, which makes 100. Frame 400 still checks the effect of
    // the last one before the step fails here.
    if (frame / kSeekFrames >= kSeekPresses)
        return run.Fail(s, "weapon " + s.words[3] + " not selected after " + std::to_string(kSeekPresses) +
                               " presses");
    p_pad_inject(uint32_t(bits), 1);
    return PlayResult::Wait;
}

// corps character N INJURY TREATED | option N V | entry REASON VALUE | funds N |
//       unit WEAPON CREW MEMBERS | wear KEY FUEL STRENGTH
PlayResult Corps(PlayRun& run, const PlayStep& s, int)
{
    ov::model::KVORDocument* doc = ov::model::GetGameDocument();
    if (!doc)
        return run.Fail(s, "no game document");
    ov::model::MyCorpsInfo_t& corps = doc->corps().getCorpsInfo();
    const std::string& what = s.words[1];
    long long a = 0, b = 0, c = 0;
    // Counts the words after the subcommand: "corps funds 500" has three words, so args(1) holds.
    // Load allows one to three such words for all forms together, so each form has to check its
    // own count.
    auto args = [&](size_t n) { return s.words.size() == n + 2; };
    if (what == "character" && args(3)) {
        if (!PlayNumber(s.words[2], 1, ov::model::kCharacterCapacity - 1, &a) ||
            !PlayNumber(s.words[3], 0, UINT16_MAX, &b) || !PlayNumber(s.words[4], 0, 255, &c))
            return run.Fail(s, "character N (1-799) INJURY (0-65535) TREATED (0-255)");
        ov::model::CharacterRecord& m = corps.characters[size_t(a)];
        // A record not yet in use is claimed and given its number; one already in use keeps
        // everything but the two values set below.
        if (m.useByte == 0) {
            m.useByte = 1;
            m.number = uint16_t(a);
        }
        m.conditionValue = uint16_t(b);
        m.treatment = uint8_t(c);
        return PlayResult::Done;
    }
    if (what == "option" && args(2)) {
        // Rule option N as the rules read it (byte 0 of the block is the rule class).
        const long long last = static_cast<long long>(doc->turn().ruleOptions().size()) - 2;
        // Two is taken off because byte 0 is no option and numbering starts at 0: a block of 10
        // bytes holds options 0 to 8. With fewer than two bytes last is negative and every N is
        // refused.
        if (!PlayNumber(s.words[2], 0, last, &a) || !PlayNumber(s.words[3], 0, 255, &b))
            return run.Fail(s, "option N V (N 0-" + std::to_string(last) + ", V 0-255)");
        doc->turn().setRuleOption(int(a), int(b));
        return PlayResult::Done;
    }
    if (what == "entry" && args(2)) {
        if (!PlayNumber(s.words[2], 0, 3, &a) || !PlayNumber(s.words[3], INT32_MIN, INT32_MAX, &b))
            return run.Fail(s, "entry REASON (0-3) VALUE");
        ov::model::SetHomeEntryReason(int(a), int(b));
        return PlayResult::Done;
    }
    if (what == "funds" && args(1)) {
        if (!PlayNumber(s.words[2], 0, 99999999, &a))
            return run.Fail(s, "funds N (0-99999999)");
        corps.SetFunds(int(a));
        return PlayResult::Done;
    }
    if (what == "unit" && args(3)) {
        // The table is asked about the weapon only after the ranges have passed, so it sees no
        // number outside 1 to 5999.
        if (!PlayNumber(s.words[2], 1, 5999, &a) || !PlayNumber(s.words[3], -1, ov::model::kCharacterCapacity - 1, &b) ||
            !PlayNumber(s.words[4], 0, 10, &c) || !doc->tables().isWeaponKnown(int(a)))
            return run.Fail(s, "unit WEAPON (a known weapon number) CREW (-1: a generic crew) MEMBERS (0-10)");
        // The unit is added first and then cut down: with MEMBERS 3, members 0 to 2 keep what
        // AddUnit gave them and the rest become 0. A count above the size of the member array
        // changes nothing.
        const int slot = corps.AddUnit(*doc, int(a), -1, int(b));
        if (slot < 0)
            return run.Fail(s, "the hangar holds no more units");
        // Members past the given count are lost.
        for (size_t m = size_t(c); m < corps.units[size_t(slot)].members.size(); ++m)
            corps.units[size_t(slot)].members[m] = 0;
        return PlayResult::Done;
    }
    if (what == "wear" && args(3)) {
        if (!PlayNumber(s.words[2], 1, UINT32_MAX, &a) || !PlayNumber(s.words[3], 0, UINT16_MAX, &b) ||
            !PlayNumber(s.words[4], 0, 255, &c))
            return run.Fail(s, "wear KEY FUEL STRENGTH (FUEL 0-65535, STRENGTH 0-255)");
        // Stops at the first unit in use with that key. A member at 0 is already gone and stays
        // so; STRENGTH 0 brings the others to that same value.
        for (ov::model::CorpsUnitRecord& u : corps.units)
            if (u.IsInUse() && u.key == uint32_t(a)) {
                // Worn as by a battle: the fuel, and every member still there at that strength.
                u.fuel = uint16_t(b);
                for (uint8_t& m : u.members)
                    if (m != 0)
                        m = uint8_t(c);
                return PlayResult::Done;
            }
        return run.Fail(s, "no hangar unit in use has the key " + s.words[2]);
    }
    return run.Fail(s, "corps character N INJURY TREATED | option N V | entry REASON VALUE | funds N | unit W CREW MEMBERS | wear KEY FUEL STRENGTH");
}

// shot NAME: the next presented frame as SHOTS/NAME.png (without --shots, nothing).
PlayResult Shot(PlayRun& run, const PlayStep& s, int frame)
{
    const std::string& name = s.words[1];
    // Comes before the check of the name, so one script runs with or without pictures and a run
    // without them goes straight on to the next step.
    if (run.ShotsDir().empty())
        return PlayResult::Done; // pictures only when a folder was given
    // Keeps the file inside the shots folder, since the name is joined to that folder's path as it
    // stands.
    if (name.find('/') != std::string::npos || name.find("..") != std::string::npos)
        return run.Fail(s, "NAME is a file name, not a path");
    // The reset goes before the request, so that a picture left from an earlier shot is not taken
    // for this one.
    if (frame == 0) {
        ResetCapture();
        p_request_screen_capture(0);
        return PlayResult::Wait;
    }
    int w = 0, h = 0;
    const std::vector<uint8_t> rgba = CaptureRgba(&w, &h);
    // The picture arrives some frames after the request, so it is polled from frame 1 on. Frame 59
    // still waits and frame 60 gives up.
    if (rgba.empty())
        return frame < kShotFrames ? PlayResult::Wait : run.Fail(s, "no picture was taken");
    const std::string path = (std::filesystem::path(run.ShotsDir()) / (name + ".png")).string();
    if (!HostWritePngRgba(path, w, h, rgba.data()))
        return run.Fail(s, "cannot write " + path);
    run.Print("shot " + name);
    return PlayResult::Done;
}

// name TEXT…: the name dialogs opened from now on are answered with TEXT
// (the words joined by spaces) and OK.
std::string g_nameAnswer;

// Ignores the text the dialog passes in and reads the answer when asked, so a later name step
// changes what the following dialogs get.
bool AnswerNameDialog(const std::string&, std::string* typed)
{
    *typed = g_nameAnswer;
    return true;
}

PlayResult Name(PlayRun&, const PlayStep& s, int)
{
    // The words were split at white space, so a run of spaces in the script comes out as one. The
    // string is emptied first, or a second name step would add to the first answer.
    g_nameAnswer.clear();
    for (size_t i = 1; i < s.words.size(); ++i)
        g_nameAnswer += (i > 1 ? " " : "") + s.words[i];
    SetNameEntryProvider(AnswerNameDialog);
    return PlayResult::Done;
}

PlayResult Print(PlayRun& run, const PlayStep& s, int)
{
    const auto& prints = PlayPrints();
    // Names are looked up only when the step runs, so a misspelt one is reported after the steps
    // before it have played.
    auto p = std::find_if(prints.begin(), prints.end(), [&](const PlayPrint& e) { return s.words[1] == e.name; });
    if (p == prints.end())
        return run.Fail(s, "nothing to print named " + s.words[1]);
    // The name itself is dropped and only the words after it are passed on. Load has made sure
    // that words[1] exists, so begin() + 2 is at most end().
    p->print(run, std::vector<std::string>(s.words.begin() + 2, s.words.end()));
    return PlayResult::Done;
}

// system I: the home base's system menu opened by its key, then item I
// (0 save, 1 load, 2 options, 3 title) chosen as a click on it would.
PlayResult SystemMenu(PlayRun& run, const PlayStep& s, int frame)
{
    long long item = 0;
    if (!PlayNumber(s.words[1], 0, 3, &item))
        return run.Fail(s, "I is not a system menu item (0-3)");
    ov::home::GMainWinHome* home = PlayRun::Home();
    // The key is pressed only in the menu state with no page open. Opening and choosing are
    // separate phases, so the item is chosen on a later frame than the press, once the menu
    // reports itself open.
    if (run.phase == 0 && home && home->State() == ov::home::HOME_STATE_MENU && !home->PageOpen()) {
        p_pad_inject(ov::home::HOME_PAD_SYSTEM_MENU, 1);
        run.phase = 1;
    } else if (run.phase == 1 && home && home->SystemMenuOpen()) {
        home->OnSystemMenuItem(int(item));
        return PlayResult::Next;
    }
    return WaitFor(run, s, frame, false);
}

// slot N: the shown slot list's slot N, chosen as a click on it would.
PlayResult Slot(PlayRun& run, const PlayStep& s, int frame)
{
    long long n = 0;
    if (!PlayNumber(s.words[1], 0, SAVE_SLOTS - 1, &n))
        return run.Fail(s, "N is not a save slot (0-" + std::to_string(SAVE_SLOTS - 1) + ")");
    ov::home::GMainWinHome* home = PlayRun::Home();
    GWinSaveLoad* slots = home ? home->SaveLoad() : nullptr;
    // A missing, busy or not yet opened list is waited for within the limit. The state is checked
    // too, because the list object alone does not show that the home is loading.
    if (!slots || slots->IsBusy() || home->State() != ov::home::HOME_STATE_LOADING)
        return WaitFor(run, s, frame, false);
    slots->MoveCursor(int(n));
    slots->Choose();
    return PlayResult::Next;
}

// battle FILE: the running battle's frames go to the battle screen's pad
// script FILE (tactics/screen/tac_pad_script.h; a relative name is taken
// from the play script's folder), from the first frame the battle runs
// until the script ends or the battle screen is left. The waits for a
// message or an answer count what tacrun's own entry sees, which playrun
// does not run: such a script is refused, the waits for a phase or a
// window serve instead.
std::unique_ptr<PadScript> g_battle;
// Tells a battle that has not started yet from one that has ended: in both cases no running battle
// screen is found.
bool g_battleRan = false;

// The first line of the pad script that waits for a message or an answer (0: none).
int CountingWaitLine(const std::string& path)
{
    std::ifstream in(path);
    std::string text;
    for (int n = 1; std::getline(in, text); ++n) {
        std::istringstream words(text);
        std::string verb, what;
        // Only the first two words of a line decide, so a wait for a phase or a window passes.
        if (words >> verb >> what && verb == "wait" && (what == "message" || what == "answer"))
            return n;
    }
    return 0;
}

PlayResult Battle(PlayRun& run, const PlayStep& s, int frame)
{
    if (frame == 0) {
        std::filesystem::path path = s.words[1];
        if (path.is_relative())
            path = std::filesystem::path(run.ScriptDir()) / path;
        auto script = std::make_unique<PadScript>();
        std::string error;
        if (!script->Load(path.string(), &error))
            return run.Fail(s, error);
        // Refused before the battle begins, since such a wait would have nothing here to count for
        // it.
        if (const int line = CountingWaitLine(path.string()))
            return run.Fail(s, path.string() + ":" + std::to_string(line) +
                                   ": playrun's battles wait for phases and windows, not for messages or answers");
        // Handed over only after both checks, and kept in a global because the step function
        // returns after every frame of the battle.
        g_battle = std::move(script);
        g_battleRan = false;
    }
    GMainWinTactics* screen = PlayRun::ScreenKind() == KIND_TACTICS ? GMainWinTactics::GetInstance() : nullptr;
    if (!screen || screen->GetLoadState() < TAC_LOAD_RUNNING) {
        // Leaving the screen early counts as done and not as a failure, since a battle may end
        // before its script does.
        if (g_battleRan) { // the battle screen was left: the script is done with it
            g_battle.reset();
            return PlayResult::Done;
        }
        // The limit covers only the time until the battle runs. Once it does, the step answers
        // Wait directly and the length of the pad script decides.
        return WaitFor(run, s, frame, false);
    }
    g_battleRan = true;
    if (!g_battle->Frame(*screen))
        return PlayResult::Wait;
    // Read before the reset, which destroys the script object that holds the answer.
    const bool failed = g_battle->Failed();
    g_battle.reset();
    if (failed)
        return run.Fail(s, "the battle script failed (its line is logged above)");
    return PlayResult::Next;
}

} // namespace

const std::vector<PlayVerb>& PlayVerbs()
{
    // Built on the first call and shared by Load, which checks against the counts, and by Frame,
    // which looks up the function. The counts leave out the verb itself: corps has at most 4, a
    // subcommand and three values. A new verb needs only an entry here and its function.
    static const std::vector<PlayVerb> verbs{
        {"new-game", 0, 0, NewGame, "new-game                 the title's new game: first slot, a corps name, the story"},
        {"pad", 1, 2, Pad, "pad BITS [FRAMES]        the pad bits held down for FRAMES frames (1)"},
        {"click", 2, 2, Click, "click X Y                a left click at (X, Y) of the 1920 x 1080 screen"},
        {"footer", 1, 1, Footer, "footer N                 button N (0-8) of the footer the player can click"},
        {"advance", 1, 1, Advance, "advance N                shown messages go on after N frames (0: never)"},
        {"choose", 1, 1, Choose, "choose I                 shown choices are answered with item I (-1: never)"},
        {"seed", 1, 1, Seed, "seed N                   battles started from now on draw their random numbers from seed N"},
        {"wait", 1, 1, Wait, "wait N                   lets N frames pass"},
        {"until", 2, 3, Until,
         "until screen KIND | window KIND | page NAME | var NAME V   (at most 1,800 frames, or as limit sets)"},
        {"limit", 1, 1, Limit, "limit N                  the waits from now on give up after N frames (1,800 until set)"},
        {"seek", 3, 3, Seek,
         "seek BITS catalogue N    BITS pressed once every 4 frames until the catalogue selects weapon N (100 at most)"},
        {"corps", 2, 4, Corps,
         "corps character N INJURY TREATED | option N V | entry REASON VALUE | funds N | unit W CREW MEMBERS | wear KEY FUEL STRENGTH"},
        {"shot", 1, 1, Shot, "shot NAME                the screen as SHOTS/NAME.png (nothing without --shots)"},
        {"print", 1, -1, Print,
         "print corps | panel | page | title | vars NAME... | characters | facilities | catalogue | research | organise | units | texts | troops"},
        {"page", 1, 1, PlayOpenHomePage, "page hire | dismiss | roster | medical | renovate | adjutant | organise | research | catalogue | buy | sell | maintain   (the menu's command)"},
        {"name", 1, -1, Name, "name TEXT...             the name dialogs from now on answer TEXT with OK"},
        {"system", 1, 1, SystemMenu, "system I                 the home's system menu: item I (0 save, 1 load, 2 options, 3 title)"},
        {"slot", 1, 1, Slot, "slot N                   slot N (0-4) of the home's load list"},
        {"battle", 1, 1, Battle,
         "battle FILE              the running battle played by a pad script (waits for phases and windows only)"},
    };
    return verbs;
}
