#include "tactics/static_objects.h"

#include "app/app_log.h"
#include "app/gimage.h"
#include "platform/draw/texture_front.h"
#include "tactics/effects.h"
#include "tactics/image_list.h"
#include "tactics/tac_document.h"
#include "tactics/unit_images.h"

#include <vector>

using namespace ov::platform;
using namespace ov::app;

namespace ov::tactics {

namespace {

struct ObjectSets
{
    TacImageList sets[2]; // day, night
    TacImageList tops;    // owner overlays
    int current = -1;
    int time = 0, dayLength = 1;
};

ObjectSets& Sets()
{
    static ObjectSets s;
    return s;
}

const char* const kSetFiles[2] = {"/Image/OBJECT_0_0.BIN", "/Image/OBJECT_0_2.BIN"};

void ChooseSet()
{
    p_texture_on_device_end(ReleaseObjectImages); // loaded again on the next device
    ObjectSets& s = Sets();
    const int d = s.dayLength > 0 ? s.dayLength : 1;
    const int set = s.time < d ? 0 : 1;
    if (!s.sets[set].IsLoaded())
        s.sets[set].Load(kSetFiles[set]);
    if (!s.tops.IsLoaded())
        s.tops.Load("/Image/OBJECT_F.BIN");
    s.current = set;
    for (int i = 0; i < 256; ++i) {
        if (GImage* image = s.sets[set].Image(i))
            image->SetCellLayout(32, 36, 0, 0);
        if (GImage* image = s.tops.Image(i))
            image->SetCellLayout(36, 48, 0, 0);
    }
}

} // namespace

void LoadObjectImages()
{
    ChooseSet();
}

void ReleaseObjectImages()
{
    ObjectSets& s = Sets();
    s.sets[0].Release();
    s.sets[1].Release();
    s.tops.Release();
    s.current = -1;
}

void SetObjectClock(int time, int dayLength)
{
    ObjectSets& s = Sets();
    if (s.time == time && s.dayLength == dayLength && s.current >= 0)
        return;
    s.time = time;
    s.dayLength = dayLength;
    ChooseSet();
}

GImage* GetObjectImage(int n)
{
    ObjectSets& s = Sets();
    if (s.current < 0)
        ChooseSet();
    return (n >= 0 && n < 256) ? s.sets[s.current].Image(n) : nullptr;
}

GImage* GetObjectTopImage(int n)
{
    return (n >= 0 && n < 256) ? Sets().tops.Image(n) : nullptr;
}

// --- GTacObject ---

void GTacObject::SetOwner(int side)
{
    if (side == owner_)
        return;
    owner_ = side;
    if (ownerPacket_)
        ownerPacket_->colour = SideColour(side);
}

bool GTacObject::Place(int index, int col, int row, int level)
{
    index_ = index;
    imageNumber_ = tacdoc::HexPicture(col, row, 6);
    if (imageNumber_ < 0)
        return false;
    SetDepthBase(6);
    SetOffset(0, -12);
    SetHexPos(col, row, level);
    SetDirection(0);
    SetPacketImage(GetObjectImage(imageNumber_));
    if (GImage* top = GetObjectTopImage(imageNumber_)) {
        int x, y;
        HexToPixelXY(col, row, &x, &y);
        if (!ownerPacket_)
            ownerPacket_ = std::make_unique<DrawPacket>();
        InitDrawPacket(ownerPacket_.get(), x - 2, y - 18, row * 32 + 5, top, 0);
        ownerPacket_->colour = SideColour(owner_);
    }
    const int base = tacdoc::HexBase(col, row);
    if (base >= 0)
        SetOwner(tacdoc::BaseOwner(base));
    return true;
}

void GTacObject::CopyFrom(const GTacObject& o)
{
    index_ = o.index_;
    imageNumber_ = o.imageNumber_;
    owner_ = o.owner_;
    ownerPacket_ = o.ownerPacket_ ? std::make_unique<DrawPacket>(*o.ownerPacket_) : nullptr;
    packet_ = o.packet_;
    dirty_ = DIRTY_ALL;
    depthBase_ = o.depthBase_;
    direction_ = o.direction_;
    depthRow_ = o.depthRow_;
    pos_ = o.pos_;
    offsetX_ = o.offsetX_;
    offsetY_ = o.offsetY_;
    frameBase_ = o.frameBase_;
}

void GTacObject::Draw(GDraw* draw, bool dim)
{
    if (packet_.image)
        GMapObject::Draw(draw, dim);
    if (!ownerPacket_ || !draw)
        return;
    const uint32_t colour = dim ? SideColourDark(owner_) : SideColour(owner_);
    ownerPacket_->colour = colour;
    // Side 8 and an unknown owner have colour 0 and draw no overlay.
    if (colour >> 24)
        draw->QueuePacket(ownerPacket_.get());
}

// --- GTacObjectGroup ---

GTacObjectGroup::GTacObjectGroup() : objects_(new GTacObject[TAC_OBJECT_MAX])
{
    LoadObjectImages();
}

GTacObjectGroup::~GTacObjectGroup()
{
    count_ = 0;
}

bool GTacObjectGroup::Build()
{
    std::vector<HexPos> hexes;
    const int w = tacdoc::MapWidth(), h = tacdoc::MapHeight();
    for (int c = 0; c < w; ++c)
        for (int r = 0; r < h; ++r)
            if (tacdoc::HexObjectValue(c, r) != 0)
                hexes.push_back(MakeHexPos(c, r, 0));
    if (hexes.empty())
        return false;
    count_ = 0;
    for (const HexPos& p : hexes) {
        if (count_ >= TAC_OBJECT_MAX) {
            AppLog("static objects: more than %d object hexes; the rest are left out", TAC_OBJECT_MAX);
            break;
        }
        objects_[size_t(count_)].Place(count_, p.col, p.row, 0);
        ++count_;
    }
    return true;
}

bool GTacObjectGroup::Add(const GTacObject& object)
{
    if (count_ >= TAC_OBJECT_MAX) {
        AppLog("static objects: group full (%d)", TAC_OBJECT_MAX);
        return false;
    }
    GTacObject& entry = objects_[size_t(count_)];
    entry.CopyFrom(object);
    entry.SetIndex(count_++);
    return true;
}

bool GTacObjectGroup::AddAt(int col, int row, int level)
{
    if (count_ >= TAC_OBJECT_MAX) {
        AppLog("static objects: group full (%d)", TAC_OBJECT_MAX);
        return false;
    }
    objects_[size_t(count_)].Place(count_, col, row, level);
    ++count_;
    return true;
}

GTacObject* GTacObjectGroup::FindAt(int col, int row)
{
    for (int i = 0; i < count_; ++i) {
        const HexPos p = objects_[size_t(i)].GetHexPos();
        if (p.col == col && p.row == row)
            return &objects_[size_t(i)];
    }
    return nullptr;
}

int GTacObjectGroup::IndexOf(const GTacObject* object) const
{
    for (int i = 0; i < count_; ++i)
        if (&objects_[size_t(i)] == object)
            return i;
    return -1;
}

void GTacObjectGroup::Remove(const GTacObject* object)
{
    RemoveAt(IndexOf(object));
}

void GTacObjectGroup::RemoveAt(int i)
{
    if (i < 0 || i >= count_)
        return;
    for (int k = i; k + 1 < count_; ++k) {
        objects_[size_t(k)].CopyFrom(objects_[size_t(k) + 1]);
        objects_[size_t(k)].SetIndex(k);
    }
    --count_;
}

void GTacObjectGroup::RelocateAll()
{
    for (int i = 0; i < count_; ++i) {
        const HexPos p = objects_[size_t(i)].GetHexPos();
        objects_[size_t(i)].Place(i, p.col, p.row, 0);
    }
}

void GTacObjectGroup::DrawAll(GDraw* draw, const uint8_t* flags)
{
    for (int i = 0; i < count_; ++i) {
        GTacObject& o = objects_[size_t(i)];
        if (!o.IsPlaced())
            continue;
        const HexPos p = o.GetHexPos();
        if (p.col < 0 || p.row < 0 || p.col >= TAC_GRID || p.row >= TAC_GRID)
            continue;
        const uint8_t f = flags ? flags[p.row * TAC_GRID + p.col] : 0;
        if (f & 0x10)
            o.Draw(draw, f & 1);
    }
}

}  // namespace ov::tactics
