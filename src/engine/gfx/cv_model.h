// Loaded models and the process-wide model manager. A CVModel is the
// shareable form of one model: its node tree, its animation list and a few
// model-wide values; materials live in CVMaterialMgr. Readers: "VMX2" binary
// files and ".vpk" packs (whose first entry is the VMX2 data and whose other
// entries are its textures), and text model documents.
#pragma once

#include "engine/core/cv_list.h"
#include "engine/core/cv_math.h"
#include "engine/core/cv_path.h"
#include "engine/core/cv_string.h"
#include "engine/gfx/cv_hash.h"
#include "engine/gfx/cv_node.h"

#include <cstddef>
#include <cstdint>

namespace ov::core { class CVRes; }
namespace ov::core { class CVScript; }

namespace ov::gfx {

class CVShader;

class CVModel : public ov::core::CVListBase
{
public:
    explicit CVModel(int group = -1) : ov::core::CVListBase(group) {}
    ~CVModel() override;

    int LoadVMX2(const ov::core::CVPath& path, int releaseFlag);
    int LoadPack(const ov::core::CVPath& path, int releaseFlag);
    int LoadFromMemory(const void* data, uint32_t size, const ov::core::CVPath& name);
    int LoadFromRes(ov::core::CVRes* res);
    // Reads the resource's bytes into this (empty) model: 1, or 0 with one
    // log line when the bytes are no valid model (nothing is then created).
    int ReadVMX2(ov::core::CVRes* res, int releaseFlag);
    // Reads a block of bytes named `name` (the name gives the texture folder).
    int ReadVMX2(const uint8_t* data, size_t size, const char* name, int releaseFlag);
    // Writes version 1.8 through a temporary file; 0 on any write error.
    int WriteVMX2(const ov::core::CVPath& path) const;
    // Text model document: ".txt" as text, anything else as a binary
    // parameter document read from disk under the data root.
    int LoadText(ov::core::CVPath path);

    void RemoveAnimations(int layerKey);
    void SetEffectAll(CVShader* effect);
    void CreateBox(float sx, float sy, float sz, const ov::core::CVColor& colour);

    CVNode* GetFirstNode() const { return static_cast<CVNode*>(nodes.GetFirst()); }
    CVAnimInfo* GetAnimation(int i) const { return static_cast<CVAnimInfo*>(animations.GetAt(i)); }

    CVFlag flags;
    int32_t userValue = 0;
    float userFloat = 10.0f;
    ov::core::CVPath path;
    ov::core::CVString name;
    ov::core::CVList nodes;
    ov::core::CVList animations;
    ov::core::CVColor colour;

private:
    int ReadText(const ov::core::CVScript& doc, const ov::core::CVPath& docPath);
    void LinkNodes(bool vmx2);
};

class CVModelMgr
{
public:
    static CVModelMgr& GetInstance();
    // Makes the managers its models use first, so they outlive it at exit.
    CVModelMgr();
    virtual ~CVModelMgr() { m_models.RemoveAll(-1); }

    // The model of that path and group, loaded on first request; a file that
    // does not load leaves an empty model listed.
    CVModel* Load(ov::core::CVPath path, int group);
    CVModel* Find(const ov::core::CVPath& path, int group) const;
    CVModel* GetAt(int position, int group) const
    {
        return static_cast<CVModel*>(m_models.GetAt(position, group));
    }
    CVModel* GetFirst(int group) const { return static_cast<CVModel*>(m_models.GetFirst(group)); }
    int GetCount(int group = -1) const { return m_models.GetCount(group); }
    void ReleaseGroup(int group) { m_models.RemoveAll(group); }
    // The reader Load picks for a path's extension: 'p' pack, 'b' binary,
    // 't' text document, 0 none.
    static char ReaderFor(const ov::core::CVPath& path);

private:
    ov::core::CVList m_models;
};

}  // namespace ov::gfx
