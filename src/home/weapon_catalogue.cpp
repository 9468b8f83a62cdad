/*
 * Filters, sorts and describes the weapons of the catalogue. BuildSortedLists prepares one copy of
 * the weapon list per sort order, and ApplyFilter then picks the copy for the applied order and
 * keeps the weapons that match, so it needs those lists first. Filter changes are made on edited_
 * and reach the display only through ApplyEditedFilter. The rest turns a weapon's values into
 * property icons, wrapped description lines and a camera circling the preview.
 */
#include "home/weapon_catalogue.h"

#include "model/data_access.h"
#include "model/game_document.h"
#include "model/turn_state.h"
#include "model/weapon_info.h"

#include <cmath>
#include <cstdio>
#include <cstring>

using namespace ov::ui;

namespace ov::home {

namespace {

// The seven one-byte values that follow the strength per member, 1-7.
int WeaponByteValue(const WeaponInfo_t& w, int n)
{
    switch (n) {
    case 1:
        return w.weaponValue1;
    case 2:
        return w.weaponValue2;
    case 3:
        return w.rating1;
    case 4:
        return w.rating2;
    case 5:
        return w.rating3;
    case 6:
        return w.percentValue;
    case 7:
        return w.weaponValue3;
    default:
        return 0;
    }
}

int RuleOptionOf(const KVORDocument* doc, int n)
{
    // Without a document every option reads 0, which switches off the features that depend on one.
    return doc ? doc->turn().getRuleOption(n) : 0;
}

bool HasCargo(const WeaponInfo_t& w)
{
    // Mask and capacity must both be set in the same compartment; one without the other does not
    // count.
    for (int i = 0; i < model::kCargoCompartments; ++i)
        if (w.cargoMask[i] != 0 && w.cargoCapacity[i] != 0)
            return true;
    return false;
}

bool CanAttackEveryLayer(const KVORDocument* doc, const WeaponInfo_t& w)
{
    // Option 41 must be exactly 1, whereas RangedOrCarrier accepts any nonzero value of option 21.
    return doc && RuleOptionOf(doc, 41) == 1 && w.CanAttackAnyLayer(*doc);
}

bool RangedOrCarrier(const KVORDocument* doc, const WeaponInfo_t& w)
{
    // The mask 0x1100 covers two bits, and either one is enough.
    return doc && RuleOptionOf(doc, 21) != 0 && (w.HasRangedSlot(*doc) || (w.flags & 0x1100) != 0);
}

bool FeatureOf(const KVORDocument* doc, const WeaponInfo_t& w, int f)
{
    // The feature numbers are the values of the filter's feature row. The tests mirror those in
    // BuildPropertyFlags, so a change to one belongs in the other too, or filter and icons
    // disagree.
    const int service = w.GetWord72(7);
    switch (f) {
    case 1:
        return WeaponByteValue(w, 3) != 0;
    case 2:
        return WeaponByteValue(w, 4) != 0;
    case 3:
        return WeaponByteValue(w, 7) != 0;
    case 4:
        return WeaponByteValue(w, 5) != 0;
    case 5:
        return (w.flags & 0x40) != 0;
    case 6:
        return (w.flags & 0x80) != 0;
    case 7:
        return (w.flags & 0x400) != 0;
    case 8:
        return (w.flags & 0x1) != 0;
    case 9:
        // Ten is also where the icons for this value begin in BuildPropertyFlags.
        return WeaponByteValue(w, 6) >= 10;
    case 10:
        return CanAttackEveryLayer(doc, w);
    case 11:
        return HasCargo(w);
    case 12:
        return (service & 0x2) != 0;
    case 13:
        return (service & 0x1) != 0;
    case 14:
        return (service & 0x4) != 0;
    case 15:
        return doc && w.HasEcmSlot(*doc);
    case 16:
        return doc && w.HasSelfDestructSlot(*doc);
    case 17:
        return w.upgradeTarget != 0;
    case 18:
        return doc && w.HasSupplySlot(*doc);
    case 19:
        return (w.flags & 0x1100) != 0;
    case 20:
        return RangedOrCarrier(doc, w);
    // These four features share one flag, just as flags 55-58 are set together for the icons.
    case 21:
    case 22:
    case 23:
    case 24:
        return (w.flags & 0x1000) != 0;
    case 25:
        return (w.flags & 0x4000) != 0;
    default:
        return false;
    }
}

bool MatchesWith(const KVORDocument* doc, const WeaponInfo_t& w, const CatalogueFilter& filter)
{
    // A value of 0 leaves a row out, and all rows that are set must match. The sort row plays no
    // part here.
    const int h = filter.value[FILTER_HEIGHT], t = filter.value[FILTER_TYPE], f = filter.value[FILTER_FEATURE];
    if (h > 0 && w.GetLayerNo() != h)
        return false;
    if (t > 0 && w.unitType != t)
        return false;
    if (f > 0 && !FeatureOf(doc, w, f))
        return false;
    return true;
}

const char* NameOf(const WeaponInfo_t* w)
{
    // A missing name becomes an empty text, since strcmp must not be given null.
    return w->name ? w->name : "";
}

int64_t FullPrice(const WeaponInfo_t* w)
{
    // Both factors are widened before multiplying: 100 members at 30,000,000 make 3,000,000,000,
    // too much for 32 signed bits.
    return int64_t(w->GetMemberCount()) * int64_t(w->unitPrice);
}

// True when a must come after b in the order.
bool OutOfOrder(const WeaponInfo_t* a, const WeaponInfo_t* b, int order)
{
    // The comparisons are strict, so equal weapons are never swapped. The sort relies on this to
    // come to an end.
    switch (order) {
    case 1:
        return std::strcmp(NameOf(a), NameOf(b)) > 0;
    case 2:
        return std::strcmp(NameOf(a), NameOf(b)) < 0;
    case 3:
        return FullPrice(a) > FullPrice(b);
    case 4:
        return FullPrice(a) < FullPrice(b);
    default:
        return false;
    }
}

} // namespace

std::string FilterLabelKey(int row, int value)
{
    // The formats are picked by row number, so their order must follow the filter rows. Value 3 in
    // row 1 gives "ID_DB_FILTER_HEIGHT_03".
    static const char* const kRowKeys[FILTER_ROWS] = {"ID_DB_SORT_%02d", "ID_DB_FILTER_HEIGHT_%02d",
                                                     "ID_DB_FILTER_TYPE_%02d", "ID_DB_FILTER_FEATURE_%02d"};
    if (row < 0 || row >= FILTER_ROWS)
        return "";
    // In the sort row 0 is an order with its own label, while in the other rows it means no
    // restriction.
    if (row != FILTER_SORT && value == 0)
        return "ID_DB_FILTER_ALL";
    char key[40];
    std::snprintf(key, sizeof key, kRowKeys[row], value);
    return key;
}

CatalogueList SortCatalogue(const CatalogueList& list, int order)
{
    CatalogueList out = list;
    // Order 0, like any order out of range, returns the list as it came.
    if (order < 1 || order >= kSortOrders)
        return out;
    bool swapped = true;
    // Neighbours are swapped until a pass changes nothing, which keeps equal weapons in their
    // given order. Prices 30, 10, 20 in order 3 become 10, 20, 30 in the first pass, and the
    // second finds nothing to do.
    while (swapped) {
        swapped = false;
        // Written as i + 1 < size because size - 1 would wrap around on an empty list.
        for (size_t i = 0; i + 1 < out.size(); ++i)
            if (OutOfOrder(out[i], out[i + 1], order)) {
                std::swap(out[i], out[i + 1]);
                swapped = true;
            }
    }
    return out;
}

bool WeaponHasFeature(const KVORDocument& doc, const WeaponInfo_t& w, int feature)
{
    return FeatureOf(&doc, w, feature);
}

bool WeaponMatchesFilter(const KVORDocument& doc, const WeaponInfo_t& w, const CatalogueFilter& filter)
{
    return MatchesWith(&doc, w, filter);
}

std::vector<int> ShownPropertyIcons(const PropertyFlags& flags)
{
    std::vector<int> icons;
    // Icon numbers are the flag index plus one, so flags 0 and 36 give icons 1 and 37. When more
    // flags are set than fit, the lowest ones win.
    for (int k = 0; k < kPropertyFlags && int(icons.size()) < kPropertyIconsShown; ++k)
        if (flags[size_t(k)])
            icons.push_back(k + 1);
    return icons;
}

float PreviewDistance(int zoom)
{
    // Zero would divide by zero below, so it gets the distance that zoom 10 also gives; zoom 20
    // gives 150.
    if (zoom == 0)
        return 300.0f;
    return 3000.0f / float(zoom);
}

PreviewCamera PreviewCameraAt(float distance, float angle, int layer)
{
    PreviewCamera c{};
    // The eye moves on a level circle around the vertical axis, with the angle in radians.
    // Distance 300 at angle 0 puts it at (300, 100, 0), and layers 1 and 2 lower the target to
    // -50.
    c.eye[0] = std::cos(angle) * distance;
    c.eye[1] = distance / 3.0f;
    c.eye[2] = std::sin(angle) * distance;
    c.target[1] = (layer == 1 || layer == 2) ? -distance / 6.0f : 0.0f;
    return c;
}

const std::vector<int>& DetailPageTerrains(int page)
{
    // The lists are static because the function returns a reference; a page other than 1 or 2 gets
    // the empty one.
    static const std::vector<int> kPage1 = {1,  2,  3,  4,  5,  8,  6,  7,  10, 19, 20, 21, 22, 23,
                                            24, 25, 26, 27, 37, 38, 39, 40, 41, 42, 43, 44, 45};
    static const std::vector<int> kPage2 = {9,  11, 12, 13, 14, 15, 16, 17, 18, 28, 29, 30, 31,
                                            32, 33, 34, 35, 36, 46, 47, 48, 49, 50, 51, 52, 53};
    static const std::vector<int> kNone;
    return page == 1 ? kPage1 : page == 2 ? kPage2 : kNone;
}

PropertyFlags GDatabase::BuildPropertyFlags(const KVORDocument& doc, const WeaponInfo_t& w)
{
    PropertyFlags f{};
    // Graded values: nine icons a group for grades 1-9; a grade above 9
    // would reach into the next group and shows nothing.
    auto grade = [&](int value, int first) {
        // Grade 3 in the group starting at 9 sets flag 11. The last group starts at 27 and ends at
        // 35, right before the single flags.
        if (value >= 1 && value <= 9)
            f[size_t(first + value - 1)] = 1;
    };
    grade(WeaponByteValue(w, 3), 0);
    grade(WeaponByteValue(w, 4), 9);
    grade(WeaponByteValue(w, 7), 18);
    grade(WeaponByteValue(w, 5), 27);
    f[36] = (w.flags & 0x40) != 0;
    f[37] = (w.flags & 0x80) != 0;
    f[38] = (w.flags & 0x400) != 0;
    f[39] = (w.flags & 0x1) != 0;
    // Value 6 by tens: 40-49 for 10-109; past that it would land on the
    // flags that follow and shows nothing.
    const int v6 = WeaponByteValue(w, 6);
    // Integer division picks the ten: 25 sets flag 41 and 109 sets flag 49.
    if (v6 >= 10 && v6 < 110)
        f[size_t(39 + v6 / 10)] = 1;
    const KVORDocument* d = &doc;
    const int service = w.GetWord72(7);
    f[50] = CanAttackEveryLayer(d, w);
    f[51] = HasCargo(w);
    f[52] = (service & 0x2) != 0;
    f[53] = (service & 0x1) != 0;
    f[54] = (service & 0x4) != 0;
    if (w.flags & 0x1000)
        f[55] = f[56] = f[57] = f[58] = 1;
    f[59] = (w.flags & 0x4000) != 0;
    f[60] = w.HasEcmSlot(doc);
    f[61] = w.HasSelfDestructSlot(doc);
    f[62] = w.upgradeTarget != 0;
    f[63] = w.HasSupplySlot(doc);
    f[64] = (w.flags & 0x1100) != 0;
    f[65] = RangedOrCarrier(d, w);
    return f;
}

void GDatabase::BuildSortedLists()
{
    // sorted_[0] keeps the catalogue's own order. The lists are copies, so they must be built
    // again whenever weapons_ changes.
    for (int order = 0; order < kSortOrders; ++order)
        sorted_[size_t(order)] = SortCatalogue(weapons_, order);
}

void GDatabase::ApplyFilter()
{
    display_.clear();
    if (applied_.AllZero()) {
        display_ = sorted_[0];
        return;
    }
    // An order outside the range falls back to the unsorted list instead of indexing past sorted_.
    int order = applied_.value[FILTER_SORT];
    if (order < 0 || order >= kSortOrders)
        order = 0;
    // Picking from a list that is already sorted keeps its order, so no sorting is needed here.
    for (const WeaponInfo_t* w : sorted_[size_t(order)])
        if (MatchesWith(doc_, *w, applied_))
            display_.push_back(w);
}

int GDatabase::CountMatches(const CatalogueFilter& filter) const
{
    int n = 0;
    for (const WeaponInfo_t* w : weapons_)
        n += MatchesWith(doc_, *w, filter) ? 1 : 0;
    return n;
}

void GDatabase::StepFilterValue(int row, int step)
{
    if (row < 0 || row >= FILTER_ROWS || (step != -1 && step != 1))
        return;
    int& v = edited_.value[size_t(row)];
    // largest + 1 steps lead through every value and back to the start.
    const int largest = kFilterLargest[row];
    // Every value is tried at most once; with no weapon at all the value
    // ends where it started.
    for (int tries = 0; tries <= largest; ++tries) {
        // The value wraps at both ends, from 0 down to largest and from largest up to 0. Values
        // that would leave no weapon are stepped over, with the other edited rows taken into
        // account.
        v += step;
        if (v < 0)
            v = largest;
        else if (v > largest)
            v = 0;
        if (CountMatches(edited_) >= 1)
            return;
    }
}

bool GDatabase::ApplyEditedFilter()
{
    // A refused filter leaves both applied_ and the displayed list as they were.
    if (CountMatches(edited_) < 1)
        return false;
    applied_ = edited_;
    ApplyFilter();
    return true;
}

void GDatabase::ChangePage(int step)
{
    // In C++ the remainder keeps the sign, so 3 is added before the second one: page 0 with step
    // -1 gives -1, then 2.
    page_ = ((page_ + step) % 3 + 3) % 3;
}

void GDatabase::LoadDescription(const WeaponInfo_t& w)
{
    // Reset first, so that a missing file or record shows an empty description and not that of the
    // previous weapon.
    description_ = model::WeaponDescRecord();
    std::vector<uint8_t> data;
    if (model::LoadDataFile("DATA/SYS/WEAPONDESC.DAT", data)) {
        const std::vector<model::WeaponDescRecord> records = model::ReadWeaponDescRecords(data.data(), data.size());
        if (const model::WeaponDescRecord* r = model::FindWeaponDesc(records, w.number))
            description_ = *r;
    }
    WrapTextToLines(&lines_, description_.description.c_str(), 38);
    // The weapon's lastNumber serves as the zoom; StepPreview uses the distance from here until
    // the next weapon is loaded.
    previewDistance_ = PreviewDistance(w.lastNumber);
}

PreviewCamera GDatabase::StepPreview(float step, int layer)
{
    // The angle carries over between calls, so each call continues the circle from where the last
    // one stopped.
    previewAngle_ -= step;
    return PreviewCameraAt(previewDistance_, previewAngle_, layer);
}

} // namespace ov::home
