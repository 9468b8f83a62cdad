// unitinfo: prints the weapon sheet's data files. "develop FILE" lists a
// development table's records (tree number, then each node's weapon and
// required value); "desc FILE" lists the weapon descriptions, each with its
// lines cut as the sheet shows them; "tree FILE0 FILE1 WEAPON" lays out the
// development tree that holds the weapon (the first file searched first) as
// the sheet's grid, then its nodes. Exits 1 when a file cannot be read or
// the weapon is in no tree.
#include "info_windows/unit_info_detail.h"
#include "model/weapon_desc.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "tool_args.h"
#include "tool_file.h"

using namespace ov::ui;
using namespace ov::info_windows;

constexpr char kToolUsage[] = "usage: unitinfo develop FILE | unitinfo desc FILE | unitinfo tree FILE0 FILE1 WEAPON\n";

namespace {

bool ReadWhole(const char* path, std::vector<uint8_t>* out)
{
    return ToolReadFile("unitinfo", path, *out);
}

int PrintTree(const char* first, const char* second, const char* weaponText)
{
    char* end = nullptr;
    const long weapon = std::strtol(weaponText, &end, 10);
    if (!end || *end || weapon <= 0 || weapon > 32767)
        return ToolUsageError(kToolUsage);
    std::vector<uint8_t> a, b;
    if (!ReadWhole(first, &a) || !ReadWhole(second, &b))
        return 1;
    const std::vector<DevelopRecord> tree =
        FindDevelopTree(ReadDevelopRecords(a.data(), a.size()), ReadDevelopRecords(b.data(), b.size()), int(weapon));
    if (tree.empty()) {
        std::fprintf(stderr, "unitinfo: weapon %ld is in no development tree\n", weapon);
        return 1;
    }
    const DevelopTreeLayout layout = LayoutDevelopTree(tree);
    std::printf("tree %u, %zu rows\n", unsigned(tree.front().tree), tree.size());
    for (const auto& row : layout.grid) {
        std::string line(row.begin(), row.end());
        line.erase(line.find_last_not_of(' ') + 1);
        if (!line.empty())
            std::printf("  %s\n", line.c_str());
    }
    for (size_t n = 0; n < layout.nodes.size(); ++n)
        std::printf("node %zu weapon %d needs %d\n", n, layout.nodes[n].weapon, layout.nodes[n].required);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (ToolAsksHelp(argc, argv))
        return ToolShowHelp(kToolUsage);
    if (argc == 5 && std::string(argv[1]) == "tree")
        return PrintTree(argv[2], argv[3], argv[4]);
    if (argc != 3)
        return ToolUsageError(kToolUsage);
    const std::string mode = argv[1];
    if (mode != "develop" && mode != "desc")
        return ToolUsageError(kToolUsage);
    std::vector<uint8_t> data;
    if (!ReadWhole(argv[2], &data))
        return 1;
    const size_t recordSize = mode == "develop" ? DevelopRecord::kSize : ov::model::WeaponDescRecord::kSize;
    if (data.size() % recordSize != 0) {
        std::fprintf(stderr, "unitinfo: %s: %zu bytes are not whole %zu-byte records\n", argv[2], data.size(),
                     recordSize);
        return 1;
    }
    if (mode == "develop") {
        const std::vector<DevelopRecord> records = ReadDevelopRecords(data.data(), data.size());
        std::printf("%zu records\n", records.size());
        for (const DevelopRecord& r : records) {
            std::printf("tree %u", unsigned(r.tree));
            for (const DevelopNode& n : r.nodes)
                std::printf(" %d:%u", int(n.weapon), unsigned(n.required));
            std::printf("\n");
        }
        return 0;
    }
    const std::vector<ov::model::WeaponDescRecord> records =
        ov::model::ReadWeaponDescRecords(data.data(), data.size());
    std::printf("%zu entries\n", records.size());
    for (const ov::model::WeaponDescRecord& r : records) {
        std::printf("weapon %u %s\n", unsigned(r.weapon), r.name.c_str());
        StringList lines;
        WrapWeaponDescription(r.description.c_str(), r.description.size(), &lines);
        for (const std::string& l : lines)
            std::printf("  %s\n", l.c_str());
    }
    return 0;
}
