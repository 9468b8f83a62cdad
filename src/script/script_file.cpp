/*
 * Turns the bytes of a script file into a ScriptFileImage and decodes single records from it.
 * ParseScriptFile moves one position past the header and through four counted tables, and whatever
 * follows them is the code. The image stores offsets into its own bytes, so the accessors decode
 * on each call and need an index below the matching count.
 */
#include "script/script_file.h"

#include "host/base/le_bytes.h"

#include <cstdio>
#include <cstring>

namespace ov::script {

namespace {

// A name that fills its whole field without a zero comes back at full length, since strnlen stops
// at size.
std::string FieldName(const uint8_t* p, size_t size)
{
    const char* c = reinterpret_cast<const char*>(p);
    return std::string(c, strnlen(c, size));
}

bool Fail(std::string* error, const char* what, size_t at)
{
    if (error) {
        char text[160];
        std::snprintf(text, sizeof text, "%s (at byte %zu)", what, at);
        *error = text;
    }
    return false;
}

// Reads one count and skips its table; false when either does not fit.
bool ReadTable(const std::vector<uint8_t>& b, size_t& pos, size_t recordSize, int32_t& count, size_t& at,
               std::string* error)
{
    // pos never passes the end of the bytes, so this unsigned subtraction cannot wrap.
    if (b.size() - pos < 4)
        return Fail(error, "table count cut off", pos);
    count = LoadI32(b.data() + pos);
    pos += 4;
    at = pos;
    if (count < 1)
        return true;
    if (count > kScriptMaxTableCount)
        return Fail(error, "table count above 2048", pos - 4);
    // Dividing the bytes left avoids a product that could overflow. Two 68-byte labels counted at
    // byte 388 start at 392 and take 136 bytes, so the next count is read at 528.
    if ((b.size() - pos) / recordSize < size_t(count))
        return Fail(error, "table runs past the end of the file", pos);
    pos += size_t(count) * recordSize;
    return true;
}

} // namespace

std::string ScriptFileImage::LabelName(int i) const
{
    return FieldName(LabelField(i), kScriptNameField);
}

uint32_t ScriptFileImage::LabelOffset(int i) const
{
    return LoadU32(LabelField(i) + kScriptNameField);
}

std::string ScriptFileImage::VarName(int i) const
{
    return FieldName(VarField(i), kScriptNameField);
}

int32_t ScriptFileImage::VarValue(int i) const
{
    return LoadI32(VarField(i) + kScriptNameField);
}

uint32_t ScriptFileImage::EntryNumber(int i) const
{
    // An entry record holds a 4-byte number, a 4-byte offset and 260 extra bytes, 268 in all.
    return LoadU32(bytes.data() + entriesAt + size_t(i) * kScriptEntrySize);
}

uint32_t ScriptFileImage::EntryOffset(int i) const
{
    return LoadU32(bytes.data() + entriesAt + size_t(i) * kScriptEntrySize + 4);
}

const uint8_t* ScriptFileImage::EntryExtra(int i) const
{
    return bytes.data() + entriesAt + size_t(i) * kScriptEntrySize + 8;
}

int ScriptFileImage::FindLabel(const std::string& name) const
{
    for (int i = 0; i < Labels(); ++i)
        if (LabelName(i) == name)
            return i;
    return -1;
}

bool ParseScriptFile(std::vector<uint8_t> bytes, ScriptFileImage& out, std::string* error)
{
    ScriptFileImage img;
    img.bytes = std::move(bytes);
    const std::vector<uint8_t>& b = img.bytes;
    if (b.size() < kScriptHeaderSize)
        return Fail(error, "file shorter than its header", b.size());
    img.headerValue = LoadU32(b.data() + kScriptHeaderTextSize);
    size_t pos = kScriptHeaderSize;
    if (!ReadTable(b, pos, kScriptLabelSize, img.labelCount, img.labelsAt, error) ||
        !ReadTable(b, pos, kScriptLabelSize, img.varCount, img.varsAt, error) ||
        !ReadTable(b, pos, kScriptEntrySize, img.entryCount, img.entriesAt, error) ||
        !ReadTable(b, pos, kScriptEntrySize, img.extraCount, img.extrasAt, error))
        return false;
    // Set before the loops below, because CodeSize subtracts it from the file size.
    img.codeAt = pos;
    // An offset equal to the code size passes; it marks the end of the code.
    for (int i = 0; i < img.Labels(); ++i)
        if (img.LabelOffset(i) > img.CodeSize())
            return Fail(error, "label outside the code", img.labelsAt + size_t(i) * kScriptLabelSize);
    for (int i = 0; i < img.Entries(); ++i)
        if (img.EntryOffset(i) > img.CodeSize())
            return Fail(error, "entry point outside the code", img.entriesAt + size_t(i) * kScriptEntrySize);
    // A refused file returns earlier, so the caller's image stays as it was.
    out = std::move(img);
    return true;
}

} // namespace ov::script
