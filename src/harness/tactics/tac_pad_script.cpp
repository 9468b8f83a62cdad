// The pad script of tacrun --pad and the layout dump.
#include "harness/tactics/tac_pad_script.h"

#include "app/footer_util.h"
#include "engine/gfx/draw_surface.h"
#include "engine/ui/list_object.h"
#include "engine/ui/ui_pict_object.h"
#include "engine/ui/ui_player_mgr.h"
#include "harness/tactics/tactics_entry.h"
#include "host/window/host_window.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "platform/frame_hooks.h"
#include "platform/main_window.h"
#include "platform/p_pad.h"
#include "tactics/screen/tac_window_ports.h"
#include "tactics/screen/tactics_screen.h"
#include "tactics/tac_accessors.h"
#include "host/base/log.h"

#include <cstdio>
#include <fstream>
#include <sstream>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;
using namespace ov::gfx;
using namespace ov::host;

namespace ov::tactics {

namespace {

constexpr long long PAD_WAIT_LIMIT_MS = 60000;

// The pointer in window pixels, kept for the button events.
int g_padX = 0, g_padY = 0;

void PushMotion(int vx, int vy)
{
    const int ww = ShellWindowWidth() > 0 ? ShellWindowWidth() : 1920;
    const int wh = ShellWindowHeight() > 0 ? ShellWindowHeight() : 1080;
    g_padX = vx * ww / 1920;
    g_padY = vy * wh / 1080;
    HostInjectMouseMotion(GetMainWindow(), g_padX, g_padY);
}

void PushButton(int button, bool down)
{
    HostInjectMouseButton(GetMainWindow(), button, down, g_padX, g_padY);
}

void PushWheel(int steps)
{
    HostInjectMouseWheel(GetMainWindow(), steps);
}

constexpr int BUTTON_LEFT = 1, BUTTON_MIDDLE = 2, BUTTON_RIGHT = 3;

int ButtonOfWord(const std::string& w)
{
    if (w == "left")
        return BUTTON_LEFT;
    if (w == "right")
        return BUTTON_RIGHT;
    if (w == "middle")
        return BUTTON_MIDDLE;
    return 0;
}

// The list of the topmost shown layout that takes input.
struct PadListSearch
{
    UIListObject* list = nullptr;
};

void FindActiveList(int, UIPlayer* player, void* data)
{
    auto* s = static_cast<PadListSearch*>(data);
    if (!player || !player->IsLoaded() || !player->IsShown() || player->IsPaused() ||
        player->IsInputBlocked())
        return;
    for (int i = 0;; ++i) {
        UIBaseObject* o = player->GetListObject(i);
        if (!o)
            break;
        if (auto* l = dynamic_cast<UIListObject*>(o); l && l->IsVisible() && !l->IsSilent())
            s->list = l; // later layers are drawn on top
    }
}

bool PadObjectVisible(UIBaseObject* o)
{
    for (; o; o = o->ParentObject())
        if (!o->IsVisible())
            return false;
    return true;
}

struct PadDumpState
{
    std::ostream* out = nullptr;
};

void DumpLine(int layer, UIBaseObject* o, std::ostream& out);

// An object's visible children and their own, depth first.
void DumpObject(int layer, UIBaseObject* o, std::ostream& out)
{
    for (; o; o = o->NextSiblingObject())
        if (o->IsVisible()) { // hidden: its children are hidden with it
            DumpLine(layer, o, out);
            DumpObject(layer, o->FirstChildObject(), out);
        }
}

void DumpLine(int layer, UIBaseObject* o, std::ostream& out)
{
    {
        char head[48];
        std::snprintf(head, sizeof head, "layer %d key 0x%08X", layer, o->GetId());
        out << head;
        const char* text = o->GetText();
        if (text && std::string(text) != "Null")
            out << " text \"" << text << "\"";
        if (auto* pict = dynamic_cast<UIPictObject*>(o)) {
            char fill[32];
            std::snprintf(fill, sizeof fill, " fill %.3f", double(pict->GetFillRate()));
            out << fill;
        }
        if (CDrawSurface* tex = o->GetTexture())
            out << " picture " << (tex->GetName() ? tex->GetName() : "(unnamed)");
        out << "\n";
    }
}

void DumpPlayer(int layer, UIPlayer* player, void* data)
{
    auto* s = static_cast<PadDumpState*>(data);
    if (!player || !player->IsLoaded() || !player->IsShown())
        return;
    for (int i = 0; i < player->GetObjectCount(); ++i) {
        UIBaseObject* o = player->GetObject(i);
        if (o && !o->ParentObject() && PadObjectVisible(o)) {
            // Root objects one by one: their siblings are other roots.
            DumpLine(layer, o, *s->out);
            DumpObject(layer, o->FirstChildObject(), *s->out);
        }
    }
}

} // namespace

void PadPointerTo(int vx, int vy)
{
    PushMotion(vx, vy);
}

void PadPointerButton(int button, bool down)
{
    PushButton(button, down);
}

bool WriteUiDump(const std::string& path)
{
    std::ofstream out(path);
    if (!out)
        return false;
    PadDumpState s{&out};
    if (UIPlayerMgr* m = GetUIPlayerMgr())
        m->ForEachPlayer(DumpPlayer, &s);
    return bool(out);
}

bool PadScript::Load(const std::string& path, std::string* error)
{
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    std::string text;
    for (int n = 1; std::getline(in, text); ++n) {
        std::istringstream words(text);
        PadStep s;
        s.line = n;
        if (!(words >> s.verb) || s.verb[0] == '#')
            continue;
        auto number = [&](long long* v) {
            std::string w;
            if (!(words >> w))
                return false;
            char* end = nullptr;
            *v = std::strtoll(w.c_str(), &end, 0);
            return !w.empty() && *end == 0;
        };
        bool ok = true;
        const std::string& v = s.verb;
        if (v == "move" || v == "hex") {
            ok = number(&s.a) && number(&s.b);
        } else if (v == "click") {
            ok = bool(words >> s.word) && ButtonOfWord(s.word) != 0;
            long long x = 0, y = 0;
            if (ok && number(&x)) {
                ok = number(&y);
                s.hasPoint = true, s.a = x, s.b = y;
            }
        } else if (v == "hold" || v == "release") {
            ok = bool(words >> s.word) && s.word == "left";
        } else if (v == "wheel" || v == "footer" || v == "row" || v == "frames") {
            ok = number(&s.a);
            ok = ok && (v != "footer" || (s.a >= 0 && s.a <= 8)) && (v != "frames" || s.a >= 0);
        } else if (v == "pad") {
            ok = number(&s.a);
            s.b = 1;
            long long f = 0;
            if (ok && number(&f))
                s.b = f;
            ok = ok && s.b >= 1;
        } else if (v == "wait") {
            ok = bool(words >> s.word);
            if (ok && s.word == "phase")
                ok = number(&s.a) && number(&s.b);
            else if (ok &&
                     (s.word == "open" || s.word == "closed" || s.word == "message" || s.word == "answer"))
                ok = number(&s.a);
            else if (ok && s.word == "left")
                ok = true;
            else
                ok = false;
        } else if (v == "dump") {
            ok = bool(words >> s.file);
        } else if (v != "quit") {
            ok = false;
        }
        std::string rest;
        if (!ok || (words >> rest && rest[0] != '#')) {
            *error = path + ":" + std::to_string(n) + ": cannot read \"" + text + "\"";
            return false;
        }
        steps_.push_back(s);
    }
    return true;
}

void PadScript::Fail(const PadStep& s, const std::string& why)
{
    failed_ = true;
    TacEntryLog("pad line " + std::to_string(s.line) + " failed: " + why);
    OV_LOG_ERROR("tactics", "pad script line %d: %s", s.line, why.c_str());
}

bool PadScript::Frame(GMainWinTactics& screen)
{
    if (releasePending_) {
        PushButton(releaseButton_, false);
        releasePending_ = false;
        return false;
    }
    if (waitFrames_ > 0) {
        --waitFrames_;
        return false;
    }
    while (next_ < steps_.size() && !failed_ && !quit_) {
        const PadStep& s = steps_[next_];
        if (!Step(screen, s))
            return failed_;
        ++next_;
        waitStartMs_ = -1;
        if (releasePending_ || waitFrames_ > 0)
            return false; // the step's input goes in with this frame
    }
    return true; // done, failed or quit
}

// Runs a step; false while it waits (or when it failed).
bool PadScript::Step(GMainWinTactics& screen, const PadStep& s)
{
    const std::string& v = s.verb;
    if (v == "move") {
        PushMotion(int(s.a), int(s.b));
        waitFrames_ = 1;
        return true;
    }
    if (v == "hex") {
        auto* map = screen.MapWindow();
        int x = 0, y = 0;
        if (!map || !map->HexScreenPoint(int(s.a), int(s.b), &x, &y)) {
            Fail(s, "no map window shows the hex");
            return false;
        }
        TacEntryLog("pad hex " + std::to_string(s.a) + " " + std::to_string(s.b) + " at " +
                    std::to_string(x) + " " + std::to_string(y));
        PushMotion(x, y);
        waitFrames_ = 1;
        return true;
    }
    if (v == "click") {
        if (s.hasPoint)
            PushMotion(int(s.a), int(s.b));
        PushButton(ButtonOfWord(s.word), true);
        releasePending_ = true;
        releaseButton_ = ButtonOfWord(s.word);
        return true;
    }
    if (v == "hold" || v == "release") {
        PushButton(BUTTON_LEFT, v == "hold");
        waitFrames_ = 1;
        return true;
    }
    if (v == "wheel") {
        PushWheel(int(s.a));
        waitFrames_ = 1;
        return true;
    }
    if (v == "footer") {
        CFooterUtil* f = CFooterUtil::ClickableFooter();
        if (!f || !f->PressButton(int(s.a))) {
            Fail(s, "no footer menu offers button " + std::to_string(s.a));
            return false;
        }
        waitFrames_ = 1;
        return true;
    }
    if (v == "row") {
        PadListSearch found;
        if (UIPlayerMgr* m = GetUIPlayerMgr())
            m->ForEachPlayer(FindActiveList, &found);
        const int row = int(s.a);
        if (!found.list || row < 0 || row >= found.list->GetRowCount()) {
            Fail(s, "no active list has row " + std::to_string(row));
            return false;
        }
        TacEntryLog("pad row " + std::to_string(row) + " of a list of " + std::to_string(found.list->GetRowCount()) +
                    " rows");
        found.list->SetCursor(0, 0, found.list->GetScrollRow(), row, true);
        p_pad_inject(0x4, 1); // decided through the list's own pad pass
        waitFrames_ = 2;
        return true;
    }
    if (v == "pad") {
        p_pad_inject(uint32_t(s.a), int(s.b));
        waitFrames_ = int(s.b);
        return true;
    }
    if (v == "frames") {
        waitFrames_ = int(s.a) > 0 ? int(s.a) - 1 : 0;
        return true;
    }
    if (v == "dump") {
        if (!WriteUiDump(s.file)) {
            Fail(s, "cannot write " + s.file);
            return false;
        }
        TacEntryLog("dump " + s.file + " frame " + std::to_string(TacEntryFrame()));
        return true;
    }
    if (v == "quit") {
        quit_ = true;
        TacEntryLog("quit frame " + std::to_string(TacEntryFrame()));
        return true;
    }
    // The waits.
    if (waitStartMs_ < 0)
        waitStartMs_ = TacEntryMs();
    bool done = false;
    if (s.word == "phase") {
        ov::model::KVORDocument* doc = ov::model::GetGameDocument();
        // The waiting thread publishes its side and phase; the turn record
        // itself is the turn thread's to write.
        if (doc && tacdoc::isWaitingForUi()) {
            const int at = doc->turn().handOver().waitPhase.load();
            done = at >= 0 && (at >> 8) == s.a && (at & 0xFF) == s.b;
        }
    } else if (s.word == "left") {
        done = false; // the run goes on to the screen after the battle
    } else if (s.word == "open" || s.word == "closed") {
        AWindow* w = s.a >= 0 && s.a <= WINDOW_CHILD_ID_MAX ? screen.FindChild(int(s.a)) : nullptr;
        const bool shown = w && w->IsVisible();
        done = (s.word == "open") == shown;
    } else {
        const uint32_t m = uint32_t(s.a);
        const bool msg = s.word == "message";
        const int n = msg ? TacEntryMessageCount(m) : TacEntryAnswerCount(m);
        int& seen = (msg ? messagesWaited_ : answersWaited_)[m];
        done = n > seen;
        if (done)
            seen = n;
    }
    if (done) {
        TacEntryLog("pad line " + std::to_string(s.line) + " wait " + s.word + " done frame " +
                    std::to_string(TacEntryFrame()));
        return true;
    }
    if (TacEntryMs() - waitStartMs_ > PAD_WAIT_LIMIT_MS)
        Fail(s, "wait " + s.word + " " + std::to_string(s.a) + " lasted more than 60 s");
    return false;
}

}  // namespace ov::tactics
