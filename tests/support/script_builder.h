// Compiled story scripts built in code for the tests: a small builder that
// lays out the header, the tables and raw code bytes (so tests can also make
// broken files), the assembler for readable sources, and an in-memory script
// folder that the controllers read from while it lives.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ov::test {

class ScriptBuilder
{
public:
    ScriptBuilder& Var(const std::string& name, int32_t value);
    ScriptBuilder& Label(const std::string& name, uint32_t offset);
    ScriptBuilder& Entry(uint32_t number, uint32_t offset);
    // Overrides a stored count (labels 0, vars 1, entries 2, extras 3).
    ScriptBuilder& Count(int table, int32_t count);

    // Code bytes.
    ScriptBuilder& Op(uint8_t op);
    ScriptBuilder& I32(int32_t v);
    ScriptBuilder& Byte(uint8_t b);
    ScriptBuilder& Lit(int32_t v) { return Byte(0).I32(v); } // value of type 0
    ScriptBuilder& VarRef(int32_t index) { return Byte(1).I32(index); }
    ScriptBuilder& End() { return Byte(2).I32(0); } // expression terminator
    ScriptBuilder& Str(const std::string& s);
    size_t Here() const { return code_.size(); }

    std::vector<uint8_t> Build() const;

private:
    std::vector<std::pair<std::string, int32_t>> vars_;
    std::vector<std::pair<std::string, uint32_t>> labels_;
    std::vector<std::pair<uint32_t, uint32_t>> entries_;
    std::map<int, int32_t> counts_;
    std::vector<uint8_t> code_;
};

// Assembles a readable source; an assembler error fails the calling test.
std::vector<uint8_t> AssembleForTest(const std::string& source);

// Scripts by name ("/DATA/SCRIPT/<name>.SD") for every controller while it lives.
class ScriptFolder
{
public:
    ScriptFolder();
    ~ScriptFolder();
    void Put(const std::string& name, std::vector<uint8_t> bytes);
    void PutSource(const std::string& name, const std::string& source) { Put(name, AssembleForTest(source)); }
    int Reads() const { return reads_; }

private:
    std::map<std::string, std::vector<uint8_t>> files_;
    int reads_ = 0;
};

} // namespace ov::test
