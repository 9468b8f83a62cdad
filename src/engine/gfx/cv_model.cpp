// Models, their loaders' entry points and the model manager.
#include "engine/gfx/cv_model.h"

#include "engine/core/res_mgr.h"
#include "engine/gfx/cv_material.h"
#include "engine/gfx/cv_shader_mgr.h"
#include "engine/gfx/cv_texture.h"
#include "host/base/log.h"

#include <cstdio>
#include <cstring>

using namespace ov::core;

namespace ov::gfx {

// Fills models from files, packs, memory or a built-in box, and keeps the loaded ones in a list
// searched by path and group. Load returns a listed model, or creates one and picks a reader from
// the extension; the binary routes hand a resource to ReadVMX2 and then release it when asked.
// Each node's animation list runs parallel to the model's, so both must be changed together.
CVModel::~CVModel()
{
    animations.RemoveAll(-1);
    nodes.RemoveAll(-1);
}

int CVModel::LoadVMX2(const CVPath& file, int releaseFlag)
{
    CVResMgr& resources = CVResMgr::GetInstance();
    CVRes* res = resources.Add(0, file, 1, 64, 0, 0, 0);
    if (!res) {
        OV_LOG_WARN("gfx", "VModel: %s not found", file.GetString());
        return 0;
    }
    int ok = ReadVMX2(res, releaseFlag);
    // Released whether or not the read succeeded, so a damaged file does not stay loaded either.
    if (releaseFlag)
        resources.Release(res);
    return ok;
}

int CVModel::LoadPack(const CVPath& file, int releaseFlag)
{
    CVResMgr& resources = CVResMgr::GetInstance();
    if (!resources.Add(0, file, 1, 64, 0, 0, 0)) {
        OV_LOG_WARN("gfx", "VModel: pack %s not found or damaged", file.GetString());
        return 0;
    }
    CVRes* first = resources.GetAt(0, 1);
    if (!first) {
        OV_LOG_WARN("gfx", "VModel: pack %s holds no model", file.GetString());
        return 0;
    }
    int ok = ReadVMX2(first, releaseFlag);
    if (releaseFlag)
        resources.ReleaseAt(-1, 1);
    return ok;
}

int CVModel::LoadFromMemory(const void* data, uint32_t size, const CVPath& resName)
{
    CVResMgr& resources = CVResMgr::GetInstance();
    // One byte more than size leaves room for the closing zero below and keeps the request above
    // zero for empty data.
    auto* block = static_cast<uint8_t*>(CVMemory::GetInstance().Alloc(0, size_t(size) + 1, 64));
    if (size)
        std::memcpy(block, data, size);
    block[size] = 0;
    if (!resources.AddFromMemory(0, block, size, 1, resName, 64)) {
        OV_LOG_WARN("gfx", "VModel: %s is a damaged pack", resName.GetString());
        return 0;
    }
    int ok = ReadVMX2(resources.GetAt(0, 1), 1);
    resources.ReleaseAt(-1, 1);
    return ok;
}

int CVModel::LoadFromRes(CVRes* res)
{
    return res ? LoadFromMemory(res->GetData(), res->GetSize(), res->GetName()) : 0;
}

void CVModel::RemoveAnimations(int layerKey)
{
    for (CVListBase* e = animations.GetFirst(); e;) {
        CVListBase* next = e->GetNext();
        if (layerKey == -1 || e->GetKind() == layerKey) {
            // Taken before the delete, because the same position picks the matching entry in every
            // node. Removing number 1 of 0, 1, 2 moves 2 down to 1 in both lists, so the position
            // must be asked for again for each animation.
            int position = e->GetIndex(-1);
            for (CVNode* n = GetFirstNode(); n; n = static_cast<CVNode*>(n->GetNext()))
                delete n->nodeAnims.GetAt(position);
            delete e;
        }
        e = next;
    }
}

void CVModel::SetEffectAll(CVShader* effect)
{
    for (CVNode* n = GetFirstNode(); n; n = static_cast<CVNode*>(n->GetNext()))
        for (CVShape* s = n->GetFirstShape(); s; s = static_cast<CVShape*>(s->GetNext()))
            s->effect = effect;
}

void CVModel::CreateBox(float sx, float sy, float sz, const CVColor& c)
{
    // The old nodes go first, so the box replaces the geometry; the animation list is not touched.
    nodes.RemoveAll(-1);
    auto* node = new CVNode;
    node->owner = this;
    node->flags.SetBit(NODE_BIT_DRAWN, 1).SetBit(NODE_BIT_HAS_SHAPES, 1);
    nodes.AddTail(node);
    auto* shape = new CVShape(node);
    node->shapes.AddTail(shape);
    CVMaterial* m = CVMaterialMgr::GetInstance().Create();
    m->diffuse = c;
    m->ambient.Set(c.r * 0.5f, c.g * 0.5f, c.b * 0.5f, c.a * 0.5f);
    shape->SetMaterial(m);
    CVVBuffer& vb = shape->vbuffer;
    vb.SetSourceVertices(2, 8, 0);
    uint8_t* v = nullptr;
    vb.GetSourceVertices(&v);
    // Bits 0, 1 and 2 of the corner number pick the sign of x, y and z: corner 5 lies at (+sx/2,
    // -sy/2, +sz/2). Only the position is written into each 48-byte vertex.
    for (int i = 0; i < 8; ++i) {
        float p[3] = {(i & 1 ? 0.5f : -0.5f) * sx, (i & 2 ? 0.5f : -0.5f) * sy, (i & 4 ? 0.5f : -0.5f) * sz};
        std::memcpy(v + i * 48, p, sizeof p);
    }
    // Twelve corner pairs, each differing in one bit: four edges along x, then four along y, then
    // four along z.
    static const uint16_t edges[24] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 2, 1, 3,
                                       4, 6, 5, 7, 0, 4, 1, 5, 2, 6, 3, 7};
    vb.SetSourceIndices(24);
    uint8_t* idx = nullptr;
    vb.GetSourceIndices(&idx);
    std::memcpy(idx, edges, sizeof edges);
    vb.SetThirdVertices(v, 8);
    vb.Build(edges, 24);
    node->ComputeBounds();
    node->ComputeRadius();
}

CVModelMgr::CVModelMgr()
{
    // Function-local statics are destroyed in reverse order of completed construction, so these
    // calls must stay inside the constructor.
    CVTextureMgr::GetInstance();
    CVMaterialMgr::GetInstance();
    CVShaderMgr::GetInstance();
}

CVModelMgr& CVModelMgr::GetInstance()
{
    static CVModelMgr instance;
    return instance;
}

CVModel* CVModelMgr::Find(const CVPath& file, int group) const
{
    for (CVListBase* e = m_models.GetFirst(group); e; e = e->GetNext(group)) {
        auto* m = static_cast<CVModel*>(e);
        if (m->path.Equals(file))
            return m;
    }
    return nullptr;
}

char CVModelMgr::ReaderFor(const CVPath& file)
{
    CVPath ext = file.GetExtension();
    if (ext.Equals("VPK") || ext.Equals("vpk"))
        return 'p';
    if (ext.Equals("VMX2") || ext.Equals("vmx2"))
        return 'b';
    if (ext.Equals("VMX") || ext.Equals("vmx"))
        return 't';
    return 0;
}

CVModel* CVModelMgr::Load(CVPath file, int group)
{
    // A model that failed to load is listed too, so a later request gets the same empty model and
    // the file is not tried again.
    if (CVModel* m = Find(file, group))
        return m;
    auto* m = new CVModel(group);
    m->path = file; // named before reading, so the reader's log lines say which model
    switch (ReaderFor(file)) {
    case 'p':
        m->LoadPack(file, 1);
        break;
    case 'b':
        m->LoadVMX2(file, 1);
        break;
    case 't':
        m->LoadText(file);
        break;
    default:
        // A name without an extension is an actor's own empty model (the
        // battle's sea and underwater planes build their geometry into it):
        // nothing to read and nothing to report.
        if (file.GetExtension().GetLength() != 0)
            OV_LOG_WARN("gfx", "VModelMgr: %s: no reader for this extension", file.GetString());
        break;
    }
    // Listed after reading, so Find cannot return the model while it is still being filled.
    m_models.AddTail(m);
    m->path = file;
    return m;
}

}  // namespace ov::gfx
