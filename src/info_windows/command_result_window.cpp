/*
 * Works out what a building command left on a hex and shows it in a layout that closes on a decide
 * press. The work is split by thread: RememberHexLand and ShowHexCommand only read the document
 * and store values, in an atomic and in a one-place mailbox under handLock_, while FrameWithPad
 * empties the mailbox and lets Present touch the layout. RememberHexLand has to run before the
 * command changes the hex, because a hex without a base is described by the remembered terrain.
 * The wait before closing is counted in frames, not in time.
 */
#include "info_windows/command_result_window.h"

#include "app/layout_link.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_player.h"
#include "host/base/log.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "platform/draw/texture_front.h"
#include "platform/p_pad.h"
#include "tactical_windows/dialog_support.h"
#include "tactical_windows/hud_support.h"

#include <cstdio>
#include <cstring>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;
using namespace ov::gfx;
using namespace ov::tactical_windows;

namespace ov::info_windows {

namespace {

constexpr const char* COMMAND_LAYOUT = "UI/550_SLG_WIN_COMMAND.MNU";
constexpr int COMMAND_LAYER = 6;
constexpr uint32_t CMD_PICTURE = 0x41DB957Au;
constexpr uint32_t CMD_HEXTIP = 0x30FE0188u;
constexpr uint32_t CMD_TERRAIN = 0xB2407521u;
constexpr uint32_t CMD_CURRENT = 0x54475280u;
constexpr uint32_t CMD_MAXIMUM = 0x5B1C4C05u;
constexpr uint32_t CMD_GAUGE_GROUP = 0xFF8757E7u;
constexpr int CMD_KIND_PILLBOX = 7, CMD_KIND_BRIDGE = 10;
constexpr int CMD_NO_LIMIT_TERRAIN = 52;
constexpr uint32_t PAD_DECIDE = 4;

// Doubles as the test of which commands have a result, since ComputeHexCommandResult refuses a
// code that gives null here. A code added here would take the occupation values on a base unless
// it gets a branch there, and its picture is preloaded only if the constructor lists it.
const char* CommandPicture(int command)
{
    switch (command) {
    case 103:
        return "/UI/SLG_DLOG/SLG_DLOG_INDEX_DESTROY.QVA";
    case 105:
        return "/UI/SLG_DLOG/SLG_DLOG_INDEX_REPAIR.QVA";
    case 106:
        return "/UI/SLG_DLOG/SLG_DLOG_INDEX_SUPPLY.QVA";
    case 107:
        return "/UI/SLG_DLOG/SLG_DLOG_INDEX_OCCUPY.QVA";
    default:
        return nullptr;
    }
}

// The number is padded to three digits: icon 7 gives ICN_HEXTIP_007.QVA.
std::string HexTipPath(int icon)
{
    char path[64];
    std::snprintf(path, sizeof path, "/UI/ICN/HEXTIP/ICN_HEXTIP_%03d.QVA", icon);
    return path;
}

} // namespace

bool ComputeHexCommandResult(int command, int side, int col, int row, int remembered, HexCommandResult* out)
{
    ov::model::KVORDocument* doc = ov::model::GetGameDocument();
    // On a refusal out keeps what the caller had in it.
    if (!doc || !CommandPicture(command) || !doc->map().isInsideMap(col, row))
        return false;
    HexCommandResult r;
    r.command = command;
    r.side = side;
    const int baseNo = doc->map().getHexBaseNo(col, row);
    // Base numbers start at 1, so base 3 is record 2, and 0 or less means that the hex has no
    // base.
    if (baseNo > 0) {
        const ov::model::BaseRecord& b = doc->bases().getBase(baseNo - 1);
        r.terrain = doc->map().getHex(col, row).land;
        const ov::model::LandRecord& L = doc->tables().getLandInfo(r.terrain);
        // Strengthening works one level above repairing: the base's landValue1 is the maximum for
        // destroy and repair, and the current value for strengthen. With count 40, landValue1 60
        // and the land's landValue2 100, a repair reads 40 of 60 and a strengthening 60 of 100.
        if (command == 103 || command == 105) {
            r.current = b.count;
            r.maximum = b.landValue1;
        } else if (command == 106) {
            r.current = b.landValue1;
            r.maximum = L.landValue2;
        } else {
            r.current = b.landValue3;
            r.maximum = L.landValue3;
        }
    } else {
        // The command may have changed the hex's land by now, so the terrain from before it is
        // used.
        r.terrain = remembered;
        const ov::model::LandRecord& L = doc->tables().getLandInfo(r.terrain);
        r.current = 0;
        // A landValue1 of 0 or 1 gives a maximum of 1. These values stand unless a pillbox or
        // bridge record replaces them below.
        r.maximum = L.landValue1 < 2 ? 1 : L.landValue1;
        if (L.kind == CMD_KIND_PILLBOX) {
            const int n = doc->map().findPillboxAt(col, row);
            if (const ov::model::PillboxRecord* p = n >= 0 ? doc->map().getPillbox(n) : nullptr) {
                r.current = p->value1;
                r.maximum = p->value2;
            }
        } else if (L.kind == CMD_KIND_BRIDGE) {
            const int n = doc->map().findBridgeAt(col, row);
            if (const ov::model::MakeshiftBridgeRecord* p = n >= 0 ? doc->map().getBridge(n) : nullptr) {
                r.current = p->value1;
                r.maximum = p->value2;
            }
        }
        // Only the terrain that gives the name and icon is swapped; L still refers to the
        // remembered terrain and the numbers stay, so plain land with landValue1 0 reads 0 of 1.
        if (L.landValue1 == 0)
            r.terrain = CMD_NO_LIMIT_TERRAIN;
    }
    *out = r;
    return true;
}

SLGCommandDialog::SLGCommandDialog() : GWindow(0, 0, 0, 0)
{
    layout_ = CreateLayoutOnLayer(COMMAND_LAYOUT, COMMAND_LAYER);
    // The loop runs over headers_ and indexes this array, so both must keep the same length, and
    // each code needs a picture in CommandPicture.
    const int commands[4] = {103, 105, 106, 107};
    for (size_t i = 0; i < headers_.size(); ++i)
        headers_[i] = p_texture_load(CommandPicture(commands[i]), 0, 1);
    // The hex-tip pictures are held from the start, so showing a result
    // finds its picture among the device's textures instead of reading it.
    for (size_t i = 0; i < hexTips_.size(); ++i)
        hexTips_[i] = p_texture_load(HexTipPath(int(i) + 1).c_str(), 0, 1);
}

SLGCommandDialog::~SLGCommandDialog()
{
    for (CDrawSurface*& t : headers_) {
        p_texture_release(t, 0);
        t = nullptr;
    }
    for (CDrawSurface*& t : hexTips_) {
        p_texture_release(t, 0);
        t = nullptr;
    }
    DeleteLayout(layout_);
}

void SLGCommandDialog::RememberHexLand(int col, int row)
{
    // Without a document, or for a hex off the map, the terrain of the earlier call stays
    // remembered.
    ov::model::KVORDocument* doc = ov::model::GetGameDocument();
    if (doc && doc->map().isInsideMap(col, row))
        remembered_ = doc->map().getHex(col, row).land;
}

void SLGCommandDialog::ShowHexCommand(int command, int side, int, int col, int row)
{
    HexCommandResult r;
    // The values are computed before the lock is taken, so a frame waits at most for the copy.
    // There is room for one result: a second one before the next frame replaces the first.
    if (!ComputeHexCommandResult(command, side, col, row, remembered_.load(), &r))
        return;
    std::lock_guard<std::mutex> hold(handLock_);
    handed_ = true;
    handedResult_ = r;
}

void SLGCommandDialog::Present(const HexCommandResult& r)
{
    ov::model::KVORDocument* doc = ov::model::GetGameDocument();
    result_ = r;
    hud::SetPicture(tacdlg::Root(layout_, CMD_PICTURE), CommandPicture(r.command));
    if (doc) {
        const ov::model::LandRecord& L = doc->tables().getLandInfo(r.terrain);
        hud::SetPicture(tacdlg::Root(layout_, CMD_HEXTIP), HexTipPath(int(L.landValue7)).c_str());
        // The length is bounded by the array, so a name that fills it without a closing zero is
        // still read correctly.
        const std::string name(L.name, strnlen(L.name, sizeof L.name));
        tacdlg::SetText(tacdlg::Root(layout_, CMD_TERRAIN), name.c_str());
    }
    tacdlg::SetNumber(tacdlg::Root(layout_, CMD_CURRENT), r.current);
    tacdlg::SetNumber(tacdlg::Root(layout_, CMD_MAXIMUM), r.maximum);
    tacdlg::Show(tacdlg::Root(layout_, CMD_GAUGE_GROUP), false);
    tacdlg::Show(tacdlg::RootNamed(layout_, "GAUGE_CMN_GAUGE_ML_2T_2"), false);
    // Only the acting side's gauge shows (none for a side outside 0-7).
    for (int side = 0; side < 8; ++side)
        tacdlg::Show(tacdlg::RootNamed(layout_, hud::SideGaugeName(side)), false);
    // A current value of 45 with a maximum of 60 fills 0.75; both are made float first, as the
    // integer division would give 0.
    if (const char* gauge = hud::SideGaugeName(r.side)) {
        UIBaseObject* g = tacdlg::RootNamed(layout_, gauge);
        tacdlg::Show(g, true);
        // A maximum of 0 (no limit on the terrain) fills nothing.
        tacdlg::SetFill(g, r.maximum > 0 ? float(r.current) / float(r.maximum) : 0.0f);
    }
    Open(r.command);
    shown_ = true;
    // A result that arrives while the panel is still up passes here too and gets the full wait
    // again.
    countdown_ = MIN_FRAMES;
}

// Does not set shown_, so the countdown and the decide press work only after Present.
void SLGCommandDialog::Open(int arg)
{
    GWindow::Open(arg);
    hud::WakePanel(layout_, true);
    OV_LOG_DEBUG("tactics", "SLGCommandDialog appear");
}

void SLGCommandDialog::Close(int arg)
{
    shown_ = false;
    GWindow::Close(arg);
    tacdlg::CloseLayout(layout_);
}

void SLGCommandDialog::FrameWork(uint32_t)
{
    const PadRecord* pad = p_pad_get_state(0);
    // Without a pad record the frame still runs, with no buttons pressed, so the countdown goes
    // on.
    FrameWithPad(pad ? pad->triggered : 0);
}

void SLGCommandDialog::FrameWithPad(uint32_t pressed)
{
    HexCommandResult r;
    bool handed = false;
    {
        // The lock ends with this block, before Present, so the command thread is not held up
        // while the layout is filled.
        std::lock_guard<std::mutex> hold(handLock_);
        if (handed_) {
            handed = true;
            handed_ = false;
            r = handedResult_;
        }
    }
    if (handed) {
        Present(r);
        return;
    }
    if (!shown_)
        return;
    // The frame that presents has already returned, so its own press is ignored. From 60, the
    // sixtieth frame after it reaches 0 and already accepts a decide press; earlier presses are
    // dropped, not kept for later.
    if (countdown_ > 0)
        --countdown_;
    if (countdown_ < 1 && (pressed & PAD_DECIDE))
        Close(0);
}

}  // namespace ov::info_windows
