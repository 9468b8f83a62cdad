// A draw device for UI tests: textures are named entries with chosen sizes,
// and every draw is recorded with its texture name, matrix and colour.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/ui/ui_draw_device.h"

// Stands in for the real draw device and keeps what the UI code asks of it. Constructing a
// RecordingDevice installs it globally and destroying it clears the global, so it has to outlive
// the players that use it. Loading hands out surface handles that are really Tex entries owned by
// the device, and draw and stencil calls append records in call order for tests to inspect. Sizes
// and missing names must be set before the load they are to affect.
struct RecordedDraw
{
    std::string op;      // "sprite", "quad", "rect", "line", "stencil"
    std::string texture; // texture name, empty for none
    ov::ui::UIMatrix m;
    uint32_t colour = 0;
    // For "rect" the source rectangle fills 0..3 and the position 4..5; for "line" the two end
    // points fill 0..3. Unused slots stay 0.
    float v[8] = {}; // quad: texture rect then position rect; stencil: comparison, reference, write
    bool blend = false;
    bool second = false;
};

class RecordingDevice : public ov::ui::UIDrawDevice
{
public:
    struct Tex
    {
        std::string name;
        // These sizes apply to a name that was never given to Size().
        float texW = 64, texH = 32, imgW = 64, imgH = 32;
        // Nothing stops the count at 0, so one release too many shows as a negative number.
        int refs = 0;
    };

    RecordingDevice() { ov::ui::SetUIDrawDevice(this); }
    ~RecordingDevice() override { ov::ui::SetUIDrawDevice(nullptr); }

    // Sizes for a texture name (image size = texture size unless given).
    void Size(const std::string& name, float w, float h, float iw = -1, float ih = -1)
    {
        // For example, 16, 6, 16, 5 describes a 5-texel image padded to a 6-texel texture.
        // Textures already loaded keep their old size.
        sizes[name] = {w, h, iw < 0 ? w : iw, ih < 0 ? h : ih};
    }

    int LoadTexture(const char* path, ov::gfx::CDrawSurface** out, int, int, int) override
    {
        // Recorded before the missing check, so failed attempts are listed too.
        loads.push_back(path);
        *out = nullptr;
        if (missing.count(path))
            return 0;
        // Each load makes its own entry, even for a path loaded before.
        auto t = std::make_unique<Tex>();
        t->name = path;
        if (auto it = sizes.find(path); it != sizes.end()) {
            t->texW = it->second[0];
            t->texH = it->second[1];
            t->imgW = it->second[2];
            t->imgH = it->second[3];
        }
        t->refs = 1;
        *out = reinterpret_cast<ov::gfx::CDrawSurface*>(t.get());
        // Moving the pointer leaves the Tex at its address, so the handle stays valid as the
        // vector grows. Entries are not removed at zero references, which lets tests read the
        // counts afterwards.
        textures.push_back(std::move(t));
        return 1;
    }
    int ReleaseTexture(ov::gfx::CDrawSurface* s) override
    {
        // Only this call accepts a null surface; the reference and size calls need a real handle.
        if (!s)
            return 0;
        --T(s)->refs;
        return 1;
    }
    void AddRef(ov::gfx::CDrawSurface* s) override { ++T(s)->refs; }
    void DropRef(ov::gfx::CDrawSurface* s) override { --T(s)->refs; }
    float GetTextureWidth(ov::gfx::CDrawSurface* s) override { return T(s)->texW; }
    float GetTextureHeight(ov::gfx::CDrawSurface* s) override { return T(s)->texH; }
    float GetImageWidth(ov::gfx::CDrawSurface* s) override { return T(s)->imgW; }
    float GetImageHeight(ov::gfx::CDrawSurface* s) override { return T(s)->imgH; }

    int DrawSprite(ov::gfx::CDrawSurface* tex, const ov::ui::UIMatrix& m, uint32_t colour, bool blend, bool second) override
    {
        RecordedDraw d{"sprite", Name(tex), m, colour, {}, blend, second};
        draws.push_back(d);
        return 1;
    }
    int DrawQuad(ov::gfx::CDrawSurface* tex, float tl, float tt, float tr, float tb, float pl, float pt, float pr,
                 float pb, const ov::ui::UIMatrix& m, uint32_t colour, bool blend, bool second) override
    {
        RecordedDraw d{"quad", Name(tex), m, colour, {tl, tt, tr, tb, pl, pt, pr, pb}, blend, second};
        draws.push_back(d);
        return 1;
    }
    int DrawSpriteRect(ov::gfx::CDrawSurface* tex, float rx, float ry, float rw, float rh, float x, float y, float,
                       float, uint32_t colour, bool blend, bool second) override
    {
        // The two unnamed floats are not recorded, and the matrix is left value-initialised
        // because this call has none.
        RecordedDraw d{"rect", Name(tex), {}, colour, {rx, ry, rw, rh, x, y}, blend, second};
        draws.push_back(d);
        return 1;
    }
    int DrawLine(float x0, float y0, float x1, float y1, uint32_t colour, int) override
    {
        RecordedDraw d{"line", "", {}, colour, {x0, y0, x1, y1}, false, false};
        draws.push_back(d);
        return 1;
    }
    int SetStencil(int cmp, int ref, bool write) override
    {
        RecordedDraw d{"stencil", "", {}, 0, {float(cmp), float(ref), write ? 1.0f : 0.0f}, false, false};
        draws.push_back(d);
        return 1;
    }

    // Keeps draw order and repeats, with an empty name for an untextured draw. Rect, line and
    // stencil records are left out.
    std::vector<std::string> DrawnTextures() const
    {
        std::vector<std::string> out;
        for (const RecordedDraw& d : draws)
            if (d.op == "sprite" || d.op == "quad")
                out.push_back(d.texture);
        return out;
    }
    // Sums over all loads of the name: two loads and one release give 1. A result of 0 can also
    // mean the name was never loaded.
    int Refs(const std::string& name) const
    {
        int n = 0;
        for (const auto& t : textures)
            if (t->name == name)
                n += t->refs;
        return n;
    }

    std::map<std::string, std::vector<float>> sizes;
    std::set<std::string> missing;
    std::vector<std::string> loads;
    std::vector<RecordedDraw> draws;
    std::vector<std::unique_ptr<Tex>> textures;

private:
    // Undoes the cast made in LoadTexture, so it is valid only for handles this device gave out.
    static Tex* T(ov::gfx::CDrawSurface* s) { return reinterpret_cast<Tex*>(s); }
    static std::string Name(ov::gfx::CDrawSurface* s) { return s ? T(s)->name : std::string(); }
};
