// Fuzz target: the "UIOJ" layout reader and what a layout instance does with
// whatever it accepts (tree links, updates, draws, hit tests, link set-up).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/ui/ui_draw_device.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_layout_format.h"
#include "engine/ui/ui_player.h"

using namespace ov::ui;
using namespace ov::gfx;

namespace {

// Every path loads as one shared 32 x 32 texture; draws go nowhere.
class NullDevice : public UIDrawDevice
{
public:
    // The handle is only the address of token_, cast to a surface pointer: it is non-null and
    // unique to this device, but no surface lies behind it, so it must never be dereferenced. The
    // methods here ignore the handle they are given.
    int LoadTexture(const char*, CDrawSurface** out, int, int, int) override
    {
        *out = reinterpret_cast<CDrawSurface*>(&token_);
        return 1;
    }
    int ReleaseTexture(CDrawSurface*) override { return 1; }
    // Nothing is counted, since the token is a member and lives as long as the device.
    void AddRef(CDrawSurface*) override {}
    void DropRef(CDrawSurface*) override {}
    float GetTextureWidth(CDrawSurface*) override { return 32; }
    float GetTextureHeight(CDrawSurface*) override { return 32; }
    // Smaller than the 32 of the texture, so the picture covers only 30 / 32 = 0.9375 of it and
    // code that mixes up the two sizes gets different results.
    float GetImageWidth(CDrawSurface*) override { return 30; }
    float GetImageHeight(CDrawSurface*) override { return 30; }
    int DrawSprite(CDrawSurface*, const UIMatrix&, uint32_t, bool, bool) override { return 1; }
    int DrawQuad(CDrawSurface*, float, float, float, float, float, float, float, float, const UIMatrix&,
                 uint32_t, bool, bool) override
    {
        return 1;
    }
    int DrawSpriteRect(CDrawSurface*, float, float, float, float, float, float, float, float, uint32_t, bool,
                       bool) override
    {
        return 1;
    }
    int DrawLine(float, float, float, float, uint32_t, int) override { return 1; }
    int SetStencil(int, int, bool) override { return 1; }

private:
    int token_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Static, so the registered pointer stays valid from one input to the next.
    static NullDevice device;
    SetUIDrawDevice(&device);
    // An exact-size copy so reads past the end are caught.
    std::vector<uint8_t> bytes(data, data + size);
    std::vector<UILayoutRecord> records;
    if (DecodeUILayout(bytes.data(), bytes.size(), &records, nullptr)) {
        std::vector<uint8_t> again = EncodeUILayout(records);
        std::vector<UILayoutRecord> back;
        // Only acceptance and the record count are compared, not the contents of the records.
        if (!DecodeUILayout(again.data(), again.size(), &back, nullptr) || back.size() != records.size())
            __builtin_trap();
    }
    UIPlayer player;
    if (player.Load(bytes.data(), bytes.size())) {
        player.SetAnimState(0);
        for (int i = 0; i < 4; ++i) {
            player.Update(1.0f, true);
            player.Draw();
        }
        // The cap of 64 bounds the time spent on a layout with many objects.
        for (int i = 0; i < player.GetObjectCount() && i < 64; ++i) {
            UIBaseObject* o = player.GetObject(i);
            o->HitTest(16.0f, 16.0f, false, nullptr);
            // Each object stands in as its own link source, with the last argument cycling through
            // 0, 1 and 2.
            o->OnLinkedChange(o, 0, 100, i % 3);
            o->SetState(i % 7, true);
        }
        // The state changes once more after the objects were altered one by one, and the update
        // then runs on that mix.
        player.SetAnimState(4, true);
        player.Update(1.0f, true);
    }
    return 0;
}
