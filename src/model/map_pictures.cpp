#include "model/map_pictures.h"

#include <array>

namespace ov::model {

namespace {

constexpr std::array<uint32_t, 8> kSideColours = {0xFFFF5000, 0xFF2828FF, 0xFF50C800, 0xFF40E4FF,
                                                  0xFFFF00A0, 0xFFFFC840, 0xFF0078FF, 0xFFF078FF};
constexpr uint32_t kNoOwnerColour = 0xFFE8E8E8;

constexpr std::array<uint32_t, 66> kLandColours = {
    // 0-32
    0xFF5C5E5D, 0xFF46A68E, 0xFF46BC9E, 0xFF278255, 0xFF266458, 0xFF164A19, 0xFF588999, 0xFF5E8FA6,
    0xFF5E8FA4, 0xFF529384, 0xFF5E92A0, 0xFF507D71, 0xFF528A88, 0xFF527B3D, 0xFFA09673, 0xFFA65E29,
    0xFF722E05, 0xFFA0AB9A, 0xFFB5DEDE, 0xFFACD3C6, 0xFFA9C7BE, 0xFFB6CBD0, 0xFFBAD4D2, 0xFFB7CFC7,
    0xFFB8CECB, 0xFFB2BEA6, 0xFFB1A587, 0xFFBFB078, 0xFFC0A54F, 0xFFAF722A, 0xFF8B4512, 0xFFA27B6A,
    0xFFB0B0B0,
    // 33-65
    0xFF5C5D5D, 0xFF47A18A, 0xFF46B596, 0xFF298559, 0xFF266358, 0xFF164919, 0xFF5B8C9C, 0xFF6091A8,
    0xFF5E90A5, 0xFF549384, 0xFF5E909F, 0xFF4F8073, 0xFF518D88, 0xFF527D40, 0xFFA09675, 0xFFA75E29,
    0xFF722D04, 0xFF9CA898, 0xFFB0DBDA, 0xFFA8D0C3, 0xFFA5C5BD, 0xFFB2C8CD, 0xFFB5D2D0, 0xFFB1CDC5,
    0xFFB2CDC7, 0xFFB1BEA5, 0xFFB1A587, 0xFFBFB078, 0xFFC0A54F, 0xFFAE722A, 0xFF8A4411, 0xFFA27B6A,
    0xFFABABAB};

int LandForLinkState(int state)
{
    if (state == 1) {
        return 15;
    }
    return state == 2 ? 26 : 14;
}

} // namespace

int EffectiveLand(const HexRecord& hex)
{
    if (hex.GetExtraKind() == 0) {
        return hex.land;
    }
    return LandForLinkState(hex.GetExtraState());
}

int PreviewLand(int land, int8_t extraState)
{
    if (extraState == 0) {
        return land;
    }
    if (extraState >= 64) {
        return 15;
    }
    return extraState < -64 ? 26 : 14;
}

int LinkPicture(int mask, int state)
{
    if (mask == 0) {
        return -1;
    }
    return mask + (state == 1 ? 130 : 65);
}

int BridgeGroundLand(int s5, int s6, int c16)
{
    if (s5 + s6 >= 2) {
        return s5 < s6 ? 30 : 28;
    }
    return c16 < 2 ? 1 : 16;
}

uint32_t MiniMapSideColour(int side)
{
    if (side < 0 || side >= static_cast<int>(kSideColours.size())) {
        return kNoOwnerColour;
    }
    return kSideColours[static_cast<size_t>(side)];
}

std::optional<uint32_t> MiniMapLandColour(int landValue6)
{
    if (landValue6 < 0 || landValue6 >= static_cast<int>(kLandColours.size())) {
        return std::nullopt;
    }
    return kLandColours[static_cast<size_t>(landValue6)];
}

uint32_t MiniMapPixel(uint32_t colour)
{
    const uint32_t r = (colour >> 16) & 0xFF;
    const uint32_t g = (colour >> 8) & 0xFF;
    const uint32_t b = colour & 0xFF;
    return (b << 16) | (g << 8) | r;
}

} // namespace ov::model
