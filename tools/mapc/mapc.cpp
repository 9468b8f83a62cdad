// mapc: compiles a readable scenario map source into a map file, and the
// character table entries of a set of maps.
//
//   mapc SOURCE OUTPUT            one map (version 7 file form)
//   mapc --chartable OUTPUT SOURCE...   one 48-byte entry per source
//
// Source lines (text as bytes; '#' starts a comment line):
//   file NAME                     the map file name (for the character table)
//   title TEXT                    the map header's title
//   size WIDTH HEIGHT             at most 128 x 128
//   turns N                       turn limit
//   chars V0 .. V7                the eight character-table values
//   side N name=TEXT [play=1] [friends=MASK] [funds=N] [limit=N] [kind=N] [table=N] [treaty=MASK]
//   legend CHAR LAND              a grid character and its land number
//   grid                          then HEIGHT lines of WIDTH characters
//   owner COL ROW SIDE            the hex and its facility belong to SIDE
//   unit SIDE WEAPON COL ROW [members=N] [strength=N] [fuel=N] [ammo=N]
//   record COL ROW                a map record on the hex
#include "engine/core/byte_io.h"
#include "model/map_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace ov::model;

namespace {

struct Source
{
    MapFile map;
    std::string file;
    uint16_t chars[8] = {};
};

[[noreturn]] void Die(const std::string& where, const std::string& why)
{
    std::fprintf(stderr, "mapc: %s: %s\n", where.c_str(), why.c_str());
    std::exit(1);
}

long Number(const std::string& text, const std::string& where)
{
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 0);
    if (text.empty() || *end)
        Die(where, "not a number: " + text);
    return v;
}

// key=value options after the fixed words of a line.
std::map<std::string, std::string> Options(std::istringstream& in)
{
    std::map<std::string, std::string> o;
    std::string w;
    while (in >> w) {
        size_t eq = w.find('=');
        o[w.substr(0, eq)] = eq == std::string::npos ? "" : w.substr(eq + 1);
    }
    return o;
}

Source Parse(const char* path)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        Die(path, "cannot open");
    Source src;
    MapFile& m = src.map;
    m.version = 7;
    std::map<char, int> legend;
    int width = 0, height = 0, lineNo = 0, sides = 0;
    std::string line;
    while (std::getline(f, line)) {
        ++lineNo;
        std::string where = std::string(path) + ":" + std::to_string(lineNo);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream in(line);
        std::string key;
        in >> key;
        if (key == "file") {
            in >> src.file;
        } else if (key == "title") {
            std::string rest;
            std::getline(in >> std::ws, rest);
            std::strncpy(reinterpret_cast<char*>(&m.header.bytes[538]), rest.c_str(), 39);
        } else if (key == "size") {
            std::string a, b;
            in >> a >> b;
            width = int(Number(a, where));
            height = int(Number(b, where));
            if (width < 1 || height < 1 || width > kMapMaxSide || height > kMapMaxSide)
                Die(where, "size must be 1-128 each");
            m.header.SetSize(width, height);
            m.hexes.assign(size_t(width) * size_t(height), MapHexBytes());
        } else if (key == "turns") {
            std::string a;
            in >> a;
            ov::StoreU16(&m.header.bytes[536], uint16_t(Number(a, where)));
        } else if (key == "chars") {
            for (auto& c : src.chars) {
                std::string a;
                in >> a;
                c = uint16_t(Number(a, where));
            }
        } else if (key == "side") {
            std::string a;
            in >> a;
            int s = int(Number(a, where));
            if (s < 0 || s > 7)
                Die(where, "side must be 0-7");
            auto o = Options(in);
            MapSideSetup& S = m.sides[s];
            std::strncpy(reinterpret_cast<char*>(S.bytes.data()), o["name"].c_str(), 41);
            S.bytes[43] = uint8_t(o.count("play") ? Number(o["play"], where) : 1);
            S.bytes[44] = uint8_t(o.count("friends") ? Number(o["friends"], where) : 0);
            S.bytes[45] = uint8_t(o.count("table") ? Number(o["table"], where) : 150);
            S.bytes[46] = uint8_t(o.count("kind") ? Number(o["kind"], where) : 0);
            ov::StoreU32(&S.bytes[50], uint32_t(o.count("funds") ? Number(o["funds"], where) : 0));
            S.bytes[62] = uint8_t(o.count("treaty") ? Number(o["treaty"], where) : 0);
            ov::StoreU32(&S.bytes[64], uint32_t(o.count("limit") ? Number(o["limit"], where) : 0));
            sides = s + 1 > sides ? s + 1 : sides;
        } else if (key == "legend") {
            std::string c, land;
            in >> c >> land;
            if (c.size() != 1)
                Die(where, "legend takes one character");
            legend[c[0]] = int(Number(land, where));
        } else if (key == "grid") {
            if (!width)
                Die(where, "grid before size");
            for (int row = 0; row < height; ++row) {
                if (!std::getline(f, line))
                    Die(where, "grid ends early");
                ++lineNo;
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                if (int(line.size()) != width)
                    Die(std::string(path) + ":" + std::to_string(lineNo), "grid row is not WIDTH characters");
                for (int col = 0; col < width; ++col) {
                    auto it = legend.find(line[col]);
                    if (it == legend.end())
                        Die(std::string(path) + ":" + std::to_string(lineNo),
                            "no legend for a grid character");
                    m.hexes[size_t(row) * width + col].bytes[0] = uint8_t(it->second);
                }
            }
        } else if (key == "owner") {
            std::string c, r, s;
            in >> c >> r >> s;
            int col = int(Number(c, where)), row = int(Number(r, where)), side = int(Number(s, where));
            if (col < 0 || row < 0 || col >= width || row >= height || side < 0 || side > 7)
                Die(where, "owner outside the map or side beyond 7");
            auto& h = m.hexes[size_t(row) * width + col].bytes;
            h[1] = uint8_t(side + 1);
            h[11] = uint8_t(side + 1);
        } else if (key == "unit") {
            std::string s, w, c, r;
            in >> s >> w >> c >> r;
            int side = int(Number(s, where)), col = int(Number(c, where)), row = int(Number(r, where));
            if (side < 0 || side > 7 || col < 0 || row < 0 || col >= width || row >= height)
                Die(where, "unit outside the map or side beyond 7");
            auto o = Options(in);
            MapUnitImage u;
            u.bytes[0] = 1; // present
            ov::StoreU16(&u.bytes[36], uint16_t(Number(w, where)));
            u.bytes[39] = uint8_t(col);
            u.bytes[40] = uint8_t(row);
            int ammo = o.count("ammo") ? int(Number(o["ammo"], where)) : 10;
            for (int k = 0; k < 5; ++k)
                u.bytes[42 + k] = uint8_t(ammo);
            ov::StoreU16(&u.bytes[48], uint16_t(o.count("fuel") ? Number(o["fuel"], where) : 100));
            ov::StoreU16(&u.bytes[52], 501);
            ov::StoreU16(&u.bytes[56], 100); // condition
            int members = o.count("members") ? int(Number(o["members"], where)) : 10;
            int strength = o.count("strength") ? int(Number(o["strength"], where)) : 10;
            if (members < 1 || members > 10)
                Die(where, "members must be 1-10");
            for (int k = 0; k < members; ++k)
                u.bytes[97 + k] = uint8_t(strength);
            u.bytes[146] = uint8_t(members);
            m.units[side].push_back(u);
        } else if (key == "record") {
            // record COL ROW [NAME [DECORATED]]: a point of the map, named
            // when it carries a place label (name bytes 0-33, flag at 36).
            std::string c, r, name, deco;
            in >> c >> r >> name >> deco;
            if (m.records.size() >= size_t(kMapRecordCapacity))
                Die(where, "more than 100 map records");
            if (name.size() > 33)
                Die(where, "a place label has at most 33 bytes");
            MapRecord rec;
            rec.bytes[0] = 1;
            for (size_t k = 0; k < name.size(); ++k)
                rec.bytes[k] = uint8_t(name[k]);
            rec.bytes[36] = uint8_t(!deco.empty() && deco != "0");
            rec.bytes[34] = uint8_t(Number(c, where));
            rec.bytes[35] = uint8_t(Number(r, where));
            m.records.push_back(rec);
        } else {
            Die(where, "unknown line " + key);
        }
    }
    if (!width)
        Die(path, "no size line");
    m.sideCount = sides;
    for (int s = 0; s < 8; ++s) {
        if (!m.units[s].empty() && s >= sides)
            Die(path, "units for a side without a side line");
        m.sides[s].SetUnitCount(int(m.units[s].size()));
    }
    return src;
}

void Write(const char* path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path, "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
        Die(path, "cannot write");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--chartable") == 0) {
        std::vector<uint8_t> out;
        for (int i = 3; i < argc; ++i) {
            Source s = Parse(argv[i]);
            if (s.file.empty() || s.file.size() > 31)
                Die(argv[i], "file name missing or longer than 31 characters");
            uint8_t entry[48] = {};
            std::memcpy(entry, s.file.data(), s.file.size());
            for (int k = 0; k < 8; ++k)
                ov::StoreU16(entry + 32 + 2 * k, s.chars[k]);
            out.insert(out.end(), entry, entry + 48);
        }
        Write(argv[2], out);
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: mapc SOURCE OUTPUT | mapc --chartable OUTPUT SOURCE...\n");
        return 2;
    }
    Source s = Parse(argv[1]);
    Write(argv[2], WriteMapFile(s.map, MapForm::File));
    return 0;
}
