// Picture rules of the hex map views, and the map loader's hex picture
// queries and mini-maps that apply them to the document.
#include "model/map_pictures.h"

#include "host/base/log.h"

#include "model/base_table.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/hex_map.h"
#include "model/map_images.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace ov::model {

namespace {

// Indexed by side number 0-7. Owner codes are one higher, so BuildMiniMapImage takes 1 off owner1
// first.
constexpr std::array<uint32_t, 8> kSideColours = {0xFFFF5000, 0xFF2828FF, 0xFF50C800, 0xFF40E4FF,
                                                  0xFFFF00A0, 0xFFFFC840, 0xFF0078FF, 0xFFF078FF};
// An owner code of 0 becomes side -1 and ends up here, as does any side above 7.
constexpr uint32_t kNoOwnerColour = 0xFFE8E8E8;

// Indexed by a land's landValue6, not by its land number, so lands that share a landValue6 share a
// colour. The array's size is also the range limit in MiniMapLandColour.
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

constexpr int kKindFacility = 12;
constexpr int kPlainLand16 = 16;
// Link states a makeshift bridge leaves on its hex once drawn, and the river
// lands its ground shows.
constexpr int kStateRiverShown = 14, kStateDeepRiverShown = 15;
constexpr int kRiverLand = 14, kDeepRiverLand = 15;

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

// The signed byte holds the link mask in its low six bits and the state in the top two. State 1
// (0x40-0x7F) reads as 64 to 127, state 2 (0x80-0xBF) as -128 to -65. States 0 and 3 fall between
// the two tests and give 14, as in LandForLinkState.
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

// A six-bit mask is at most 63, so the two picture blocks, 66-128 and 131-193, never overlap. Mask
// 5 gives 135 in state 1 and 70 in state 2. BridgeLinks relies on this when it divides a picture
// by 65 to get its block back.
int LinkPicture(int mask, int state)
{
    if (mask == 0) {
        return -1;
    }
    return mask + (state == 1 ? 130 : 65);
}

// Two water neighbours are enough to decide, and a tie goes to 28: s5 = 1 with s6 = 1 gives 28, s5
// = 0 with s6 = 2 gives 30. With less water, two neighbours of land 16 give 16 and anything else
// gives 1.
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

// For example 0xFFFF5000 becomes 0x000050FF.
uint32_t MiniMapPixel(uint32_t colour)
{
    const uint32_t r = (colour >> 16) & 0xFF;
    const uint32_t g = (colour >> 8) & 0xFF;
    const uint32_t b = colour & 0xFF;
    return (b << 16) | (g << 8) | r;
}

// --- Hex picture queries of the map loader ---

namespace {

// The base standing on the hex, or null.
const BaseRecord* BaseOnHex(KVORDocument& doc, int col, int row)
{
    // Base numbers on the map count from 1, so number 3 is record 2. Zero or a number past the
    // base count gives null, and callers must test for it.
    int base1 = doc.map().getHexBaseNo(col, row);
    if (base1 <= 0 || base1 > doc.bases().getBaseCount())
        return nullptr;
    return &doc.bases().getBase(base1 - 1);
}

// Ground land of a bridge hex (kind 20) from its neighbours on the map.
int BridgeGround(const KVORDocument& doc, int col, int row)
{
    int s5 = 0, s6 = 0, c16 = 0;
    for (int d = 0; d < 6; ++d) {
        HexPos n = doc.map().neighbour(col, row, d);
        if (n.col < 0)
            continue;
        // The shown land counts, not the stored one, so a neighbour with links is judged by the
        // land its link state gives it.
        int land = EffectiveLand(doc.map().getHex(n.col, n.row));
        int kind = doc.tables().getLandInfo(land).kind;
        s6 += kind == LAND_KIND_SEA;
        s5 += kind == LAND_KIND_SHALLOWS;
        c16 += land == kPlainLand16;
    }
    return BridgeGroundLand(s5, s6, c16);
}

// Link picture of a bridge hex: the links of its neighbours that point back.
int BridgeLinks(const MapDataLoader& loader, KVORDocument& doc, int col, int row)
{
    int mask = 0, picture = 0, water = 0, c16 = 0;
    for (int d = 0; d < 6; ++d) {
        HexPos n = doc.map().neighbour(col, row, d);
        if (n.col < 0)
            continue;
        const HexRecord& nh = doc.map().getHex(n.col, n.row);
        int land = EffectiveLand(nh);
        water += IsWaterLandKind(doc.tables().getLandInfo(land).kind);
        c16 += land == kPlainLand16;
        // The direction from the neighbour back to this hex: a neighbour in direction 1 must have
        // its bit 4 set to be joined here.
        int back = (d + 3) % 6;
        if (nh.GetExtraKind() != 0 && (nh.GetExtraKind() >> back) & 1) {
            mask |= 1 << d;
            // The division keeps only the picture block, 1 or 2. If the neighbours differ, the
            // last one in direction order sets it for the whole bridge.
            picture = loader.GetLinkPicture(doc, n.col, n.row) / 65;
        }
    }
    // More than one water neighbour, or more than one of land 16, drops the links altogether.
    if (water > 1 || c16 > 1)
        mask = 0;
    // Builds the number the way LinkPicture does: mask 9 with block 2 gives 9 + 130 = 139.
    return mask == 0 ? -1 : mask + 65 * picture;
}

} // namespace

int MapDataLoader::GetLinkPicture(KVORDocument& doc, int col, int row) const
{
    if (!doc.map().isInsideMap(col, row))
        return -1;
    // A bridge record takes precedence over the hex's own link values. Its byte is split into mask
    // and state: 0x45 is mask 5 in state 1, picture 135.
    int bridge = doc.map().findBridgeAt(col, row);
    if (bridge >= 0) {
        uint8_t link = doc.map().bridges()[size_t(bridge)].linkByte;
        return LinkPicture(link & 0x3F, link >> 6);
    }
    const HexRecord& hex = doc.map().getHex(col, row);
    return LinkPicture(hex.GetExtraKind(), hex.GetExtraState());
}

int MapDataLoader::GetHexDetailOrNone(const KVORDocument& doc, int col, int row) const
{
    if (!doc.map().isInsideMap(col, row))
        return -1;
    int road = doc.map().getHex(col, row).road;
    return road == 0 ? -1 : road;
}

// Answers one request about a hex, chosen by kind: 0 ground, 1 sea edges, 2 links, 3 road, 6 the
// picture standing on the ground. The result is -1 when there is nothing to give. Request 0 is not
// a pure query, as it can change the link state of a hex with a makeshift bridge.
int MapDataLoader::GetHexLandInfo(KVORDocument& doc, int col, int row, int kind)
{
    const MapHeader& header = doc.map().mapHeader();
    if (col < 0 || row < 0 || col >= header.GetWidth() || row >= header.GetHeight() ||
        !doc.map().isInsideMap(col, row))
        return -1;
    HexRecord& hex = doc.map().getHex(col, row);
    const LandRecord& L = doc.tables().getLandInfo(EffectiveLand(hex));
    const int k = L.kind;
    switch (kind) {
    case 0:
        if (k == LAND_KIND_MAKESHIFT_BRIDGE && doc.map().findBridgeAt(col, row) >= 0) {
            // The bridge shows river ground; a deep-river state shows once
            // as deep water and then as a plain river.
            bool deep = hex.GetExtraState() == 1;
            // State 1 is stored as 15, which the next request no longer takes for deep, so that
            // one answers with the plain river and stores 14.
            int state = deep ? kStateDeepRiverShown : kStateRiverShown;
            // The low six bits, the link mask, must survive. The new state needs more than a byte,
            // since 15 << 6 is 960.
            hex.extraState = uint16_t((hex.extraState & 0x3F) | (state << 6));
            doc.map().noteTerrainChanged();
            return doc.tables().getLandInfo(deep ? kDeepRiverLand : kRiverLand).landValue7;
        }
        if (k == LAND_KIND_BRIDGE)
            return doc.tables().getLandInfo(BridgeGround(doc, col, row)).landValue7;
        return L.landValue7;
    case 1:
        // This test and the one for links depend on the order of the land kinds: those numbered
        // above the makeshift bridge have no sea edges.
        return k > LAND_KIND_MAKESHIFT_BRIDGE ? -1 : doc.getHexOccupancy(col, row).seaEdgeMask;
    case 2:
        if (k <= LAND_KIND_MAKESHIFT_BRIDGE)
            return GetLinkPicture(doc, col, row);
        if (k == LAND_KIND_BRIDGE)
            return BridgeLinks(*this, doc, col, row);
        return -1;
    case 3:
        return GetHexDetailOrNone(doc, col, row);
    case 6:
        // A zero landValue8 rules out a picture before the special kinds are looked at, ports and
        // bridges included.
        if (L.landValue8 == 0)
            return -1;
        if (k == LAND_KIND_PORT)
            return hex.linkTile;
        if (k == LAND_KIND_MAKESHIFT_BRIDGE)
            return doc.map().findBridgeAt(col, row) >= 0 ? hex.linkTile + 241 : -1;
        if (k == LAND_KIND_BRIDGE) {
            const BaseRecord* base = BaseOnHex(doc, col, row);
            if (!base)
                return -1;
            // linkKind1 counts from 1, with 0 for none, so 1 gives picture 231 and 2 gives 232.
            if (base->linkKind1 != 0)
                return base->linkKind1 - 1 + 231;
            return hex.linkTile - doc.tables().getSpecialLands().bridgeLandValue;
        }
        return L.landValue8;
    default:
        return -1;
    }
}

// --- Mini-maps ---

namespace {

// The bitmap for a width x height mini-map; false (image emptied) for a
// size the hex map cannot have.
bool StartMiniMap(std::vector<uint8_t>& image, int width, int height)
{
    image.clear();
    if (width <= 0 || height <= 0 || width > kMapMaxSide || height > kMapMaxSide)
        return false;
    // 54 is the 14-byte file header plus the 40-byte info header, followed by 4 bytes a pixel. A
    // 10 x 8 map takes 54 + 320 = 374 bytes.
    image.assign(54 + size_t(width) * size_t(height) * 4, 0);
    InitBitmapFileHeader(image.data(), width, height, 32);
    InitBitmapInfoHeader(image.data() + 14, width, height, 32);
    return true;
}

void PutPixel(std::vector<uint8_t>& image, size_t index, uint32_t colour)
{
    uint32_t v = MiniMapPixel(colour);
    // Pixels start at byte 54, which is not a multiple of 4, so the value is copied bytewise
    // instead of through a uint32_t pointer. The index is not checked here: it must be below width
    // x height.
    std::memcpy(&image[54 + index * 4], &v, 4);
}

uint32_t LandColour(const KVORDocument& doc, int land)
{
    // A land without a mini-map colour shows black.
    return MiniMapLandColour(doc.tables().getLandInfo(land).landValue6).value_or(0xFF000000u);
}

} // namespace

void MapDataLoader::BuildMiniMapImage(KVORDocument& doc, std::vector<uint8_t>& image) const
{
    const int w = doc.map().mapWidth(), h = doc.map().mapHeight();
    if (!StartMiniMap(image, w, h))
        return;
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            int land = EffectiveLand(doc.map().getHex(col, row));
            uint32_t colour = LandColour(doc, land);
            // Only kinds from 12 up are searched for a base. Such a hex without a base keeps its
            // land colour.
            if (doc.tables().getLandInfo(land).kind >= kKindFacility)
                if (const BaseRecord* base = BaseOnHex(doc, col, row))
                    colour = MiniMapSideColour(int(base->owner1) - 1);
            PutPixel(image, size_t(row) * size_t(w) + size_t(col), colour);
        }
}

void MapDataLoader::BuildPreviewMiniMap(const KVORDocument& doc, const MapPreview& preview,
                                        std::vector<uint8_t>& image) const
{
    // Emptied before the checks, so a preview without data leaves no earlier picture behind.
    image.clear();
    if (!preview.header || !preview.hexes)
        return;
    MapHeader header;
    std::memcpy(header.bytes.data(), preview.header, MapHeader::kSize);
    const int w = header.GetWidth(), h = header.GetHeight();
    if (!StartMiniMap(image, w, h)) {
        // Only a size that is too large is logged; a zero or negative one just leaves the image
        // empty.
        if (w > kMapMaxSide || h > kMapMaxSide)
            OV_LOG_ERROR("model", "preview mini-map: map size %dx%d refused", w, h);
        return;
    }
    // Walks width x height records of kMapHexSize bytes, so preview.hexes must hold that many. No
    // owners are drawn in a preview, only land.
    for (size_t k = 0; k < size_t(w) * size_t(h); ++k) {
        const uint8_t* hex = preview.hexes + k * kMapHexSize;
        // The cast matters: 0x80 must arrive as -128 to give land 26, while an unsigned 128 would
        // give 15.
        int land = PreviewLand(hex[0], int8_t(hex[5]));
        PutPixel(image, k, LandColour(doc, land));
    }
}

} // namespace ov::model
