/*
 * Turns a hex position, pixel offset, depth base and frame into a draw packet and queues it. The
 * setters store a value and raise a dirty bit; BuildPacket then refills the embedded packet at the
 * next Draw and clears all the bits together. DrawCopy fills a packet of the draw list instead.
 * The object deletes the image it loaded itself, but not one given through SetPacketImage.
 */
#include "tactics/map_object.h"

#include "app/gimage.h"

using namespace ov::app;

namespace ov::tactics {

GMapObject::~GMapObject()
{
    delete ownedImage_;
}

void GMapObject::SetHexPos(int col, int row, int level)
{
    pos_ = MakeHexPos(col, row, level);
    dirty_ |= DIRTY_POS;
}

void GMapObject::SetHexPosPacked(uint32_t packed, int level)
{
    // The casts to int16_t restore the sign: a half of 0xFFFF becomes -1, which IsPlaced takes as
    // not placed.
    SetHexPos(int16_t(packed & 0xFFFF), int16_t(packed >> 16), level);
}

void GMapObject::SetDepthRow(int row)
{
    depthRow_ = row;
    dirty_ |= DIRTY_DEPTH;
}

bool GMapObject::LoadImage(const char* name)
{
    delete ownedImage_;
    ownedImage_ = new GImage();
    const bool ok = ownedImage_->Load(name) > 0;
    // The packet moves to the new image even when Load failed, as the one it pointed to may just
    // have been deleted.
    packet_.image = ownedImage_;
    dirty_ |= DIRTY_IMAGE;
    return ok;
}

void GMapObject::SetDepthBase(int v)
{
    depthBase_ = int8_t(v);
    dirty_ |= DIRTY_DEPTH;
}

void GMapObject::SetImageCellSize(int width, int height)
{
    if (!ownedImage_)
        return;
    ownedImage_->SetCellLayout(width, height, 0, 0);
    dirty_ |= DIRTY_IMAGE;
}

void GMapObject::SetOffset(int x, int y)
{
    offsetX_ = int16_t(x);
    offsetY_ = int16_t(y);
    dirty_ |= DIRTY_POS;
}

void GMapObject::SetFrameBase(int v)
{
    frameBase_ = int16_t(v);
    dirty_ |= DIRTY_IMAGE;
}

void GMapObject::SetImageGrid(int columns, int rows)
{
    if (!ownedImage_)
        return;
    ownedImage_->SetGrid(columns, rows);
    dirty_ |= DIRTY_IMAGE;
}

void GMapObject::SetPacketImage(GImage* image)
{
    packet_.image = image;
    dirty_ |= DIRTY_IMAGE;
}

void GMapObject::FillPacket(DrawPacket* p)
{
    int sx, sy;
    HexToPixelXY(pos_.col, pos_.row, &sx, &sy);
    GImage* image = packet_.image;
    // Depth goes by pos_.row, not depthRow_: row 5 with the default base 32 gives 192.
    InitDrawPacket(p, sx + offsetX_, sy + offsetY_, depthBase_ + pos_.row * 32, image, frame_ + frameBase_);
    p->flags = 0;
}

void GMapObject::BuildPacket()
{
    if (!dirty_)
        return;
    dirty_ = 0;
    FillPacket(&packet_);
}

void GMapObject::Draw(GDraw* draw, bool dim)
{
    BuildPacket();
    packet_.colour = dim ? COLOUR_DIM : COLOUR_WHITE;
    if (draw)
        draw->QueuePacket(&packet_);
}

void GMapObject::DrawCopy(GDraw* draw, bool dim)
{
    if (!draw)
        return;
    DrawPacket* p = draw->DrawNumber();
    if (!p)
        return;
    // Filled whatever dirty_ says, and dirty_ is left alone, so the embedded packet still gets its
    // own rebuild.
    FillPacket(p);
    p->colour = dim ? COLOUR_DIM : COLOUR_WHITE;
    draw->QueuePacket(p);
}

void GMapObject::Animate(int)
{
    ++ticks_;
    // A period of 0 steps on every tick and must be tested first, since the remainder would divide
    // by zero.
    if (framePeriod_ != 0 && ticks_ % framePeriod_ != 0)
        return;
    const int16_t before = frame_;
    if (!pingPong_) {
        // With 4 frames and period 2, ticks 2, 4 and 6 show frames 1, 2 and 3, and tick 8 sets
        // both counts back to 0.
        if (frame_ < frameCount_ - 1)
            ++frame_;
        else
            frame_ = ticks_ = 0;
    } else {
        const int cycle = frameCount_ * (framePeriod_ + 1);
        if (ticks_ < cycle / 2)
            ++frame_;
        else if (ticks_ < cycle - 1)
            --frame_;
        else
            frame_ = ticks_ = 0;
    }
    if (frame_ != before)
        dirty_ |= DIRTY_IMAGE;
}

}  // namespace ov::tactics
