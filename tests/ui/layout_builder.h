// Small builder of layout records for UI tests: names get their keys, parents
// their parent keys, and the result is the bytes of a layout file.
#pragma once

#include <string>
#include <vector>

#include "engine/core/name_hash.h"
#include "engine/ui/ui_layout_format.h"

struct LayoutBuilder
{
    std::vector<ov::ui::UILayoutRecord> records;

    ov::ui::UILayoutRecord& Add(uint16_t kind, const std::string& name, const std::string& parent = "")
    {
        ov::ui::UILayoutRecord r;
        r.kind = kind;
        r.name = name;
        r.id = ov::core::CalcNameHash(name.c_str());
        if (!parent.empty()) {
            r.hasParent = true;
            r.parentName = parent;
            r.parentId = ov::core::CalcNameHash(parent.c_str());
        }
        records.push_back(r);
        return records.back();
    }
    std::vector<uint8_t> Bytes() const { return ov::ui::EncodeUILayout(records); }
};

inline void SetStates(ov::ui::UILayoutRecord& r, std::initializer_list<ov::ui::UIStateFrames> s)
{
    int i = 0;
    for (const ov::ui::UIStateFrames& f : s)
        r.states[i++] = f;
}
