// tacview: the tactical map of a scenario, as text or as a picture.
//   tacview MAP [--root DIR] [--png OUT] [--select COL ROW] [--night] [--frames N]
//       map size, tile packets per layer, static objects, and one line per
//       piece: side, troop, hex, layer, picture, plate, shadow, hex top, drawn
//   tacview --effects [FILE]   the effect table (the demo's, or FILE) and
//                              how many updates each kind plays
//   tacview [MAP] --pixel X Y  the hex under a map pixel
//   tacview --distance C1 R1 C2 R2
#include "app/gdraw.h"
#include "engine/gfx/screen_size.h"
#include "host/d3d9/d3d9.h"
#include "host/base/text_code.h"
#include "host/base/image_codec.h"
#include "platform/draw/draw_device_body.h"
#include "tactics/effects.h"
#include "tactics/static_objects.h"
#include "tactics/tac_document.h"
#include "harness/tactics/tactical_demo.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "tool_args.h"
#include "tool_file.h"

using namespace ov::platform;
using namespace ov::app;
using namespace ov::core;
using namespace ov::gfx;
using namespace ov::host;
using namespace ov::tactics;

namespace {

// Returns 1 so that callers can report and leave in one statement. Usage errors go through
// ToolUsageError instead and end with 2.
int Fail(const std::string& why)
{
    std::fprintf(stderr, "tacview: %s\n", why.c_str());
    return 1;
}

// Accepts a whole decimal number from -100000 to 100000 and leaves *out alone otherwise. "12x"
// fails because strtol stops at the x. The empty string needs its own test, as strtol would give 0
// with nothing left over.
bool Int(const char* s, int* out)
{
    if (!s || !*s)
        return false;
    char* end = nullptr;
    const long v = std::strtol(s, &end, 10);
    if (*end || v < -100000 || v > 100000)
        return false;
    *out = int(v);
    return true;
}

// Fills the effect table from FILE, or by way of the demo's MAP1 under root, then plays each kind
// to its end to count the updates. With FILE given, root is not used.
int PrintEffects(const char* file, const std::string& root)
{
    if (file) {
        std::vector<uint8_t> bytes;
        // ToolReadFile has already printed the reason, so Fail would report it twice.
        if (!ToolReadFile("tacview", file, bytes))
            return 1;
        if (!ParseEffectTable(bytes.data(), bytes.size()))
            return Fail(std::string(file) + ": not an effect table of 216 bytes");
    } else {
        TacticalDemo demo;
        if (!demo.Load(root, "MAP1"))
            return Fail(demo.error());
        LoadEffectTable();
    }
    std::printf("kind cell frames offset scale sound updates\n");
    for (int kind = 1; kind <= 5; ++kind) {
        const EffectRecord* e = GetEffectRecord(kind);
        GOEffect fx;
        fx.inUse = true;
        fx.Attach(nullptr, kind);
        int updates = 0;
        // The cap ends the loop for an effect that keeps running; such a kind is listed with
        // 100000 updates.
        while (fx.IsRunning() && updates < 100000) {
            fx.Update();
            ++updates;
        }
        // The record holds sizes and offsets doubled, so they are halved here: a cellWidth2 of 128
        // prints as 64.
        std::printf("%d %dx%d %d %d,%d %d %d %d\n", kind, e->cellWidth2 / 2, e->cellHeight2 / 2,
                    e->frameCount, e->offsetX2 / 2, e->offsetY2 / 2, e->scale, e->sound, updates);
    }
    return 0;
}

// Copies the 1920 x 1080 back buffer into a tightly packed RGBA array and writes it as PNG.
// Failures are only reported on stderr; the tool's exit code does not change. Call it while the
// device is still open.
void SavePng(const std::string& path)
{
    IDirect3DDevice9* d = GetD3DDevice();
    IDirect3DSurface9* bb = nullptr;
    if (!d || d->GetBackBuffer(0, 0, 0, &bb) != 0 || !bb) {
        std::fprintf(stderr, "tacview: no back buffer to save\n");
        return;
    }
    D3DLOCKED_RECT lr{};
    bb->LockRect(&lr, nullptr, D3DLOCK_READONLY);
    std::vector<uint8_t> rgba(size_t(1920) * 1080 * 4);
    const auto* px = static_cast<const uint8_t*>(lr.pBits);
    for (int y = 0; y < 1080; ++y)
        for (int x = 0; x < 1920; ++x) {
            // Source rows are lr.Pitch bytes apart, which may be more than 1920 * 4, while the
            // output has no padding. Pixel (1, 1) is read at Pitch + 4 and written at (1920 + 1) *
            // 4 = 7684.
            const uint8_t* p = px + size_t(y) * size_t(lr.Pitch) + size_t(x) * 4;
            uint8_t* q = &rgba[(size_t(y) * 1920 + size_t(x)) * 4];
            // The surface stores blue first and PNG wants red first, so the two swap places. Alpha
            // is forced to 255 to make the picture opaque.
            q[0] = p[2], q[1] = p[1], q[2] = p[0], q[3] = 255;
        }
    bb->UnlockRect();
    bb->Release();
    if (!HostWritePngRgba(path, 1920, 1080, rgba.data()))
        std::fprintf(stderr, "tacview: cannot write %s\n", path.c_str());
}

constexpr char kToolUsage[] =
    "usage: tacview MAP [--root DIR] [--png OUT] [--select COL ROW] [--night] [--frames N]\n"
    "       tacview --effects [FILE] | --pixel X Y | --distance C1 R1 C2 R2\n";

} // namespace

int main(int argc, char** argv)
{
    if (ToolAsksHelp(argc, argv))
        return ToolShowHelp(kToolUsage);
    std::string map, png, root = DefaultTacticalDataRoot(argv[0]);
    int selCol = -1, selRow = -1, frames = 0, px = 0, py = 0;
    bool night = false, pixel = false, effects = false;
    const char* effectFile = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // True when n more arguments follow. An option short of values matches no branch and ends
        // in the last one as incomplete: with argc 3, "--png" at i = 2 needs index 3 and is
        // refused with exit code 2.
        auto need = [&](int n) { return i + n < argc; };
        if (a == "--root" && need(1)) {
            root = argv[++i];
        } else if (a == "--png" && need(1)) {
            png = argv[++i];
        } else if (a == "--select" && need(2)) {
            if (!Int(argv[i + 1], &selCol) || !Int(argv[i + 2], &selRow))
                return Fail("--select needs a column and a row");
            i += 2;
        } else if (a == "--night") {
            night = true;
        } else if (a == "--frames" && need(1)) {
            if (!Int(argv[++i], &frames) || frames < 0 || frames > 10000)
                return Fail("--frames needs a count 0-10000");
        } else if (a == "--effects") {
            effects = true;
            // The next word is taken as the file unless it starts with a dash, so a map name meant
            // for MAP must not directly follow --effects.
            if (need(1) && argv[i + 1][0] != '-')
                effectFile = argv[++i];
        } else if (a == "--pixel" && need(2)) {
            if (!Int(argv[i + 1], &px) || !Int(argv[i + 2], &py))
                return Fail("--pixel needs x and y");
            pixel = true;
            i += 2;
        } else if (a == "--distance" && need(4)) {
            int v[4];
            // Answers at once and ends the tool; arguments after the four numbers are not looked
            // at.
            for (int k = 0; k < 4; ++k)
                if (!Int(argv[i + 1 + k], &v[k]))
                    return Fail("--distance needs two columns and rows");
            std::printf("%d\n", HexDistanceOffset(v[0], v[1], v[2], v[3]));
            return 0;
        } else if (a[0] != '-' && map.empty()) {
            map = a;
        } else {
            std::fprintf(stderr, "tacview: unknown or incomplete argument %s\n", a.c_str());
            return ToolUsageError(kToolUsage);
        }
    }
    // Takes precedence over a map and over --pixel when they are given together.
    if (effects)
        return PrintEffects(effectFile, root);
    // Without a map a bare 127 x 127 grid answers, so no game data is loaded. With a map the
    // question is put to that map's own grid further down, and the full listing follows.
    if (pixel && map.empty()) {
        GMap grid;
        grid.SetMapSizeRaw(127, 127);
        int c, r;
        if (!grid.PixelToHex(px, py, &c, &r))
            return Fail("no hex under that pixel");
        std::printf("%d %d\n", c, r);
        return 0;
    }
    if (map.empty())
        return ToolUsageError(kToolUsage);

    const bool drawing = !png.empty();
    CDrawDevice* device = nullptr;
    if (drawing) {
        if (!OpenTacticalDrawDevice(false, &device))
            return Fail("no draw device for --png (SDL_VIDEODRIVER=offscreen?)");
    }
    // Load failures set rc instead of returning, so the device is still released below. The inner
    // block also destroys the demo before that release, which matters for anything its destructor
    // frees through the device.
    int rc = 0;
    {
        TacticalDemo demo;
        if (!demo.Load(root, map)) {
            rc = Fail(demo.error());
        } else {
            demo.SetNight(night);
            demo.Attach();
            TacticalMapScene& s = *demo.scene;
            // A column of -1 means no selection was asked for. A hex without a piece is only
            // reported, and the listing goes on.
            if (selCol >= 0 && !demo.Select(selCol, selRow))
                std::fprintf(stderr, "tacview: no piece at %d,%d to select\n", selCol, selRow);
            // Steps run before the single draw, so the picture and the listing show the state
            // after N steps; the default 0 shows the state as set up.
            for (int f = 0; f < frames; ++f)
                s.Step();
            if (pixel) {
                int c, r;
                if (s.map.PixelToHex(px, py, &c, &r))
                    std::printf("pixel %d %d: hex %d %d\n", px, py, c, r);
                else
                    std::printf("pixel %d %d: no hex\n", px, py);
            }
            MapPassView view;
            // A map 20 wide gets 80, one 21 wide gets 100.
            view.zoom = s.map.GetWidth() > 20 ? 100 : 80;
            view.scrollX = -8;
            view.scrollY = -56;
            GDraw draw(0);
            if (drawing) {
                device->SetClearColor(DrawColorFromBytes(20, 24, 32, 255));
                device->BeginFrame(PackedColor());
                device->SetRenderMode(7, 0);
                device->SetRenderMode(14, 0);
                // Publishes a pointer to the local draw, so it has to be cleared again before draw
                // goes out of scope.
                SetGDraw(&draw);
                draw.BeginScene();
            }
            std::vector<std::string> labels;
            // Runs without --png too, because the callback gathers the map's texts for the
            // listing. Only the device and scene set-up around it depends on drawing.
            s.DrawFrame(
                draw, view,
                [](float x, float y, const char* text, void* c) {
                    // The buffer bounds a label to 199 bytes with its position; snprintf cuts off
                    // the rest.
                    char line[200];
                    // Place names are the game's Shift-JIS; the terminal reads UTF-8.
                    std::snprintf(line, sizeof line, "%.0f,%.0f %s", double(x), double(y),
                                  ov::ConvertTextLossy(ov::TextCode::Utf8, ov::TextCode::Cp932, text).c_str());
                    // The lambda captures nothing, so the list arrives as the untyped last
                    // argument of DrawFrame. The cast must match the type of labels.
                    static_cast<std::vector<std::string>*>(c)->push_back(line);
                },
                &labels);
            std::printf("map %d x %d, view side %d\n", s.map.GetWidth(), s.map.GetHeight(),
                        tacdoc::ViewSide());
            // Setting the variable to any value, even an empty one, turns this line on.
            if (std::getenv("TACVIEW_DEBUG")) {
                int sc, ti;
                const bool f = tacdoc::HexTroop(2, 4, 0, sc, ti);
                std::printf("rule 28 %d, 31 %d; hex 2,4 troop %d %d %d; ground 0,0 %d\n",
                            tacdoc::RuleOption(ov::model::kOption28Stacking),
                            tacdoc::RuleOption(ov::model::kOption31Scouting), f, sc, ti,
                            tacdoc::HexPicture(0, 0, 0));
            }
            std::printf("tile packets: ground %d, links %d, roads %d\n", s.map.TileLayerCount(0),
                        s.map.TileLayerCount(1), s.map.TileLayerCount(2));
            std::printf("static objects %d\n", s.objects.GetCount());
            for (int i = 0; i < s.objects.GetCount(); ++i) {
                GTacObject* o = s.objects.At(i);
                const HexPos h = o->GetHexPos();
                std::printf("  %d,%d image %d%s owner %d%s\n", h.col, h.row, o->GetImageNumber(),
                            GetObjectImage(o->GetImageNumber()) ? "" : " (no picture)", o->GetOwner(),
                            o->GetOwnerPacket() ? " with owner overlay" : "");
            }
            std::printf("texts %zu\n", labels.size());
            for (const std::string& l : labels)
                std::printf("  %s\n", l.c_str());
            std::printf("pieces %d\n", s.group.GetCount());
            std::printf("side troop hex layer image plate shadow top drawn\n");
            // Lists each piece in the group, including those not shown; the last column tells them
            // apart using the scene's hex flags.
            for (int i = 0; i < s.group.GetCount(); ++i) {
                const GOUnit* p = s.group.At(i);
                const HexPos h = p->GetHexPos();
                std::printf("%d %d %d,%d %d %d %s %s %s %s\n", p->GetSide(), p->GetTroopIndex(), h.col, h.row,
                            p->GetLayer(), p->GetImageIndex(1), p->GetPlate() ? "yes" : "no",
                            p->GetShadow() ? "yes" : "no", p->IsHexTop() ? "yes" : "no",
                            s.group.IsShown(p, s.hexFlags.data()) ? "yes" : "no");
            }
            if (drawing) {
                // The back buffer is read after the draw's scene ends and before the device's
                // frame is closed. Keep the order: SavePng needs the finished picture, and the
                // global pointer must be cleared while draw still exists.
                draw.EndScene();
                SavePng(png);
                SetGDraw(nullptr);
                device->EndScene(0);
            }
        }
    }
    if (drawing)
        ReleaseDrawDevice();
    return rc;
}
