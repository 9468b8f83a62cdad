// The dump: one record per line, a record name followed by key value tokens.
#include "model_dump.h"

#include "engine/core/cv_file_mgr.h"
#include "engine/core/data_file.h"
#include "engine/gfx/cv_material.h"
#include "engine/gfx/cv_model.h"
#include "engine/gfx/cv_shader_mgr.h"
#include "engine/gfx/cv_texture.h"
#include "host/base/le_bytes.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include "tool_file.h"

using namespace ov::core;
using namespace ov::gfx;

namespace {

// Loads one model file through the reader that its extension selects and prints the result as text
// records. LoadForTool reads the file's bytes, points the engine's file roots at its folder, then
// has a CVModel read the file by its bare name. Dump prints pack entries, header, animations,
// materials, effects and then nodes, with each node's keys and shapes under it. The two share
// g_bytes, which LoadForTool refills and Dump reads for the header, so the load has to come first.
// Materials and effects are taken from the global managers, not from the model.
std::vector<uint8_t> g_bytes; // the model's VMX2 bytes, for the header record

using ov::LoadU32;

// The entries of a pack image (as far as they are whole).
std::vector<PackEntryInfo> ListPack(const std::vector<uint8_t>& b, std::vector<uint8_t>* first)
{
    // A pack is 8 tag bytes, a 4-byte count at offset 8 and, from 12 on, one record per entry: 4
    // bytes of size, 255 of name, then the data. An image that is too short or has another tag
    // gives an empty list and leaves `first` as it was.
    std::vector<PackEntryInfo> out;
    if (b.size() < 12 || std::memcmp(b.data(), "KOVAPACK", 8) != 0)
        return out;
    uint32_t n = LoadU32(&b[8]);
    size_t pos = 12;
    // The stored count is only an upper limit: the loop also ends when fewer than 4 + 255 = 259
    // bytes remain. pos never passes the end of b, so the unsigned subtraction cannot wrap.
    for (uint32_t i = 0; i < n && b.size() - pos >= 259; ++i) {
        uint32_t size = LoadU32(&b[pos]);
        const char* name = reinterpret_cast<const char*>(&b[pos + 4]);
        pos += 259;
        // Comparing with the bytes that remain avoids a sum that could overflow. With 100 bytes
        // left, a size of 101 ends the list and that entry is not reported.
        if (size > b.size() - pos)
            break;
        // The header record describes the first entry, so only that entry's data is copied out.
        if (i == 0 && first)
            first->assign(b.begin() + long(pos), b.begin() + long(pos + size));
        // A name that fills all 255 bytes has no terminating zero, hence the bounded length.
        out.push_back({std::string(name, strnlen(name, 255)), size});
        pos += size;
    }
    return out;
}

// The attribute makes the compiler check the arguments of each call against its format string.
void P(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void P(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    std::vprintf(fmt, ap);
    va_end(ap);
}

} // namespace

// The caller owns the returned model and deletes it, as Dump does. `entries` may be null and is
// written only for a pack.
CVModel* LoadForTool(const std::string& file, std::vector<PackEntryInfo>* entries)
{
    size_t slash = file.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : file.substr(0, slash);
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    CVPath path(name.c_str());
    // Zero means that no reader applies, 'p' selects the pack reader and 'b' the binary one; any
    // other value falls through to LoadText below.
    char reader = CVModelMgr::ReaderFor(path);
    if (!reader) {
        std::fprintf(stderr, "vmx: %s: no reader for this extension (vpk, VPK, vmx2, VMX2, vmx, VMX)\n",
                     file.c_str());
        return nullptr;
    }
    // This read uses the path as given and does not depend on the roots set below. Its bytes serve
    // only the pack list and the header record; the model does its own reading.
    std::vector<uint8_t> bytes;
    if (!ToolReadFile("vmx", file, bytes))
        return nullptr;
    // The engine's file manager and the data files both read from FILE's folder.
    CVFileMgr::GetInstance().SetRootPath((folder + "/").c_str());
    SetDataRoot(folder.c_str());
    // A text model leaves this empty, which makes Dump print the short header record.
    g_bytes.clear();
    if (reader == 'p') {
        std::vector<PackEntryInfo> list = ListPack(bytes, &g_bytes);
        if (entries)
            *entries = list;
    } else if (reader == 'b') {
        g_bytes = bytes;
    }
    auto* model = new CVModel(0);
    model->path = path;
    // `path` holds only the file name, so the roots must already point at the folder when a reader
    // runs.
    int ok = reader == 'p'   ? model->LoadPack(path, 1)
             : reader == 'b' ? model->LoadVMX2(path, 1)
                             : model->LoadText(path);
    if (!ok) {
        std::fprintf(stderr, "vmx: %s: refused (see the line above)\n", file.c_str());
        delete model;
        return nullptr;
    }
    return model;
}

// Returns 1 when the load fails, with the message already printed by LoadForTool, else 0. Records
// refer to each other by index, and a parent, effect or material that is not set prints as -1.
int Dump(const std::string& file, bool geometry)
{
    std::vector<PackEntryInfo> entries;
    CVModel* model = LoadForTool(file, &entries);
    if (!model)
        return 1;
    for (const auto& e : entries)
        P("entry name \"%s\" size %u\n", e.name.c_str(), e.size);
    // The last count starts at byte 18, so the record needs 18 + 4 = 22 bytes. The version joins
    // two signed bytes: 1 and 8 print as 108.
    if (g_bytes.size() >= 22)
        P("header tag %.4s version %d materials %u effects %u nodes %u animations %u\n",
          reinterpret_cast<const char*>(g_bytes.data()), int(int8_t(g_bytes[4])) * 100 + int8_t(g_bytes[5]),
          LoadU32(&g_bytes[6]), LoadU32(&g_bytes[10]), LoadU32(&g_bytes[14]), LoadU32(&g_bytes[18]));
    else
        P("header text name \"%s\" nodes %d\n", model->name.GetString(), model->nodes.GetCount());
    int i = 0;
    for (CVListBase* e = model->animations.GetFirst(); e; e = e->GetNext(), ++i) {
        auto* a = static_cast<CVAnimInfo*>(e);
        P("animation index %d name \"%s\" layer %d length %d marks %d %d %d %d offset %g %g %g turn %g %g "
          "%g\n",
          i, a->name.GetString(), a->GetKind(), a->length, a->marks[0], a->marks[1], a->marks[2], a->marks[3],
          double(a->rootOffsetA.x), double(a->rootOffsetA.y), double(a->rootOffsetA.z),
          double(a->rootOffsetB.x), double(a->rootOffsetB.y), double(a->rootOffsetB.z));
    }
    i = 0;
    // This walks the manager's whole list, so a material that no shape uses is printed too.
    for (CVMaterial* m = CVMaterialMgr::GetInstance().GetFirst(); m;
         m = static_cast<CVMaterial*>(m->GetNext()), ++i) {
        P("material index %d name \"%s\" diffuse %g %g %g %g emissive %g %g %g %g power %g", i,
          m->name.GetString(), double(m->diffuse.r), double(m->diffuse.g), double(m->diffuse.b),
          double(m->diffuse.a), double(m->emissive.r), double(m->emissive.g), double(m->emissive.b),
          double(m->emissive.a), double(m->power));
        for (int s = 0; s < 4; ++s) {
            CVTexture* t = m->textures[s];
            if (!t)
                continue;
            // A texture is found when it has a size under the data root or when its path equals a
            // pack entry's name exactly, folder part included.
            bool found = GetDataFileSize(t->GetPath().GetString()) >= 0;
            for (const auto& e : entries)
                found = found || e.name == t->GetPath().GetString();
            P(" texture%d \"%s\" %s", s, t->GetPath().GetString(), found ? "found" : "missing");
        }
        P("\n");
    }
    CVShaderMgr& shaders = CVShaderMgr::GetInstance();
    for (int k = 0; k < shaders.GetCount(); ++k)
        P("effect index %d name \"%s\"\n", k, shaders.GetAt(k)->GetName());
    i = 0;
    for (CVNode* n = model->GetFirstNode(); n; n = static_cast<CVNode*>(n->GetNext()), ++i) {
        const CVBox& b = n->box;
        P("node index %d name \"%s\" flags 0x%" PRIx32
          " group %d parent %d pivot %g %g %g box %g %g %g %g %g %g "
          "radius %g anims %d shapes %d bones %d\n",
          i, n->name.GetString(), n->flags.GetWord(), n->GetKind(), n->parent ? n->parent->GetIndex(-1) : -1,
          double(n->pivot.x), double(n->pivot.y), double(n->pivot.z), double(b.minX), double(b.maxX),
          double(b.minY), double(b.maxY), double(b.minZ), double(b.maxZ), double(n->radius),
          n->nodeAnims.GetCount(), n->shapes.GetCount(), n->bones.GetCount());
        // Key lines carry both the node index and this track index, so each can be read without
        // the lines around it.
        int a = 0;
        for (CVListBase* e = n->nodeAnims.GetFirst(); e; e = e->GetNext(), ++a) {
            auto* na = static_cast<CVNodeAnim*>(e);
            for (CVCurveElement* k = na->position.GetFirstKey(); k; k = CVCurve::NextKey(k)) {
                const CVVector3& v = static_cast<CVCurveElementVector*>(k)->value;
                P("key node %d anim %d pos %g %g %g %g\n", i, a, double(k->time), double(v.x), double(v.y),
                  double(v.z));
            }
            for (CVCurveElement* k = na->rotation.GetFirstKey(); k; k = CVCurve::NextKey(k)) {
                const CVQuaternion& q = static_cast<CVCurveElementQuat*>(k)->value;
                P("key node %d anim %d rot %g %g %g %g %g\n", i, a, double(k->time), double(q.w), double(q.x),
                  double(q.y), double(q.z));
            }
            for (CVCurveElement* k = na->scale.GetFirstKey(); k; k = CVCurve::NextKey(k)) {
                const CVVector3& v = static_cast<CVCurveElementVector*>(k)->value;
                P("key node %d anim %d scale %g %g %g %g\n", i, a, double(k->time), double(v.x), double(v.y),
                  double(v.z));
            }
        }
        int s = 0;
        for (CVShape* sh = n->GetFirstShape(); sh; sh = static_cast<CVShape*>(sh->GetNext()), ++s) {
            const CVVBuffer& vb = sh->vbuffer;
            P("shape node %d index %d flags 0x%" PRIx32
              " effect %d material %d vertices %d indices %d draw %d\n",
              i, s, sh->flags.GetWord(), sh->effect ? shaders.IndexOf(sh->effect) : -1,
              sh->material ? sh->material->GetIndex(-1) : -1, vb.GetSourceVertexCount(),
              vb.GetSourceIndexCount(), vb.GetDrawVertexCount());
            // The continue still runs the loop's step, so sh and s advance when geometry is left
            // out.
            if (!geometry)
                continue;
            bool skinned = sh->flags.GetBit(SHAPE_BIT_SKINNED);
            for (int v = 0; v < vb.GetSourceVertexCount(); ++v) {
                CVVector3 p = sh->GetVertexPosition(v, skinned);
                P("vertex node %d shape %d index %d pos %g %g %g\n", i, s, v, double(p.x), double(p.y),
                  double(p.z));
            }
            const uint8_t* idx = vb.GetSourceIndexData();
            // Only whole triples are printed: 7 indices give two triangles and the seventh is
            // dropped.
            for (int t = 0; t + 2 < vb.GetSourceIndexCount(); t += 3) {
                uint16_t w[3];
                // The 16-bit indices sit in a byte buffer; copying them avoids a misaligned read.
                std::memcpy(w, idx + size_t(t) * 2, 6);
                P("tri node %d shape %d %u %u %u\n", i, s, w[0], w[1], w[2]);
            }
        }
    }
    delete model;
    return 0;
}
