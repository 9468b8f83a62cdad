#pragma once

#include "model/hex_record.h"

#include <cstdint>
#include <optional>

namespace ov::model {

// Picture and mini-map rules of the hex map views that depend only on a
// hex's own values. Colours are 32-bit AARRGGBB.

// Land a hex shows: a hex with a link mask shows land 15 (link state 1),
// 26 (state 2) or 14 (any other state) in place of its own land.
int EffectiveLand(const HexRecord& hex);

// Land a previewed map's hex shows, from its land number and its signed
// extra-state byte.
int PreviewLand(int land, int8_t extraState);

// Link picture number for a link mask and state: -1 without a mask,
// mask + 130 for state 1, mask + 65 otherwise.
int LinkPicture(int mask, int state);

// Ground land of a bridge hex from the counts of its shallows (s5) and sea
// (s6) neighbours and of neighbours of land 16 (c16).
int BridgeGroundLand(int s5, int s6, int c16);

// Mini-map colour of an owner side (0-7); any other value is "no owner".
uint32_t MiniMapSideColour(int side);

// Mini-map colour of a land by its landValue6; none outside 0-65.
std::optional<uint32_t> MiniMapLandColour(int landValue6);

// A colour as a mini-map pixel: red and blue exchanged, top byte 0.
uint32_t MiniMapPixel(uint32_t colour);

} // namespace ov::model
