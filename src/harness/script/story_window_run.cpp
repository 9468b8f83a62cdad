/*
 * Plays a story script through its window with nobody at the controls, printing messages, choices,
 * sounds, home entries and the outcome as lines of text. RunStoryWindow builds a StoryScreenScope
 * only if drawing or shots are wanted, then passes it, or null, to RunStoryFrames, which sets up
 * the script window and runs the frame loop. With a screen, choices go in as UI key state just
 * before the frame is drawn; without one, the choice window is called directly. Home screens
 * opened by the script take prepared answers through a file-level pointer that is set only while
 * such a run lasts.
 */
#include "harness/script/story_window_run.h"

#include "app/home_port.h"
#include "app/kit_kinds.h"
#include "app/window_maker.h"
#include "app/standin_sound.h"
#include "engine/core/data_file.h"
#include "engine/gfx/readback.h"
#include "engine/gfx/screen_size.h"
#include "engine/ui/font_registry.h"
#include "engine/ui/list_object.h"
#include "engine/ui/text_table.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_player_mgr.h"
#include "host/base/image_codec.h"
#include "host/d3d9/d3d9.h"
#include "model/script_variables.h"
#include "platform/draw/draw_device_body.h"
#include "script/choice_window.h"
#include "script/message_window.h"
#include "script/story_window.h"

#include <cstdio>
#include <fstream>
#include <memory>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;
using namespace ov::core;
using namespace ov::gfx;
using namespace ov::host;

namespace ov::script {

namespace {

// Frames between the key presses that pick a choice.
constexpr int CURSOR_STEP = 8;

// The home base of a run: each entry takes the next answer and tells the
// script window; with none left it goes back to the title.
struct HomeAnswers
{
    const std::vector<HomeAnswer>* answers = nullptr;
    // Kept here and not in the window, so that a home window made for a later entry carries on
    // with the following answer.
    size_t next = 0;
    std::function<void(const std::string&)> print;
};
// The window maker has no argument for run data, so the answers reach AnsweringHome through this
// pointer. It holds one run at a time.
HomeAnswers* g_homeAnswers = nullptr;

// Answers from inside Enter() without waiting for input, so the parent script window gets its
// notice before Enter() returns.
class AnsweringHome : public GWindow, public HomeScreenPort
{
public:
    AnsweringHome(int w, int h, int x, int y) : GWindow(w, h, x, y) {}
    void Enter() override
    {
        auto* script = dynamic_cast<GWinScript*>(GetParent());
        HomeAnswers* a = g_homeAnswers;
        if (!script || !a)
            return;
        if (a->next >= a->answers->size()) {
            if (a->print)
                a->print("HOME");
            script->OnChildNotify(GetId(), HOME_NOTICE_TITLE);
            return;
        }
        // The index moves on before the parent is notified, so an entry set off by that notice
        // would already take the following answer.
        const HomeAnswer& answer = (*a->answers)[a->next++];
        if (a->print)
            a->print("HOME " + std::to_string(answer.command) +
                     (answer.stage != -1 ? ":" + std::to_string(answer.stage) : std::string()));
        // Variables are set ahead of the notice, so whatever it sets off sees the new values.
        script->SetScriptVariable("COMMAND_ID", answer.command);
        if (answer.stage != -1)
            script->SetScriptVariable("Select_Stage_ID", answer.stage);
        // Stage -1 stands for no stage: command 3 alone prints "HOME 3" and resumes, while command
        // 3 with stage 12 prints "HOME 3:12" and sends the stage notice.
        script->OnChildNotify(GetId(), answer.stage != -1 ? HOME_NOTICE_STAGE : HOME_NOTICE_RESUME);
    }
};

GWindow* MakeAnsweringHome(int, int w, int h, int x, int y)
{
    return new AnsweringHome(w, h, x, y);
}

} // namespace

// An empty file succeeds with an empty `out`; a failed open or read returns false, also with `out`
// empty, so callers must look at the result.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out)
{
    // Plain reads: a stream's whole-file read throws on a folder or a read error.
    out.clear();
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr)
        return false;
    uint8_t chunk[1 << 14];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0)
        out.insert(out.end(), chunk, chunk + got);
    // fread gives 0 both at the end of the file and on an error; only ferror tells them apart, and
    // it has to be asked before the stream is closed.
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed)
        out.clear();
    return !failed;
}

// A failed device does not end the constructor: the remaining setup still runs, and the caller
// must check `ok` before drawing.
StoryScreenScope::StoryScreenScope(const std::string& dataRoot)
{
    HostD3DSetBackend(HostD3DBackend::OpenGL);
    SetWindowSize(1920, 1080);
    DrawTargetDesc desc;
    desc.width = 1920;
    desc.height = 1080;
    desc.depth = 1;
    CDrawDevice* device = nullptr;
    ok = CreateDrawDevice(0, &device, &desc, 1) && device;
    // Set before the text table and fonts are loaded below; an empty root leaves the current one
    // alone.
    if (!dataRoot.empty())
        SetDataRoot(dataRoot.c_str());
    CreateUIPlayerMgr();
    // The destructor does not remove the text manager, so a later scope can find it here with its
    // table loaded and skip both steps.
    if (!GetTextDataMgr())
        CreateTextDataMgr();
    if (!GetTextDataMgr()->GetHead())
        LoadTextTableFile("/MES/SYS.DAT", "MES/SYS.DAT");
    RegisterUIFonts();
}

// Goes back in the reverse order of construction, with the device released last.
StoryScreenScope::~StoryScreenScope()
{
    DestroyUIPlayerMgr();
    ReleaseUIFonts();
    ReleaseDrawDevice();
}

// Leaves the frame open: the caller ends the scene and presents, which gives it room to read the
// picture back first.
void StoryScreenScope::DrawFrame()
{
    UIPlayerMgr* mgr = GetUIPlayerMgr();
    if (!g_pDrawDevice || !mgr)
        return;
    mgr->Update(1.0f);
    g_pDrawDevice->SetClearColor(PackedColor(255, 0, 0, 0));
    g_pDrawDevice->BeginFrame(PackedColor());
    g_pDrawDevice->SetRenderMode(7, 0);
    g_pDrawDevice->SetRenderMode(14, 0);
    mgr->Draw();
}

bool WriteScreenShot(const std::string& path)
{
    const std::vector<uint8_t> rgba = ReadBackRgba();
    const std::vector<uint8_t> png = HostEncodePngRgba(READBACK_WIDTH, READBACK_HEIGHT, rgba.data());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(out);
}

int RunStoryWindow(const StoryWindowRunOptions& o)
{
    std::unique_ptr<StoryScreenScope> screen;
    // Asking for shots brings up a screen even when `draw` is off.
    if (o.draw || !o.shots.empty()) {
        screen = std::make_unique<StoryScreenScope>(o.dataRoot);
        if (!screen->ok) {
            if (o.print)
                o.print("ERROR no OpenGL 3.3 device for the shots (SDL_VIDEODRIVER=offscreen?)");
            return 2;
        }
    }
    return RunStoryFrames(o, screen.get());
}

// `screen` may be null and stays the caller's. Returns 0 when the script ends, 2 on an error and 3
// when the frames run out first.
int RunStoryFrames(const StoryWindowRunOptions& o, StoryScreenScope* screen)
{
    auto print = [&](const std::string& s) {
        if (o.print)
            o.print(s);
    };
    RegisterKitWindowKinds();
    RegisterScriptWindowKinds();
    HomeAnswers answers;
    answers.answers = &o.homeAnswers;
    answers.print = o.print;
    // Follows the two registrations above, so that neither can replace this maker.
    if (o.answerHome) {
        g_homeAnswers = &answers;
        GWindowMaker::Register(KIND_HOME_SCREEN, MakeAnsweringHome);
    }
    // Undoes the home setup on every return path. Being declared before the window, it is
    // destroyed after it, so home windows never outlive the answers they point to.
    struct Unregister
    {
        bool on;
        ~Unregister()
        {
            if (on) {
                g_homeAnswers = nullptr;
                GWindowMaker::Register(KIND_HOME_SCREEN, nullptr);
            }
        }
    } unregister{o.answerHome};
    // The sound object as the application makes it: voices on, every voice
    // group switched on.
    GSound sound;
    // Declared before the window so it outlives it: the window's layouts go
    // before the layout manager.
    auto w = std::make_unique<GWinScript>(1920, 1080, 0, 0);
    w->OnCreate();
    // Changed as a copy and set back, so services not replaced here keep what the window gave
    // them.
    GScriptOutput::Services services = w->Output().GetServices();
    if (o.readFile)
        services.readFile = o.readFile;
    services.playBgm = [&](int n) { print("BGM " + std::to_string(n)); };
    services.playSe = [&](int n) { print("SE " + std::to_string(n)); };
    w->Output().SetServices(services);
    bool button = false;
    // The message window reads `button` through this lambda, so setting the variable in the loop
    // is the press.
    w->Message()->SetButtonSource([&] { return button; });

    bool started = false;
    // A record path takes precedence: the name, start value and entry are then not used to start.
    if (!o.restoreRecordPath.empty()) {
        std::vector<uint8_t> record;
        if (!ReadWholeFile(o.restoreRecordPath, record)) {
            print("ERROR cannot read " + o.restoreRecordPath);
            return 2;
        }
        started = w->RestoreFromSave(record.data(), record.size());
    } else
        started = w->StartScript(o.name.c_str(), o.startValue, o.entry);
    if (!started) {
        const std::string why = w->Controller().GetError();
        print("ERROR cannot start " + (o.name.empty() ? o.restoreRecordPath : o.name) + ": " +
              (why.empty() ? "the script could not be read under " + o.dataRoot : why));
        return 2;
    }

    size_t nextChoice = 0;
    uint32_t keyPressed = 0;
    // Zero means the next counted frame belongs to a new message, which is when it is printed.
    int shownFor = 0, choiceShownFor = 0;
    std::string lastText;
    int frame = 0;
    model::ScriptVariableTable lastLive = w->Controller().Live();
    // The table as the script's last frame left it, before its end unloads it.
    w->SetScriptEndHook([&lastLive, &o](GScriptController& c) {
        if (o.printVars)
            lastLive = c.Live();
    });
    for (; frame < o.frames && !w->IsStopped(); ++frame) {
        button = false;
        GWinMessage* m = w->Message();
        if (m->IsShown() && !m->IsAdvanceRequested()) {
            if (m->Text() != lastText || shownFor == 0) {
                if (shownFor == 0)
                    print("MESSAGE " + m->Name() + ": " + m->Text());
                lastText = m->Text();
            }
            // With a wait of 10, the message prints on its first counted frame and the button goes
            // down on the eleventh, for that frame only.
            if (++shownFor > o.wait) {
                button = true;
                shownFor = 0;
            }
        }
        // A choice is picked as the pad does it, a key press every CURSOR_STEP
        // frames: the first places the cursor on item 0, each further one moves
        // it down a row, and the confirm key takes the item under it.
        GWinSCSelect* c = w->Choice();
        choiceShownFor = c->IsShown() && !c->IsChosen() ? choiceShownFor + 1 : 0;
        // With a wait of 10 and a step of 8 this fires on frames 11, 19, 27 and so on. Picking
        // choice 3 without a screen puts the cursor on row 0 at 11, row 1 at 19, row 2 at 27, and
        // chooses at 35.
        if (choiceShownFor > o.wait && nextChoice < o.choices.size() &&
            (choiceShownFor - o.wait) % CURSOR_STEP == 1) {
            // The options count choices from 1, the window's rows from 0.
            const int item = o.choices[nextChoice] - 1;
            const bool known = item >= 0 && item < c->Count();
            const bool down = known && c->Cursor() >= 0 && c->Cursor() < item;
            // An answer is used up when its number is unknown or the cursor needs no more steps
            // down. An unknown one prints an error but does not end the run; the next answer is
            // tried after a full wait.
            if (!known || (!down && c->Cursor() >= 0)) {
                ++nextChoice;
                choiceShownFor = 0;
                print("CHOOSE " + std::to_string(item + 1) + " " +
                      (known ? c->Text(item) : "(no such item)"));
            }
            // Drawn, the choice layout's list takes the key as the pad's;
            // without a screen the window is told directly.
            if (!known)
                print("ERROR the choice has " + std::to_string(c->Count()) + " items");
            else if (screen)
                keyPressed = down ? UI_PAD_DOWN : UI_PAD_DECIDE;
            else if (c->Cursor() < 0)
                c->MoveCursor(0);
            else if (down)
                c->MoveCursor(c->Cursor() + 1);
            else
                c->Choose(item);
        }
        // Time comes from the frame number, not a clock: frame 90 is 1500 ms, and frame 1 rounds
        // down to 16.
        w->FrameWork(static_cast<uint32_t>(frame * 1000 / 60));
        if (screen) {
            // Set before DrawFrame so its update sees the key. Clearing it afterwards makes the
            // next frame's call release it, giving a separate press for each step.
            SetUIInputState(keyPressed, keyPressed, keyPressed, 0, 0, 0, 0, 0, 0, 0);
            keyPressed = 0;
            screen->DrawFrame();
            // Taken between drawing and Present, while the finished frame can still be read back.
            if (auto shot = o.shots.find(frame); shot != o.shots.end()) {
                if (!WriteScreenShot(shot->second)) {
                    print("ERROR cannot write " + shot->second);
                    return 2;
                }
                print("SHOT " + std::to_string(frame) + " " + shot->second);
            }
            // Called only when there is a screen, with the frame still open.
            if (o.afterFrame)
                o.afterFrame(frame, *w);
            g_pDrawDevice->EndScene(0);
            g_pDrawDevice->Present();
            if (g_pDrawDeviceBody)
                g_pDrawDeviceBody->ReleasePendingTextures();
        }
        // The table as the script left it (the end unloads the script).
        if (o.printVars && !w->IsStopped())
            lastLive = w->Controller().Live();
        // Leaves with the window not stopped, which is why the error is tested before the timeout
        // below.
        if (w->Controller().HasError())
            break;
    }
    // The hook refers to lastLive, which is destroyed before the window, so it is taken off while
    // both exist.
    w->SetScriptEndHook(nullptr);
    // Done before the outcome is judged, so a run that timed out or failed in the script still
    // writes its record.
    if (!o.saveRecordPath.empty()) {
        // Written into the file's own bytes: what the window does not fill stays.
        std::vector<uint8_t> record;
        if (!ReadWholeFile(o.saveRecordPath, record))
            record.clear();
        // Brings the record to its fixed size: a missing or short file is padded with zeros, a
        // longer one is cut.
        record.resize(script_record::SIZE, 0);
        w->FillSaveRecord(record.data(), false);
        std::ofstream out(o.saveRecordPath, std::ios::binary);
        out.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
        if (!out) {
            print("ERROR cannot write " + o.saveRecordPath);
            return 2;
        }
    }
    if (o.printVars) {
        for (int i = 0; i < model::kScriptVariableCount; ++i) {
            std::string n = lastLive.NameAt(i);
            int32_t v = 0;
            if (!n.empty() && lastLive.GetAt(i, &v))
                print(n + "=" + std::to_string(v));
        }
    }
    if (w->Controller().HasError()) {
        print("ERROR " + w->Controller().GetError());
        return 2;
    }
    // Reached without an error only when the frame limit ended the loop.
    if (!w->IsStopped()) {
        print("TIMEOUT");
        return 3;
    }
    print("END " + std::to_string(w->Controller().GetResult()) +
          " cleanups=" + std::to_string(w->EndCount()));
    return 0;
}

} // namespace ov::script
