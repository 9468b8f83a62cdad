/*
 * Builds compiled script images byte by byte and serves scripts to the script code from memory.
 * The chained calls collect variables, labels, entries and code in separate lists, and Build lays
 * them out in a fixed order, so calls for different tables may be mixed freely. Offsets of labels
 * and entries are stored as given; Here() counts code bytes alone, without the header and tables.
 * ScriptFolder installs a file reader that looks names up in its map, and it has to outlive any
 * script loading that relies on it.
 */
#include "script_builder.h"

#include "host/base/le_bytes.h"
#include "harness/script/script_asm.h"
#include "script/script_controller.h"

#include <gtest/gtest.h>

namespace ov::test {

namespace {

void PutI32(std::vector<uint8_t>& out, int32_t v)
{
    uint8_t b[4];
    StoreI32(b, v);
    out.insert(out.end(), b, b + 4);
}

// Writes exactly `size` bytes, cutting a longer string and filling a shorter one with zeros. A
// string that fills the field, such as a 64-character label name, has no closing zero.
void PutField(std::vector<uint8_t>& out, const std::string& s, size_t size)
{
    std::string f = s.substr(0, size);
    f.resize(size, '\0');
    out.insert(out.end(), f.begin(), f.end());
}

} // namespace

ScriptBuilder& ScriptBuilder::Var(const std::string& name, int32_t value)
{
    vars_.push_back({name, value});
    return *this;
}

ScriptBuilder& ScriptBuilder::Label(const std::string& name, uint32_t offset)
{
    labels_.push_back({name, offset});
    return *this;
}

ScriptBuilder& ScriptBuilder::Entry(uint32_t number, uint32_t offset)
{
    entries_.push_back({number, offset});
    return *this;
}

ScriptBuilder& ScriptBuilder::Count(int table, int32_t count)
{
    // Changes only the number stored in the file, not the rows; a second call for the same table
    // replaces the first.
    counts_[table] = count;
    return *this;
}

ScriptBuilder& ScriptBuilder::Op(uint8_t op)
{
    code_.push_back(op);
    return *this;
}

ScriptBuilder& ScriptBuilder::I32(int32_t v)
{
    PutI32(code_, v);
    return *this;
}

ScriptBuilder& ScriptBuilder::Byte(uint8_t b)
{
    code_.push_back(b);
    return *this;
}

ScriptBuilder& ScriptBuilder::Str(const std::string& s)
{
    code_.insert(code_.end(), s.begin(), s.end());
    code_.push_back(0);
    return *this;
}

// The header takes 256 + 4 + 128 = 388 bytes. A label or variable row is 64 + 4 = 68 bytes and an
// entry row 4 + 4 + 260 = 268. With empty tables the four counts end at byte 404, where the code
// starts; one label moves it to 472.
std::vector<uint8_t> ScriptBuilder::Build() const
{
    std::vector<uint8_t> out;
    PutField(out, "TarvelDX Script 1.00", 256);
    PutI32(out, 0);
    PutField(out, "", 128);
    auto count = [&](int table, size_t n) {
        // An override wins over the real row count while the real rows are still written, which is
        // how a test makes a table whose count disagrees with its contents.
        auto it = counts_.find(table);
        PutI32(out, it != counts_.end() ? it->second : int32_t(n));
    };
    count(0, labels_.size());
    for (auto& [name, off] : labels_) {
        PutField(out, name, 64);
        PutI32(out, int32_t(off));
    }
    count(1, vars_.size());
    for (auto& [name, v] : vars_) {
        PutField(out, name, 64);
        PutI32(out, v);
    }
    count(2, entries_.size());
    for (auto& [number, off] : entries_) {
        PutI32(out, int32_t(number));
        PutI32(out, int32_t(off));
        PutField(out, "", 260);
    }
    // No rows follow this count, so an override here announces rows that the code bytes then stand
    // in for.
    count(3, 0);
    out.insert(out.end(), code_.begin(), code_.end());
    return out;
}

std::vector<uint8_t> AssembleForTest(const std::string& source)
{
    std::vector<uint8_t> bytes;
    std::string error;
    // EXPECT marks the test as failed but does not stop it, so the caller still gets whatever the
    // assembler left in `bytes`.
    EXPECT_TRUE(script::AssembleScript(source, bytes, error)) << error;
    return bytes;
}

ScriptFolder::ScriptFolder()
{
    // The reader keeps a pointer to this object, so the destructor has to take it out again.
    script::SetScriptFileReader([this](const std::string& path, std::vector<uint8_t>& out) {
        // Counted before the lookup, so requests for missing scripts show up in Reads() too.
        ++reads_;
        const std::string prefix = "/DATA/SCRIPT/";
        // The path must have the prefix and room for a three-character ending, which is cut off
        // without being compared. "/DATA/SCRIPT/A.SD" has 17 characters; taking off 13 and 3
        // leaves the name "A".
        if (path.compare(0, prefix.size(), prefix) != 0 || path.size() < prefix.size() + 3)
            return false;
        auto it = files_.find(path.substr(prefix.size(), path.size() - prefix.size() - 3));
        if (it == files_.end())
            return false;
        out = it->second;
        return true;
    });
}

ScriptFolder::~ScriptFolder()
{
    script::SetScriptFileReader(nullptr);
}

void ScriptFolder::Put(const std::string& name, std::vector<uint8_t> bytes)
{
    files_[name] = std::move(bytes);
}

} // namespace ov::test
