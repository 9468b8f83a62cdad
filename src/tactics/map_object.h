// GMapObject: the base of every picture standing on the tactical hex map
// (unit pieces, effects, shadows, plates, the view's range marks, static
// objects). It keeps a hex position, a pixel offset, a depth, a facing and a
// frame animation, and turns them into one draw packet that is rebuilt only
// when something it shows has changed.
#pragma once

#include "app/gdraw.h"
#include "tactics/hex_geometry.h"

#include <cstdint>

namespace ov::app { class GImage; }

namespace ov::tactics {

constexpr uint32_t COLOUR_WHITE = 0xFFFFFFFF;
constexpr uint32_t COLOUR_DIM = 0xFF6F6F6F;

class GMapObject
{
public:
    enum : uint16_t
    {
        DIRTY_POS = 1,
        DIRTY_DEPTH = 2,
        DIRTY_IMAGE = 4,
        DIRTY_ALL = 0xFFFF
    };

    GMapObject() = default;
    virtual ~GMapObject();
    GMapObject(const GMapObject&) = delete;
    GMapObject& operator=(const GMapObject&) = delete;

    virtual bool IsPlaced() const { return pos_.col != -1 && pos_.row != -1; }
    virtual void Animate(int arg);
    virtual void Draw(ov::app::GDraw* draw, bool dim);
    // As Draw, into a fresh packet of the draw list; nothing when it has none.
    virtual void DrawCopy(ov::app::GDraw* draw, bool dim);
    virtual void SetHexPos(int col, int row, int level);
    // Column in the low 16 bits, row in the high 16 bits.
    virtual void SetHexPosPacked(uint32_t packed, int level);
    virtual HexPos GetHexPos() const { return pos_; }
    virtual HexPos GetDrawHexPos() const { return pos_; }
    virtual void SetDepthRow(int row);
    virtual int GetDepthRow() const { return depthRow_; }
    virtual bool LoadImage(const char* name);
    virtual void FaceToward(const HexPos& from, const HexPos& to)
    {
        direction_ = int8_t(DirectionBetween(from, to));
    }
    virtual void SetDirection(int dir) { direction_ = int8_t(dir); }
    virtual void FaceTowardHex(const HexPos& target) { FaceToward(pos_, target); }
    virtual void SetFrameCount(int n) { frameCount_ = int16_t(n); }
    virtual void SetFramePeriod(int n) { framePeriod_ = int16_t(n); }
    virtual void SetPingPong(bool on) { pingPong_ = on ? 1 : 0; }
    virtual int GetDirection() const { return direction_; }
    virtual void SetDepthBase(int v);
    virtual void SetImageCellSize(int width, int height);
    virtual void SetOffset(int x, int y);
    virtual void SetFrameBase(int v);
    virtual void SetImageGrid(int columns, int rows);

    int GetFrame() const { return frame_; }
    int GetTicks() const { return ticks_; }
    // Back to the first frame of the animation (pictures taken at a fixed
    // frame); a piece's bob then follows its own count, not the map's, until
    // its next step.
    void RestartAnimation()
    {
        frame_ = ticks_ = 0;
        restarted_ = true;
        dirty_ |= DIRTY_IMAGE;
    }
    int GetFramePeriod() const { return framePeriod_; }
    int GetFrameCount() const { return frameCount_; }
    int GetDepthBase() const { return depthBase_; }
    uint16_t GetDirtyFlags() const { return dirty_; }
    const ov::app::DrawPacket& GetPacket() const { return packet_; }
    ov::app::GImage* GetOwnedImage() const { return ownedImage_; }
    // Points the packet at an image owned elsewhere.
    void SetPacketImage(ov::app::GImage* image);

protected:
    // Rebuilds the embedded packet when dirty (position, depth, image cell).
    void BuildPacket();
    void FillPacket(ov::app::DrawPacket* p);

    ov::app::DrawPacket packet_{};
    uint16_t dirty_ = DIRTY_ALL;
    int8_t depthBase_ = 32;
    int8_t direction_ = 0;
    int32_t depthRow_ = -1;
    HexPos pos_{};
    int16_t ticks_ = 0;
    bool restarted_ = false;
    int16_t frame_ = 0;
    int16_t framePeriod_ = 2;
    int16_t frameCount_ = 0;
    int16_t pingPong_ = 0;
    int16_t frameBase_ = 0;
    int16_t offsetX_ = 0, offsetY_ = 0;
    ov::app::GImage* ownedImage_ = nullptr;
};

}  // namespace ov::tactics
