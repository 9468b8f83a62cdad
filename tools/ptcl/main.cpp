// ptcl: particle files from the command line.
//   ptcl dump FILE                 definitions and emitters as loaded (key value, %g)
//   ptcl run FILE EMITTER N        one active instance at the origin, dt 1, N frames:
//                                  per frame the particles emitted and alive
//   ptcl sheet OUT.png             the demo's 4 x 4 numbered sprite sheet
#include "engine/core/c_rand.h"
#include "engine/core/cv_file_mgr.h"
#include "engine/gfx/cv_actor.h"
#include "engine/gfx/cv_particle.h"
#include "engine/gfx/cv_texture.h"
#include "host/base/image_codec.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "tool_args.h"
#include "tool_file.h"

using namespace ov::core;
using namespace ov::gfx;
using namespace ov::host;

namespace {

// The file's folder becomes the engine's file root; returns the file name.
std::string UseFolderOf(const std::string& file)
{
    // The slash stays on the folder part: "fx/fire.bin" sets the root to "fx/" and returns
    // "fire.bin", while a bare "fire.bin" sets the root to "./" and comes back unchanged. The
    // engine's root is global state, so a later load must use a name relative to this folder.
    size_t slash = file.find_last_of('/');
    std::string folder = slash == std::string::npos ? "./" : file.substr(0, slash + 1);
    CVFileMgr::GetInstance().SetRootPath(folder.c_str());
    return slash == std::string::npos ? file : file.substr(slash + 1);
}

// Walks the manager's two intrusive lists in list order, numbering each from 0. The lists hand out
// base nodes, so the casts rely on one list holding particles and the other emitters. An emitter
// names its particle rather than giving its index; a missing particle or texture prints as an
// empty value after its key, so the set of keys is the same for each definition.
void Dump(const CVParticleMgr& mgr)
{
    int i = 0;
    for (CVListBase* e = mgr.particles.GetFirst(); e; e = e->GetNext(), ++i) {
        auto* p = static_cast<CVParticle*>(e);
        std::printf("particle %d\n name %s\n accel %g %g %g\n drag %g\n spin_mode %d\n spin %g %g %g\n", i,
                    p->name.GetString(), p->accel.x, p->accel.y, p->accel.z, p->drag, p->spinMode,
                    p->spinSpeed.x, p->spinSpeed.y, p->spinSpeed.z);
        std::printf(" size %g\n size_speed %g\n alpha %g\n alpha_time %d %d %d\n alpha_speed %g %g %g\n",
                    p->size, p->sizeSpeed, p->alpha, p->alphaTime[0], p->alphaTime[1], p->alphaTime[2],
                    p->alphaSpeed[0], p->alphaSpeed[1], p->alphaSpeed[2]);
        std::printf(
            " frame_count %g\n frame_speed %g\n uv %g %g %g %g\n cells %d %d\n span %g\n color %g %g %g %g\n",
            p->frameCount, p->frameSpeed, p->uMin, p->vMin, p->uMax, p->vMax, p->cellColumns, p->cellRows,
            p->span, p->color.r, p->color.g, p->color.b, p->color.a);
        std::printf(" additive %d\n fast %d\n texture %s\n", p->flags.GetBit(PARTICLE_BIT_ADDITIVE),
                    p->flags.GetBit(PARTICLE_BIT_FAST), p->texture ? p->texture->GetPath().GetString() : "");
    }
    i = 0;
    for (CVListBase* e = mgr.emitters.GetFirst(); e; e = e->GetNext(), ++i) {
        auto* m = static_cast<CVParticleEmitter*>(e);
        std::printf("emitter %d\n name %s\n particle %s\n life %g\n spawn_mode %d\n density %g\n", i,
                    m->name.GetString(), m->particle ? m->particle->name.GetString() : "", m->life,
                    m->spawnMode, m->density);
        std::printf(" area %g %g %g %g %g %g\n velocity %g %g %g\n speed %g %g\n spread %g\n limit %d\n",
                    m->area.minX, m->area.maxX, m->area.minY, m->area.maxY, m->area.minZ, m->area.maxZ,
                    m->velocity.x, m->velocity.y, m->velocity.z, m->speedMin, m->speedMax, m->spread,
                    m->limit);
    }
}

// Spawns one instance of the named emitter and steps it frame by frame, printing one line a frame.
// It returns 1 when the emitter is unknown or Spawn gives no chip; a frame count of zero or less
// prints nothing and returns 0.
int Run(CVParticleMgr& mgr, const char* name, int frames)
{
    CVParticleEmitter* e = mgr.FindEmitter(name);
    if (!e) {
        std::fprintf(stderr, "ptcl: no emitter %s\n", name);
        return 1;
    }
    CVEmitterSpawn s;
    s.active = 1;
    CVParticleEmitterChip* chip = e->Spawn(s);
    if (!chip) {
        std::fprintf(stderr, "ptcl: emitter %s has no definition\n", name);
        return 1;
    }
    // The manager's update in two halves, so the emissions can be counted
    // before any particle dies.
    for (int f = 1; f <= frames; ++f) {
        // The count is taken before and after the emitters' half only, so the difference is this
        // frame's births: 5 before and 8 after prints "emitted 3".
        int before = chip->liveCount;
        for (CVListBase* m = mgr.emitters.GetFirst(); m; m = m->GetNext())
            static_cast<CVParticleEmitter*>(m)->UpdateChips();
        int emitted = chip->liveCount - before;
        int live = 0;
        // Particles born in this frame are already in the lists and get their first update here.
        // Counting after each definition's update leaves out those it removed, and the sum covers
        // the particles of all definitions, not just those of the named emitter.
        for (CVListBase* p = mgr.particles.GetFirst(); p; p = p->GetNext()) {
            static_cast<CVParticle*>(p)->UpdateChips();
            live += static_cast<CVParticle*>(p)->chips.GetCount();
        }
        std::printf("frame %d emitted %d live %d\n", f, emitted, live);
    }
    return 0;
}

// 3 x 5 digit glyphs, one row per 3 bits.
const uint8_t kDigits[10][5] = {{7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7},
                                {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1},
                                {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};

// Draws a 128 x 128 RGBA sheet of sixteen cells numbered 0 to 15, left to right and then down, and
// writes it as a PNG. Returns 0 on success and 1 when the file cannot be written.
int Sheet(const char* out)
{
    const int cell = 32, size = cell * 4;
    std::vector<uint8_t> rgba(size_t(size) * size * 4);
    for (int n = 0; n < 16; ++n) {
        // Cell 6 is column 2 of row 1, so its top left pixel is at 64, 32.
        int cx = (n % 4) * cell, cy = (n / 4) * cell;
        // The remainder keeps each channel between 60 and 249, so a fill never reaches the white
        // of the edge and digits. Cell 1 gets 113, 157, 91.
        uint8_t r = uint8_t(60 + (n * 53) % 190), g = uint8_t(60 + (n * 97) % 190),
                b = uint8_t(60 + (n * 31) % 190);
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x) {
                uint8_t* p = &rgba[(size_t(cy + y) * size + cx + x) * 4];
                bool edge = x == 0 || y == 0 || x == cell - 1 || y == cell - 1;
                p[0] = edge ? 255 : r, p[1] = edge ? 255 : g, p[2] = edge ? 255 : b, p[3] = 255;
            }
        // The number in white, each glyph pixel 3 x 3, two digits from x 4.
        const std::string text = std::to_string(n);
        for (size_t d = 0; d < text.size(); ++d)
            for (int gy = 0; gy < 5; ++gy)
                for (int gx = 0; gx < 3; ++gx) {
                    // Bit 2 is the leftmost column: a row value of 6 (binary 110) lights the left
                    // and middle columns and leaves the right one to the fill.
                    if (!((kDigits[text[d] - '0'][gy] >> (2 - gx)) & 1))
                        continue;
                    for (int py = 0; py < 3; ++py)
                        for (int px = 0; px < 3; ++px) {
                            // A glyph is 9 pixels wide and the step is 12, which leaves a 3-pixel
                            // gap. The second digit covers x 16 to 24 and the rows run from 8 to
                            // 22, so both digits stay inside the 32-pixel cell.
                            int x = cx + 4 + int(d) * 12 + gx * 3 + px, y = cy + 8 + gy * 3 + py;
                            uint8_t* p = &rgba[(size_t(y) * size + x) * 4];
                            p[0] = p[1] = p[2] = 255;
                        }
                }
    }
    std::vector<uint8_t> png = HostEncodePngRgba(size, size, rgba.data());
    FILE* f = std::fopen(out, "wb");
    if (!f || std::fwrite(png.data(), 1, png.size(), f) != png.size()) {
        std::fprintf(stderr, "ptcl: cannot write %s\n", out);
        if (f)
            std::fclose(f);
        return 1;
    }
    // Buffered bytes may reach the disk only at the close, so its result decides the exit code
    // too.
    return std::fclose(f) == 0 ? 0 : 1;
}

} // namespace

constexpr char kToolUsage[] = "usage: ptcl dump FILE | run FILE EMITTER N | sheet OUT.png\n";

int main(int argc, char** argv)
{
    if (ToolAsksHelp(argc, argv))
        return ToolShowHelp(kToolUsage);
    const std::string cmd = argc > 1 ? argv[1] : "";
    if (cmd == "sheet" && argc == 3)
        return Sheet(argv[2]);
    if ((cmd == "dump" && argc == 3) || (cmd == "run" && argc == 5)) {
        const CVFrameClock fixed{1.0f, 60.0f, 24.0f};
        // The override takes a pointer to a local, so the clock must outlive the work below and be
        // unset before this block ends.
        SetFrameClockOverride(&fixed);
        // A fixed seed makes the random draws the same from run to run, so two outputs can be
        // compared.
        ov::core::CSrand(1);
        std::string whole;
        // The text read here is not used again; the read lets an unreadable path fail before the
        // engine's file root is changed.
        if (!ToolReadFile("ptcl", argv[2], whole))
            return 1;
        CVParticleMgr& mgr = CVParticleMgr::GetInstance();
        std::string name = UseFolderOf(argv[2]);
        if (!mgr.Load(name.c_str())) {
            std::fprintf(stderr, "ptcl: cannot read %s\n", argv[2]);
            return 1;
        }
        // A load can succeed and still leave both lists empty; that counts as an error, so that a
        // dump does not print nothing and exit 0.
        if (!mgr.particles.GetFirst() && !mgr.emitters.GetFirst()) {
            std::fprintf(stderr, "ptcl: %s: no particle or emitter definition\n", argv[2]);
            mgr.ReleaseAll();
            return 1;
        }
        int rc = 0;
        if (cmd == "dump")
            Dump(mgr);
        else
            rc = Run(mgr, argv[3], std::atoi(argv[4]));
        // Run's failure is kept in rc so that the release steps happen either way. The particles
        // go before the textures because they hold pointers to them.
        mgr.ReleaseAll();
        CVTextureMgr::GetInstance().ReleaseGroup(-1);
        SetFrameClockOverride(nullptr);
        return rc;
    }
    return ToolUsageError(kToolUsage);
}
