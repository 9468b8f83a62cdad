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
//   stars N                       difficulty shown by the briefing (0-255)
//   brief N TEXT                  scenario text N (0 outline, 1 operation, 2 victory
//   mandate N TEXT                conditions), shown by the briefing and the lists
//                                 window; "\n" written as backslash and n breaks a line
//   chars V0 .. V7                the eight character-table values
//   side N name=TEXT [play=1] [friends=MASK] [funds=N] [limit=N] [kind=N] [table=N] [treaty=MASK]
//          [objective=1]          the side plays for the objective records
//          [keytroops=N]          key-troop condition: 1 destroy every enemy key troop,
//                                 2 destroy one (0 none)
//          [escort=P]             escort condition: P percent (1-100) of the side's
//                                 escort members must reach their goal (0 none)
//          [room=N]               N troop slots beyond the side's units (new troops
//                                 placed during the battle)
//   legend CHAR LAND              a grid character and its land number
//   grid                          then HEIGHT lines of WIDTH characters
//   owner COL ROW SIDE            the hex and its facility belong to SIDE
//   unit SIDE WEAPON COL ROW [members=N] [strength=N] [fuel=N] [ammo=N] [set=N]
//        [aboard=K]               carried by the side's unit K (counted from 0 in
//                                 file order, listed earlier, on the same hex)
//        [base=1]                 stationed in the base of its hex (owned by SIDE)
//        [mark=N]                 the second flag byte (0-7): bits 0 and 2 a key
//                                 troop, bit 1 an escort unit
//        [via=C,R;C,R;...]        an automatic order: up to 8 via points, in order,
//        [dest=C,R]               then on to the destination hex, or instead
//        [follow=SIDE,K]          following unit K of SIDE (counted from 0 in file
//                                 order, anywhere in the file); via needs dest or follow
//   record COL ROW [NAME [OBJ]]   a map record on the hex, named when it carries a
//                                 place label; OBJ other than 0 makes it an objective
//   objective COL ROW [NAME]      the same as record COL ROW NAME 1
//   mine COL ROW land|sea COUNT [known=MASK]   a mine field; MASK: sides that know it
//   bridge COL ROW TILE           a makeshift bridge of link tile TILE (1-8) on the hex
//   destroyed COL ROW             the facility on the hex starts destroyed
#include "engine/core/byte_io.h"
#include "model/map_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
#include "tool_args.h"
#include "tool_file.h"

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
    if (text.empty())
        Die(where, "a number is missing");
    if (*end)
        Die(where, "not a number: " + text);
    return v;
}

// COL ROW words of a line, checked against the map size.
MapHexBytes& HexAt(MapFile& m, int width, int height, std::istringstream& in, const std::string& where)
{
    std::string c, r;
    in >> c >> r;
    long col = Number(c, where), row = Number(r, where);
    if (!width)
        Die(where, "hex before the size line");
    if (col < 0 || row < 0 || col >= width || row >= height)
        Die(where, "hex " + c + " " + r + " outside the map");
    return m.hexes[size_t(row) * size_t(width) + size_t(col)];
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

long Option(std::map<std::string, std::string>& o, const char* key, long fallback, const std::string& where)
{
    auto it = o.find(key);
    return it == o.end() ? fallback : Number(it->second, where);
}

// An option that must lie in [low, high]; `why` names the rule when it does not.
long OptionIn(std::map<std::string, std::string>& o, const char* key, long low, long high,
              const std::string& where, const char* why)
{
    long v = Option(o, key, 0, where);
    if (v < low || v > high)
        Die(where, std::string(key) + " must be " + why);
    return v;
}

bool IsUnitOption(const std::string& key)
{
    for (const char* k :
         {"members", "strength", "fuel", "ammo", "set", "aboard", "base", "via", "dest", "follow", "mark"})
        if (key == k)
            return true;
    return false;
}

// "C,R" (or "SIDE,K"): two numbers.
std::pair<long, long> Pair(const std::string& text, const std::string& where)
{
    size_t comma = text.find(',');
    if (comma == std::string::npos)
        Die(where, "expected two numbers A,B: " + text);
    return {Number(text.substr(0, comma), where), Number(text.substr(comma + 1), where)};
}

// The unit's second flag byte (key troop, escort unit) in its image.
constexpr int kUnitMark = 92;

// The automatic order options of a unit line, written into its image bytes
// as the troop record keeps them: order byte, eight via points (column,
// row), their count, the follow flag, and the target hex or followed unit.
constexpr int kOrderByte = 122, kOrderVia = 123, kOrderCount = 139, kOrderFollow = 140, kOrderTargetA = 142,
              kOrderTargetB = 144, kMaxViaPoints = 8;

// A unit that follows another, checked once every unit line is read.
struct Follower
{
    std::string where;
    int followedSide, followedIndex;
};

void ParseOrder(std::map<std::string, std::string>& o, int width, int height, MapUnitImage& u,
                const std::string& where, std::vector<Follower>& followers, int side, int index)
{
    const bool via = o.count("via"), dest = o.count("dest"), follow = o.count("follow");
    if (!via && !dest && !follow)
        return;
    if (dest && follow)
        Die(where, "an order has either dest= or follow=");
    if (!dest && !follow)
        Die(where, "via= needs dest= or follow=");
    auto onMap = [&](std::pair<long, long> h) {
        if (h.first < 0 || h.second < 0 || h.first >= width || h.second >= height)
            Die(where,
                "order hex " + std::to_string(h.first) + "," + std::to_string(h.second) + " outside the map");
        return h;
    };
    int count = 0;
    if (via) {
        std::string list = o["via"];
        size_t at = 0;
        while (at <= list.size()) {
            size_t end = list.find(';', at);
            std::string item = list.substr(at, end == std::string::npos ? std::string::npos : end - at);
            if (count == kMaxViaPoints)
                Die(where, "more than 8 via points");
            auto h = onMap(Pair(item, where));
            u.bytes[size_t(kOrderVia + 2 * count)] = uint8_t(h.first);
            u.bytes[size_t(kOrderVia + 2 * count + 1)] = uint8_t(h.second);
            ++count;
            if (end == std::string::npos)
                break;
            at = end + 1;
        }
    }
    u.bytes[kOrderByte] = 1;
    u.bytes[kOrderCount] = uint8_t(count);
    std::pair<long, long> target;
    if (dest) {
        target = onMap(Pair(o["dest"], where));
    } else {
        target = Pair(o["follow"], where);
        if (target.first < 0 || target.first > 7 || target.second < 0)
            Die(where, "follow= names a side 0-7 and a unit index from 0");
        if (target.first == side && target.second == index)
            Die(where, "a unit cannot follow itself");
        u.bytes[kOrderFollow] = 1;
        followers.push_back({where, int(target.first), int(target.second)});
    }
    ov::StoreU16(&u.bytes[kOrderTargetA], uint16_t(target.first));
    ov::StoreU16(&u.bytes[kOrderTargetB], uint16_t(target.second));
}

// A unit stationed in a base, checked once every owner line is read.
struct Stationed
{
    std::string where;
    int side, col, row;
};

Source Parse(const char* path)
{
    std::string text;
    if (std::string why = ToolReadWhole(path, text); !why.empty())
        Die(path, why);
    std::istringstream f(text);
    Source src;
    MapFile& m = src.map;
    m.version = 7;
    std::map<char, int> legend;
    std::vector<Stationed> stationed;
    std::vector<Follower> followers;
    int width = 0, height = 0, lineNo = 0, sides = 0;
    std::array<int, 8> room{}; // free troop slots of each side beyond its units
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
        } else if (key == "stars") {
            std::string a;
            in >> a;
            long v = Number(a, where);
            if (v < 0 || v > 255)
                Die(where, "stars must be 0-255");
            m.header.bytes[535] = uint8_t(v);
        } else if (key == "brief" || key == "mandate") {
            std::string a, rest;
            in >> a;
            std::getline(in >> std::ws, rest);
            long k = Number(a, where);
            if (k < 0 || k > 2)
                Die(where, key + " text number must be 0-2");
            // Each text runs up to the next one (the last to the block's end)
            // and keeps its closing zero byte.
            static constexpr size_t kBriefAt[4] = {66, 4934, 9732, kScenarioBlockSize};
            const size_t space = kBriefAt[k + 1] - kBriefAt[k] - 1;
            if (rest.size() > space)
                Die(where, key + " text longer than " + std::to_string(space) + " bytes");
            std::fill(m.scenario.begin() + long(kBriefAt[k]), m.scenario.begin() + long(kBriefAt[k] + space + 1), 0);
            std::memcpy(m.scenario.data() + kBriefAt[k], rest.data(), rest.size());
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
            S.bytes[54] = uint8_t(Option(o, "objective", 0, where) != 0);
            S.bytes[55] = uint8_t(OptionIn(o, "keytroops", 0, 2, where, "0-2"));
            S.bytes[56] = uint8_t(OptionIn(o, "escort", 0, 100, where, "a percentage 0-100"));
            room[size_t(s)] = int(OptionIn(o, "room", 0, 200, where, "0-200"));
            sides = s + 1 > sides ? s + 1 : sides;
        } else if (key == "legend") {
            std::string c, land;
            in >> c >> land;
            if (c.size() != 1)
                Die(where, "legend takes one character");
            long n = Number(land, where);
            if (n < 0 || n > 149)
                Die(where, "land number must be 0-149");
            legend[c[0]] = int(n);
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
            long weapon = Number(w, where);
            if (side < 0 || side > 7 || col < 0 || row < 0 || col >= width || row >= height)
                Die(where, "unit outside the map or side beyond 7");
            if (weapon < 1 || weapon > 9999)
                Die(where, "weapon number must be 1-9999");
            auto o = Options(in);
            MapUnitImage u;
            u.bytes[0] = 1; // present
            ov::StoreU16(&u.bytes[36], uint16_t(weapon));
            u.bytes[39] = uint8_t(col);
            u.bytes[40] = uint8_t(row);
            long set = Option(o, "set", 0, where);
            if (set < 0 || set > 3)
                Die(where, "set must be 0-3");
            u.bytes[41] = uint8_t(set);
            long ammo = Option(o, "ammo", 10, where);
            if (ammo < 0 || ammo > 255)
                Die(where, "ammo must be 0-255");
            for (int k = 0; k < 5; ++k)
                u.bytes[42 + k] = uint8_t(ammo);
            long fuel = Option(o, "fuel", 100, where);
            if (fuel < 0 || fuel > 65535)
                Die(where, "fuel must be 0-65535");
            ov::StoreU16(&u.bytes[48], uint16_t(fuel));
            ov::StoreU16(&u.bytes[52], 501);
            ov::StoreU16(&u.bytes[56], 100); // condition
            long members = Option(o, "members", 10, where);
            long strength = Option(o, "strength", 10, where);
            if (members < 1 || members > 10)
                Die(where, "members must be 1-10");
            if (strength < 1 || strength > 255)
                Die(where, "strength must be 1-255");
            for (int k = 0; k < members; ++k)
                u.bytes[97 + k] = uint8_t(strength);
            u.bytes[kUnitMark] =
                uint8_t(OptionIn(o, "mark", 0, 7, where, "0-7 (bits 0 and 2 key troop, bit 1 escort unit)"));
            u.bytes[146] = uint8_t(members);
            auto& list = m.units[size_t(side)];
            uint16_t flags = 0;
            if (o.count("aboard")) {
                // Aboard: the carrier is an earlier unit of the side on the
                // same hex; it lists the passenger in its first free cargo word.
                long k = Number(o["aboard"], where);
                if (k < 0 || size_t(k) >= list.size())
                    Die(where, "aboard=" + o["aboard"] + " is not an earlier unit of side " + s);
                MapUnitImage& carrier = list[size_t(k)];
                if (carrier.Col() != col || carrier.Row() != row)
                    Die(where, "a unit aboard stands on its carrier's hex");
                int entry = 0;
                while (entry < 8 && ov::LoadU16(&carrier.bytes[58 + 2 * entry]) != 0)
                    ++entry;
                if (entry == 8)
                    Die(where, "the carrier already holds eight units");
                ov::StoreU16(&carrier.bytes[58 + 2 * entry], uint16_t(list.size() + 1));
                ov::StoreU16(&carrier.bytes[50], uint16_t(ov::LoadU16(&carrier.bytes[50]) | 0x0004));
                ov::StoreU16(&u.bytes[74], uint16_t(k));
                flags |= 0x0002;
            }
            if (Option(o, "base", 0, where) != 0) {
                if (flags)
                    Die(where, "a unit is either aboard or in a base");
                flags |= 0x0008;
                stationed.push_back({where, side, col, row});
            }
            ov::StoreU16(&u.bytes[50], flags);
            for (auto& kv : o)
                if (!IsUnitOption(kv.first))
                    Die(where, "unknown unit option " + kv.first);
            ParseOrder(o, width, height, u, where, followers, side, int(list.size()));
            list.push_back(u);
        } else if (key == "record" || key == "objective") {
            // record COL ROW [NAME [OBJ]]: a point of the map, named when it
            // carries a place label (name bytes 0-33); byte 36 marks an
            // objective.
            MapHexBytes& hex = HexAt(m, width, height, in, where);
            size_t at = size_t(&hex - m.hexes.data());
            std::string name, obj;
            in >> name >> obj;
            if (m.records.size() >= size_t(kMapRecordCapacity))
                Die(where, "more than 100 map records");
            if (name.size() > 33)
                Die(where, "a place label has at most 33 bytes");
            MapRecord rec;
            rec.bytes[0] = 1;
            for (size_t k = 0; k < name.size(); ++k)
                rec.bytes[k] = uint8_t(name[k]);
            rec.bytes[36] = uint8_t(key == "objective" || (!obj.empty() && obj != "0"));
            rec.bytes[34] = uint8_t(at % size_t(width));
            rec.bytes[35] = uint8_t(at / size_t(width));
            m.records.push_back(rec);
        } else if (key == "mine") {
            // Hex bytes 15-17: mine kind (1 land, 2 sea), count, the sides
            // that know the field.
            MapHexBytes& hex = HexAt(m, width, height, in, where);
            std::string kind, count;
            in >> kind >> count;
            auto o = Options(in);
            int k = kind == "land" ? 1 : kind == "sea" ? 2 : 0;
            if (!k)
                Die(where, "mine kind must be land or sea");
            long n = Number(count, where);
            if (n < 1 || n > 255)
                Die(where, "mine count must be 1-255");
            hex.bytes[15] = uint8_t(k);
            hex.bytes[16] = uint8_t(n);
            hex.bytes[17] = uint8_t(OptionIn(o, "known", 0, 255, where, "a side mask 0-255"));
        } else if (key == "bridge") {
            MapHexBytes& hex = HexAt(m, width, height, in, where);
            std::string tile;
            in >> tile;
            long t = Number(tile, where);
            if (t < 1 || t > 8)
                Die(where, "bridge link tile must be 1-8");
            hex.bytes[20] = uint8_t(t);
        } else if (key == "destroyed") {
            HexAt(m, width, height, in, where).bytes[19] = 1;
        } else {
            Die(where, "unknown line " + key);
        }
    }
    if (!width)
        Die(path, "no size line");
    m.sideCount = sides;
    for (const Stationed& st : stationed)
        if (m.hexes[size_t(st.row) * size_t(width) + size_t(st.col)].bytes[1] != st.side + 1)
            Die(st.where, "base=1 needs a facility of the unit's side on its hex (an owner line)");
    for (int s = 0; s < 8; ++s) {
        if (!m.units[s].empty() && s >= sides)
            Die(path, "units for a side without a side line");
        m.sides[s].SetUnitCount(int(m.units[s].size()) + room[size_t(s)]);
    }
    for (const Follower& f : followers)
        if (size_t(f.followedIndex) >= m.units[size_t(f.followedSide)].size())
            Die(f.where, "follow=" + std::to_string(f.followedSide) + "," + std::to_string(f.followedIndex) +
                             " names no unit of that side");
    return src;
}

void Write(const char* path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path, "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
        Die(path, "cannot write");
}

} // namespace

constexpr char kToolUsage[] = "usage: mapc SOURCE OUTPUT | mapc --chartable OUTPUT SOURCE...\n";

int main(int argc, char** argv)
{
    if (ToolAsksHelp(argc, argv))
        return ToolShowHelp(kToolUsage);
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
        return ToolUsageError(kToolUsage);
    }
    Source s = Parse(argv[1]);
    Write(argv[2], WriteMapFile(s.map, MapForm::File));
    return 0;
}
