/*
 * Drives a story window without a player. The script starts fresh or from a save record; each
 * frame then sets the button state and makes any due choice before FrameWork runs, so the script
 * sees that input in the same frame. After the loop the save record and the variables are written
 * out if asked for, and the final state becomes the return code.
 */
#include "script/story_window_run.h"

#include "app/kit_kinds.h"
#include "model/script_variables.h"
#include "script/choice_window.h"
#include "script/message_window.h"
#include "script/story_window.h"

#include <fstream>
#include <memory>

namespace ov::script {

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

int RunStoryWindow(const StoryWindowRunOptions& o)
{
    auto print = [&](const std::string& s) {
        if (o.print)
            o.print(s);
    };
    RegisterKitWindowKinds();
    RegisterScriptWindowKinds();
    auto w = std::make_unique<GWinScript>(1920, 1080, 0, 0);
    w->OnCreate();
    GScriptOutput::Services services;
    services.readFile = o.readFile;
    services.playBgm = [&](int n) { print("BGM " + std::to_string(n)); };
    services.playSe = [&](int n) { print("SE " + std::to_string(n)); };
    w->Output().SetServices(services);
    bool button = false;
    // Captured by reference: the loop changes this variable and the window reads its current
    // value.
    w->Message()->SetButtonSource([&] { return button; });

    bool started = false;
    if (!o.restoreRecordPath.empty()) {
        std::vector<uint8_t> record;
        if (!ReadWholeFile(o.restoreRecordPath, record)) {
            print("ERROR cannot read " + o.restoreRecordPath);
            return 2;
        }
        // A restore path takes precedence; name, startValue and entry are then unused.
        started = w->RestoreFromSave(record.data(), record.size());
    } else
        started = w->StartScript(o.name.c_str(), o.startValue, o.entry);
    if (!started) {
        print("ERROR cannot start: " + w->Controller().GetError());
        return 2;
    }

    size_t nextChoice = 0;
    int shownFor = 0;
    std::string lastText;
    int frame = 0;
    // A copy, so it outlives the script's unloading. Taken before the loop to have values even if
    // the script ends in its first frame.
    model::ScriptVariableTable lastLive = w->Controller().Live();
    for (; frame < o.frames && !w->IsStopped(); ++frame) {
        // Cleared each frame, so a press lasts one frame.
        button = false;
        GWinMessage* m = w->Message();
        if (m->IsShown() && !m->IsAdvanceRequested()) {
            if (m->Text() != lastText || shownFor == 0) {
                if (shownFor == 0)
                    print("MESSAGE " + m->Name() + ": " + m->Text());
                lastText = m->Text();
            }
            // The count runs while a message waits for its advance, and zero marks one not yet
            // printed. With wait 30, frames 1 to 30 only count and the 31st presses.
            if (++shownFor > o.wait) {
                button = true;
                shownFor = 0;
            }
        }
        GWinSCSelect* c = w->Choice();
        if (c->IsShown() && !c->IsChosen() && nextChoice < o.choices.size()) {
            // Options count items from 1, the window from 0: choice 2 becomes item 1. An item out
            // of range prints an empty text but is still passed on.
            int item = o.choices[nextChoice++] - 1;
            print("CHOOSE " + std::to_string(item + 1) + " " +
                  (item >= 0 && item < c->Count() ? c->Text(item) : ""));
            c->Choose(item);
        }
        // Milliseconds at 60 frames a second. Multiplying before dividing keeps rounding from
        // adding up: frames 1, 2 and 60 give 16, 33 and 1000.
        w->FrameWork(static_cast<uint32_t>(frame * 1000 / 60));
        // The table as the script left it (the end unloads the script).
        if (o.printVars && !w->IsStopped())
            lastLive = w->Controller().Live();
        if (w->Controller().HasError())
            break;
    }
    if (!o.saveRecordPath.empty()) {
        std::vector<uint8_t> record(script_record::SIZE, 0);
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
    // Tested before the timeout, because an error also leaves the loop and the window may not be
    // stopped then.
    if (w->Controller().HasError()) {
        print("ERROR " + w->Controller().GetError());
        return 2;
    }
    if (!w->IsStopped()) {
        print("TIMEOUT");
        return 3;
    }
    print("END " + std::to_string(w->Controller().GetResult()) +
          " cleanups=" + std::to_string(w->EndCount()));
    return 0;
}

} // namespace ov::script
