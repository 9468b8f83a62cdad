// A production table: which weapons a side may produce (offered bits) and a
// second set of bits (owned), plus the corps' three category lists.
// 6,300 bytes in save games and map files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ov::model {

inline constexpr std::size_t kSideWeaponTableSize = 6300;
inline constexpr int kWeaponBitCount = 20000;
inline constexpr int kUsedCharacters = 500;

struct SideWeaponTable
{
    std::array<char, 34> name{};
    std::array<uint8_t, 2500> offered{};
    std::array<uint8_t, 2500> owned{};
    std::array<std::array<int32_t, 100>, 3> categoryList{};
    std::array<uint8_t, 3> categoryCount{};
    std::array<uint8_t, 63> tail{};

    // Numbers above 19999 (or negative) answer false and change nothing.
    bool IsOffered(int w) const { return Test(offered, w); }
    void AddOffered(int w) { Set(offered, w, true); }
    void ClearOffered(int w) { Set(offered, w, false); }
    bool HasWeapon(int w) const { return Test(owned, w); }
    void AddWeapon(int w) { Set(owned, w, true); }
    void ClearWeapon(int w) { Set(owned, w, false); }
    // The character-use set in the last bytes: characters 0-499 that led a
    // corps unit of the side onto the map (bit c of byte c / 8).
    bool IsCharacterUsed(int c) const
    {
        return c >= 0 && c < kUsedCharacters && (tail[size_t(c / 8)] >> (c % 8)) & 1;
    }
    void SetCharacterUsed(int c)
    {
        if (c >= 0 && c < kUsedCharacters)
            tail[size_t(c / 8)] |= uint8_t(1u << (c % 8));
    }

    bool operator==(const SideWeaponTable&) const = default;

private:
    static bool Test(const std::array<uint8_t, 2500>& bits, int w)
    {
        return w >= 0 && w < kWeaponBitCount && (bits[w / 8] & (1u << (w % 8)));
    }
    static void Set(std::array<uint8_t, 2500>& bits, int w, bool on)
    {
        if (w < 0 || w >= kWeaponBitCount)
            return;
        if (on)
            bits[w / 8] |= uint8_t(1u << (w % 8));
        else
            bits[w / 8] &= uint8_t(~(1u << (w % 8)));
    }
};

void ReadSideWeaponTable(const uint8_t* bytes, SideWeaponTable& t);
void WriteSideWeaponTable(const SideWeaponTable& t, uint8_t* bytes);

} // namespace ov::model
