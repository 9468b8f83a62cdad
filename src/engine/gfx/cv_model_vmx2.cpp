// The "VMX2" binary model format: reader and version-1.8 writer.
//
// The file has no section lengths; its counts alone drive the reading. The
// reader therefore walks the bytes twice: a first walk checks every count,
// name and record against the bytes it has (and every index against its
// shape's vertex count), the second builds the model. A refused file creates
// nothing: no node, material, texture or shader.
#include "engine/core/cv_path.h"
#include "engine/core/res_mgr.h"
#include "engine/gfx/cv_material.h"
#include "engine/gfx/cv_model.h"
#include "engine/gfx/cv_shader_mgr.h"
#include "engine/gfx/cv_texture.h"
#include "host/base/le_bytes.h"
#include "host/base/log.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace ov::core;

namespace ov::gfx {

namespace {

// The 22 bytes are a 4-byte tag, two version bytes and four 32-bit counts. The loops below read
// exactly this many bytes, so the size must change together with them.
constexpr size_t HEADER_SIZE = 22;
// A 32-byte name, 17 floats (68 bytes) and four 32-byte texture names: 32 + 68 + 128 = 228.
constexpr size_t MATERIAL_SIZE = 228;
constexpr size_t EFFECT_SIZE = 32;
// A flag word, a 16-byte digest and a 16-float matrix: 4 + 16 + 64 = 84.
constexpr size_t BONE_SIZE = 84;
// Caps the number of indices in a shape, not their values. With the multiple-of-three rule in
// Shape, the largest count accepted is 65535, or 21845 triangles.
constexpr uint32_t MAX_INDICES = 65536;

// A read position over bytes owned by the caller. The reading methods do no bounds checks
// themselves, so each read must be covered by an earlier Has or Fits. That keeps pos <= size,
// without which size - pos would wrap to a huge value and both tests would pass wrongly.
struct Cursor
{
    const uint8_t* data;
    size_t size;
    size_t pos = 0;

    bool Has(size_t n) const { return n <= size - pos; }
    // True when count records of at least `each` bytes can still follow.
    bool Fits(uint64_t count, uint64_t each) const { return count * each <= size - pos; }
    // Advances by 4 whatever remains; the caller has already checked the room.
    uint32_t U32()
    {
        const uint8_t* p = data + pos;
        pos += 4;
        return ov::LoadU32(p);
    }
    int32_t S32() { return static_cast<int32_t>(U32()); }
    float F32()
    {
        // The bits are copied through an integer, so the float needs no alignment in the file
        // data.
        uint32_t v = U32();
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }
    // A fixed name field: ends at its terminator or, lacking one, at the field's end.
    std::string Name(size_t field)
    {
        const char* p = reinterpret_cast<const char*>(data + pos);
        // The whole field is consumed however short the name is, which keeps the following fields
        // at their fixed offsets.
        pos += field;
        return std::string(p, strnlen(p, field));
    }
    // Returns a pointer into the caller's buffer, not a copy, so it lives only as long as that
    // buffer.
    const uint8_t* Take(size_t n)
    {
        const uint8_t* p = data + pos;
        pos += n;
        return p;
    }
    void Floats(float* out, int n)
    {
        for (int i = 0; i < n; ++i)
            out[i] = F32();
    }
};

// One pass over the file. The same code serves the checking and the building pass, with `into`
// deciding whether objects are made. Every read must therefore happen in both passes; a read made
// only when building would shift the cursor and void what the first pass proved.
struct Walk
{
    // Null data is given size 0, so All refuses it at the header test before anything is read.
    explicit Walk(const uint8_t* data, size_t size) : c{data, data ? size : 0} {}
    Cursor c;
    int version = 0;
    CVModel* into = nullptr; // null: check only
    int releaseFlag = 0;
    CVPath dir;
    // Number of materials in the shared manager before this file's own are created; shapes add it
    // to their stored index.
    int materialBase = 0;
    // Maps an effect's position in the file to its index in the shader manager.
    std::vector<int> effects;
    const char* reason = nullptr;
    // The node being read, or -1 outside the node section; the refusal message uses it to choose
    // its form.
    int nodeNumber = -1;

    // Returns false so a check can report and leave in one statement. The pointer itself is kept,
    // so pass text that outlives the walk, such as a literal.
    bool Fail(const char* why)
    {
        reason = why;
        return false;
    }

    bool Animations(uint32_t count)
    {
        // From 1.6 a record is name 32, kind 4, marks 16, offsets 24 and length 4, together 80
        // bytes. Versions 1.4 and 1.5 lack the offsets (56), and 1.3 has the length alone (4). The
        // single Fits below covers every read in the loop, so these sums must match it.
        size_t each = version >= 106 ? 80 : version >= 104 ? 56 : 4;
        if (!c.Fits(count, each))
            return Fail("animation records past the end");
        for (uint32_t i = 0; i < count; ++i) {
            CVAnimInfo* a = into ? new CVAnimInfo : nullptr;
            std::string name;
            int32_t layer = 0, marks[4] = {0, 0, 0, 0};
            float ra[3] = {0, 0, 0}, rb[3] = {0, 0, 0};
            if (version >= 104) {
                name = c.Name(32);
                layer = c.S32();
                for (int32_t& m : marks)
                    m = c.S32();
            } else {
                // Version 1.3 stores no names, so the position supplies one: the first record
                // becomes "Anim#0".
                name = "Anim#" + std::to_string(i);
            }
            if (version >= 106) {
                c.Floats(ra, 3);
                c.Floats(rb, 3);
            }
            int32_t length = c.S32();
            if (a) {
                a->name = name.c_str();
                a->SetKind(layer);
                std::memcpy(a->marks, marks, sizeof marks);
                a->rootOffsetA.Set(ra[0], ra[1], ra[2]);
                a->rootOffsetB.Set(rb[0], rb[1], rb[2]);
                a->length = length;
                into->animations.AddTail(a);
            }
        }
        return true;
    }

    bool Materials(uint32_t count)
    {
        if (!c.Fits(count, MATERIAL_SIZE))
            return Fail("material records past the end");
        for (uint32_t i = 0; i < count; ++i) {
            std::string name = c.Name(32);
            float f[17];
            c.Floats(f, 17);
            std::string tex[4];
            for (auto& t : tex)
                t = c.Name(32);
            // Placed after the reads, so the checking pass still steps over the full 228 bytes
            // before skipping the creation.
            if (!into)
                continue;
            CVMaterial* m = CVMaterialMgr::GetInstance().Create();
            m->name = name.c_str();
            m->SetFloats(f);
            for (int s = 0; s < 4; ++s) {
                if (tex[s].empty())
                    continue;
                // Directories stored with the texture name are dropped: the bare file name is
                // looked up relative to the model's own directory.
                CVPath file = CVPath(tex[s].c_str()).GetFileName().ResolveRelative(dir);
                CVTexture* t = CVTextureMgr::GetInstance().Load(file, releaseFlag, 3);
                // Takes a reference for the material slot filled on the next line.
                t->AddRef();
                m->textures[s] = t;
            }
        }
        return true;
    }

    bool Effects(uint32_t count)
    {
        if (!c.Fits(count, EFFECT_SIZE))
            return Fail("effect records past the end");
        for (uint32_t i = 0; i < count; ++i) {
            std::string name = c.Name(32);
            if (into) {
                CVShaderMgr& shaders = CVShaderMgr::GetInstance();
                // One entry is pushed per record, so effects[i] always belongs to file record i.
                // The file stores the name without its extension, which is added here.
                effects.push_back(shaders.IndexOf(shaders.LoadFromFile(CVPath((name + ".fx").c_str()))));
            }
        }
        return true;
    }

    // Reads the key curves of one node. A null node means the keys are stepped over and checked
    // but not stored.
    bool NodeAnims(CVNode* node, uint32_t count)
    {
        // The smallest possible record is its key counts alone: three of them from 1.8 on, one
        // before. This bounds the loop; the keys themselves are checked as each count is read.
        if (!c.Fits(count, version >= 108 ? 12 : 4))
            return Fail("node animations past the end");
        for (uint32_t i = 0; i < count; ++i) {
            CVNodeAnim* a = nullptr;
            if (node) {
                a = new CVNodeAnim;
                node->nodeAnims.AddTail(a);
            }
            if (version >= 108) {
                for (int channel = 0; channel < 3; ++channel) {
                    if (!c.Has(4))
                        return Fail("key count past the end");
                    uint32_t n = c.U32();
                    // Channel 1 is rotation: a time and four floats, 20 bytes. Position and scale
                    // have a time and three floats, 16 bytes.
                    size_t each = channel == 1 ? 20 : 16;
                    if (!c.Fits(n, each))
                        return Fail("keys past the end");
                    for (uint32_t k = 0; k < n; ++k) {
                        float v[5];
                        c.Floats(v, int(each / 4));
                        if (!a)
                            continue;
                        if (channel == 0)
                            a->position.AddPooledVectorKey(v[0], CVVector3(v[1], v[2], v[3]));
                        else if (channel == 1)
                            a->rotation.AddPooledQuatKey(v[0], CVQuaternion(v[4], v[1], v[2], v[3]));
                        else
                            a->scale.AddPooledVectorKey(v[0], CVVector3(v[1], v[2], v[3]));
                    }
                }
            } else {
                if (!c.Has(4))
                    return Fail("key count past the end");
                uint32_t n = c.U32();
                // Before 1.8 a key holds all channels together: time 4, position 12 and rotation
                // 16 make 32 bytes, and 1.7 adds a scale of 12 for 44.
                size_t each = version == 107 ? 44 : 32;
                if (!c.Fits(n, each))
                    return Fail("keys past the end");
                for (uint32_t k = 0; k < n; ++k) {
                    // The older layouts store the time as an integer, where 1.8 stores a float.
                    float t = float(c.S32());
                    // Scale starts at 1 because versions below 1.7 store none; the curve then gets
                    // unit-scale keys at the same times as the others.
                    float p[3], q[4], s[3] = {1, 1, 1};
                    c.Floats(p, 3);
                    c.Floats(q, 4);
                    if (version == 107)
                        c.Floats(s, 3);
                    if (!a)
                        continue;
                    a->position.AddPooledVectorKey(t, CVVector3(p[0], p[1], p[2]));
                    a->rotation.AddPooledQuatKey(t, CVQuaternion(q[3], q[0], q[1], q[2]));
                    a->scale.AddPooledVectorKey(t, CVVector3(s[0], s[1], s[2]));
                }
            }
        }
        return true;
    }

    // Reads one shape with its bones, vertices and indices. In the checking pass node is null and
    // nothing is created, yet the same bytes are consumed.
    bool Shape(CVNode* node, bool firstShape)
    {
        if (!c.Has(16))
            return Fail("shape record past the end");
        uint32_t flags = c.U32();
        // Each initialiser in a declaration finishes before the next starts, so the two reads
        // follow file order. As arguments of one call their order would not be fixed.
        int32_t effect = c.S32(), material = c.S32();
        uint32_t boneCount = c.U32();
        if (!c.Fits(boneCount, BONE_SIZE))
            return Fail("bone records past the end");
        CVShape* shape = nullptr;
        if (node) {
            shape = new CVShape(node);
            node->shapes.AddTail(shape);
            shape->flags.SetWord(flags);
            if (shape->flags.GetBit(SHAPE_BIT_SKINNED))
                node->flags.SetBit(NODE_BIT_SKINNED, 1);
            // An effect or material index out of range, such as the writer's -1 for none, does not
            // refuse the file; the shape is just left without that assignment.
            if (effect >= 0 && size_t(effect) < effects.size())
                shape->effect = CVShaderMgr::GetInstance().GetAt(effects[effect]);
            CVMaterialMgr& mats = CVMaterialMgr::GetInstance();
            if (material >= 0 && int64_t(materialBase) + material < mats.GetCount()) {
                // File indices count from this file's first material. With 40 materials loaded
                // beforehand, stored index 2 means manager index 42.
                CVMaterial* m = mats.GetAt(materialBase + material);
                shape->SetMaterial(m);
                // Each shape with a valid material overwrites this, so the last one in file order
                // decides the model's colour.
                into->colour = m->emissive;
            }
        }
        for (uint32_t b = 0; b < boneCount; ++b) {
            uint32_t boneFlags = c.U32();
            const uint8_t* digest = c.Take(16);
            float m[16];
            c.Floats(m, 16);
            // Bones belong to the node, but the file repeats them in every shape. The first
            // shape's copy is kept; later ones are read and dropped, as adding them would
            // duplicate the bones.
            if (!node || !firstShape)
                continue;
            auto* bone = new CVBone;
            bone->flags.SetWord(boneFlags);
            bone->nodeDigest.SetBytes(digest);
            bone->offset.Set(m);
            bone->ComputeInverse();
            node->bones.AddTail(bone);
        }
        // Taken from the raw word because no shape object exists in the checking pass. The bit
        // sets the record size, so both passes must derive it the same way.
        bool skinned = (flags >> SHAPE_BIT_SKINNED) & 1;
        size_t vertexSize = skinned ? 60 : 40;
        if (!c.Has(4))
            return Fail("vertex count past the end");
        uint32_t vertexCount = c.U32();
        if (!c.Fits(vertexCount, vertexSize))
            return Fail("vertex records past the end");
        const uint8_t* vertices = c.Take(vertexCount * vertexSize);
        if (!c.Has(4))
            return Fail("index count past the end");
        uint32_t indexCount = c.U32();
        if (indexCount > MAX_INDICES)
            return Fail("more than 65536 indices in a shape");
        if (indexCount % 3 != 0)
            return Fail("index count is no whole number of triangles");
        if (!c.Fits(indexCount, 2))
            return Fail("index records past the end");
        std::vector<uint16_t> indices(indexCount);
        for (uint32_t i = 0; i < indexCount; ++i) {
            const uint8_t* p = c.Take(2);
            // Built from two bytes, low byte first, since the data may start at an odd address.
            indices[i] = static_cast<uint16_t>(p[0] | p[1] << 8);
            // With no vertices any index fails here, so an accepted shape with zero vertices has
            // zero indices as well.
            if (indices[i] >= vertexCount)
                return Fail("index at or past the vertex count");
        }
        if (shape) {
            CVVBuffer& vb = shape->vbuffer;
            vb.SetSourceVertices(skinned ? 1 : 0, int(vertexCount), 0);
            uint8_t* src = nullptr;
            vb.GetSourceVertices(&src);
            // An empty shape skips the copy, as memcpy needs valid pointers even for zero bytes.
            if (vertexCount)
                std::memcpy(src, vertices, vertexCount * vertexSize);
            if (skinned)
                vb.SetSkinnedVertices(src, int(vertexCount));
            else
                vb.SetPlainVertices(src, int(vertexCount));
            vb.SetSourceIndices(int(indexCount));
            uint8_t* idx = nullptr;
            vb.GetSourceIndices(&idx);
            if (indexCount)
                std::memcpy(idx, indices.data(), indexCount * 2);
            if (indexCount && vertexCount)
                vb.Build(indices.data(), int(indexCount));
            // A single range covers the whole shape; 36 indices give 12 triangles.
            vb.AddPrimInfo(0, 0, int32_t(indexCount / 3), 0, 0, true);
        }
        // Files before 1.5 carry per-vertex weight lists here. They must be consumed even when
        // only checking, or the next shape or node would be read from the wrong place.
        if (version < 105) {
            if (!c.Has(4))
                return Fail("vertex-info count past the end");
            uint32_t infos = c.U32();
            if (!c.Fits(infos, 4))
                return Fail("vertex-info records past the end");
            for (uint32_t i = 0; i < infos; ++i) {
                // The Fits above allowed just 4 bytes per record, and the weights of earlier
                // records have since used up some of that room, so each count is checked anew.
                if (!c.Has(4))
                    return Fail("vertex-info record past the end");
                uint32_t weights = c.U32();
                if (!c.Fits(weights, 8))
                    return Fail("vertex weights past the end");
                CVVertexInfo* info = nullptr;
                if (shape) {
                    info = new CVVertexInfo;
                    shape->vertexInfos.AddTail(info);
                }
                for (uint32_t w = 0; w < weights; ++w) {
                    uint32_t a = c.U32(), b = c.U32();
                    if (info) {
                        auto* vw = new CVVertexWeight;
                        vw->first = a, vw->second = b;
                        info->weights.AddTail(vw);
                    }
                }
            }
        }
        return true;
    }

    bool Nodes(uint32_t count)
    {
        size_t nameSize = version >= 107 ? 64 : 32;
        // Flags, name, two digests, kind, matrix and, from 1.7, the pivot: 180 bytes with a
        // 64-byte name, 136 with a 32-byte one. The extra 8 in the next test are the animation and
        // shape counts a node has at least.
        size_t fixed = 4 + nameSize + 16 + 16 + 4 + 64 + (version >= 107 ? 12 : 0);
        if (!c.Fits(count, fixed + 8))
            return Fail("node records past the end");
        for (uint32_t n = 0; n < count; ++n) {
            nodeNumber = int(n);
            // The 4 beyond the fixed part cover the animation count, which is read further down
            // without a test of its own.
            if (!c.Has(fixed + 4))
                return Fail("node record past the end");
            CVNode* node = nullptr;
            if (into) {
                node = new CVNode;
                into->nodes.AddTail(node);
                node->owner = into;
            }
            uint32_t flags = c.U32();
            std::string name = c.Name(nameSize);
            const uint8_t* own = c.Take(16);
            const uint8_t* parent = c.Take(16);
            int32_t group = c.S32();
            float m[16], pivot[3] = {0, 0, 0};
            c.Floats(m, 16);
            if (version >= 107)
                c.Floats(pivot, 3);
            if (node) {
                node->flags.SetWord(flags);
                // Keeps the word as stored, because Shape and LinkNodes later set more bits in
                // flags.
                node->storedFlags = flags;
                node->name = name.c_str();
                node->digest.SetBytes(own);
                node->parentDigest.SetBytes(parent);
                node->SetKind(group);
                node->local.Set(m);
                node->pivot.Set(pivot[0], pivot[1], pivot[2]);
            }
            if (!NodeAnims(node, c.U32()))
                return false;
            if (!c.Has(4))
                return Fail("shape count past the end");
            uint32_t shapes = c.U32();
            // The smallest shape is its 16-byte record plus a vertex count and an index count.
            if (!c.Fits(shapes, 16 + 8))
                return Fail("shape records past the end");
            for (uint32_t s = 0; s < shapes; ++s)
                if (!Shape(node, s == 0))
                    return false;
            if (node) {
                // Runs after the shape loop, when the node's vertices are in place.
                node->ComputeBounds();
                node->ComputeRadius();
            }
        }
        nodeNumber = -1;
        return true;
    }

    bool All()
    {
        if (!c.Has(HEADER_SIZE))
            return Fail("shorter than the header");
        c.Take(4); // the tag is not compared
        // The version bytes are signed, so a byte of 0x80 or more turns negative. Bytes 1 and 8
        // give 108, the form used by every version test here.
        int major = static_cast<int8_t>(c.Take(1)[0]);
        int minor = static_cast<int8_t>(c.Take(1)[0]);
        version = major * 100 + minor;
        if (version < 103)
            return Fail("version below 1.3");
        uint32_t materials = c.U32(), effectCount = c.U32(), nodeCount = c.U32(), anims = c.U32();
        // The sections lie in this order, although the animation count comes last in the header.
        // && stops at the first failure, and shapes need the materials and effects made before
        // them.
        return Animations(anims) && Materials(materials) && Effects(effectCount) && Nodes(nodeCount);
    }
};

} // namespace

int CVModel::ReadVMX2(const uint8_t* data, size_t size, const char* resName, int releaseFlag)
{
    Walk check(data, size);
    // Nothing has been created at this point, so a refusal needs no cleanup.
    if (!check.All()) {
        if (check.nodeNumber >= 0)
            OV_LOG_WARN("gfx", "VMX2: %s refused: %s (node %d, byte %zu)", resName, check.reason,
                         check.nodeNumber, check.c.pos);
        else
            OV_LOG_WARN("gfx", "VMX2: %s refused: %s", resName, check.reason);
        return 0;
    }
    Walk build(data, size);
    build.into = this;
    build.releaseFlag = releaseFlag;
    build.dir = CVPath(resName).GetDirectory(0);
    // Must be read before the building pass creates materials, or the offset would count them too.
    build.materialBase = CVMaterialMgr::GetInstance().GetCount();
    // The result is not looked at: this pass runs the same tests over the same bytes that have
    // just passed.
    build.All();
    // Needs the complete node list, since a node may name a parent or bone stored after it.
    LinkNodes(true);
    return 1;
}

int CVModel::ReadVMX2(CVRes* res, int releaseFlag)
{
    if (!res)
        return 0;
    return ReadVMX2(static_cast<const uint8_t*>(res->GetData()), res->GetSize(), res->GetName().GetString(),
                    releaseFlag);
}

// Parents and bones by digest, then quaternion signs and the bone chains. A
// link that would close a parent cycle (the node itself included) is dropped
// and its digest cleared, so the node stays a root for every later user.
void CVModel::LinkNodes(bool vmx2)
{
    // The first match in list order wins if digests repeat; null when none matches. It scans
    // linearly for each parent and bone, so the cost grows with the square of the node count.
    auto findByDigest = [&](const CVHash& h) -> CVNode* {
        for (CVNode* n = GetFirstNode(); n; n = static_cast<CVNode*>(n->GetNext()))
            if (n->digest.Equals(h))
                return n;
        return nullptr;
    };
    int index = 0;
    for (CVNode* n = GetFirstNode(); n; n = static_cast<CVNode*>(n->GetNext()), ++index) {
        CVNode* p = findByDigest(n->parentDigest);
        bool cycle = false;
        // Climbs from the proposed parent and looks for n. If A names B and B names A, A is linked
        // first; for B the climb then goes A, B and finds itself, so B stays a root. As each link
        // is tested before it is set, the links made here never form a loop.
        for (CVNode* up = p; up; up = up->parent)
            if (up == n) {
                cycle = true;
                break;
            }
        if (cycle) {
            OV_LOG_WARN("gfx", "VModel: %s node %d: parent link would close a cycle, left a root",
                         path.GetString(), index);
            n->parentDigest = CVHash();
            p = nullptr;
        }
        n->parent = p;
        if (!vmx2)
            continue;
        for (CVListBase* b = n->bones.GetFirst(); b; b = b->GetNext()) {
            auto* bone = static_cast<CVBone*>(b);
            bone->node = findByDigest(bone->nodeDigest);
        }
        n->FixQuaternionSigns();
    }
    if (!vmx2)
        return;
    // A separate pass, because marking a bone's ancestors needs every parent link to be final. A
    // bone whose digest matched no node has a null node and marks nothing.
    for (CVNode* n = GetFirstNode(); n; n = static_cast<CVNode*>(n->GetNext()))
        for (CVListBase* b = n->bones.GetFirst(); b; b = b->GetNext())
            for (CVNode* up = static_cast<CVBone*>(b)->node; up; up = up->parent)
                up->flags.SetBit(NODE_BIT_BONE_CHAIN, 1);
}

namespace {

// Collects the file in memory, low byte first, so nothing touches the disk until the whole model
// has been laid out.
class Out
{
public:
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
    }
    void S32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float f)
    {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    void Floats(const float* f, int n)
    {
        for (int i = 0; i < n; ++i)
            F32(f[i]);
    }
    void Name(const char* text, size_t field)
    {
        // Keeps at least one zero at the end: a 40-character name in a 32-byte field is cut to 31
        // characters and a terminator. Null text gives a field of zeros.
        size_t n = text ? strnlen(text, field - 1) : 0;
        bytes.insert(bytes.end(), text, text + n);
        bytes.insert(bytes.end(), field - n, 0);
    }
    void Raw(const void* p, size_t n)
    {
        if (n)
            bytes.insert(bytes.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
    }
    void Hash(const CVHash& h)
    {
        uint8_t b[16];
        h.GetBytes(b);
        Raw(b, 16);
    }
    std::vector<uint8_t> bytes;
};

// Writes the key count, then time and value for each key, in the layout NodeAnims reads for 1.8.
void WriteCurve(Out& o, const CVCurve& curve, bool quat)
{
    o.U32(uint32_t(curve.GetKeyCount()));
    for (CVCurveElement* e = curve.GetFirstKey(); e; e = CVCurve::NextKey(e)) {
        o.F32(e->time);
        if (quat) {
            const CVQuaternion& q = static_cast<CVCurveElementQuat*>(e)->value;
            o.F32(q.x), o.F32(q.y), o.F32(q.z), o.F32(q.w);
        } else {
            const CVVector3& v = static_cast<CVCurveElementVector*>(e)->value;
            o.F32(v.x), o.F32(v.y), o.F32(v.z);
        }
    }
}

} // namespace

// Lays out the model and renames it into place; returns 1 on success, 0 on failure. The order and
// field sizes must follow the reader's branches for version 108.
int CVModel::WriteVMX2(const CVPath& outPath) const
{
    CVMaterialMgr& mats = CVMaterialMgr::GetInstance();
    CVShaderMgr& shaders = CVShaderMgr::GetInstance();
    Out o;
    o.Raw("VMX2", 4);
    o.bytes.push_back(1);
    o.bytes.push_back(8);
    // Every material and shader in the shared managers is written, not just those this model uses.
    o.U32(uint32_t(mats.GetCount()));
    o.U32(uint32_t(shaders.GetCount()));
    o.U32(uint32_t(nodes.GetCount()));
    o.U32(uint32_t(animations.GetCount()));
    for (CVListBase* e = animations.GetFirst(); e; e = e->GetNext()) {
        auto* a = static_cast<CVAnimInfo*>(e);
        o.Name(a->name.GetString(), 32);
        o.S32(a->GetKind());
        for (int32_t m : a->marks)
            o.S32(m);
        o.F32(a->rootOffsetA.x), o.F32(a->rootOffsetA.y), o.F32(a->rootOffsetA.z);
        o.F32(a->rootOffsetB.x), o.F32(a->rootOffsetB.y), o.F32(a->rootOffsetB.z);
        o.S32(a->length);
    }
    for (CVMaterial* m = mats.GetFirst(); m; m = static_cast<CVMaterial*>(m->GetNext())) {
        o.Name(m->name.GetString(), 32);
        float f[17];
        m->GetFloats(f);
        o.Floats(f, 17);
        for (CVTexture* t : m->textures)
            o.Name(t ? t->GetPath().GetFileName().GetString() : "", 32);
    }
    for (int i = 0; i < shaders.GetCount(); ++i)
        o.Name(shaders.GetAt(i)->GetName(), 32);
    for (CVNode* n = GetFirstNode(); n; n = static_cast<CVNode*>(n->GetNext())) {
        o.U32(n->flags.GetWord());
        o.Name(n->name.GetString(), 64);
        o.Hash(n->digest);
        o.Hash(n->parentDigest);
        o.S32(n->GetKind());
        o.Floats(n->local.m, 16);
        o.F32(n->pivot.x), o.F32(n->pivot.y), o.F32(n->pivot.z);
        o.U32(uint32_t(n->nodeAnims.GetCount()));
        for (CVListBase* e = n->nodeAnims.GetFirst(); e; e = e->GetNext()) {
            auto* a = static_cast<CVNodeAnim*>(e);
            WriteCurve(o, a->position, false);
            WriteCurve(o, a->rotation, true);
            WriteCurve(o, a->scale, false);
        }
        o.U32(uint32_t(n->shapes.GetCount()));
        for (CVShape* s = n->GetFirstShape(); s; s = static_cast<CVShape*>(s->GetNext())) {
            o.U32(s->flags.GetWord());
            o.S32(s->effect ? shaders.IndexOf(s->effect) : -1);
            o.S32(s->material ? s->material->GetIndex(-1) : -1);
            // The node's bones are written again for each shape, which is what the reader expects
            // in every shape record.
            o.U32(uint32_t(n->bones.GetCount()));
            for (CVListBase* e = n->bones.GetFirst(); e; e = e->GetNext()) {
                auto* b = static_cast<CVBone*>(e);
                o.U32(b->flags.GetWord());
                o.Hash(b->nodeDigest);
                o.Floats(b->offset.m, 16);
            }
            const CVVBuffer& vb = s->vbuffer;
            // The record size follows the shape's flag, as in the reader, while the source buffer
            // may hold another size. The record starts zeroed and takes the smaller of the two: a
            // 40-byte source in a 60-byte record leaves 20 zero bytes.
            size_t size = s->flags.GetBit(SHAPE_BIT_SKINNED) ? 60 : 40;
            size_t have = size_t(CVVBuffer::SourceVertexSize(vb.GetSourceKind()));
            int count = vb.GetSourceVertexCount();
            o.U32(uint32_t(count));
            for (int v = 0; v < count; ++v) {
                size_t at = o.bytes.size();
                o.bytes.resize(at + size, 0);
                std::memcpy(&o.bytes[at], vb.GetSourceVertexData() + size_t(v) * have, std::min(size, have));
            }
            o.U32(uint32_t(vb.GetSourceIndexCount()));
            o.Raw(vb.GetSourceIndexData(), size_t(vb.GetSourceIndexCount()) * 2);
        }
    }
    // Through a temporary file, so a failed write never leaves half a model.
    std::string target = outPath.GetString();
    std::string temp = target + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        OV_LOG_WARN("gfx", "VMX2: cannot create %s", temp.c_str());
        return 0;
    }
    bool ok = std::fwrite(o.bytes.data(), 1, o.bytes.size(), f) == o.bytes.size();
    // The call stands left of && so that it runs even after a failed write; fclose below likewise,
    // so the file is always closed.
    ok = (std::fflush(f) == 0) && ok;
    ok = (std::fclose(f) == 0) && ok;
    // The rename is tried only once all bytes are written and the file is closed. On either
    // failure the temporary file is removed.
    if (!ok || std::rename(temp.c_str(), target.c_str()) != 0) {
        OV_LOG_WARN("gfx", "VMX2: writing %s failed", target.c_str());
        std::remove(temp.c_str());
        return 0;
    }
    return 1;
}

}  // namespace ov::gfx
