// The "UIOJ" layout file (.MNU): a checked reader that decodes the bytes into
// records, and the writer our layout compiler uses. Every count, length and
// string offset of a file is checked against its size; a damaged file is
// refused as a whole with one log line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ov::ui {

// Record kinds of the file.
enum UILayoutKind : uint16_t
{
    UI_LAYOUT_GROUP = 1,
    UI_LAYOUT_GROUP2 = 2,
    UI_LAYOUT_PICT = 3,
    UI_LAYOUT_TEXT = 4,
    UI_LAYOUT_MOVIE = 5,
    UI_LAYOUT_LINK = 6,
};

// Animation channels of a track.
enum UIAnimChannel : uint16_t
{
    UI_CH_X = 1,
    UI_CH_Y = 2,
    UI_CH_SCALE_X = 4,
    UI_CH_SCALE_Y = 5,
    UI_CH_ANGLE = 7,
    UI_CH_ALPHA = 8,
    UI_CH_MOVIE_FRAME = 9,
};

constexpr uint32_t UI_LAYOUT_HEADER_SIZE = 8;
constexpr uint32_t UI_LAYOUT_COMMON_SIZE = 84;
constexpr int32_t UI_MOVIE_MAX_FRAMES = 100; // two digits in the frame names

struct UIStateFrames
{
    uint16_t first = 0;
    uint16_t last = 0;
    uint16_t loopStart = 0;
};

struct UIAnimKey
{
    int32_t frame = 0;
    float value = 0.0f;
};

struct UIAnimTrack
{
    uint16_t channel = 0;
    std::vector<UIAnimKey> keys;
};

// One object record, decoded. Angles are in degrees as in the file.
struct UILayoutRecord
{
    uint16_t kind = UI_LAYOUT_GROUP;
    std::string name;
    std::string parentName;
    bool hasParent = false;
    uint32_t id = 0;
    uint32_t parentId = 0;
    UIStateFrames states[6];
    float posX = 0.0f, posY = 0.0f;
    float scaleX = 1.0f, scaleY = 1.0f;
    float pivotX = 0.0f, pivotY = 0.0f;
    float angleDeg = 0.0f;
    float alpha = 1.0f;
    uint8_t alphaBlend = 0;
    uint8_t glyphFlag = 0;
    // Kind-specific part.
    std::string path;       // picture and movie image path, link string, text default string
    int32_t frameCount = 0; // movie
    int32_t textId = 0;
    float fontSize = 16.0f;
    float textKeepA = 0.0f, textKeepB = 0.0f;
    float textRed = 1.0f, textGreen = 1.0f, textBlue = 1.0f;
    int32_t alignH = 0, alignV = 0;
    int32_t textKeepC = 0;
    std::vector<UIAnimTrack> tracks;
};

// The fixed record size of a kind: where its track block starts.
uint32_t UILayoutFixedSize(uint16_t kind);

// Decodes a whole layout. False (with a reason in err and one log line) when
// the data is not a sound "UIOJ" file: unknown kinds, records or strings
// outside the data, tracks without keys, impossible movie frame counts.
bool DecodeUILayout(const uint8_t* data, size_t size, std::vector<UILayoutRecord>* out, std::string* err);

// Writes a layout; ids are taken as given (the compiler fills them in).
std::vector<uint8_t> EncodeUILayout(const std::vector<UILayoutRecord>& records);

}  // namespace ov::ui
