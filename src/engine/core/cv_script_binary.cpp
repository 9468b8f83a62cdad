// Binary form of the parameter document, little-endian:
//   0  24  magic "Kovalyn8_ScriptBinary1.0"
//   24  4  element count (signed)
//   28 ... elements: name + NUL, number count P, text count S (signed 32-bit),
//          P floats, S texts each + NUL.
// The reader checks every count and string against the bytes it has and
// refuses a damaged file as a whole, leaving the document unchanged.
#include "engine/core/byte_io.h"
#include "engine/core/cv_script.h"
#include "host/base/log.h"

#include <cstdio>
#include <cstring>

namespace ov::core {

namespace {

// The magic plus the element count, 24 + 4 = 28 bytes. The smallest document accepted, one with no
// elements, is exactly this long.
constexpr size_t HEADER_SIZE = SCRIPT_BINARY_MAGIC_SIZE + 4;

// A cursor over bytes it does not own. m_pos must not pass m_size, or the unsigned m_size - m_pos
// would wrap to a huge value; the Read calls keep to this themselves, while Skip leaves it to its
// caller.
class ScriptReader
{
public:
    ScriptReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool ReadI32(int32_t& out)
    {
        if (m_size - m_pos < 4) {
            return false;
        }
        const uint8_t* p = m_data + m_pos;
        out = ov::LoadI32(p);
        m_pos += 4;
        return true;
    }
    bool ReadFloat(float& out)
    {
        int32_t bits;
        if (!ReadI32(bits)) {
            return false;
        }
        std::memcpy(&out, &bits, 4);
        return true;
    }
    // A NUL-terminated string that lies wholly inside the data.
    const char* ReadText()
    {
        const void* nul = std::memchr(m_data + m_pos, 0, m_size - m_pos);
        if (nul == nullptr) {
            return nullptr;
        }
        const char* text = reinterpret_cast<const char*>(m_data + m_pos);
        // Steps past the NUL: for "abc" at byte 28 the NUL is at 31 and the next read starts at
        // 32. The returned text points into the data and lives only as long as it does.
        m_pos = static_cast<size_t>(static_cast<const uint8_t*>(nul) - m_data) + 1;
        return text;
    }
    size_t Left() const { return m_size - m_pos; }
    void Skip(size_t n) { m_pos += n; }
    size_t Pos() const { return m_pos; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// The + 1 stores the NUL as well, which ReadText needs to find the end; an empty text takes one
// byte.
void PutText(std::vector<uint8_t>& out, const char* text)
{
    out.insert(out.end(), text, text + std::strlen(text) + 1);
}

} // namespace

// Builds the elements in a local list and touches m_elements only after the last one has parsed,
// so every early return keeps the old document. Bytes after the last element are ignored.
int CVScript::ReadBinaryFromMemory(const uint8_t* data, size_t size)
{
    if (data == nullptr || size < HEADER_SIZE ||
        std::memcmp(data, SCRIPT_BINARY_MAGIC, SCRIPT_BINARY_MAGIC_SIZE) != 0) {
        ov::Log(ov::LogLevel::Error, "script", "VScript: binary document has no valid header (%zu bytes)",
                size);
        return 0;
    }
    ScriptReader in(data, size);
    in.Skip(SCRIPT_BINARY_MAGIC_SIZE);
    int32_t count = 0;
    in.ReadI32(count);
    if (count < 0) {
        ov::Log(ov::LogLevel::Error, "script", "VScript: binary document has a negative element count %d",
                count);
        return 0;
    }
    CVList read;
    // An oversized count ends in an error once the data runs out, because each element needs at
    // least a name's NUL and two counts.
    for (int32_t i = 0; i < count; ++i) {
        const char* name = in.ReadText();
        int32_t params = 0, strings = 0;
        // Each float takes four bytes and each text at least its NUL, so larger counts cannot fit.
        // Dividing the bytes left avoids an overflowing multiplication: with 10 left, 2 floats
        // pass and 3 do not. Negative counts are refused before the casts would make them huge.
        if (name == nullptr || !in.ReadI32(params) || !in.ReadI32(strings) || params < 0 || strings < 0 ||
            static_cast<size_t>(params) > in.Left() / 4 || static_cast<size_t>(strings) > in.Left()) {
            ov::Log(ov::LogLevel::Error, "script", "VScript: binary element %d overruns the data at byte %zu",
                    i, in.Pos());
            return 0;
        }
        auto* element = new CVScriptElement();
        read.AddTail(element);
        element->SetName(name);
        for (int32_t k = 0; k < params; ++k) {
            float v = 0.0f;
            in.ReadFloat(v);
            element->AddFloat(v);
        }
        for (int32_t k = 0; k < strings; ++k) {
            const char* text = in.ReadText();
            // Possible even after the count check, which allowed only one byte per text.
            if (text == nullptr) {
                ov::Log(ov::LogLevel::Error, "script", "VScript: binary element %d has an unterminated text",
                        i);
                return 0;
            }
            element->AddString(text);
        }
    }
    Clear();
    // Relies on AddTail taking the node out of its former list; otherwise GetFirst would return
    // the same element forever.
    while (CVListBase* e = read.GetFirst()) {
        m_elements.AddTail(e);
    }
    return 1;
}

int CVScript::ReadBinary(const char* path)
{
    // Plain reads: a stream's whole-file read throws on a folder or a read error.
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return 0;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[1 << 14];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    // Asked before fclose, while the stream is still valid: fread returns 0 for a read error as
    // well as for the end of the file.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        ov::Log(ov::LogLevel::Error, "script", "VScript: cannot read %s", path);
        return 0;
    }
    return ReadBinaryFromMemory(bytes.data(), bytes.size());
}

void CVScript::WriteBinaryToMemory(std::vector<uint8_t>& out) const
{
    out.assign(SCRIPT_BINARY_MAGIC, SCRIPT_BINARY_MAGIC + SCRIPT_BINARY_MAGIC_SIZE);
    ov::core::AppendLE<uint32_t>(out, static_cast<uint32_t>(GetElementCount()));
    for (CVScriptElement* e = GetFirstElement(); e != nullptr; e = NextElement(e)) {
        PutText(out, e->GetName());
        ov::core::AppendLE<uint32_t>(out, static_cast<uint32_t>(e->GetFloatCount()));
        ov::core::AppendLE<uint32_t>(out, static_cast<uint32_t>(e->GetStringCount()));
        for (int32_t k = 0; k < e->GetFloatCount(); ++k) {
            float v = e->GetFloat(k, 0.0f);
            uint32_t bits;
            std::memcpy(&bits, &v, 4);
            ov::core::AppendLE<uint32_t>(out, bits);
        }
        for (int32_t k = 0; k < e->GetStringCount(); ++k) {
            PutText(out, e->GetString(k));
        }
    }
}

int CVScript::WriteBinary(const char* path) const
{
    std::vector<uint8_t> bytes;
    WriteBinaryToMemory(bytes);
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        return 0;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed even after a short write. It also flushes
    // buffered bytes, so its failure counts as a failed write.
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        ov::Log(ov::LogLevel::Error, "script", "VScript: cannot write %s", path);
    }
    return ok ? 1 : 0;
}

} // namespace ov::core
