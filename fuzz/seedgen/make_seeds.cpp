// fuzz_seedgen: writes the fuzz seeds that only the game code and the built
// demo data can make, under OUT/<target>/:
//   save_reader    saved games of the demo maps (one with the random pool and
//                  the scouting bitmaps, one of the largest map)
//   system_save    a SYSTEM.SAV written by the save-data service
//   map_reader     the demo maps
//   image_list, texture_list  the unit pictures' list, the largest one
//   text_table     the system text table
//   record_tables  the fixed-record tables of the document and the map loader
//   image_decode   a small picture as PNG, BMP, TGA and QVA
//   effect_text    the built-in effects
//   system_image   game save bodies: no game, a game of each state, one with
//                  every extra part (map, side set-up, save game of the
//                  largest map), and a save description
//   back_log       a story back log with messages in it
//   display_state  the story output's display state, empty and in use
//   movie_demux    the demo movie
// Usage: fuzz_seedgen OUT DATAROOT. A seed that is already there with the
// same bytes is left untouched.
#include "app/back_log.h"
#include "app/system_data.h"
#include "engine/core/data_file.h"
#include "engine/core/qva.h"
#include "engine/gfx/vx_shader.h"
#include "host/base/image_codec.h"
#include "model/data_access.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/map_layers.h"
#include "model/map_loader.h"
#include "model/save_game.h"
#include "model/scenario_state.h"
#include "platform/frame_hooks.h"
#include "platform/p_savedata.h"
#include "platform/shell_services.h"
#include "script/game_script_output.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

using namespace ov::app;
using namespace ov::platform;
using namespace ov::core;
using namespace ov::gfx;
using namespace ov::host;

namespace fs = std::filesystem;
using namespace ov::model;

namespace {

fs::path g_out;
bool g_failed = false;

void Put(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes)
{
    const fs::path dir = g_out / target;
    fs::create_directories(dir);
    const fs::path path = dir / name;
    {
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> old((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
        if (in && old == bytes)
            return;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "fuzz_seedgen: cannot write %s\n", path.string().c_str());
        g_failed = true;
    }
}

void PutDataFile(const std::string& target, const char* dataPath)
{
    std::vector<uint8_t> bytes;
    if (!LoadDataFile(dataPath, bytes) || bytes.empty()) {
        std::fprintf(stderr, "fuzz_seedgen: demo file missing: %s\n", dataPath);
        g_failed = true;
        return;
    }
    Put(target, fs::path(dataPath).filename().string(), bytes);
}

std::vector<uint8_t> SaveOf(KVORDocument& doc)
{
    std::vector<uint8_t> bytes(WriteSaveGame(doc, nullptr));
    WriteSaveGame(doc, bytes.data());
    return bytes;
}

void Saves()
{
    KVORDocument doc;
    doc.scenario().Reset();
    doc.initialize();
    MapDataLoader loader;
    if (!loader.LoadMap(doc, "MAP2.JQM")) {
        std::fprintf(stderr, "fuzz_seedgen: MAP2.JQM: %s\n", loader.lastError().c_str());
        g_failed = true;
        return;
    }
    // The random pool and six layers of scouting bitmaps are on, so that every
    // block of the reader has bytes to read.
    doc.turn().randomPool().poolOn = 1;
    for (int i = 0; i < kRandomPoolSize; ++i)
        doc.turn().randomPool().pool[i] = static_cast<uint8_t>(i * 7 + 3);
    doc.turn().setRuleOption(31, 1);
    doc.turn().setRuleOption(32, 1);
    doc.mapLayers().scouted.setScouted(0, 5, 4, 3);
    Put("save_reader", "map2_pool_scouting.sav", SaveOf(doc));

    if (!loader.LoadMap(doc, "MAP3.JQM")) {
        std::fprintf(stderr, "fuzz_seedgen: MAP3.JQM: %s\n", loader.lastError().c_str());
        g_failed = true;
        return;
    }
    Put("save_reader", "map3.sav", SaveOf(doc));

    // The largest map: its save is the largest save body part.
    if (!loader.LoadMap(doc, "MAP3W.JQM")) {
        std::fprintf(stderr, "fuzz_seedgen: MAP3W.JQM: %s\n", loader.lastError().c_str());
        g_failed = true;
        return;
    }
    Put("save_reader", "map3w.sav", SaveOf(doc));
}

// The bodies the game saves as GAMEDATA%02d.SAV: the record with its three
// sizes and the parts behind them.
void SystemImages()
{
    SystemDataRecord record;
    Put("system_image", "no_game.sav", BuildSystemDataImage(record, {}));
    record.SetVersion();
    record.SetGameName("Demo campaign");
    record.SetSideName("Blue");
    record.SetMapName("MAP2.JQM");
    record.SetTurn(7);
    record.SetCorpsSlot(1);
    record.SetStoryKind(1);
    record.SetResumeKind(11);
    for (int k = 0; k < INVESTMENT_SETTINGS; ++k)
        record.SetInvestLevel(1, k, k % 4);
    Put("system_image", "game_no_position.sav", BuildSystemDataImage(record, {})); // state 2
    std::memcpy(record.Bytes().data() + sysrec::POSITION_B, "Harbour", 7);
    Put("system_image", "game.sav", BuildSystemDataImage(record, {})); // state 1

    SystemDataExtras extras;
    std::vector<uint8_t> map;
    if (!LoadDataFile("Map/MAP3W.JQM", map) || map.empty()) {
        std::fprintf(stderr, "fuzz_seedgen: demo file missing: Map/MAP3W.JQM\n");
        g_failed = true;
        return;
    }
    extras.mapImage = map;
    extras.sideSetup.assign(SIDE_SETUP_BLOCK_BYTES, 0);
    for (size_t i = 0; i < extras.sideSetup.size(); ++i)
        extras.sideSetup[i] = static_cast<uint8_t>(i % 3 == 0);
    std::ifstream save(g_out / "save_reader" / "map3w.sav", std::ios::binary);
    extras.saveGame.assign(std::istreambuf_iterator<char>(save), std::istreambuf_iterator<char>());
    record.SetStoryGameFlag(0);
    Put("system_image", "single_map_with_parts.sav", BuildSystemDataImage(record, extras));

    SaveDescription d;
    d.time = 1700000000;
    std::memcpy(d.corpsName.data(), "Demo corps", 10);
    d.investPercent = 40;
    d.funds = 12345;
    d.classCounts = {3, 2, 1};
    std::memcpy(d.mapName.data(), "MAP2.JQM", 8);
    d.turn = 7;
    d.turnLimit = 30;
    d.sideCount = 2;
    for (size_t i = 0; i < d.thumbnail.size(); ++i)
        d.thumbnail[i] = static_cast<uint8_t>(i * 13);
    Put("system_image", "description.info", WriteSaveDescription(d));
}

void BackLog()
{
    GWinBackLog log(0, 0, 0, 0);
    std::vector<uint8_t> block(BACK_LOG_BLOCK_SIZE, 0);
    log.SaveLog(block.data());
    Put("back_log", "empty.bin", block);
    for (int i = 0; i < 12; ++i) {
        MessageRecord m;
        m.lineCount = 1 + i % 5;
        for (int line = 0; line < m.lineCount; ++line)
            m.SetLine(line, ("Message " + std::to_string(i) + ", line " + std::to_string(line)).c_str());
        m.speaker = i % 3;
        std::memcpy(m.voice.data(), "VOICE\\VOICE001.voi", 19);
        log.AddMessage(m);
    }
    log.SaveLog(block.data());
    Put("back_log", "messages.bin", block);
}

void DisplayStates()
{
    ov::script::GScriptOutput out;
    ov::script::GScriptOutput::Services s;
    s.findTexture = [](const std::string&) { return 3; };
    s.releaseTexture = [](int) {};
    s.readFile = [](const std::string& name, std::vector<uint8_t>& data) { return LoadDataFile(name.c_str(), data); };
    out.SetServices(s);
    out.Init();
    std::vector<uint8_t> state(ov::script::DISPLAY_STATE_SIZE, 0);
    out.SaveDisplayState();
    out.CopyDisplayState(state.data());
    Put("display_state", "empty.bin", state);
    out.SetLayerRect(true, 0, 0, 0, -1, -1, 0x102030);
    out.SetLayerPicture(true, 1, "STORY\\HQ_DAWN", 0, 0, -1, -1, 1, 1);
    out.ShowCharacter(true, 2, "CHARA/ADJUTANT.CHR", 1);
    out.ShowCharacter(false, 3, "@CHARA/ADJUTANT.CHR", 0);
    out.MoveLayer(true, 2, 120, 40, 10);
    out.ZoomLayer(true, 1, 50, 10);
    out.SetLayerColor(true, 2, 200, 180, 160);
    for (uint32_t t = 0; t < 4; ++t)
        out.Update(t * 50);
    out.CompletePendingLoads();
    out.SaveDisplayState();
    out.CopyDisplayState(state.data());
    Put("display_state", "in_use.bin", state);
}

void SystemSave(const fs::path& folder)
{
    ShellSetProgramDir(folder.string());
    ShellCreateSaveFolder();
    for (int i = 0; i < SYSTEM_SAVE_DATA_SIZE; ++i)
        ShellSystemSaveData()[i] = static_cast<uint8_t>(i * 5 + 1);
    for (int i = 0; i < GAME_OPTIONS_SIZE; ++i)
        ShellGameOptions()[i] = static_cast<uint8_t>(i % 20);
    int result = 0;
    if (p_savedata_init_load(SAVE_MODE_SAVE, SAVE_KIND_SYSTEM))
        for (int i = 0; i < 100000 && (result = p_savedata_update()) == 0; ++i)
            usleep(100);
    p_savedata_end();
    std::ifstream in(folder / "SAVEDATA" / GetSystemSaveName(), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (result != SAVE_RESULT_DONE || bytes.empty()) {
        std::fprintf(stderr, "fuzz_seedgen: the system save failed (%d)\n", result);
        g_failed = true;
        return;
    }
    Put("system_save", "SYSTEM.SAV", bytes);
}

void PutU16(std::vector<uint8_t>& v, uint32_t x)
{
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}

void PutU32(std::vector<uint8_t>& v, uint32_t x)
{
    PutU16(v, x);
    PutU16(v, x >> 16);
}

// A 4 x 3 picture with alpha in each file form the decoders know.
void Images()
{
    constexpr int W = 4, H = 3;
    std::vector<uint8_t> rgba;
    for (int i = 0; i < W * H; ++i)
        for (int c = 0; c < 4; ++c)
            rgba.push_back(static_cast<uint8_t>(i * 20 + c * 60));
    const std::vector<uint8_t> png = HostEncodePngRgba(W, H, rgba.data());
    Put("image_decode", "tiny.png", png);
    Put("image_decode", "tiny_png.qva", WrapQva(W, H, png));

    // 32-bit BMP, bottom-up rows of B, G, R, A.
    std::vector<uint8_t> bmp = {'B', 'M'};
    PutU32(bmp, 54 + W * H * 4);
    PutU32(bmp, 0);
    PutU32(bmp, 54);
    PutU32(bmp, 40);
    PutU32(bmp, W);
    PutU32(bmp, H);
    PutU16(bmp, 1);
    PutU16(bmp, 32);
    for (int i = 0; i < 6; ++i)
        PutU32(bmp, 0);
    for (int y = H - 1; y >= 0; --y)
        for (int x = 0; x < W; ++x) {
            const uint8_t* p = &rgba[size_t(y * W + x) * 4];
            bmp.insert(bmp.end(), {p[2], p[1], p[0], p[3]});
        }
    Put("image_decode", "tiny.bmp", bmp);
    Put("image_decode", "tiny_bmp.qva", WrapQva(W, H, bmp));

    // TGA: one uncompressed 32-bit form and one run-length 24-bit form.
    auto tgaHeader = [&](uint8_t type, uint8_t bits) {
        std::vector<uint8_t> t = {0, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        PutU16(t, W);
        PutU16(t, H);
        t.push_back(bits);
        t.push_back(bits == 32 ? 0x28 : 0x20); // rows top-down
        return t;
    };
    std::vector<uint8_t> tga = tgaHeader(2, 32);
    for (int i = 0; i < W * H; ++i)
        tga.insert(tga.end(), {rgba[i * 4 + 2], rgba[i * 4 + 1], rgba[i * 4], rgba[i * 4 + 3]});
    Put("image_decode", "tiny.tga", tga);
    std::vector<uint8_t> rle = tgaHeader(10, 24);
    rle.insert(rle.end(), {0x80 | (W - 1), 10, 20, 30});  // one run of a row
    rle.push_back(static_cast<uint8_t>(W * (H - 1) - 1)); // then raw pixels
    for (int i = W; i < W * H; ++i)
        rle.insert(rle.end(), {rgba[i * 4 + 2], rgba[i * 4 + 1], rgba[i * 4]});
    Put("image_decode", "tiny_rle.tga", rle);
}

void Effects()
{
    const char* const texts[] = {kEffectSysRendDefault, kEffectSysRendDefaultSkin,
                                 kEffectSysRendDefaultSprite};
    const char* const names[] = {"default.fx", "default_skin.fx", "default_sprite.fx"};
    for (int i = 0; i < 3; ++i)
        Put("effect_text", names[i], std::vector<uint8_t>(texts[i], texts[i] + std::strlen(texts[i])));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seedgen OUT DATAROOT\n");
        return 2;
    }
    g_out = argv[1];
    SetModelDataRoot(argv[2]);

    Saves();
    for (const char* map : {"Map/MAP1.JQM", "Map/MAP2.JQM", "Map/MAP3.JQM", "Map/MAP3W.JQM"})
        PutDataFile("map_reader", map);
    for (const char* target : {"image_list", "texture_list"})
        PutDataFile(target, "IMAGE/UNIT.BIN");
    PutDataFile("text_table", "MES/SYS.DAT");
    for (const char* table :
         {"Chara/CHARA.DAT", "CHARA/SOLDIER.DAT", "CHARA/officer.dat", "CHARA/CHAR_TABLE.DAT",
          "DATA/SLG/SKILL.DAT", "DATA/SLG/RESEARCH.DAT", "DATA/INTER/DEVELOP.DAT",
          "DATA/INTER/SINARIO_INFO.DAT", "DATA/INTER/TRAINING_INFO.DAT", "DATA/INTER/INVEST.DAT"})
        PutDataFile("record_tables", table);
    Images();
    Effects();
    SystemImages();
    BackLog();
    DisplayStates();
    PutDataFile("movie_demux", "MOVIE/OPENING.MPG");

    char folder[] = "/tmp/ostrevan-seedgen-XXXXXX";
    if (!mkdtemp(folder)) {
        std::fprintf(stderr, "fuzz_seedgen: no temporary folder\n");
        return 1;
    }
    SystemSave(folder);
    std::error_code ec;
    fs::remove_all(folder, ec);
    return g_failed ? 1 : 0;
}
