// Small builder of layout records for UI tests: names get their keys, parents
// their parent keys, and the result is the bytes of a layout file.
#pragma once

#include <string>
#include <vector>

#include "engine/core/name_hash.h"
#include "engine/ui/ui_layout_format.h"

struct LayoutBuilder
{
    std::vector<UILayoutRecord> records;

    UILayoutRecord& Add(uint16_t kind, const std::string& name, const std::string& parent = "")
    {
        UILayoutRecord r;
        r.kind = kind;
        r.name = name;
        r.id = CalcNameHash(name.c_str());
        if (!parent.empty()) {
            r.hasParent = true;
            r.parentName = parent;
            r.parentId = CalcNameHash(parent.c_str());
        }
        records.push_back(r);
        return records.back();
    }
    std::vector<uint8_t> Bytes() const { return EncodeUILayout(records); }
};

inline void SetStates(UILayoutRecord& r, std::initializer_list<UIStateFrames> s)
{
    int i = 0;
    for (const UIStateFrames& f : s)
        r.states[i++] = f;
}
