/*
 * Turns the raw bytes and text lines of the rule data into records. Research and skill records
 * have fixed binary layouts, while rule classes and production definitions are KEY=value lines
 * that MatchKey tests one key at a time. Input that is too long is reported to LoadProblems, and
 * what was read before it is kept. NormaliseShares is a separate step that the caller runs once a
 * production definition's shares are filled in.
 */
#include "model/rule_tables.h"

#include "host/base/log.h"

#include "engine/core/byte_io.h"
#include "model/sjis_strings.h"
#include "model/sjis_text.h"

#include <algorithm>
#include <cstring>

using namespace ov::core;

namespace ov::model {

int ParseResearchTable(const uint8_t* data, size_t size, std::array<ResearchRecord, kResearchCapacity>& out,
                       LoadProblems& problems)
{
    // Clears every slot first, so those beyond the returned count hold default records and nothing
    // from an earlier load.
    for (ResearchRecord& r : out)
        r = ResearchRecord();
    // Whole records only: 200 bytes give 3 records, and the last 8 bytes are dropped.
    size_t count = size / kResearchRecordSize;
    if (size % kResearchRecordSize)
        problems.add("RESEARCH.DAT: %zu bytes is not a whole number of 64-byte records; the tail is ignored",
                     size);
    if (count > size_t(kResearchCapacity)) {
        problems.add("RESEARCH.DAT: %zu records, only %d kept", count, kResearchCapacity);
        count = kResearchCapacity;
    }
    for (size_t i = 0; i < count; ++i)
        for (int v = 0; v < 16; ++v)
            out[i].values[v] = LoadLE<int32_t>(data + i * kResearchRecordSize + 4 * v);
    return int(count);
}

namespace {
// The value of "KEY=value" when the line begins with key followed directly by '='.
const char* MatchKey(const char* line, const char* key)
{
    int chars = CountTextChars(key);
    if (StrCompareN(line, key, chars) != 0)
        return nullptr;
    size_t len = std::strlen(key);
    // The bytes must match exactly, and the '=' must follow at once, so "Name2=x" is not taken for
    // "Name". Reading line[len] stays inside the string, because a match of len bytes puts the
    // terminator there at the earliest.
    if (std::strncmp(line, key, len) != 0 || line[len] != '=')
        return nullptr;
    return line + len + 1;
}

template <size_t N> void CopyValue(std::array<char, N>& field, const char* value)
{
    CopySjisTruncated(field.data(), N, value);
}

uint8_t ByteValue(const char* value)
{
    // Only the low eight bits are kept, so 300 would be stored as 44.
    return uint8_t(CellInt(value));
}
} // namespace

bool ParseRuleClass(TextTableFile& file, RuleClassRecord& rec, int classNo, LoadProblems& problems)
{
    char line[kLineBufferSize];
    while (true) {
        auto r = file.ReadLine(line, sizeof line);
        if (r == TextTableFile::Line::End)
            return true;
        if (r == TextTableFile::Line::TooLong) {
            problems.add("CLASS%d.RUL: line longer than %zu bytes; file stops", classNo, kLineBufferSize - 1);
            // True even though the file was cut short: the options read so far stand, and only a
            // line matching no key returns false.
            return true;
        }
        const char* v;
        if ((v = MatchKey(line, "Name"))) {
            CopyValue(rec.name, v);
            continue;
        }
        if ((v = MatchKey(line, "Date"))) {
            CopyValue(rec.date, v);
            continue;
        }
        if ((v = MatchKey(line, "Time"))) {
            CopyValue(rec.time, v);
            continue;
        }
        bool matched = false;
        for (int n = 0; n < kRuleOptionCount && !matched; ++n)
            if ((v = MatchKey(line, kRuleOptionKeys[n]))) {
                // Byte 0 is not an option and is left alone here, so option 5 goes to options[6].
                rec.options[n + 1] = ByteValue(v);
                matched = true;
            }
        if (!matched) {
            // Files may rely on this: an unknown line ends the rule classes.
            OV_LOG_ERROR("model", "CLASS%d.RUL: line matching no key ends the reading of the rule classes",
                         classNo);
            return false;
        }
    }
}

void ParseProductionDef(TextTableFile& file, ProductionDefRecord& rec, LoadProblems& problems)
{
    char line[kLineBufferSize];
    while (true) {
        auto r = file.ReadLine(line, sizeof line);
        if (r == TextTableFile::Line::End)
            return;
        if (r == TextTableFile::Line::TooLong) {
            problems.add("production definition %d: line longer than %zu bytes; file stops", rec.key,
                         kLineBufferSize - 1);
            return;
        }
        const char* v;
        // A line that matches no key is passed over, whereas in ParseRuleClass it ends the
        // reading.
        if ((v = MatchKey(line, "Name")))
            CopyValue(rec.name, v);
        else if ((v = MatchKey(line, "Date")))
            CopyValue(rec.date, v);
        else if ((v = MatchKey(line, "Time")))
            CopyValue(rec.time, v);
        else if ((v = MatchKey(line, kProductionShareKeys[0])))
            rec.airShare = ByteValue(v);
        else if ((v = MatchKey(line, kProductionShareKeys[1])))
            rec.landShare = ByteValue(v);
        else if ((v = MatchKey(line, kProductionShareKeys[2])))
            rec.seaShare = ByteValue(v);
    }
}

void NormaliseShares(ProductionDefRecord& rec)
{
    int s = rec.airShare + rec.landShare + rec.seaShare;
    if (s < 100) {
        // Land takes up whatever is missing: 20, 30, 10 becomes 20, 70, 10, and three zeros become
        // 0, 100, 0.
        rec.landShare = uint8_t(rec.landShare + (100 - s));
        return;
    }
    if (s == 100)
        return;
    // Scale down to a sum of 100 (largest remainders keep the total exact),
    // instead of subtracting thirds and letting a byte wrap.
    int shares[3] = {rec.airShare, rec.landShare, rec.seaShare};
    int scaled[3], rest[3], total = 0;
    for (int i = 0; i < 3; ++i) {
        // Rounded down, so the total can fall short by 1 or 2. Shares of 50, 50, 50 give 33 each
        // with remainder 50, a total of 99.
        scaled[i] = shares[i] * 100 / s;
        rest[i] = shares[i] * 100 % s;
        total += scaled[i];
    }
    while (total < 100) {
        int best = 0;
        // The strict comparison lets the earlier share win a tie, in the order air, land, sea, so
        // 50, 50, 50 ends as 34, 33, 33.
        for (int i = 1; i < 3; ++i)
            if (rest[i] > rest[best])
                best = i;
        ++scaled[best];
        // Below any real remainder, so no share is raised twice.
        rest[best] = -1;
        ++total;
    }
    rec.airShare = uint8_t(scaled[0]);
    rec.landShare = uint8_t(scaled[1]);
    rec.seaShare = uint8_t(scaled[2]);
}

namespace {
// The one list of byte offsets for both directions: the reader and the writer run through the same
// calls, so a changed offset applies to loading and saving alike.
template <class IO, class S> void SkillLayout(IO& io, S& s)
{
    io.num(0, s.number);
    io.num(2, s.name);
    io.num(35, s.moveBonus);
    io.num(36, s.move2Bonus);
    io.num(37, s.sightBonus);
    io.num(42, s.armsValue2Bonus);
    io.num(43, s.attackBonus);
    io.num(48, s.ratingBonus);
    io.num(49, s.skillValueA);
    io.num(50, s.spare50);
    io.num(51, s.slotCountBonus);
    io.num(52, s.percentBonus);
    io.num(53, s.skillValueB);
    io.num(54, s.proportional);
    io.num(55, s.description);
    io.num(180, s.tail);
}
} // namespace

void ReadSkillRecord(const uint8_t* bytes, SkillRecord& s)
{
    LayoutReader r{bytes};
    SkillLayout(r, s);
    // The stored text may fill its field to the last byte, so both strings are ended by force.
    // This overwrites record bytes 34 and 179.
    s.name[32] = 0;
    s.description[124] = 0;
}

void WriteSkillRecord(const SkillRecord& s, uint8_t* bytes)
{
    LayoutWriter w{bytes};
    SkillLayout(w, s);
}

} // namespace ov::model
