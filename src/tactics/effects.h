// Small map objects that accompany the unit pieces: the shadow under a piece
// whose picture casts one, the plate in its side's colour, and short effect
// animations with an optional sound, played on a piece or on a hex. The
// effect kinds come from "Data\Sys\EFFECT.DAT" (six records of nine 32-bit
// values; record n is kind n, record 0 stands for no effect) and their
// pictures from "/Image/EFFECT.BIN".
#pragma once

#include "tactics/map_object.h"

#include <cstddef>
#include <cstdint>

namespace ov::tactics {

constexpr int EFFECT_KINDS = 6;
constexpr size_t EFFECT_FILE_SIZE = 216;

struct EffectRecord
{
    int32_t cellWidth2 = 0, cellHeight2 = 0; // twice the cell size
    int32_t frameCount = 0;
    int32_t offsetX2 = 0, offsetY2 = 0; // twice the drawn offset
    int32_t scale = 0;
    int32_t sound = 0; // sound effect played at the start; 0 none
};

// The process-wide effect table; kinds outside 1-5 give null.
const EffectRecord* GetEffectRecord(int kind);
// Parses the 216 bytes of the table file; anything else is refused (false,
// one log line) and the table keeps its contents.
bool ParseEffectTable(const uint8_t* data, size_t size);
// Reads the table file once per process, then makes the five effect images.
bool LoadEffectTable();
// Binds the pictures of "/Image/EFFECT.BIN" to the kinds (once).
bool LoadEffectImages();
void DestroyEffectImages();
ov::app::GImage* GetEffectImage(int kind);
// Clears the table and the loaded flag (tests).
void ResetEffectTable();

// Converts an ARGB colour to the draw packets' byte order.
uint32_t PacketColour(uint32_t argb);

class GOShadow : public GMapObject
{
public:
    GOShadow() { depthBase_ = 18; }
    void Draw(ov::app::GDraw* draw, bool dim) override;
    void Attach(GMapObject* host);
    bool inUse = false;
    GMapObject* GetHost() const { return host_; }
    uint32_t GetColour() const { return packet_.colour; }

private:
    GMapObject* host_ = nullptr;
};

class GOShape : public GMapObject
{
public:
    // The piece draws its plate mirrored for a hostile piece.
    void Draw(ov::app::GDraw* draw, bool mirror) override;
    void Attach(GMapObject* host, int imageIndex, int side);
    bool inUse = false;
    int GetSide() const { return side_; }
    int GetState() const { return state_; }

private:
    int state_ = -1;
    int side_ = 0;
    GMapObject* host_ = nullptr;
};

class GOEffect : public GMapObject
{
public:
    GOEffect() { depthBase_ = 16; }
    void Draw(ov::app::GDraw* draw, bool dim) override;
    void Attach(GMapObject* host, int kind);
    // One step; the effect frees its pool entry when it reaches its end.
    void Update();
    bool IsFinished() const { return finished_ || !running_; }
    void SetRunning(bool on) { running_ = on; }
    bool IsRunning() const { return running_; }
    bool HasReachedEnd() const { return finished_; }
    const EffectRecord* GetDefinition() const { return GetEffectRecord(kind_); }
    int GetKind() const { return kind_; }
    bool inUse = false;
    // Sounds played (tests and tools count them; the sound front plays them).
    static void SetSoundHook(void (*hook)(int sound));

private:
    int kind_ = -1;
    int endFrame_ = 0;
    bool running_ = false;
    bool finished_ = false;
    GMapObject* host_ = nullptr;
};

}  // namespace ov::tactics
