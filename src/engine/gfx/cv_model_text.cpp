// Text model documents: a static model described by keys of a parameter
// document (parts made of clusters that cut ranges out of the part's vertex
// and triangle lists). Keys are looked up in document order from a moving
// search position, so a document lists them material by material and part by
// part. Counts are checked against the document before anything is created.
#include "engine/core/cv_script.h"
#include "engine/core/data_file.h"
#include "engine/gfx/cv_material.h"
#include "engine/gfx/cv_model.h"
#include "engine/gfx/cv_texture.h"
#include "host/base/log.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace ov::core;

namespace ov::gfx {

namespace {

// Turns a parameter document into nodes, shapes and materials. LoadText reads the document as text
// or binary; ReadText then checks its counts, creates the materials in the shared manager, builds
// one node per part with a shape for each usable cluster, and links the nodes at the end. A Seeker
// carries the search position through this, so the order of the lookups must follow the order of
// the keys in the document. Missing keys read as 0 or empty text. The limit of 65536 matches
// 16-bit indices, which reach 0 to 65535.
constexpr int MAX_TEXT_VERTICES = 65536;

// The ordered lookup: searches forward from the position (included) and
// moves there; a miss empties the position, so the next lookup starts over.
struct Seeker
{
    const CVScript& doc;
    CVScriptElement* pos;

    CVScriptElement* Find(const std::string& key)
    {
        pos = doc.FindElementFrom(key.c_str(), pos);
        return pos;
    }
    static float Num(const CVScriptElement* e, int i) { return e ? e->GetFloat(i, 0.0f) : 0.0f; }
    static const char* Text(const CVScriptElement* e)
    {
        const char* t = e ? e->GetString(0) : nullptr;
        return t ? t : "";
    }
};

// A count from the document: negative reads 0.
int Count(float v)
{
    // Converting a float beyond the range of int is undefined in C++, so large values are capped
    // before the cast; 2.7 gives 2.
    return !(v >= 0.0f) ? 0 : v > 1.0e9f ? 1000000000 : static_cast<int>(v); // NaN counts 0
}

// A number of the file as an int: within +-1e9 (the sum or difference of two
// stays an int), NaN as 0.
int ToInt(float v)
{
    return std::isnan(v) ? 0 : v < -1.0e9f ? -1000000000 : v > 1.0e9f ? 1000000000 : static_cast<int>(v);
}

std::string Key(const char* fmt, int a, int b = 0)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, a, b);
    return buf;
}

int CountElements(const CVScript& doc, const std::string& key)
{
    int n = 0;
    for (CVScriptElement* e = doc.GetFirstElement(); e; e = CVScript::NextElement(e))
        if (key == e->GetName())
            ++n;
    return n;
}

// Counts beyond the document's elements, or vertex and index counts past
// 65536, refuse the document.
const char* CheckCounts(const CVScript& doc)
{
    int elements = doc.GetElementCount();
    int parts = Count(doc.GetFloat("Object/part_num", 0, 0.0f));
    int materials = Count(doc.GetFloat("Object/material_num", 0, 0.0f));
    // Tested before any loop uses these counts, so a huge number in a small document cannot drive
    // the creation loops.
    if (parts > elements || materials > elements)
        return "part or material count beyond the document";
    // A cluster's vertex or index range can hold no more than the document's
    // elements give (one vertex, or one triangle, per element).
    auto endsWith = [](const char* name, const char* tail) {
        size_t n = std::strlen(name), t = std::strlen(tail);
        return n >= t && std::strcmp(name + n - t, tail) == 0;
    };
    for (CVScriptElement* e = doc.GetFirstElement(); e; e = CVScript::NextElement(e)) {
        if (std::strncmp(e->GetName(), "Object/Part#", 12) != 0 || !std::strstr(e->GetName(), "/Cluster#"))
            continue;
        if (endsWith(e->GetName(), "/vertex") && Count(e->GetFloat(1, 0.0f)) > elements)
            return "cluster vertex count beyond the document";
        // Widened to 64 bits because three times the element count may not fit an int. With 100
        // elements, 300 indices pass and 301 do not.
        if (endsWith(e->GetName(), "/index") && int64_t(Count(e->GetFloat(1, 0.0f))) > 3 * int64_t(elements))
            return "cluster index count beyond the document";
    }
    // Summed over all parts, so several parts cannot each claim the full number.
    int64_t clusters = 0;
    for (int p = 0; p < parts; ++p) {
        const std::string base = Key("Object/Part#%d/", p);
        clusters += Count(doc.GetFloat((base + "cluster_num").c_str(), 0, 0.0f));
        if (clusters > elements)
            return "cluster count beyond the document";
        int verts = CountElements(doc, base + "Vertex/vert");
        int tris = CountElements(doc, base + "Index/list");
        // 21845 triangles make 65535 indices and pass; 21846 make 65538 and are refused.
        if (verts > MAX_TEXT_VERTICES || tris * 3 > MAX_TEXT_VERTICES)
            return "more than 65536 vertices or indices in a part";
    }
    return nullptr;
}

} // namespace

int CVModel::LoadText(CVPath file)
{
    path = file;
    CVScript doc;
    int loaded = 0;
    if (std::strcmp(file.GetExtension().GetString(), "txt") == 0) {
        loaded = doc.LoadText(file.GetString());
    } else {
        // Binary documents are read from disk under the data root, never from packs.
        std::string disk;
        loaded = ResolveDiskPath(file.GetString(), disk) ? doc.ReadBinary(disk.c_str()) : 0;
    }
    if (!loaded) {
        OV_LOG_WARN("gfx", "VModel: text model %s cannot be loaded", file.GetString());
        return 0;
    }
    return ReadText(doc, file);
}

int CVModel::ReadText(const CVScript& doc, const CVPath& docPath)
{
    nodes.RemoveAll(-1);
    // A missing version reads 0, and such a document counts as loaded: the result is 1 with no
    // nodes.
    if (doc.GetFloat("Header/version", 0, 0.0f) < 1.0f)
        return 1;
    if (const char* why = CheckCounts(doc)) {
        OV_LOG_WARN("gfx", "VModel: text model %s refused: %s", docPath.GetString(), why);
        return 0;
    }
    CVMaterialMgr& mats = CVMaterialMgr::GetInstance();
    CVTextureMgr& textures = CVTextureMgr::GetInstance();
    // Remembers where this document's materials begin, because the manager's list also holds those
    // of other models. Null means the list was empty.
    CVMaterial* before = mats.GetLast();
    const char* modelName = doc.GetString("Object/name", 0);
    name = modelName && *modelName ? modelName : docPath.GetFileName().GetString();
    int parts = Count(doc.GetFloat("Object/part_num", 0, 0.0f));
    int materials = Count(doc.GetFloat("Object/material_num", 0, 0.0f));

    Seeker s{doc, doc.GetFirstElement()};
    auto colour = [&](CVColor& c, const std::string& key) {
        CVScriptElement* e = s.Find(key);
        c.Set(Seeker::Num(e, 0), Seeker::Num(e, 1), Seeker::Num(e, 2), Seeker::Num(e, 3));
    };
    for (int m = 0; m < materials; ++m) {
        CVMaterial* mat = mats.Create();
        const std::string base = Key("Object/Material#%d/", m);
        const char* tex = Seeker::Text(s.Find(base + "tex_path"));
        if (std::strcmp(tex, "NONE") != 0 && *tex) {
            CVPath texPath = CVPath(tex).ResolveRelative(docPath);
            CVTexture* t = textures.FindByPath(texPath.GetString());
            mat->textures[0] = t ? t : textures.Load(texPath, 1, 0);
        }
        colour(mat->diffuse, base + "diffuse");
        colour(mat->ambient, base + "ambient");
        colour(mat->specular, base + "specular");
        colour(mat->emissive, base + "emissive");
        mat->power = Seeker::Num(s.Find(base + "spec_pow"), 0);
    }
    auto materialAt = [&](int m) -> CVMaterial* {
        if (m < 0 || m >= materials)
            return nullptr;
        // Counts from the first material added above. With five older ones in the list, index 2
        // gives the eighth.
        CVListBase* e = before ? before->GetNext() : mats.GetFirst();
        for (int i = 0; e && i < m; ++i)
            e = e->GetNext();
        return static_cast<CVMaterial*>(e);
    };

    for (int p = 0; p < parts; ++p) {
        auto* node = new CVNode;
        node->owner = this;
        const std::string base = Key("Object/Part#%d/", p);
        const char* label = Seeker::Text(s.Find(base + "label"));
        node->name = *label ? label : Key("part #%d", p).c_str();
        // Built from the part number, not the label, because parentDigest below is made from a
        // number in the same form. Parent 2 matches part #2; -1 matches no part.
        node->digest = Key("part #%d", p).c_str();
        // The flag works against its name: 1 hides the part, while another value or a missing key
        // draws it. Clusters below follow the same rule.
        node->flags.SetBit(NODE_BIT_DRAWN, Seeker::Num(s.Find(base + "visible_flg"), 0) != 1.0f);
        float coll = Seeker::Num(s.Find(base + "coll_type"), 0);
        node->flags.SetBit(1, coll > 0.0f).SetBit(2, coll > 1.0f);
        CVScriptElement* e = s.Find(base + "pos");
        CVVector3 pos(Seeker::Num(e, 0), Seeker::Num(e, 1), Seeker::Num(e, 2));
        e = s.Find(base + "angle");
        node->local = MakeRotationX(Seeker::Num(e, 0))
                          .Multiply(MakeRotationY(Seeker::Num(e, 1)))
                          .Multiply(MakeRotationZ(Seeker::Num(e, 2)))
                          .Multiply(MakeTranslateMatrix(pos.x, pos.y, pos.z));
        node->parentDigest = Key("part #%d", ToInt(Seeker::Num(s.Find(base + "parent"), 0))).c_str();
        int clusters = Count(Seeker::Num(s.Find(base + "cluster_num"), 0));
        node->flags.SetBit(NODE_BIT_HAS_SHAPES, clusters >= 1);
        CVScriptElement* afterCount = s.pos;
        for (int c = 0; c < clusters; ++c) {
            const std::string cb = base + Key("Cluster#%d/", c);
            // The previous cluster left the position in the vertex or index list, past the other
            // cluster keys. Going back to the cluster count lets the forward search find them.
            s.pos = afterCount;
            auto* shape = new CVShape(node);
            shape->flags.SetBit(SHAPE_BIT_DRAWN, Seeker::Num(s.Find(cb + "visible_flg"), 0) != 1.0f);
            shape->SetMaterial(materialAt(ToInt(Seeker::Num(s.Find(cb + "material"), 0))));
            e = s.Find(cb + "vertex");
            int vf = Count(Seeker::Num(e, 0)), vc = Count(Seeker::Num(e, 1));
            e = s.Find(cb + "index");
            int ifirst = Count(Seeker::Num(e, 0)), ic = Count(Seeker::Num(e, 1));
            vc = std::min(vc, MAX_TEXT_VERTICES);
            ic = std::min(ic, MAX_TEXT_VERTICES);
            // Fewer than three indices make no triangle. The shape is not in the node's list yet,
            // so it is deleted here.
            if (ic / 3 == 0) {
                delete shape;
                continue;
            }
            node->shapes.AddTail(shape);
            CVVBuffer& vb = shape->vbuffer;
            vb.SetSourceVertices(0, vc, 0);
            uint8_t* verts = nullptr;
            vb.GetSourceVertices(&verts);
            CVScriptElement* cur = s.Find(base + "Vertex/vert");
            for (int i = 0; cur && i < vf; ++i)
                cur = doc.FindElementFrom((base + "Vertex/vert").c_str(), CVScript::NextElement(cur));
            for (int i = 0; cur && i < vc; ++i) {
                float f[10] = {};
                for (int k = 0; k < 8; ++k)
                    f[k] = Seeker::Num(cur, k);
                // Exactly 0 and exactly 1 are moved inward in the last two values read; 0.5 stays
                // as it is.
                for (int k = 6; k < 8; ++k)
                    f[k] = f[k] == 0.0f ? 0.001f : f[k] == 1.0f ? 0.999f : f[k];
                // Each 40-byte vertex is ten floats: eight come from the document and the last two
                // stay 0.
                std::memcpy(verts + size_t(i) * 40, f, 40);
                // Carries the position along with the vertices read, so the index lookups go on
                // from here.
                s.pos = cur;
                cur = doc.FindElementFrom((base + "Vertex/vert").c_str(), CVScript::NextElement(cur));
            }
            // Called only to move the position; the number itself is not used.
            s.Find(base + "Index/num");
            vb.SetSourceIndices(ic);
            uint8_t* idx = nullptr;
            vb.GetSourceIndices(&idx);
            cur = s.Find(base + "Index/list");
            // ifirst counts indices, but each element holds a whole triangle, so 6 skips two
            // elements.
            for (int i = 0; cur && i < ifirst / 3; ++i)
                cur = doc.FindElementFrom((base + "Index/list").c_str(), CVScript::NextElement(cur));
            int read = 0;
            bool bad = false;
            std::vector<uint16_t> list;
            for (; cur && read < ic / 3; ++read) {
                for (int k = 0; k < 3; ++k) {
                    // Indices in the document count from the part's first vertex, those in the
                    // buffer from the cluster's. With vf 100 and vc 50, 120 becomes 20, and 150
                    // becomes 50, which is out of range.
                    int v = ToInt(Seeker::Num(cur, k)) - vf;
                    if (v < 0 || v >= vc)
                        bad = true;
                    // Stored even when out of range, so the list keeps three entries per triangle;
                    // the bad mark then keeps the cluster from being built.
                    list.push_back(static_cast<uint16_t>(v < 0 ? 0 : v));
                }
                s.pos = cur;
                cur = doc.FindElementFrom((base + "Index/list").c_str(), CVScript::NextElement(cur));
            }
            // ic need not be a multiple of 3: 10 reads at most three triangles and shrinks the
            // buffer to 9, so it matches the list copied below.
            if (read * 3 < ic)
                vb.SetSourceIndices(read * 3);
            // Asked for again because changing the index count may replace the buffer.
            vb.GetSourceIndices(&idx);
            if (!list.empty())
                std::memcpy(idx, list.data(), list.size() * 2);
            shape->triangleCount = uint32_t(read);
            if (bad) {
                OV_LOG_WARN("gfx", "VModel: %s part %d cluster %d: index outside its vertex range, not drawn",
                             docPath.GetString(), p, c);
            } else if (!list.empty() && vc > 0) {
                // Native byte order: the vertices drawn are the ones read.
                vb.SetPlainVertices(verts, vc);
                vb.Build(list.data(), int(list.size()));
            }
            vb.AddPrimInfo(0, 0, int32_t(list.size() / 3), 0, 0, true);
        }
        // Copied after the last SetBit above, so it holds all the flags taken from the document.
        node->storedFlags = node->flags.GetWord();
        node->ComputeBounds();
        node->ComputeRadius();
        nodes.AddTail(node);
    }
    // Done after the loop, because a part may name a parent with a higher number.
    LinkNodes(false);
    return 1;
}

}  // namespace ov::gfx
