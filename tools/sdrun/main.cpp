// sdrun: runs a compiled story script headless and prints one line per
// output call and owner hook, then END <result> (exit 0), ERROR <reason>
// (exit 2) or TIMEOUT (exit 3).
//   sdrun [--root DIR] NAME [--start-value N] [--entry N] [--choose 2,1]
//         [--frames N] [--vars] [--corps] [--snapshot OUT] [--restore FILE]
//         [--home C[:V],...]
//         [--window [--wait N] [--save-record FILE] [--restore-record FILE]
//                   [--shot F:FILE]...]
// The data root is the windowsroot folder next to the program's folder
// unless --root names another.
// --save-record writes the window's save record into FILE's own bytes (a
// new file starts from zeros), so what the window does not fill stays.
// --home plays the home base: each home command takes the next answer,
// "COMMAND_ID" C and, when given, "Select_Stage_ID" V; with none left (or
// none given) the home goes back to the title and the run ends there
// (HOME, then END).
// --shot draws the story window on an offscreen OpenGL device and writes the
// whole screen after frame F as a PNG file (SDL_VIDEODRIVER=offscreen).
#include "engine/core/path_fold.h"
#include "host/base/text_code.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "script/script_runner.h"
#include "harness/script/story_window_run.h"
#include "harness/tactics/tactical_demo.h"
#include "tool_args.h"
#include "tool_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

using namespace ov::core;
using namespace ov::tactics;

using namespace ov;

namespace {

constexpr char kToolUsage[] =
    "usage: sdrun [--root DIR] NAME [--start-value N] [--entry N] [--choose 2,1] [--frames N] [--vars]\n"
    "             [--corps] [--snapshot OUT] [--restore FILE] [--home C[:V],...]\n"
    "             [--window [--wait N] [--save-record FILE] [--restore-record FILE] [--shot F:FILE]...]\n";

int Usage()
{
    return ToolUsageError(kToolUsage);
}

bool ReadAll(const std::string& path, std::vector<uint8_t>& out)
{
    return script::ReadWholeFile(path, out);
}

} // namespace

int main(int argc, char** argv)
{
    if (ToolAsksHelp(argc, argv))
        return ToolShowHelp(kToolUsage);
    std::string root = DefaultTacticalDataRoot(argv[0]);
    script::ScriptRunOptions opt;
    bool vars = false, corps = false;
    std::string snapshotPath, restorePath;
    bool window = false;
    script::StoryWindowRunOptions win;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--root" && (v = value()))
            root = v;
        else if (a == "--start-value" && (v = value()))
            opt.startValue = std::atoi(v);
        else if (a == "--entry" && (v = value()))
            opt.entry = std::atoi(v);
        else if (a == "--frames" && (v = value()))
            opt.frames = std::atoi(v);
        else if (a == "--choose" && (v = value())) {
            for (const char* p = v; *p;) {
                opt.choices.push_back(std::atoi(p));
                const char* comma = std::strchr(p, ',');
                if (!comma)
                    break;
                p = comma + 1;
            }
        } else if (a == "--vars")
            vars = true;
        else if (a == "--corps")
            corps = true;
        else if (a == "--snapshot" && (v = value()))
            snapshotPath = v;
        else if (a == "--restore" && (v = value()))
            restorePath = v;
        else if (a == "--home" && (v = value())) {
            if (!script::ParseHomeAnswers(v, opt.homeAnswers))
                return Usage();
        } else if (a == "--window")
            window = true;
        else if (a == "--wait" && (v = value()))
            win.wait = std::atoi(v);
        else if (a == "--save-record" && (v = value()))
            win.saveRecordPath = v;
        else if (a == "--restore-record" && (v = value()))
            win.restoreRecordPath = v;
        else if (a == "--shot" && (v = value())) {
            const char* colon = std::strchr(v, ':');
            if (!colon || colon == v || !colon[1])
                return Usage();
            win.shots[std::atoi(v)] = colon + 1;
        } else if (!a.empty() && a[0] != '-' && opt.name.empty())
            opt.name = a;
        else
            return Usage();
    }
    if (opt.name.empty() && restorePath.empty() && win.restoreRecordPath.empty())
        return Usage();
    if (root.empty() || root.back() != '/')
        root += '/';

    script::SetScriptFileReader([root](const std::string& path, std::vector<uint8_t>& out) {
        std::string host;
        const std::string name = path.substr(path.find_first_not_of('/'));
        return ResolveUnderRoot(root, name, host) && ReadAll(host, out);
    });

    opt.answerHome = true;
    if (window) {
        win.answerHome = true;
        win.homeAnswers = opt.homeAnswers;
        win.name = opt.name;
        win.startValue = opt.startValue;
        win.entry = opt.entry;
        win.choices = opt.choices;
        win.printVars = vars;
        win.dataRoot = root;
        if (opt.frames > 0)
            win.frames = opt.frames;
        win.readFile = [root](const std::string& name, std::vector<uint8_t>& out) {
            std::string host;
            return ResolveUnderRoot(root, name, host) && ReadAll(host, out);
        };
        win.print = [](const std::string& line) {
            std::printf("%s\n", ConvertTextLossy(TextCode::Utf8, TextCode::Cp932, line).c_str());
        };
        return script::RunStoryWindow(win);
    }

    auto doc = std::make_unique<model::KVORDocument>();
    script::GScriptController controller;
    controller.SetDocument(doc.get());
    script::ScriptTraceOutput output;
    output.SetSink([](const std::string& line) { std::printf("%s\n", line.c_str()); });
    controller.SetOutput(&output);
    controller.SetOwner(&output);

    std::vector<uint8_t> saved;
    if (!restorePath.empty()) {
        if (!ToolReadFile("sdrun", restorePath, saved)) {
            std::printf("ERROR cannot read %s\n", restorePath.c_str());
            return 2;
        }
        opt.restore = &saved;
    }
    const script::ScriptRunResult r = script::RunScript(controller, output, opt);

    if (vars) {
        for (int i = 0; i < model::kScriptVariableCount; ++i) {
            std::string n = controller.Live().NameAt(i);
            if (!n.empty())
                std::printf("%s=%d\n", ConvertTextLossy(TextCode::Utf8, TextCode::Cp932, n).c_str(),
                            controller.GetValueAt(i));
        }
    }
    if (corps) {
        const model::MyCorpsInfo_t& c = doc->corps().getCorpsInfo();
        std::printf("funds=%d\n", c.funds);
        for (int i = 0; i < model::kCorpsUnitCapacity; ++i) {
            const model::CorpsUnitRecord& u = c.units[size_t(i)];
            if (u.inUse)
                std::printf("unit %d weapon=%d member=%d\n", i, u.weaponNo, int(u.characterIndex1) - 1);
        }
        for (int i = 0; i < model::kCharacterCapacity; ++i)
            if (c.characters[size_t(i)].useByte)
                std::printf("character %d in use\n", i);
    }
    if (!snapshotPath.empty()) {
        std::vector<uint8_t> bytes(model::kScriptTableSize);
        controller.CopySnapshot(bytes.data());
        std::ofstream out(snapshotPath, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) {
            std::printf("ERROR cannot write %s\n", snapshotPath.c_str());
            return 2;
        }
    }
    switch (r.end) {
    case script::ScriptRunEnd::Ended:
        std::printf("END %d\n", r.result);
        return 0;
    case script::ScriptRunEnd::ReturnToTitle:
        std::printf("HOME\nEND %d\n", r.result);
        return 0;
    case script::ScriptRunEnd::Error:
        std::printf("ERROR %s\n", r.error.c_str());
        return 2;
    default:
        std::printf("TIMEOUT\n");
        return 3;
    }
}
