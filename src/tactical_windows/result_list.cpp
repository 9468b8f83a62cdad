/*
 * Builds a list of weapon entries from a side's troops and the corps, and lets marked entries be
 * moved to a separate taken list. Build empties all lists and refills the first pair; the second
 * pair is filled only through AddSecondEntry. The mark operations work on whichever pair the mode
 * flag picks. An entry and its mark share one index in two parallel vectors, so code that adds or
 * removes one must do the same to the other.
 */
#include "tactical_windows/result_list.h"

#include "model/corps_record.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/troop_record.h"

#include <algorithm>

using namespace ov::app;

namespace ov::tactical_windows {

namespace {

using ov::model::CharacterRecord;
using ov::model::TroopRecord;

// The variant weapons, each shown as its base model. No "to" is also a
// "from", so one pass maps every entry at most once.
constexpr std::pair<int, int> kWeaponPairs[] = {
    {2006, 2005}, {2101, 2100}, {2103, 2102}, {2105, 2104}, {2107, 2106}, {2109, 2108},
    {2111, 2110}, {2113, 2112}, {2115, 2114}, {2117, 2116}, {2119, 2118}, {2121, 2120},
    {2123, 2122}, {2125, 2124}, {2127, 2126}, {2129, 2128}, {2131, 2130}, {2133, 2132},
    {2135, 2134}, {2137, 2136}, {2139, 2138}, {2141, 2140}, {2143, 2142}, {2145, 2144},
    {2147, 2146}, {2149, 2148}, {2151, 2150}, {2153, 2152}, {2155, 2154}, {2157, 2156},
    {2159, 2158}, {2202, 2201}, {2204, 2203}, {2206, 2205}, {2208, 2207}, {2210, 2209},
    {2212, 2211}, {2214, 2213}, {2216, 2215}, {2218, 2217}, {2220, 2219}, {2222, 2221},
    {2224, 2223}, {2226, 2225}, {2228, 2227}, {2230, 2229}, {2232, 2231}, {2234, 2233},
    {2236, 2235}, {2238, 2237}, {2240, 2239}, {2242, 2241}, {2244, 2243}, {2246, 2245},
    {2248, 2247}, {2250, 2249}, {2252, 2251}, {2254, 2253}, {2256, 2255}, {2258, 2257},
    {2302, 2301}, {2304, 2303}, {2306, 2305}, {2308, 2307}, {2310, 2309}, {2312, 2311},
    {2314, 2313}, {2316, 2315}, {2318, 2317}, {2320, 2319}, {2322, 2321}, {2324, 2323},
    {2326, 2325}, {2328, 2327}, {2330, 2329}, {2332, 2331}, {2334, 2333}, {2336, 2335},
    {2338, 2337}, {2340, 2339}, {2342, 2341}, {2344, 2343}, {2346, 2345}, {2348, 2347},
    {2350, 2349}, {2352, 2351}, {2354, 2353}, {2356, 2355}, {2358, 2357}, {2402, 2401},
    {2404, 2403}, {2406, 2405}, {2408, 2407}, {2410, 2409}, {2412, 2411}, {2414, 2413},
    {2416, 2415}, {2418, 2417}, {2420, 2419}, {2422, 2421}, {2424, 2423}, {2426, 2425},
    {2428, 2427}, {2430, 2429}, {2432, 2431}, {2434, 2433}, {2436, 2435}, {2438, 2437},
    {2440, 2439}, {2442, 2441}, {2444, 2443}, {2446, 2445}, {2448, 2447}, {2450, 2449},
    {2452, 2451}, {2454, 2453}, {2456, 2455}, {2458, 2457},
};
// Stops the build when a pair is lost or doubled during editing; a wrong number inside a pair
// still passes.
static_assert(std::size(kWeaponPairs) == 118);

// One of these bits is enough to keep an enlisted member out of the free members in Build.
constexpr uint8_t kEngagedFlags = ov::model::CHARACTER_ABOARD | ov::model::CHARACTER_DEAD |
                                  ov::model::CHARACTER_KEPT_OUT | ov::model::CHARACTER_IN_SORTIE;

// The flags keep their default {1, 0, 0}, so MarkEntries passes over an entry made here until its
// second flag is set.
GWinResultList::Entry EntryOf(int weaponNo, int key, const std::array<uint16_t, 8>& values, int set)
{
    GWinResultList::Entry e;
    e.weaponNo = weaponNo;
    e.key = key;
    e.values = values;
    e.armamentSet = set;
    return e;
}

} // namespace

std::span<const std::pair<int, int>> GWinResultList::WeaponPairs()
{
    return kWeaponPairs;
}

// Searches the table from the front: 2006 gives 2005, while 2005 and numbers not listed come back
// unchanged.
int GWinResultList::BaseWeapon(int weaponNo)
{
    for (const auto& [from, to] : kWeaponPairs)
        if (weaponNo == from)
            return to;
    return weaponNo;
}

void GWinResultList::Draw(uint32_t time)
{
    if (IsVisible())
        GWindow::Draw(time);
}

void GWinResultList::OnCreate()
{
    cursorBase_ = 0;
    cursor_ = -1;
    flag_ = 0;
    // An owner given earlier through SetOwner wins. A parent that is no ResultListOwner leaves the
    // pointer null, and cursor requests then go nowhere.
    if (!owner_)
        owner_ = dynamic_cast<ResultListOwner*>(GetParent());
}

void GWinResultList::ForwardCursorPosition(int n)
{
    if (owner_)
        owner_->SetCursorPosition(n);
}

// The cursor is set back before the two hooks run, so an override of them already reads -1.
void GWinResultList::ResetCursor()
{
    cursorBase_ = 0;
    cursor_ = -1;
    Refresh();
    OnCursorReset();
}

// Taken entries go as well, so a rebuild forgets what MoveMarked collected. The cursor and the
// mode are left as they were.
void GWinResultList::ClearLists()
{
    entries_.clear();
    marks_.clear();
    secondEntries_.clear();
    secondMarks_.clear();
    taken_.clear();
}

// The weapon number is stored as given; the mapping to base models happens only in Build.
void GWinResultList::AddSecondEntry(const Entry& e)
{
    secondEntries_.push_back(e);
    secondMarks_.push_back(1);
}

void GWinResultList::Build(ov::model::KVORDocument& doc, int side, bool corps)
{
    ClearLists();
    // Everything is gathered here first, so the weapon mapping at the end treats each source
    // alike.
    std::vector<Entry> made;
    auto& sides = doc.sides();
    const ov::model::MyCorpsInfo_t& info = doc.corps().getCorpsInfo();
    // Keeps the index within the eight sides; 9 would read side 1.
    side &= 7;
    for (int i = 0; i < sides.getTroopCount(side); ++i) {
        const TroopRecord& t = sides.getTroop(side, i);
        if (!t.IsValid() || t.HasFlag40())
            continue;
        const int member = t.GetCharacterIndex();
        // An index outside the member table gives null, and the troop is then listed with key -1.
        const CharacterRecord* c =
            member >= 0 && member < ov::model::kCharacterCapacity ? &info.characters[size_t(member)] : nullptr;
        // A member out in this battle brings its own key along.
        made.push_back(EntryOf(t.weaponNo, c && c->IsSortied() ? member : -1, t.equipment, t.armamentSet));
    }
    if (corps && doc.turn().isStory()) {
        for (const TroopRecord& t : sides.lists().sideTroops[size_t(side)])
            made.push_back(EntryOf(t.weaponNo, -1, t.equipment, t.armamentSet));
        for (const ov::model::CorpsUnitRecord& u : info.units)
            if (u.inUse)
                made.push_back(EntryOf(u.weaponNo, u.GetCharacterIndex(), u.equipment, u.armamentSet));
        // A free member has no weapon of its own, so the entry carries kMemberOnlyWeapon until the
        // last loop replaces it.
        for (int n = 0; n < ov::model::kCharacterCapacity; ++n) {
            const CharacterRecord& c = info.characters[size_t(n)];
            if (c.IsEnlisted() && !(c.flags & kEngagedFlags))
                made.push_back(EntryOf(kMemberOnlyWeapon, n, {}, 0));
        }
    }
    const int standIn = ov::model::FirstStandInWeapon(info.ownedWeapons);
    for (Entry& e : made) {
        if (e.weaponNo <= 0)
            continue;
        e.weaponNo = BaseWeapon(e.weaponNo);
        // No pair contains 9999, so the placeholder passes BaseWeapon unchanged and can still be
        // recognised here.
        if (e.weaponNo == kMemberOnlyWeapon)
            e.weaponNo = standIn;
        entries_.push_back(e);
        marks_.push_back(1);
    }
}

// kMarkSecondFlag is 0x8001, which includes the kMarkTaken bit, so entries marked here also leave
// with the next MoveMarked. Other marks stay as they are.
void GWinResultList::MarkEntries()
{
    std::vector<Entry>& list = CurrentEntries();
    std::vector<uint16_t>& marks = CurrentMarks();
    for (size_t i = 0; i < list.size() && i < marks.size(); ++i)
        if (list[i].flags[1] != 0)
            marks[i] = kMarkSecondFlag;
}

// Only the top bit is added: a mark of 1 becomes 0x8001, and ClearMarks turns it back into 1.
void GWinResultList::SetMarks()
{
    for (uint16_t& m : CurrentMarks())
        m = uint16_t(m | kMarkTaken);
    ResetCursor();
}

void GWinResultList::ClearMarks()
{
    for (uint16_t& m : CurrentMarks())
        m = uint16_t(m & ~kMarkTaken);
    ResetCursor();
}

// Splits the current pair in one pass, keeping the order on both sides. The taken list is shared
// by both modes, and new entries are appended to what it already holds.
void GWinResultList::MoveMarked()
{
    std::vector<Entry>& list = CurrentEntries();
    std::vector<uint16_t>& marks = CurrentMarks();
    const size_t n = std::min(list.size(), marks.size());
    std::vector<Entry> keptEntries;
    std::vector<uint16_t> keptMarks;
    for (size_t i = 0; i < n; ++i) {
        if (marks[i] & kMarkTaken) {
            taken_.push_back(list[i]);
        } else {
            keptEntries.push_back(list[i]);
            keptMarks.push_back(marks[i]);
        }
    }
    list = std::move(keptEntries);
    marks = std::move(keptMarks);
    Refresh();
    OnCursorReset();
}

}  // namespace ov::tactical_windows
