/*
 * Loads the effect table and its pictures, and draws the shadow, plate and effect that follow a
 * host piece. Table and images are process-wide, while each object keeps its own packet and a host
 * pointer it does not own. Attach binds the host and resets the state; Draw then places the packet
 * at the host's drawn hex, and GOEffect::Update steps the frame that Draw shows. The table has to
 * be filled before LoadEffectImages runs, because the cell sizes come from it.
 */
#include "tactics/effects.h"

#include "app/app_log.h"
#include "app/file_io.h"
#include "app/gimage.h"
#include "host/base/le_bytes.h"
#include "platform/draw/texture_front.h"
#include "tactics/image_list.h"
#include "tactics/tac_document.h"
#include "tactics/tac_shared.h"
#include "tactics/unit_images.h"

#include <cstring>
#include <vector>

using namespace ov::platform;
using namespace ov::app;

namespace ov::tactics {

namespace {

EffectRecord g_table[EFFECT_KINDS];
bool g_tableLoaded = false;
TacImageList g_effectList;
GImage* g_effectImages[EFFECT_KINDS] = {};

} // namespace

// Swaps the red and blue bytes and keeps alpha and green, so 0x6f112233 becomes 0x6f332211.
uint32_t PacketColour(uint32_t argb)
{
    return (argb & 0xFF00FF00u) | (argb >> 16 & 0xFFu) | (argb & 0xFFu) << 16;
}

const EffectRecord* GetEffectRecord(int kind)
{
    return (kind >= 1 && kind < EFFECT_KINDS) ? &g_table[kind] : nullptr;
}

bool ParseEffectTable(const uint8_t* data, size_t size)
{
    if (!data || size != EFFECT_FILE_SIZE) {
        AppLog("effect table: %zu bytes, %zu expected; refused", size, EFFECT_FILE_SIZE);
        return false;
    }
    // Six records of 36 bytes make up the 216 checked above. The words at offsets 0 and 28 of a
    // record are not kept.
    for (int n = 0; n < EFFECT_KINDS; ++n) {
        const uint8_t* r = data + n * 36;
        EffectRecord& e = g_table[n];
        e.cellWidth2 = ov::LoadI32(r + 4);
        e.cellHeight2 = ov::LoadI32(r + 8);
        e.frameCount = ov::LoadI32(r + 12);
        e.offsetX2 = ov::LoadI32(r + 16);
        e.offsetY2 = ov::LoadI32(r + 20);
        e.scale = ov::LoadI32(r + 24);
        e.sound = ov::LoadI32(r + 32);
    }
    return true;
}

void ResetEffectTable()
{
    for (auto& e : g_table)
        e = EffectRecord();
    g_tableLoaded = false;
}

bool LoadEffectTable()
{
    if (!g_tableLoaded) {
        // Set before the open, so a missing or refused file is not tried again until
        // ResetEffectTable clears the flag.
        g_tableLoaded = true; // read once per process, as the game does
        AFileIO file;
        if (file.Open("Data\\Sys\\EFFECT.DAT", 1) == 0 && file.IsOpen()) {
            const int64_t size = file.GetSize();
            // A size outside 1 to 4095 leaves the buffer empty, which skips the read and ends in
            // the refusal line.
            std::vector<uint8_t> bytes(size_t(size > 0 && size < 4096 ? size : 0));
            if (!bytes.empty() && file.Read(bytes.data(), int64_t(bytes.size())) == int64_t(bytes.size()))
                ParseEffectTable(bytes.data(), bytes.size());
            else
                AppLog("effect table: %lld bytes refused", static_cast<long long>(size));
        } else {
            AppLog("effect table: Data\\Sys\\EFFECT.DAT not found");
        }
    }
    return LoadEffectImages();
}

bool LoadEffectImages()
{
    p_texture_on_device_end(DestroyEffectImages); // loaded again on the next device
    if (!g_effectList.IsLoaded() && !g_effectList.Load("/Image/EFFECT.BIN"))
        return false;
    for (int n = 1; n < EFFECT_KINDS; ++n) {
        GImage* image = g_effectList.Image(n);
        const EffectRecord& e = g_table[n];
        // A cell of no size gives no image.
        if (image && e.cellWidth2 / 2 > 0 && e.cellHeight2 / 2 > 0) {
            // The record stores doubled sizes, so a stored width of 65 gives a cell of 32, and a
            // stored 1 halves to 0 and gives no image.
            image->SetCellLayout(e.cellWidth2 / 2, e.cellHeight2 / 2, 0, 0);
            g_effectImages[n] = image;
        } else {
            g_effectImages[n] = nullptr;
        }
    }
    return true;
}

void DestroyEffectImages()
{
    // These pointers are borrowed from g_effectList, whose Release destroys the images, so they
    // are cleared along with it.
    for (auto& image : g_effectImages)
        image = nullptr;
    g_effectList.Release();
}

GImage* GetEffectImage(int kind)
{
    return (kind >= 1 && kind < EFFECT_KINDS) ? g_effectImages[kind] : nullptr;
}

// --- Shadow ---

void GOShadow::Attach(GMapObject* host)
{
    host_ = host;
    InitDrawPacket(&packet_, 0, 0, 0, GetUnitImages().shadow, 0);
}

void GOShadow::Draw(GDraw* draw, bool)
{
    if (!host_)
        return;
    const HexPos at = host_->GetDrawHexPos();
    int sx, sy;
    HexToPixelXY(at.col, at.row, &sx, &sy);
    // Fetched again on every draw, so the packet follows the current unit image set and not the
    // one present at Attach.
    packet_.image = GetUnitImages().shadow;
    InitDrawPacket(&packet_, sx + offsetX_, sy + offsetY_, 18 + host_->GetDepthRow() * 32, packet_.image, 0);
    // The tint is read at the host's own hex, not the drawn one; the two can differ while a unit
    // hops along its route, when GetDrawHexPos gives the step.
    const HexPos own = host_->GetHexPos();
    const bool light = tacdoc::HexObjectValue(own.col, own.row) != 0;
    packet_.colour = PacketColour(light ? 0x3f000000 : 0x6f000000);
    if (draw && packet_.image)
        draw->QueuePacket(&packet_);
}

// --- Plate ---

void GOShape::Attach(GMapObject* host, int imageIndex, int side)
{
    state_ = 0;
    host_ = host;
    side_ = side;
    GImage* image =
        (imageIndex >= 0 && imageIndex < UNIT_IMAGE_COUNT) ? GetUnitImages().plates[imageIndex] : nullptr;
    InitDrawPacket(&packet_, 0, 0, 0, image, 0);
    // Set after InitDrawPacket; Draw renews only depth, flags, position and colour, so this size
    // lasts until the next Attach.
    packet_.width = 36;
    packet_.height = 27;
}

void GOShape::Draw(GDraw* draw, bool mirror)
{
    if (!host_ || !packet_.image)
        return;
    const HexPos at = host_->GetDrawHexPos();
    int sx, sy;
    HexToPixelXY(at.col, at.row, &sx, &sy);
    // Each row spans 32 depth values: for row 2 the shadow gets 82, the plate 83 and an effect
    // 112, still below the 114 of row 3's shadow.
    packet_.depth = int16_t(host_->GetDepthRow() * 32 + 19);
    packet_.flags = mirror ? PACKET_MIRROR : 0;
    packet_.x = int16_t(sx + offsetX_);
    packet_.y = int16_t(sy + offsetY_);
    packet_.colour = SideColour(side_, true);
    if (draw)
        draw->QueuePacket(&packet_);
}

// --- Effect ---

void GOEffect::SetSoundHook(void (*hook)(int))
{
    SetTacSoundSink(hook);
}

void GOEffect::Attach(GMapObject* host, int kind)
{
    ticks_ = 0;
    frame_ = 0;
    kind_ = kind;
    host_ = host;
    running_ = true;
    finished_ = false;
    // A kind without a record has no frames: it ends on its first update.
    const EffectRecord* e = GetEffectRecord(kind);
    endFrame_ = e ? e->frameCount : 0;
}

// Counts ticks and derives the frame from them. With a period of 4 and 3 frames, ticks 1 to 3 show
// frame 0, tick 4 starts frame 1, and tick 12 gives frame 3, which ends the effect and frees its
// pool entry. Kind 0 skips the counting and ends at once.
void GOEffect::Update()
{
    if (!running_)
        return;
    const EffectRecord* e = GetEffectRecord(kind_);
    const int count = e ? e->frameCount : 0;
    if (kind_ != 0) {
        // The tick count is still 0 only on the first update after Attach, so the sound starts
        // once per run.
        if (ticks_ == 0 && e && e->sound != 0)
            TacPlaySound(e->sound);
        ++ticks_;
        frame_ = int16_t(framePeriod_ > 0 ? ticks_ / framePeriod_ : ticks_);
        if (frame_ == endFrame_) {
            finished_ = true;
            inUse = false;
        }
        if (frame_ < count)
            return;
    }
    // Once stopped, IsFinished answers true through running_, since finished_ is cleared here as
    // well.
    ticks_ = 0;
    frame_ = 0;
    running_ = false;
    finished_ = false;
    inUse = false;
}

void GOEffect::Draw(GDraw* draw, bool)
{
    if (kind_ == 0 || !running_ || !draw)
        return;
    const EffectRecord* e = GetEffectRecord(kind_);
    GImage* image = GetEffectImage(kind_);
    if (!e || !image)
        return; // a kind without a record or a picture shows nothing
    // An effect without a host plays on the hex in its own pos_.
    const HexPos at = host_ ? host_->GetDrawHexPos() : pos_;
    int sx, sy;
    HexToPixelXY(at.col, at.row, &sx, &sy);
    // Adding 16 and 12 moves from the corner of the 32 x 24 hex box to its centre, and the doubled
    // table offsets are halved.
    InitDrawPacket(&packet_, sx + e->offsetX2 / 2 + 16, sy + e->offsetY2 / 2 + 12, 16 + at.row * 32 + 32,
                   image, frame_);
    // The scale is a whole multiplier: 1 keeps the packet's size, 2 doubles it, and 0 leaves
    // nothing to show.
    packet_.width = int16_t(packet_.width * e->scale);
    packet_.height = int16_t(packet_.height * e->scale);
    draw->QueuePacket(&packet_);
}

}  // namespace ov::tactics
