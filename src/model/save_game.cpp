/*
 * Turns the live document into one byte block and back. WriteSaveGame walks the document in a
 * fixed order and sends every field through SaveOut. ParseSaveGame walks the same order with
 * SaveIn and fills a SaveImage, which ReadSaveGame and ReadSaveSides then copy into the document.
 * Nothing in the bytes names a block, so writer and parser must change together: one added,
 * dropped or reordered field shifts everything behind it. Several blocks also depend on earlier
 * ones: the map header sets the hex count, the sides set the troop limits, and the rule options
 * decide whether scouting bitmaps exist.
 */
#include "model/save_game.h"

#include "host/base/log.h"
#include "model/base_table.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/hex_map.h"
#include "model/sides_troops.h"
#include "model/turn_state.h"

#include "engine/core/byte_io.h"
#include "model/map_layers.h"
#include "model/map_file.h"
#include "model/scenario_setup.h"
#include "model/scenario_state.h"

#include <cstring>

using namespace ov::core;

namespace ov::model {

namespace {

// Runs parallel to kSaveVersions: the index of a magic is the index of its version, so the third
// entry means version 4, not 3. Each string is exactly 16 characters, and its terminating zero is
// neither written nor compared. The writer uses the last entry.
const char* const kSaveMagics[3] = {"QUARVELINTOWXP01", "QUARVELINTOWXP02", "QUARVELINTOWXP04"};
constexpr int kSaveVersions[3] = {1, 2, 4};
constexpr uint32_t kTurnWordsSize = 4;
constexpr uint32_t kExtraSlotsSize = 8;
constexpr int kPoolPositions = 4096;
constexpr int kPermutations = 24;
// These are option numbers, not offsets into the block. Byte 0 of the block holds the class, so
// option 31 is found in byte 32.
constexpr int kScoutOption = 31, kScoutAllLayersOption = 32;

// Appends through a cursor; a null destination only counts.
class SaveOut
{
public:
    // The class knows no buffer size, so a non-null destination must hold the full count that a
    // run with null returned for the same document.
    explicit SaveOut(uint8_t* p) : p_(p) {}
    void Put(const void* data, size_t n)
    {
        if (p_)
            std::memcpy(p_ + n_, data, n);
        // Advances in both modes, which is what makes the counting run and the writing run agree
        // on the size.
        n_ += n;
    }
    void U32(uint32_t v)
    {
        uint8_t b[4];
        StoreU32(b, v);
        Put(b, 4);
    }
    template <class R, size_t Size> void Record(const R& r, void (*write)(const R&, uint8_t*))
    {
        // Zeroed first, so any byte that the write function leaves alone goes out as 0 and not as
        // stack contents.
        uint8_t b[Size] = {};
        write(r, b);
        Put(b, Size);
    }
    size_t Size() const { return n_; }

private:
    uint8_t* p_;
    size_t n_ = 0;
};

// Takes bytes from a bounded block; any shortfall or bad size stops the read.
class SaveIn
{
public:
    // Keeps a view of the bytes and a reference to the image, so both must outlive the reader.
    SaveIn(const uint8_t* data, size_t size, SaveImage& image) : span_(data, size), image_(image) {}

    const uint8_t* Take(size_t n)
    {
        // After the first failure every later Take returns null without moving the cursor, so a
        // caller that misses one result still cannot read on from a wrong position.
        const uint8_t* p = ok_ ? span_.at(at_, n) : nullptr;
        if (!p) {
            Fail("truncated");
            return nullptr;
        }
        at_ += n;
        return p;
    }
    bool U32(uint32_t& v)
    {
        const uint8_t* p = Take(4);
        if (p)
            v = LoadU32(p);
        return p != nullptr;
    }
    // The size word of a block: at most the destination's element size.
    bool ElementSize(uint32_t& size, size_t limit)
    {
        if (!U32(size))
            return false;
        // A smaller size is accepted, and Element zero-fills the remainder. With turn words of
        // size 2 against the limit of 4, the first word is read and the second becomes 0. A larger
        // size is refused because it would not fit the record buffer.
        if (size > limit)
            return Fail("element size larger than its record");
        return true;
    }
    bool Count(uint32_t& n, size_t limit)
    {
        // The limit is checked before the caller resizes anything, so a corrupt count cannot cause
        // a huge allocation. A count equal to the limit passes.
        if (!U32(n))
            return false;
        if (n > limit)
            return Fail("count beyond its capacity");
        return true;
    }
    // One element of `size` bytes into a zeroed buffer of the full record size.
    bool Element(uint32_t size, uint8_t* dst, size_t full)
    {
        // Clears the whole record, not just the part past `size`, so a failed Take leaves zeros
        // instead of stale bytes. The caller must have checked `size` against `full` through
        // ElementSize, since the copy below does not check it again.
        std::memset(dst, 0, full);
        const uint8_t* p = Take(size);
        if (p)
            std::memcpy(dst, p, size);
        return p != nullptr;
    }
    template <class R, size_t Full> bool Record(uint32_t size, R& r, void (*read)(const uint8_t*, R&))
    {
        uint8_t b[Full];
        if (!Element(size, b, Full))
            return false;
        read(b, r);
        return true;
    }
    // Remembers where the block starts, including its size word. The name stays in place until the
    // next Begin, so a check made just after End still reports the block it belongs to.
    void Begin(const char* name) { open_ = {name, at_, 0, 0, 0}; }
    void End(uint32_t elementSize, uint32_t count)
    {
        // The byte length is taken from the cursor, so it covers size words, counts and elements
        // together. A block that fails midway never reaches this point and is missing from the
        // image's list.
        open_.bytes = at_ - open_.offset;
        open_.elementSize = elementSize;
        open_.count = count;
        image_.blocks.push_back(open_);
    }
    bool Fail(const char* why)
    {
        // Only the first reason is kept, because later failures merely follow from it. The
        // constant false result lets callers write `return Fail(...)`.
        if (ok_)
            error_ = std::string(why) + (open_.name.empty() ? "" : " in block " + open_.name);
        ok_ = false;
        return false;
    }
    bool ok() const { return ok_; }
    size_t Position() const { return at_; }
    const std::string& error() const { return error_; }

private:
    ByteSpan span_;
    SaveImage& image_;
    size_t at_ = 0;
    bool ok_ = true;
    SaveBlockInfo open_;
    std::string error_;
};

// Gives the number of bitmaps stored per side. With option 31 off the result is 0 and the scouting
// block is absent altogether, whatever option 32 says. With it on, option 32 chooses between a
// single layer and all kScoutLayers. Writer and parser both call this, so they agree on the
// layout.
int ScoutLayerCount(const std::array<uint8_t, kRuleOptionBlockSize>& options)
{
    if (!options[kScoutOption + 1])
        return 0;
    return options[kScoutAllLayersOption + 1] ? kScoutLayers : 1;
}

} // namespace

// The pointer must lead to at least 16 readable bytes. An unknown magic gives -1, which does not
// stop the parse and later passes the same `version < 2` test as version 1.
int GetSaveVersion(const uint8_t* magic)
{
    for (int i = 0; i < 3; ++i)
        if (std::memcmp(magic, kSaveMagics[i], kSaveMagicSize) == 0)
            return kSaveVersions[i];
    return -1;
}

size_t ScoutBitmapSize(int width, int height)
{
    // Rows are padded to whole bytes. A map 10 wide and 5 high needs (10 + 7) / 8 = 2 bytes per
    // row, 10 bytes in all.
    return size_t((width + 7) / 8) * size_t(height);
}

// Takes the same path for counting and for writing, so the document must not change between the
// two calls. It is not free of side effects: even a counting call resizes the scenario block and
// clears the turn words.
size_t WriteSaveGame(KVORDocument& doc, uint8_t* destination)
{
    SaveOut out(destination);
    ScenarioState& st = doc.scenario();
    out.Put(kSaveMagics[2], kSaveMagicSize);
    out.U32(kScenarioBlockSize);
    // The Put below reads kScenarioBlockSize bytes whatever the vector held, so a shorter or empty
    // block is first extended with zeros.
    st.scenarioBlock.resize(kScenarioBlockSize);
    out.Put(st.scenarioBlock.data(), kScenarioBlockSize);
    out.U32(MapHeader::kSize);
    out.Put(doc.map().mapHeader().bytes.data(), MapHeader::kSize);
    out.U32(PhaseRecord::kSize);
    out.Put(doc.turn().phase().bytes.data(), PhaseRecord::kSize);
    out.U32(kSideRecordSize);
    for (int s = 0; s < 8; ++s)
        out.Record<SideRecord, kSideRecordSize>(doc.sides().getSide(s), WriteSideRecord);
    out.U32(kExtraSlotsSize);
    out.Put(st.extraSlots.data(), kExtraSlotsSize);
    out.U32(kRuleOptionBlockSize);
    out.Put(doc.turn().ruleOptions().data(), kRuleOptionBlockSize);
    out.U32(kHexRecordSize);
    int w = doc.map().mapWidth(), h = doc.map().mapHeight();
    // Hexes go out row by row without a count. The parser works out their number from the map
    // header, so the header written above must match these dimensions.
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
            out.Record<HexRecord, kHexRecordSize>(doc.map().getHex(col, row), WriteHexRecord);

    const RandomPool& rp = doc.turn().randomPool();
    // This block has no size word: a single flag byte comes first, and the pool and its state
    // follow only when the flag is exactly 1.
    out.Put(&rp.poolOn, 1);
    if (rp.poolOn == 1) {
        out.Put(rp.pool.data(), kRandomPoolSize);
        uint8_t state[kRandomStateSize];
        // The 32 state bytes are the position in bytes 0-7, the permutation in 8-15 and the extra
        // state in 16-31. ReadSaveGame takes them apart at the same offsets.
        StoreLE<uint64_t>(state, rp.position);
        StoreLE<uint64_t>(state + 8, rp.permutation);
        std::memcpy(state + 16, rp.extraState.data(), 16);
        out.Put(state, kRandomStateSize);
    }

    out.U32(kBaseRecordSize);
    out.U32(uint32_t(doc.bases().getBaseCount()));
    for (int b = 0; b < doc.bases().getBaseCount(); ++b)
        out.Record<BaseRecord, kBaseRecordSize>(doc.bases().getBase(b), WriteBaseRecord);
    out.U32(MapRecord::kSize);
    int records = doc.map().countMapRecords();
    out.U32(uint32_t(records));
    for (int n = 0; n < records; ++n)
        out.Put(doc.map().mapRecords()[n].bytes.data(), MapRecord::kSize);
    DocumentLists& lists = doc.sides().lists();
    out.U32(PillboxRecord::kSize);
    out.U32(uint32_t(doc.map().pillboxes().size()));
    for (const auto& r : doc.map().pillboxes())
        out.Record<PillboxRecord, PillboxRecord::kSize>(r, WritePillboxRecord);
    out.U32(MakeshiftBridgeRecord::kSize);
    out.U32(uint32_t(doc.map().bridges().size()));
    for (const auto& r : doc.map().bridges())
        out.Record<MakeshiftBridgeRecord, MakeshiftBridgeRecord::kSize>(r, WriteBridgeRecord);
    out.U32(SituationRecord::kSize);
    out.U32(uint32_t(lists.situations.size()));
    for (const auto& r : lists.situations)
        out.Record<SituationRecord, SituationRecord::kSize>(r, WriteSituationRecord);

    out.U32(kTroopRecordSize);
    for (int s = 0; s < 8; ++s) {
        // One size word covers all eight sides, but each side has its own count. A side without
        // troops still writes a count of 0, which keeps the following sides aligned.
        out.U32(uint32_t(doc.sides().getTroopCount(s)));
        for (int t = 0; t < doc.sides().getTroopCount(s); ++t)
            out.Record<TroopRecord, kTroopRecordSize>(doc.sides().getTroop(s, t), WriteTroopRecord);
    }
    out.U32(kTroopRecordSize);
    for (int s = 0; s < 8; ++s) {
        out.U32(uint32_t(lists.sideTroops[s].size()));
        for (const auto& t : lists.sideTroops[s])
            out.Record<TroopRecord, kTroopRecordSize>(t, WriteTroopRecord);
    }
    out.U32(kSideLogEntrySize);
    for (int s = 0; s < 8; ++s) {
        // Every side writes the full 200 entries, used or not. The parser also accepts fewer.
        out.U32(kSaveLogEntries);
        for (int n = 0; n < kSaveLogEntries; ++n)
            out.Record<SideLogEntry, kSideLogEntrySize>(doc.sides().getSideLogEntry(s, n), WriteSideLogEntry);
    }

    int layers = ScoutLayerCount(doc.turn().ruleOptions());
    if (layers > 0) {
        const ScoutedLayer& scouted = doc.mapLayers().scouted;
        std::vector<uint8_t> bitmap(ScoutBitmapSize(w, h));
        for (int s = 0; s < 8; ++s) {
            // Skipped sides leave no trace in the data. The parser skips those whose inPlay is not
            // 1, so both tests must select the same sides or all later blocks are read from the
            // wrong place.
            if (!doc.sides().isSideInPlay(s))
                continue;
            for (int layer = 0; layer < layers; ++layer) {
                std::fill(bitmap.begin(), bitmap.end(), 0);
                for (int row = 0; row < h; ++row)
                    for (int col = 0; col < w; ++col)
                        if (scouted.hasOwnBit(s, col, row, layer))
                            bitmap[size_t(row) * size_t((w + 7) / 8) + size_t(col / 8)] |=
                                uint8_t(1 << (col % 8));
                out.Put(bitmap.data(), bitmap.size());
            }
        }
    }

    // The words are reset in the document as well as written as zeros, so a saved game continues
    // with the same values that a reload would give.
    st.turnWords = {};
    out.U32(kTurnWordsSize);
    uint8_t words[4] = {};
    out.Put(words, 4);
    out.U32(kSideWeaponTableSize);
    for (int s = 0; s < 8; ++s)
        out.Record<SideWeaponTable, kSideWeaponTableSize>(doc.sides().getSideWeaponTable(s),
                                                          WriteSideWeaponTable);
    return out.Size();
}

// Touches only the image, never the document, and starts from an empty image so nothing of an
// earlier parse survives. On failure the image is partly filled and must not be applied. *error is
// written only on failure and may be null.
bool ParseSaveGame(const uint8_t* data, size_t size, SaveImage& img, std::string* error)
{
    img = SaveImage();
    SaveIn in(data, size, img);
    uint32_t es = 0, n = 0;
    // Every exit goes through here, so the reason reaches the caller wherever the parse stopped.
    auto done = [&]() {
        if (error && !in.ok())
            *error = in.error();
        return in.ok();
    };

    in.Begin("magic");
    const uint8_t* magic = in.Take(kSaveMagicSize);
    if (!magic)
        return done();
    img.version = GetSaveVersion(magic);
    in.End(kSaveMagicSize, 1);

    in.Begin("scenario");
    img.scenario.assign(kScenarioBlockSize, 0);
    if (!in.ElementSize(es, kScenarioBlockSize) || !in.Element(es, img.scenario.data(), kScenarioBlockSize))
        return done();
    in.End(es, 1);
    in.Begin("map header");
    if (!in.ElementSize(es, MapHeader::kSize) || !in.Element(es, img.header.bytes.data(), MapHeader::kSize))
        return done();
    in.End(es, 1);
    int w = img.header.GetWidth(), h = img.header.GetHeight();
    // Bounds the hex array before it is sized from these values. In the return, the comma runs
    // Fail first to record the reason, then done() copies it out and supplies the false result.
    if (w > kMapMaxSide || h > kMapMaxSide)
        return in.Fail("map width or height above 128"), done();
    in.Begin("phase");
    if (!in.ElementSize(es, PhaseRecord::kSize) ||
        !in.Element(es, img.phase.bytes.data(), PhaseRecord::kSize))
        return done();
    // The turn thread runs phases 0-7 only; any other value would stall the game.
    if (img.phase.GetPhase() > turnphase::SIDE_END)
        return in.Fail("phase out of range"), done();
    in.End(es, 1);

    in.Begin("sides");
    if (!in.ElementSize(es, kSideRecordSize))
        return done();
    for (auto& s : img.sides)
        if (!in.Record<SideRecord, kSideRecordSize>(es, s, ReadSideRecord))
            return done();
    in.End(es, 8);
    in.Begin("extra slots");
    if (!in.ElementSize(es, kExtraSlotsSize) ||
        !in.Element(es, reinterpret_cast<uint8_t*>(img.extraSlots.data()), 8))
        return done();
    in.End(es, 1);
    in.Begin("rule options");
    if (!in.ElementSize(es, kRuleOptionBlockSize) ||
        !in.Element(es, img.options.data(), kRuleOptionBlockSize))
        return done();
    in.End(es, 1);

    in.Begin("hexes");
    if (!in.ElementSize(es, kHexRecordSize))
        return done();
    // The product comes from the header alone. If the hex data is too short, the first missing
    // element ends the parse as truncated.
    img.hexes.resize(size_t(w) * size_t(h));
    for (auto& x : img.hexes)
        if (!in.Record<HexRecord, kHexRecordSize>(es, x, ReadHexRecord))
            return done();
    in.End(es, uint32_t(img.hexes.size()));

    in.Begin("random source");
    const uint8_t* on = in.Take(1);
    if (!on)
        return done();
    img.poolOn = *on;
    if (img.poolOn == 1) {
        const uint8_t* pool = in.Take(kRandomPoolSize);
        // The state is only taken when the pool was there, so one null test covers both.
        const uint8_t* state = pool ? in.Take(kRandomStateSize) : nullptr;
        if (!state)
            return done();
        img.pool.assign(pool, pool + kRandomPoolSize);
        std::memcpy(img.poolState.data(), state, kRandomStateSize);
        // Positions 0-4095 and permutations 0-23 pass, while 4096 or 24 is refused, so neither
        // value can reach the document out of range.
        if (LoadLE<uint64_t>(state) >= uint64_t(kPoolPositions) ||
            LoadLE<uint64_t>(state + 8) >= uint64_t(kPermutations))
            return in.Fail("random source position out of range"), done();
    }
    // The element size reported is that of the pool alone, or 0 without one. The byte length of a
    // block with a pool is larger: 1 + 16384 + 32 = 16417.
    in.End(img.poolOn == 1 ? kRandomPoolSize : 0, img.poolOn);

    in.Begin("bases");
    if (!in.ElementSize(es, kBaseRecordSize) || !in.Count(n, kBaseCapacity))
        return done();
    img.bases.resize(n);
    for (auto& b : img.bases)
        if (!in.Record<BaseRecord, kBaseRecordSize>(es, b, ReadBaseRecord))
            return done();
    in.End(es, n);
    in.Begin("map records");
    if (!in.ElementSize(es, MapRecord::kSize) || !in.Count(n, kMapRecordCapacity))
        return done();
    img.records.resize(n);
    for (auto& r : img.records)
        if (!in.Element(es, r.bytes.data(), MapRecord::kSize))
            return done();
    in.End(es, n);

    // The lists grow as needed; their counts are bounded by the bytes present.
    auto list = [&](const char* name, auto& vec, size_t full, auto read) {
        in.Begin(name);
        if (!in.ElementSize(es, full) || !in.U32(n))
            return false;
        // Compares before resizing: 1000 elements of 10 bytes with 5000 bytes left are refused
        // without allocating. The 64-bit product cannot wrap. Elements of size 0 use up no bytes,
        // so that case has its own ceiling of 65535.
        if (es == 0 ? n > 0xFFFF : uint64_t(n) * es > size - in.Position())
            return in.Fail("count beyond the bytes present");
        vec.resize(n);
        for (auto& r : vec) {
            // Sized for a situation record, so a list read through here needs a record size no
            // larger than that.
            uint8_t b[SituationRecord::kSize];
            if (!in.Element(es, b, full))
                return false;
            read(b, r);
        }
        in.End(es, n);
        return true;
    };
    if (!list("pillboxes", img.pillboxes, PillboxRecord::kSize, ReadPillboxRecord) ||
        !list("bridges", img.bridges, MakeshiftBridgeRecord::kSize, ReadBridgeRecord) ||
        !list("situations", img.situations, SituationRecord::kSize, ReadSituationRecord))
        return done();

    in.Begin("troops");
    if (!in.ElementSize(es, kTroopRecordSize))
        return done();
    uint32_t total = 0;
    for (int s = 0; s < 8; ++s) {
        const SideRecord& side = img.sides[s];
        // Mirrors the array size that ReadSaveGame sets up later, so every accepted troop has a
        // slot there. A unit capacity of 40 with 3 extra slots allows 43, with -3 extra it stays
        // 40, and a side not in play allows none. The two expressions must be kept the same.
        int capacity =
            side.inPlay == 1 ? side.unitCapacity + (img.extraSlots[s] > 0 ? img.extraSlots[s] : 0) : 0;
        if (!in.Count(n, size_t(capacity)))
            return done();
        img.troops[s].resize(n);
        for (auto& t : img.troops[s])
            if (!in.Record<TroopRecord, kTroopRecordSize>(es, t, ReadTroopRecord))
                return done();
        total += n;
    }
    in.End(es, total);
    in.Begin("side troops");
    if (!in.ElementSize(es, kTroopRecordSize))
        return done();
    total = 0;
    for (int s = 0; s < 8; ++s) {
        if (!in.U32(n))
            return done();
        // These lists have no tie to the side's unit capacity, so their counts are held against
        // the remaining bytes, as for the lists above.
        if (es == 0 ? n > 0xFFFF : uint64_t(n) * es > size - in.Position())
            return in.Fail("count beyond the bytes present"), done();
        img.sideTroops[s].resize(n);
        for (auto& t : img.sideTroops[s])
            if (!in.Record<TroopRecord, kTroopRecordSize>(es, t, ReadTroopRecord))
                return done();
        total += n;
    }
    in.End(es, total);
    in.Begin("event logs");
    if (!in.ElementSize(es, kSideLogEntrySize))
        return done();
    total = 0;
    for (int s = 0; s < 8; ++s) {
        // Fewer than 200 entries is allowed, and ReadSaveGame blanks the rest.
        if (!in.Count(n, kSaveLogEntries))
            return done();
        img.logs[s].resize(n);
        for (auto& e : img.logs[s])
            if (!in.Record<SideLogEntry, kSideLogEntrySize>(es, e, ReadSideLogEntry))
                return done();
        total += n;
    }
    in.End(es, total);

    img.scoutLayers = ScoutLayerCount(img.options);
    if (img.scoutLayers > 0) {
        in.Begin("scouting");
        // Here the size covers all layers of one side, taken in a single piece. No size word is
        // stored, so it rests on the map header and options parsed earlier.
        size_t bitmap = ScoutBitmapSize(w, h) * size_t(img.scoutLayers);
        uint32_t sides = 0;
        for (int s = 0; s < 8; ++s) {
            if (img.sides[s].inPlay != 1)
                continue;
            const uint8_t* p = in.Take(bitmap);
            if (!p)
                return done();
            // Sides not in play keep an empty vector, which ReadSaveGame uses as the sign that
            // there is nothing to apply.
            img.scoutBitmaps[s].assign(p, p + bitmap);
            ++sides;
        }
        in.End(uint32_t(bitmap), sides);
    }

    in.Begin("turn words");
    uint8_t words[4];
    if (!in.ElementSize(es, kTurnWordsSize) || !in.Element(es, words, 4))
        return done();
    img.turnWords = {LoadU16(words), LoadU16(words + 2)};
    in.End(es, 1);
    in.Begin("side weapon tables");
    if (!in.ElementSize(es, kSideWeaponTableSize))
        return done();
    img.weaponTables.resize(8);
    for (auto& t : img.weaponTables) {
        std::vector<uint8_t> b(kSideWeaponTableSize);
        if (!in.Element(es, b.data(), kSideWeaponTableSize))
            return done();
        ReadSideWeaponTable(b.data(), t);
    }
    in.End(es, 8);
    return done();
}

namespace {

// The last block ends where the parse stopped, so this is the length actually used and can be less
// than the buffer passed in. It needs a successful parse, as an empty block list has no last
// element.
size_t SavedBytes(const SaveImage& img)
{
    const SaveBlockInfo& last = img.blocks.back();
    return last.offset + last.bytes;
}

// Common to the full and the sides-only read. It needs the production definitions loaded
// beforehand when the save is of version 1 or has an unknown magic.
void ApplySides(KVORDocument& doc, const SaveImage& img)
{
    for (int s = 0; s < 8; ++s) {
        SideRecord side = img.sides[s];
        // Such saves take the shares of production definition 0 instead of the stored ones, for
        // sides in play. If there is no definition 0, the stored shares stay.
        if (img.version < 2 && side.inPlay)
            if (const ProductionDefRecord* def = doc.tables().findProductDef(0))
                side.productionShares = {def->key, def->airShare, def->landShare, def->seaShare};
        doc.sides().getSide(s) = side;
    }
    doc.scenario().extraSlots = img.extraSlots;
}

} // namespace

// Applies the image in dependency order: header before hex arrays, hexes before bases, sides and
// extra slots before troop arrays, map layers before scouting bits. A refused save returns 0 and
// leaves the document as it was.
size_t ReadSaveGame(KVORDocument& doc, const uint8_t* data, size_t size, bool skipRebuild, std::string* error)
{
    SaveImage img;
    std::string why;
    if (!ParseSaveGame(data, size, img, &why)) {
        OV_LOG_ERROR("model", "save game refused: %s", why.c_str());
        if (error)
            *error = why;
        return 0;
    }
    ScenarioState& st = doc.scenario();
    st.scenarioBlock = img.scenario;
    doc.map().mapHeader() = img.header;
    doc.turn().phase() = img.phase;
    ApplySides(doc, img);
    doc.turn().ruleOptions() = img.options;

    // The header must already be in place and the cells must exist before the loop below writes to
    // them.
    AllocateHexArrays(doc);
    int w = doc.map().mapWidth(), h = doc.map().mapHeight();
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
            doc.map().getHex(col, row) = img.hexes[size_t(col) + size_t(row) * size_t(w)];
    doc.map().noteTerrainChanged();
    ComputeShorePictures(doc); // the shore edges are not stored

    RandomPool& rp = doc.turn().randomPool();
    rp.poolOn = img.poolOn;
    if (img.poolOn == 1) {
        std::memcpy(rp.pool.data(), img.pool.data(), kRandomPoolSize);
        rp.position = LoadLE<uint64_t>(img.poolState.data());
        rp.permutation = LoadLE<uint64_t>(img.poolState.data() + 8);
        std::memcpy(rp.extraState.data(), img.poolState.data() + 16, 16);
    } else {
        // Without a stored pool the old one is cleared, so random state from the previous game
        // does not carry over.
        rp.pool = {};
        rp.position = rp.permutation = 0;
        rp.extraState = {};
    }

    doc.bases().setBaseCount(0);
    for (size_t b = 0; b < img.bases.size(); ++b) {
        doc.bases().getBase(int(b)) = img.bases[b];
        // The count grows together with the entries, so it never includes a base that has not been
        // copied yet.
        doc.bases().setBaseCount(int(b) + 1);
        // A base with coordinates off the map stays in the base list but is not entered on any
        // hex. The hex stores the number counted from 1, so base index 4 is entered as 5.
        if (doc.map().isInsideMap(img.bases[b].col, img.bases[b].row))
            doc.getHexOccupancy(img.bases[b].col, img.bases[b].row).base1 = uint16_t(b + 1);
    }
    doc.map().clearMapRecords();
    for (const MapRecord& r : img.records)
        doc.map().addMapRecord(r);
    MarkPointHexes(doc);

    DocumentLists& lists = doc.sides().lists();
    doc.map().pillboxes() = img.pillboxes;
    doc.map().bridges() = img.bridges;
    lists.situations = img.situations;

    for (int s = 0; s < 8; ++s) {
        SideRecord& side = doc.sides().getSide(s);
        int capacity = 0;
        if (side.inPlay == 1)
            capacity = side.unitCapacity + (st.extraSlots[s] > 0 ? st.extraSlots[s] : 0);
        else
            side.unitCapacity = 0;
        doc.sides().setTroopArray(s, capacity);
        doc.sides().setTroopArray(100 + s, capacity);
        for (size_t t = 0; t < img.troops[s].size(); ++t) {
            TroopRecord& troop = doc.sides().getTroop(s, int(t));
            troop = img.troops[s][t];
            troop.defByte154 = 0;
            // A pointer cannot be meaningful across sessions, so it is cleared before the weapon
            // state is built anew for this troop.
            troop.weapon = nullptr;
            doc.buildTroopWeaponState(s, int(t), false);
        }
        lists.sideTroops[s] = img.sideTroops[s];
        for (int n = 0; n < kSaveLogEntries; ++n)
            doc.sides().sideLogEntry(s, n) = n < int(img.logs[s].size()) ? img.logs[s][n] : SideLogEntry();
    }

    // Must come before the bits are set, since they go into the layers created here.
    doc.createMapLayers();
    ScoutedLayer& scouted = doc.mapLayers().scouted;
    size_t bitmap = ScoutBitmapSize(w, h);
    for (int s = 0; s < 8; ++s)
        for (int layer = 0; layer < img.scoutLayers && !img.scoutBitmaps[s].empty(); ++layer)
            for (int row = 0; row < h; ++row)
                for (int col = 0; col < w; ++col)
                    if (img.scoutBitmaps[s][layer * bitmap + size_t(row) * size_t((w + 7) / 8) +
                                            size_t(col / 8)] &
                        (1 << (col % 8)))
                        scouted.setScouted(s, col, row, layer);
    st.turnWords = img.turnWords;
    for (int s = 0; s < 8; ++s)
        doc.sides().setSideWeaponTable(s, img.weaponTables[s]);

    // With skipRebuild the stored data is in place, but troops are not placed on the map or
    // clamped to their weapons, the border masks are not rebuilt, and profile numbers stay as
    // stored.
    if (!skipRebuild) {
        PlaceTroopsOnMap(doc, true);
        doc.clampTroopsToWeapons();
        doc.map().rebuildHexBorderMasks();
        for (int s = 0; s < 8; ++s) {
            SideRecord& side = doc.sides().getSide(s);
            // Profile numbers at or above the limit fall back to 0, for sides in play and of type
            // 1 only.
            if (side.IsInPlayAndType1() && side.profileNo1 >= kNamedKindLimit)
                side.profileNo1 = 0;
        }
    }
    return SavedBytes(img);
}

// The whole block is still parsed, so damage in a part that is not used here also refuses the
// save, and the document is then left untouched. On success the hexes, bases and troops already in
// the document are not changed.
bool ReadSaveSides(KVORDocument& doc, const uint8_t* data, size_t size, std::string* error)
{
    SaveImage img;
    std::string why;
    if (!ParseSaveGame(data, size, img, &why)) {
        OV_LOG_ERROR("model", "save game refused: %s", why.c_str());
        if (error)
            *error = why;
        return false;
    }
    ApplySides(doc, img);
    doc.scenario().scenarioBlock.assign(kScenarioBlockSize, 0);
    doc.map().mapHeader() = MapHeader();
    doc.turn().phase() = PhaseRecord();
    return true;
}

} // namespace ov::model
