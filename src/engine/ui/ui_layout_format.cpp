// Reader and writer of "UIOJ" layout files.
#include "engine/ui/ui_layout_format.h"
#include "host/base/le_bytes.h"
#include "host/base/log.h"

#include <cstdio>
#include <cstring>
#include <map>

namespace ov::ui {

namespace {

// Record offsets of the common part.
constexpr uint32_t R_KIND = 0, R_LENGTH = 2, R_NAME = 4, R_PARENT = 8, R_ID = 12, R_PARENT_ID = 16;
constexpr uint32_t R_STATES = 20, R_POS = 48, R_SCALE = 56, R_PIVOT = 64, R_ANGLE = 72, R_ALPHA = 76;
constexpr uint32_t R_BLEND = 80, R_GLYPH = 81;
// Kind-specific offsets.
constexpr uint32_t R_PATH = 84, R_FRAMES = 88;
// Text fields restart at 88, where a movie has its frame count. The word at 124 is not read, and
// the writer fills it with 0.
constexpr uint32_t R_TEXT_ID = 88, R_FONT = 92, R_KEEP_A = 96, R_KEEP_B = 100, R_RGB = 104;
constexpr uint32_t R_ALIGN_H = 116, R_ALIGN_V = 120, R_KEEP_C = 128;

// Reads little-endian values from borrowed data, which must outlive the reader. U16, U32 and F32
// do not check their offset, so DecodeUILayout establishes the range before it calls them. String
// checks for itself, because its offset comes straight from the file.
class Reader
{
public:
    Reader(const uint8_t* d, size_t n) : data_(d), size_(n) {}
    // Compares by subtraction because off + len could wrap around and pass. Testing off first
    // keeps size_ - off from wrapping in turn.
    bool Has(size_t off, size_t len) const { return off <= size_ && len <= size_ - off; }
    uint16_t U16(size_t off) const { return ov::LoadU16(data_ + off); }
    uint32_t U32(size_t off) const { return ov::LoadU32(data_ + off); }
    float F32(size_t off) const { return ov::LoadF32(data_ + off); }
    // A zero-terminated string wholly inside the data.
    bool String(uint32_t off, std::string* out) const
    {
        if (off >= size_)
            return false;
        // The search stops at the end of the data, so a string without a terminator is refused
        // instead of being read beyond it.
        const void* end = std::memchr(data_ + off, 0, size_ - off);
        if (!end)
            return false;
        out->assign(reinterpret_cast<const char*>(data_ + off),
                    static_cast<const uint8_t*>(end) - (data_ + off));
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
};

// Logs the reason, copies it to err when one is given, and returns false, so that a check can
// refuse the file in a single return statement.
bool Fail(std::string* err, const std::string& why)
{
    ov::Log(ov::LogLevel::Warning, "layout", "UIOJ layout refused: %s", why.c_str());
    if (err)
        *err = why;
    return false;
}

// Appends values low byte first, whatever the byte order of the host. The patch calls overwrite
// bytes that are already there, so their position must come from an earlier Size().
class Writer
{
public:
    size_t Size() const { return bytes_.size(); }
    void U8(uint8_t v) { bytes_.push_back(v); }
    void U16(uint16_t v)
    {
        U8(static_cast<uint8_t>(v));
        U8(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v)
    {
        U16(static_cast<uint16_t>(v));
        U16(static_cast<uint16_t>(v >> 16));
    }
    void F32(float f)
    {
        uint32_t u;
        // Takes over the bit pattern, where a cast would convert the number: 1.0f is written as
        // 0x3F800000.
        std::memcpy(&u, &f, 4);
        U32(u);
    }
    void PatchU16(size_t at, uint16_t v)
    {
        bytes_[at] = static_cast<uint8_t>(v);
        bytes_[at + 1] = static_cast<uint8_t>(v >> 8);
    }
    void PatchU32(size_t at, uint32_t v)
    {
        PatchU16(at, static_cast<uint16_t>(v));
        PatchU16(at + 2, static_cast<uint16_t>(v >> 16));
    }
    std::vector<uint8_t>& Bytes() { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

} // namespace

// Gives the bytes a record takes before its track block. Decoder and encoder both use it, and both
// take a size above UI_LAYOUT_COMMON_SIZE as the sign that the record has a string offset at 84,
// so a new kind with fields of its own has to be added here as well.
uint32_t UILayoutFixedSize(uint16_t kind)
{
    switch (kind) {
    case UI_LAYOUT_PICT:
    case UI_LAYOUT_LINK:
        return 88;
    case UI_LAYOUT_MOVIE:
        return 92;
    case UI_LAYOUT_TEXT:
        return 132;
    default:
        return UI_LAYOUT_COMMON_SIZE;
    }
}

// Walks the records in file order and appends each one to out once it has been read completely. On
// a failure the records before the bad one stay in out, so the list is complete only when the
// result is true. err is written on failure alone.
bool DecodeUILayout(const uint8_t* data, size_t size, std::vector<UILayoutRecord>* out, std::string* err)
{
    out->clear();
    if (!data || size < UI_LAYOUT_HEADER_SIZE || std::memcmp(data, "UIOJ", 4) != 0)
        return Fail(err, "no UIOJ header");
    Reader r(data, size);
    // The 16-bit word at offset 4 is not looked at; the encoder writes 0 there.
    const uint32_t count = r.U16(6);
    out->reserve(count);
    size_t at = UI_LAYOUT_HEADER_SIZE;
    for (uint32_t i = 0; i < count; ++i) {
        const std::string where = "record " + std::to_string(i);
        // Covers just the kind and length words. The record as a whole is checked below, once its
        // length is known.
        if (!r.Has(at, 4))
            return Fail(err, where + " runs past the end of the data");
        UILayoutRecord rec;
        rec.kind = r.U16(at + R_KIND);
        const uint32_t length = r.U16(at + R_LENGTH);
        if (rec.kind < UI_LAYOUT_GROUP || rec.kind > UI_LAYOUT_LINK)
            return Fail(err, where + " has unknown kind " + std::to_string(rec.kind));
        const uint32_t fixed = UILayoutFixedSize(rec.kind);
        // The extra 4 bytes are the head of the track block: the track count and two skipped
        // bytes. A picture without tracks therefore needs 88 + 4 = 92 bytes. Together with the
        // range check that follows, this puts the fixed fields read below inside the data.
        if (length < fixed + 4)
            return Fail(err, where + " is shorter than its kind needs");
        if (!r.Has(at, length))
            return Fail(err, where + " runs past the end of the data");

        // String offsets count from the start of the file, not from the record.
        if (!r.String(r.U32(at + R_NAME), &rec.name))
            return Fail(err, where + " has a bad name offset");
        const uint32_t parentOff = r.U32(at + R_PARENT);
        // Offset 0 lies in the header and cannot be a name, so it marks a record without a parent.
        if (parentOff != 0) {
            if (!r.String(parentOff, &rec.parentName))
                return Fail(err, where + " has a bad parent name offset");
            rec.hasParent = true;
        }
        rec.id = r.U32(at + R_ID);
        rec.parentId = r.U32(at + R_PARENT_ID);
        // States 0, 3, 4 and 5 store no loop start.
        static const int hasLoop[6] = {0, 1, 1, 0, 0, 0};
        // The entries differ in size, so s moves along with them: states 0 to 3 start at 20, 24,
        // 30 and 36 within the record, and the sixth ends at 48, where the position begins.
        size_t s = at + R_STATES;
        for (int n = 0; n < 6; ++n) {
            rec.states[n].first = r.U16(s);
            rec.states[n].last = r.U16(s + 2);
            s += 4;
            if (hasLoop[n]) {
                rec.states[n].loopStart = r.U16(s);
                s += 2;
            }
        }
        rec.posX = r.F32(at + R_POS);
        rec.posY = r.F32(at + R_POS + 4);
        rec.scaleX = r.F32(at + R_SCALE);
        rec.scaleY = r.F32(at + R_SCALE + 4);
        rec.pivotX = r.F32(at + R_PIVOT);
        rec.pivotY = r.F32(at + R_PIVOT + 4);
        rec.angleDeg = r.F32(at + R_ANGLE);
        rec.alpha = r.F32(at + R_ALPHA);
        rec.alphaBlend = data[at + R_BLEND];
        rec.glyphFlag = data[at + R_GLYPH];

        if (fixed > UI_LAYOUT_COMMON_SIZE && !r.String(r.U32(at + R_PATH), &rec.path))
            return Fail(err, where + " has a bad string offset");
        if (rec.kind == UI_LAYOUT_MOVIE) {
            rec.frameCount = static_cast<int32_t>(r.U32(at + R_FRAMES));
            // The cast to a signed value makes counts from 0x80000000 up negative, so the lower
            // bound refuses those too.
            if (rec.frameCount < 0 || rec.frameCount > UI_MOVIE_MAX_FRAMES)
                return Fail(err, where + " has a bad movie frame count");
        } else if (rec.kind == UI_LAYOUT_TEXT) {
            rec.textId = static_cast<int32_t>(r.U32(at + R_TEXT_ID));
            rec.fontSize = r.F32(at + R_FONT);
            rec.textKeepA = r.F32(at + R_KEEP_A);
            rec.textKeepB = r.F32(at + R_KEEP_B);
            rec.textRed = r.F32(at + R_RGB);
            rec.textGreen = r.F32(at + R_RGB + 4);
            rec.textBlue = r.F32(at + R_RGB + 8);
            rec.alignH = static_cast<int32_t>(r.U32(at + R_ALIGN_H));
            rec.alignV = static_cast<int32_t>(r.U32(at + R_ALIGN_V));
            rec.textKeepC = static_cast<int32_t>(r.U32(at + R_KEEP_C));
        }

        // Track block, inside the record.
        const size_t end = at + length;
        size_t t = at + fixed;
        const uint32_t trackCount = r.U16(t);
        t += 4;
        // The count is a 16-bit value, so this allocates at most 65535 tracks before their data
        // has been checked.
        rec.tracks.resize(trackCount);
        for (uint32_t k = 0; k < trackCount; ++k) {
            if (t + 4 > end)
                return Fail(err, where + " has tracks past its end");
            UIAnimTrack& tr = rec.tracks[k];
            tr.channel = r.U16(t);
            const uint32_t keys = r.U16(t + 2);
            t += 4;
            if (keys == 0)
                return Fail(err, where + " has a track without keys");
            // keys is at most 65535, so the product fits 32 bits, and the test above leaves t no
            // greater than end, so the subtraction cannot wrap. Three keys need 24 bytes here.
            if (keys * 8u > end - t)
                return Fail(err, where + " has tracks past its end");
            tr.keys.resize(keys);
            for (uint32_t j = 0; j < keys; ++j, t += 8) {
                tr.keys[j].frame = static_cast<int32_t>(r.U32(t));
                tr.keys[j].value = r.F32(t + 4);
            }
        }
        out->push_back(std::move(rec));
        // The next record starts where the stored length says, so spare bytes after the last track
        // are stepped over.
        at = end;
    }
    return true;
}

// Writes the header, the records and then the strings. String offsets are first written as 0 and
// their places noted, because the string area begins only after the last record. The record count,
// each record's length and the track and key counts are stored in 16 bits, so callers must keep
// them within 65535. Each track needs at least one key, or DecodeUILayout refuses the result.
std::vector<uint8_t> EncodeUILayout(const std::vector<UILayoutRecord>& records)
{
    Writer w;
    w.U8('U');
    w.U8('I');
    w.U8('O');
    w.U8('J');
    w.U16(0);
    w.U16(static_cast<uint16_t>(records.size()));

    // Strings are pooled after the records; remember where each offset goes.
    std::vector<std::pair<size_t, std::string>> patches;
    for (const UILayoutRecord& rec : records) {
        const size_t at = w.Size();
        const uint32_t fixed = UILayoutFixedSize(rec.kind);
        w.U16(rec.kind);
        w.U16(0); // length, patched below
        patches.push_back({w.Size(), rec.name});
        w.U32(0);
        // Without a parent no place is noted, so the 0 written next stays and is decoded as no
        // parent.
        if (rec.hasParent)
            patches.push_back({w.Size(), rec.parentName});
        w.U32(0);
        w.U32(rec.id);
        w.U32(rec.hasParent ? rec.parentId : 0);
        static const int hasLoop[6] = {0, 1, 1, 0, 0, 0};
        for (int n = 0; n < 6; ++n) {
            w.U16(rec.states[n].first);
            w.U16(rec.states[n].last);
            if (hasLoop[n])
                w.U16(rec.states[n].loopStart);
        }
        w.F32(rec.posX);
        w.F32(rec.posY);
        w.F32(rec.scaleX);
        w.F32(rec.scaleY);
        w.F32(rec.pivotX);
        w.F32(rec.pivotY);
        w.F32(rec.angleDeg);
        w.F32(rec.alpha);
        w.U8(rec.alphaBlend);
        w.U8(rec.glyphFlag);
        w.U16(0);
        if (fixed > UI_LAYOUT_COMMON_SIZE) {
            patches.push_back({w.Size(), rec.path});
            w.U32(0);
        }
        if (rec.kind == UI_LAYOUT_MOVIE) {
            w.U32(static_cast<uint32_t>(rec.frameCount));
        } else if (rec.kind == UI_LAYOUT_TEXT) {
            w.U32(static_cast<uint32_t>(rec.textId));
            w.F32(rec.fontSize);
            w.F32(rec.textKeepA);
            w.F32(rec.textKeepB);
            w.F32(rec.textRed);
            w.F32(rec.textGreen);
            w.F32(rec.textBlue);
            w.U32(static_cast<uint32_t>(rec.alignH));
            w.U32(static_cast<uint32_t>(rec.alignV));
            w.U32(0);
            w.U32(static_cast<uint32_t>(rec.textKeepC));
        }
        w.U16(static_cast<uint16_t>(rec.tracks.size()));
        w.U16(0);
        for (const UIAnimTrack& tr : rec.tracks) {
            w.U16(tr.channel);
            w.U16(static_cast<uint16_t>(tr.keys.size()));
            for (const UIAnimKey& k : tr.keys) {
                w.U32(static_cast<uint32_t>(k.frame));
                w.F32(k.value);
            }
        }
        // The length runs from the kind word to the last key. A movie with one track of two keys
        // takes 92 + 4 + 4 + 16 = 116 bytes.
        w.PatchU16(at + R_LENGTH, static_cast<uint16_t>(w.Size() - at));
    }
    // String area: identical strings share one copy.
    std::map<std::string, uint32_t> pool;
    // Runs after the last record, since the strings are appended to the same buffer and the record
    // lengths are already fixed.
    for (auto& [slot, text] : patches) {
        auto it = pool.find(text);
        if (it == pool.end()) {
            // Size() is taken before the text is appended, so the pool holds the offset of its
            // first byte.
            it = pool.emplace(text, static_cast<uint32_t>(w.Size())).first;
            for (char ch : text)
                w.U8(static_cast<uint8_t>(ch));
            w.U8(0);
        }
        w.PatchU32(slot, it->second);
    }
    // Bytes() returns a reference to the member, so without the move the whole buffer would be
    // copied.
    return std::move(w.Bytes());
}

}  // namespace ov::ui
