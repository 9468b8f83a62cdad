#include "info_windows/unit_info_detail.h"

#include <algorithm>

#include "engine/core/sjis.h"
#include "tactical_windows/dialog_support.h"

namespace {

constexpr size_t UID_LINE_BYTES = 64;
// "、" and "。" in Shift-JIS.
constexpr uint8_t UID_COMMA[2] = {0x81, 0x41}, UID_STOP[2] = {0x81, 0x42};

uint16_t UidU16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

} // namespace

std::vector<DevelopRecord> ReadDevelopRecords(const uint8_t* data, size_t size)
{
    std::vector<DevelopRecord> out;
    if (!data)
        return out;
    const size_t count = size / DevelopRecord::kSize;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* r = data + i * DevelopRecord::kSize;
        DevelopRecord d;
        d.tree = UidU16(r);
        for (size_t k = 0; k < d.nodes.size(); ++k) {
            d.nodes[k].weapon = int16_t(UidU16(r + 2 + 4 * k));
            d.nodes[k].required = UidU16(r + 4 + 4 * k);
        }
        out.push_back(d);
    }
    return out;
}

std::vector<DevelopRecord> FindDevelopTree(const std::vector<DevelopRecord>& first,
                                           const std::vector<DevelopRecord>& second, int weapon)
{
    for (const std::vector<DevelopRecord>* table : {&first, &second}) {
        for (size_t i = 0; i < table->size(); ++i) {
            bool holds = false;
            for (const DevelopNode& n : (*table)[i].nodes)
                holds = holds || (weapon > 0 && n.weapon == weapon);
            if (!holds)
                continue;
            // The consecutive records with this tree number.
            const uint16_t tree = (*table)[i].tree;
            size_t begin = i, end = i + 1;
            while (begin > 0 && (*table)[begin - 1].tree == tree)
                --begin;
            while (end < table->size() && (*table)[end].tree == tree)
                ++end;
            return std::vector<DevelopRecord>(table->begin() + long(begin), table->begin() + long(end));
        }
    }
    return {};
}

DevelopTreeLayout LayoutDevelopTree(const std::vector<DevelopRecord>& tree, int (*currentOf)(int weapon))
{
    DevelopTreeLayout out;
    for (auto& row : out.grid)
        row.fill(' ');
    constexpr char kIndex[] = "0123456789ABCDEFGHIJKLMN";
    const size_t rows = std::min(tree.size(), size_t(DevelopTreeLayout::kRows));
    for (size_t r = 0; r < rows; ++r) {
        auto& row = out.grid[r];
        bool started = false;
        for (size_t k = 0; k < tree[r].nodes.size(); ++k) {
            const DevelopNode& n = tree[r].nodes[k];
            if (n.weapon == -1)
                break;
            if (n.weapon == 0)
                continue;
            if (!started && k > 0 && r > 0) {
                // The branch hangs from the nearest row above with a node in the column before it.
                const size_t c = k - 1;
                size_t above = r;
                const auto passes = [](char ch) { return ch == ' ' || ch == '|' || ch == 'L'; };
                while (above > 0 && passes(out.grid[above - 1][c]))
                    --above;
                if (above > 0) {
                    row[c] = 'L';
                    for (size_t between = above; between < r; ++between)
                        if (out.grid[between][c] == ' ')
                            out.grid[between][c] = '|';
                }
            }
            started = true;
            if (out.nodes.size() >= size_t(DevelopTreeLayout::kNodes))
                continue;
            row[k] = kIndex[out.nodes.size()];
            DevelopTreeNode node;
            node.weapon = n.weapon;
            node.required = n.required;
            node.current = currentOf ? currentOf(n.weapon) : 0;
            node.ratio = n.required > 0 ? float(node.current) / float(n.required) : 1.0f;
            out.nodes.push_back(node);
        }
    }
    return out;
}

void WrapWeaponDescription(const char* text, size_t length, StringList* lines)
{
    if (!lines)
        return;
    lines->clear();
    if (!text)
        return;
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    std::string line;
    auto endLine = [&] {
        if (int(lines->size()) < GWinUnitInfoDetail::kDescriptionLines)
            lines->push_back(line);
        line.clear();
    };
    size_t i = 0;
    while (i < length && p[i] != 0 && int(lines->size()) < GWinUnitInfoDetail::kDescriptionLines) {
        const uint8_t b = p[i];
        if (b == '\r') {
            ++i;
            continue;
        }
        if (b == '\n') {
            endLine();
            ++i;
            continue;
        }
        if (b == '\\' && i + 1 < length && p[i + 1] == 'n') {
            endLine();
            i += 2;
            continue;
        }
        const bool pair = ov::IsSjisLeadByte(b) && i + 1 < length && p[i + 1] != 0;
        const size_t width = pair ? 2 : 1;
        if (line.size() + width > UID_LINE_BYTES) {
            // A full line still takes a "、" or "。" that follows it.
            const bool closing = pair && p[i] == UID_COMMA[0] &&
                                 (p[i + 1] == UID_COMMA[1] || p[i + 1] == UID_STOP[1]);
            if (closing) {
                line.append(reinterpret_cast<const char*>(p + i), 2);
                i += 2;
            }
            endLine();
            continue;
        }
        line.append(reinterpret_cast<const char*>(p + i), width);
        i += width;
    }
    if (!line.empty())
        endLine();
}

void GWinUnitInfoDetail::OnCreate()
{
    pack_ = -1;
    SetVisible(false);
}

void GWinUnitInfoDetail::Open(int arg)
{
    GWindow::Open(arg);
    title_ = tacdlg::Sjis("兵器詳細");
}

uint32_t GWinUnitInfoDetail::CompareColour(int a, int b)
{
    if (a < b)
        return 0xFF0000FFu;
    if (b < a)
        return 0xFFFF0000u;
    return 0xFF000000u;
}

int64_t GWinUnitInfoDetail::ColourMark(int shown, int compare)
{
    if (shown == compare)
        return -1;
    return shown < compare ? int64_t(0xFFFF0000u) : int64_t(0xFF0000FFu);
}
