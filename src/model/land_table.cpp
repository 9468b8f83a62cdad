/*
 * Turns the lines of the land and armament text tables into fixed-size records, and looks records
 * up afterwards. Both parsers loop over NextTableLine, skip lines without a name, fill a zeroed
 * record cell by cell and append it only when it is complete, so an early stop keeps the records
 * before it. ComputeSpecialLands then works on the finished land records, so it has to run again
 * whenever they change. Land numbers come from the file, whereas armament numbers are the record's
 * position plus one.
 */
#include "model/land_table.h"

#include "model/sjis_text.h"

#include <cstring>

namespace ov::model {

// NextTableLine returns false both at the end of the input and on a stop; the stopped flag tells
// them apart, so a normal end returns true.
bool ParseLandTable(TextTableFile& file, LandTable& table, LoadProblems& problems)
{
    char line[kLineBufferSize];
    Cells c;
    while (true) {
        bool stopped;
        if (!NextTableLine(file, line, c, "LAND.DAT", table.count, problems, stopped))
            return !stopped;
        if (c[0][0] == 0)
            continue;
        // Tested after the skip above, so nameless lines behind the last allowed land don't count
        // as overflow.
        if (table.count >= kLandCapacity) {
            problems.add("LAND.DAT: more than %d lands; the rest is ignored", kLandCapacity);
            return false;
        }
        LandRecord rec{};
        // At most 13 bytes are copied; the zeroed record supplies the terminator.
        std::strncpy(rec.name, c[0], sizeof rec.name - 1);
        rec.number = uint8_t(CellInt(c[1]));
        rec.kind = uint8_t(CellKeyword(c[2], kTerrainKeywords, LAND_KIND_COUNT));
        // Two parallel runs of 26 cells: move costs in 3-28, evasion in 29-54. The casts keep only
        // the low 8 bits, so 256 would become 0, which means impassable as a move cost.
        for (int i = 0; i < kMoveTypeCount; ++i) {
            rec.moveCost[i] = uint8_t(CellInt(c[3 + i]));
            rec.evasion[i] = uint8_t(CellInt(c[29 + i]));
        }
        rec.landValue1 = uint8_t(CellInt(c[55]));
        rec.landValue2 = uint8_t(CellInt(c[56]));
        rec.landValue3 = uint8_t(CellInt(c[57]));
        // Five groups of six mark cells, 58-87. For m = 2 and n = 3, a mark in cell 58 + 12 + 3 =
        // 73 sets bit 3 of layerMask[2].
        for (int m = 0; m < 5; ++m)
            for (int n = 0; n < 6; ++n)
                if (CellIsMark(c[58 + 6 * m + n]))
                    rec.layerMask[m] |= uint16_t(1u << n);
        for (int n = 0; n < 6; ++n)
            rec.layerValue[n] = uint8_t(CellInt(c[88 + n]));
        rec.landValue4 = uint8_t(CellInt(c[94]));
        rec.landValue5 = int16_t(CellInt(c[95]));
        rec.landValue6 = int16_t(CellInt(c[96]));
        rec.landValue7 = int16_t(CellInt(c[97]));
        // Cell 98 + n sets bit n, so a mark in cell 99 gives 0x2, LAND_FLAG_AIRFIELD. Reordering
        // these columns would change the rules' flags.
        for (int n = 0; n < 10; ++n)
            if (CellIsMark(c[98 + n]))
                rec.flags |= uint16_t(1u << n);
        rec.landValue8 = int16_t(CellInt(c[108]));
        table.records[table.count++] = rec;
    }
}

void ComputeSpecialLands(LandTable& table, bool fileOpened)
{
    // Starting from a fresh struct resets kinds that no longer occur to their defaults: -1 for
    // largeCityLand, 0 for the others.
    SpecialLands s;
    // Carried over because it is recomputed only when fileOpened is set.
    s.bridgeLandValue = table.special.bridgeLandValue;
    for (int i = 0; i < table.count; ++i) {
        const LandRecord& r = table.records[i];
        int n = r.number;
        switch (r.kind) {
        case 9:
            s.roadLand = n;
            break;
        case 13:
            s.largeCityLand = n;
            break;
        case 7:
            s.pillboxLand = n;
            break;
        case 16:
            s.airportLand = n;
            break;
        case 8:
            s.wastelandLand = n;
            break;
        case 20:
            s.bridgeLand = n;
            break;
        case 4:
            s.snowfieldLand = n;
            break;
        case 1:
            s.riverLand = n;
            break;
        case 2:
            s.deepRiverLand = n;
            break;
        case 3:
            s.frozenRiverLand = n;
            break;
        case 6:
            s.seaLand = n;
            break;
        case 5:
            s.shallowsLand = n;
            break;
        case 23:
            s.missileBaseLand = n;
            break;
        default:
            break;
        }
    }
    if (fileOpened) {
        // The record numbered bridgeLand; land numbers index the table.
        int at = s.bridgeLand < table.count ? s.bridgeLand : table.count - 1;
        // A bridge number past the end falls back to the last record: 30 in a table of 25 reads
        // record 24. An empty table makes the index -1 and the value 0.
        s.bridgeLandValue = at >= 0 ? table.records[at].landValue7 : 0;
    }
    table.special = s;
}

bool ParseArmamentTable(TextTableFile& file, ArmamentTable& table, LoadProblems& problems)
{
    char line[kLineBufferSize];
    Cells c;
    while (true) {
        bool stopped;
        if (!NextTableLine(file, line, c, "WARM.DAT", table.count, problems, stopped))
            return !stopped;
        if (c[0][0] == 0 || c[1][0] == 0)
            continue;
        if (table.count >= kArmamentCapacity) {
            problems.add("WARM.DAT: more than %d armaments; the rest is ignored", kArmamentCapacity);
            return false;
        }
        ArmamentRecord rec{};
        // The line buffer is reused for the next line, so the record has to point at pooled text
        // and not at the cells.
        rec.name = table.names.Intern(c[0]);
        rec.secondName = table.secondNames.Intern(c[1]);
        if (!rec.name || !rec.secondName) {
            problems.add("WARM.DAT: armament name pool full; table stops at %d records", table.count);
            return false;
        }
        rec.armsValue1 = uint8_t(CellInt(c[2]));
        rec.armsValue2 = uint8_t(CellInt(c[3]));
        // Cells 4-8 fill attack[1] to attack[5]; entries 0, 7 and 8 stay zero.
        for (int i = 1; i <= 5; ++i)
            rec.attack[i] = uint8_t(CellInt(c[3 + i]));
        // Layer code 6 has no cell of its own and takes the value of code 3, so this must follow
        // the loop.
        rec.attack[6] = rec.attack[3];
        rec.armsValue3 = uint8_t(CellInt(c[9]));
        rec.kind = uint8_t(CellKeyword(c[10], kArmamentKindKeywords, 13));
        rec.armsValue5 = int16_t(CellInt(c[11]));
        rec.armsValue4 = uint8_t(CellInt(c[14]));
        if (CellIsMark(c[12]))
            rec.flags |= 0x1;
        if (CellIsMark(c[13]))
            rec.flags |= 0x2;
        // This bit comes from the stored number and not from a mark cell, so armsValue4 has to be
        // read before it.
        if (rec.armsValue4 != 0)
            rec.flags |= 0x4;
        if (CellIsMark(c[16]))
            rec.flags |= 0x8;
        if (CellIsMark(c[17]))
            rec.flags |= 0x10;
        if (CellIsMark(c[18]))
            rec.flags |= 0x40;
        if (CellIsMark(c[19]))
            rec.flags |= 0x80;
        rec.armsValue6 = int16_t(CellInt(c[20]));
        rec.armsValue7 = uint8_t(CellInt(c[21]));
        rec.group = uint8_t(CellKeyword(c[22], kArmamentGroupKeywords, 4));
        table.records[table.count++] = rec;
        // The count has already grown here, so the first record, at position 0, gets number 1 and
        // index[0] stays 0 for none.
        table.index[table.count] = uint16_t(table.count);
    }
}

// Compares text and not pool pointers, so the names may come from any buffer. Numbers start at 1,
// so passing 0 as excluded leaves nothing out.
int FindArmament(const ArmamentTable& table, const char* name, const char* secondName, int excluded)
{
    if (!name || !secondName)
        return 0;
    for (int n = 1; n <= table.count; ++n) {
        const ArmamentRecord& r = table.records[n - 1];
        if (n != excluded && r.name && r.secondName && std::strcmp(r.name, name) == 0 &&
            std::strcmp(r.secondName, secondName) == 0)
            return n;
    }
    return 0;
}

} // namespace ov::model
