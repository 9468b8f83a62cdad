// vmx: builds, inspects and packs 3D models.
//   vmx build SRC OUT            model source (see model_source.h) to a VMX2 1.8 file
//   vmx text FILE                a VMX2 file, pack or text model as model source
//   vmx gen NAME OUT             a demo texture (grass, camo, steel, checker, sand, sea,
//                                normal, ripple, hfog, sky, cloud, deep, puff, flash); TGA for OUT
//                                ending in ".tga", else PNG
//   vmx pack OUT.vpk MODEL FILE...  a model pack; entries are named by OUT's folder
//                                name and their file names ("DEMO3D/tank.vmx2")
//   vmx digest TEXT              the MD5 name digest of TEXT in hex
//   vmx dump FILE [--geometry]   one record per line of key value tokens
// FILE is read as the model manager reads it, by its extension, with FILE's
// folder as the data root. A refused file gives one line and exit status 1.
#include "model_dump.h"
#include "model_source.h"

#include "engine/core/cv_file_mgr.h"
#include "engine/core/data_file.h"
#include "engine/gfx/cv_hash.h"
#include "engine/gfx/cv_model.h"
#include "host/base/image_codec.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "tool_args.h"
#include "tool_file.h"

using namespace ov::core;
using namespace ov::gfx;
using namespace ov::host;

namespace {

bool ReadAll(const std::string& path, std::vector<uint8_t>& out, ToolEmpty empty = ToolEmpty::Refuse)
{
    return ToolReadFile("vmx", path, out, empty);
}

bool WriteAll(const std::string& path, const std::vector<uint8_t>& data)
{
    std::string temp = path + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

std::string Folder(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string Base(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int Fail(const std::string& line)
{
    std::fprintf(stderr, "vmx: %s\n", line.c_str());
    return 1;
}

int Build(const std::string& src, const std::string& out)
{
    std::vector<uint8_t> text;
    if (!ReadAll(src, text))
        return 1;
    CVModel model;
    std::string error = ReadModelSource(std::string(text.begin(), text.end()), &model);
    if (!error.empty())
        return Fail(src + ": " + error);
    return model.WriteVMX2(CVPath(out.c_str())) ? 0 : Fail("cannot write " + out);
}

int Text(const std::string& file)
{
    CVModel* model = LoadForTool(file, nullptr);
    if (!model)
        return 1;
    std::fputs(WriteModelSource(*model).c_str(), stdout);
    delete model;
    return 0;
}

// An uncompressed 32-bit top-down TGA of RGBA pixels.
std::vector<uint8_t> EncodeTga(int n, const std::vector<uint8_t>& rgba)
{
    std::vector<uint8_t> file(18 + rgba.size());
    file[2] = 2;
    file[12] = uint8_t(n & 0xFF), file[13] = uint8_t(n >> 8), file[14] = uint8_t(n & 0xFF), file[15] = uint8_t(n >> 8);
    file[16] = 32, file[17] = 8 | 0x20;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        file[18 + i] = rgba[i + 2], file[18 + i + 1] = rgba[i + 1];
        file[18 + i + 2] = rgba[i], file[18 + i + 3] = rgba[i + 3];
    }
    return file;
}

// Small procedural textures for the demo models, the battle backgrounds,
// water maps and particle sprites. An OUT ending in ".tga" (any case) is
// written as TGA, else as PNG.
int Gen(const std::string& name, const std::string& out)
{
    const int n = 64;
    std::vector<uint8_t> rgba(size_t(n) * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            uint8_t* p = &rgba[(size_t(y) * n + x) * 4];
            float wave = 0.5f + 0.25f * std::sin(x * 0.4f) + 0.25f * std::cos(y * 0.3f + x * 0.1f);
            // Distance from the centre, 0..1 at the edge's middle.
            const float dx = (x + 0.5f - n / 2.0f) / (n / 2.0f), dy = (y + 0.5f - n / 2.0f) / (n / 2.0f);
            const float d = std::sqrt(dx * dx + dy * dy);
            const float blob = d >= 1.0f ? 0.0f : (1.0f - d) * (1.0f - d);
            int r, g, b, a = 255;
            if (name == "grass") {
                int k = ((x * 7 + y * 13) ^ (x * y)) & 15;
                r = 60 + k, g = 120 + 4 * k, b = 40 + k;
            } else if (name == "camo") {
                bool dark = wave > 0.55f;
                r = dark ? 70 : 120, g = dark ? 90 : 130, b = dark ? 50 : 80;
            } else if (name == "steel") {
                int k = int(40 * wave);
                r = 130 + k, g = 135 + k, b = 140 + k;
            } else if (name == "checker") {
                bool on = ((x / 8) + (y / 8)) & 1;
                r = on ? 230 : 60, g = on ? 200 : 60, b = on ? 60 : 200;
            } else if (name == "sand") {
                int k = ((x * 5 + y * 11) ^ (x + y * 3)) & 15;
                r = 170 + k, g = 150 + k, b = 100 + k;
            } else if (name == "sea") {
                int k = int(50 * wave);
                r = 20 + k / 3, g = 70 + k / 2, b = 120 + k;
            } else if (name == "normal" || name == "ripple") {
                // A rippled water normal map that tiles: the slopes along x
                // and z in red and green, up in blue; "ripple" is finer.
                const float t = 6.2831853f / float(n);
                const int f = name == "ripple" ? 3 : 1;
                const float nx = 0.3f * std::sin(t * float(f * (2 * x + y)));
                const float nz = 0.3f * std::cos(t * float(f * (x - 3 * y)));
                r = int(128 + 127 * nx), g = int(128 + 127 * nz), b = 230;
            } else if (name == "hfog") {
                r = g = b = 255 - y * 4;
            } else if (name == "sky") {
                r = 90 + y, g = 140 + y, b = 230;
            } else if (name == "cloud") {
                int k = int(60 * wave);
                r = g = 140 + k, b = 150 + k;
            } else if (name == "deep") {
                r = 10, g = 40 + y / 2, b = 70 + y;
            } else if (name == "puff") {
                r = g = b = 255, a = int(255 * blob);
            } else if (name == "flash") {
                r = 255, g = int(200 + 55 * blob), b = int(80 + 160 * blob), a = int(255 * std::min(1.0f, 1.5f * blob));
            } else {
                return Fail("unknown texture " + name +
                            " (grass, camo, steel, checker, sand, sea, normal, ripple, hfog, sky, cloud, deep, puff, flash)");
            }
            p[0] = uint8_t(r), p[1] = uint8_t(g), p[2] = uint8_t(b), p[3] = uint8_t(a);
        }
    std::string lower = out;
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    const bool tga = lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".tga") == 0;
    return WriteAll(out, tga ? EncodeTga(n, rgba) : HostEncodePngRgba(n, n, rgba.data())) ? 0
                                                                                         : Fail("cannot write " + out);
}

int Pack(const std::string& out, const std::vector<std::string>& files)
{
    std::string folder = Base(Folder(out));
    if (folder == ".")
        folder.clear();
    std::vector<uint8_t> pack = {'K', 'O', 'V', 'A', 'P', 'A', 'C', 'K'};
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            pack.push_back(uint8_t(v >> (8 * i)));
    };
    u32(uint32_t(files.size()));
    for (const std::string& f : files) {
        std::vector<uint8_t> data;
        if (!ReadAll(f, data, ToolEmpty::Accept))
            return 1;
        std::string name = (folder.empty() ? "" : folder + "/") + Base(f);
        if (name.size() > 254)
            return Fail("entry name too long: " + name);
        u32(uint32_t(data.size()));
        size_t at = pack.size();
        pack.resize(at + 255, 0);
        std::memcpy(&pack[at], name.data(), name.size());
        pack.insert(pack.end(), data.begin(), data.end());
    }
    return WriteAll(out, pack) ? 0 : Fail("cannot write " + out);
}

int Digest(const char* text)
{
    uint8_t d[16];
    ComputeStringDigest(text, d);
    for (uint8_t b : d)
        std::printf("%02x", b);
    std::printf("\n");
    return 0;
}

constexpr char kToolUsage[] = "usage: vmx build SRC OUT | text FILE | gen NAME OUT | pack OUT.vpk MODEL FILE... |\n"
                               "       digest TEXT | dump FILE [--geometry]\n";

int Usage()
{
    return ToolUsageError(kToolUsage);
}

} // namespace

int main(int argc, char** argv)
{
    if (ToolAsksHelp(argc, argv))
        return ToolShowHelp(kToolUsage);
    if (argc < 2)
        return Usage();
    std::string cmd = argv[1];
    if (cmd == "build" && argc == 4)
        return Build(argv[2], argv[3]);
    if (cmd == "text" && argc == 3)
        return Text(argv[2]);
    if (cmd == "gen" && argc == 4)
        return Gen(argv[2], argv[3]);
    if (cmd == "pack" && argc >= 4)
        return Pack(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    if (cmd == "digest" && argc == 3)
        return Digest(argv[2]);
    if (cmd == "dump" && (argc == 3 || (argc == 4 && std::strcmp(argv[3], "--geometry") == 0)))
        return Dump(argv[2], argc == 4);
    return Usage();
}
