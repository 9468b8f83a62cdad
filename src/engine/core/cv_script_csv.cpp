// CSV form of the parameter document: one element "#row#col" per cell, its
// single text the cell's bytes. No quoting; rows end at line feeds (a CR LF
// pair counts once); a last field with no separator after it is not stored.
#include "engine/core/cv_script.h"

#include "engine/core/cv_path.h"
#include "engine/core/res_mgr.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ov::core {

namespace {

// Bytes kept of one field; the element's text holds fewer still.
constexpr size_t CSV_FIELD_MAX = 255;

} // namespace

int CVScript::LoadCSV(const char* path)
{
    CVResMgr& mgr = CVResMgr::GetInstance();
    CVRes* res = mgr.Add(0, CVPath(path), -1, 64, 0, 0, 0);
    if (res == nullptr) {
        return 0;
    }
    ParseCSV(static_cast<const char*>(res->GetData()), res->GetSize());
    mgr.Release(res);
    return 1;
}

void CVScript::ParseCSV(const char* data, size_t length)
{
    Clear();
    if (data == nullptr) {
        return;
    }
    // Reading stops at the end of the data or at a NUL inside it.
    const void* nul = std::memchr(data, 0, length);
    size_t end = nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - data) : length;
    int row = 0, column = 0;
    size_t pos = 0;
    while (pos < end) {
        char field[CSV_FIELD_MAX + 1];
        size_t n = 0;
        while (pos < end && data[pos] != ',' && data[pos] != '\n' && data[pos] != '\r') {
            if (n < CSV_FIELD_MAX) {
                field[n++] = data[pos];
            }
            ++pos;
        }
        field[n] = '\0';
        if (pos < end) {
            char name[32];
            std::snprintf(name, sizeof name, "#%d#%d", row, column);
            auto* cell = new CVScriptElement();
            cell->SetName(name);
            cell->AddString(field);
            AddElement(cell);
        }
        if (pos < end && (data[pos] == '\n' || data[pos] == '\r')) {
            for (; pos < end && (data[pos] == '\n' || data[pos] == '\r'); ++pos) {
                if (data[pos] == '\n') {
                    ++row;
                    column = 0;
                }
            }
        } else {
            ++column;
            if (pos < end) {
                ++pos;
            }
        }
    }
}

CVScriptElement* CVScript::FindCell(int row, int column) const
{
    char name[32];
    std::snprintf(name, sizeof name, "#%d#%d", row, column);
    return FindElement(name);
}

float CVScript::GetCellFloat(int row, int column, float def) const
{
    CVScriptElement* cell = FindCell(row, column);
    if (cell == nullptr) {
        return def;
    }
    const char* text = cell->GetString(0);
    return static_cast<float>(std::atoi(text != nullptr ? text : ""));
}

const char* CVScript::GetCellString(int row, int column) const
{
    CVScriptElement* cell = FindCell(row, column);
    return cell != nullptr ? cell->GetString(0) : nullptr;
}

int CVScript::FindCellByText(const char* text, int* row, int* column) const
{
    if (row == nullptr || column == nullptr || text == nullptr) {
        return 0;
    }
    for (CVScriptElement* e = GetFirstElement(); e != nullptr; e = NextElement(e)) {
        const char* first = e->GetString(0);
        if (first != nullptr && std::strcmp(first, text) == 0) {
            return std::sscanf(e->GetName(), "#%d#%d", row, column) == 2 ? 1 : 0;
        }
    }
    return 0;
}

} // namespace ov::core
