// unitinfo: prints the weapon sheet's data files. "develop FILE" lists a
// development table's records (tree number, then each node's weapon and
// required value); "desc FILE" lists the weapon descriptions, each with its
// lines cut as the sheet shows them. Exits 1 when the file cannot be read.
#include "info_windows/unit_info_detail.h"
#include "model/weapon_desc.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "tool_args.h"

constexpr char kToolUsage[] = "usage: unitinfo develop FILE | unitinfo desc FILE\n";

int main(int argc, char** argv)
{
    if (ToolAsksHelp(argc, argv))
        return ToolShowHelp(kToolUsage);
    if (argc != 3)
        return ToolUsageError(kToolUsage);
    const std::string mode = argv[1];
    if (mode != "develop" && mode != "desc")
        return ToolUsageError(kToolUsage);
    std::ifstream f(argv[2], std::ios::binary);
    if (!f) {
        std::fprintf(stderr, "unitinfo: %s: cannot open\n", argv[2]);
        return 1;
    }
    const std::vector<uint8_t> data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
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
