// Builders for the map and save tests: a small valid map in code, and a
// document initialised from the demo tables.
#pragma once

#include "engine/core/byte_io.h"
#include "model/data_access.h"
#include "model/game_document.h"
#include "model/map_file.h"
#include "model/map_loader.h"
#include "model/model_fixtures.h"
#include "model/scenario_state.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace ov::model::test {

// A width x height plain map with two sides in play and `units` troops of
// infantry (weapon 3801) per side on row 0 and the last row.
inline MapFile SmallMap(int width = 6, int height = 4, int units = 2)
{
    MapFile m;
    m.version = 7;
    m.header.SetSize(width, height);
    StoreU16(&m.header.bytes[536], 30);
    std::strcpy(reinterpret_cast<char*>(&m.header.bytes[538]), "test");
    m.sideCount = 2;
    for (int s = 0; s < 2; ++s) {
        MapSideSetup& S = m.sides[s];
        std::strcpy(reinterpret_cast<char*>(S.bytes.data()), s ? "red" : "blue");
        S.bytes[43] = 1;
        S.bytes[44] = uint8_t(1 << s);
        S.bytes[45] = 150;
        StoreU32(&S.bytes[50], 1000 + s);
        StoreU32(&S.bytes[64], 5000);
        S.SetUnitCount(units);
        for (int i = 0; i < units; ++i) {
            MapUnitImage u;
            u.bytes[0] = 1;
            StoreU16(&u.bytes[36], 3801);
            u.bytes[39] = uint8_t(i % width);
            u.bytes[40] = uint8_t(s ? height - 1 : 0);
            StoreU16(&u.bytes[48], 100);
            StoreU16(&u.bytes[52], 501);
            for (int k = 0; k < 10; ++k)
                u.bytes[97 + k] = 10;
            u.bytes[146] = 10;
            m.units[s].push_back(u);
        }
    }
    m.hexes.resize(size_t(width) * size_t(height));
    for (size_t k = 0; k < m.hexes.size(); ++k)
        m.hexes[k].bytes[0] = uint8_t(k % 3); // plain, grass, forest
    MapRecord r;
    r.bytes[0] = 1;
    r.bytes[34] = 1;
    r.bytes[35] = 1;
    m.records.push_back(r);
    return m;
}

inline std::unique_ptr<KVORDocument> DemoDocument();

// A suite whose tests share one document with the demo tables (loading the
// tables is the slow part): derive the suite's fixture from it.
class DemoDocumentSuite : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { doc_ = DemoDocument().release(); }
    static void TearDownTestSuite()
    {
        delete doc_;
        doc_ = nullptr;
    }
    static KVORDocument& doc() { return *doc_; }
    inline static KVORDocument* doc_ = nullptr;
};

inline std::string DemoDataRoot()
{
    return std::string(OSTREVAN_BINARY_DIR) + "/windowsroot";
}

// A document with the demo tables; its scenario state starts empty.
inline std::unique_ptr<KVORDocument> DemoDocument()
{
    SetModelDataRoot(DemoDataRoot());
    auto doc = std::make_unique<KVORDocument>();
    doc->initialize();
    return doc;
}

// A data root with the demo tables and the given map files, a fresh
// document and a loader of its own.
struct MapRoot
{
    MapRoot()
    {
        root.CopyTables(DemoDataRoot());
        doc = std::make_unique<KVORDocument>();
        doc->initialize();
    }
    void Put(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        root.Write("Map/" + name, std::string(bytes.begin(), bytes.end()));
    }
    TempDataRoot root;
    std::unique_ptr<KVORDocument> doc;
    MapDataLoader loader;
};

} // namespace ov::model::test
