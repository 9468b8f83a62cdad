// Materials (four colours, a specular power and up to four textures) in the
// process-wide material manager shared by every model, counted by the shapes
// that use them; the post-effect base with its start/stop fade envelope; and
// the named visual-object base.
#pragma once

#include "engine/core/cv_list.h"
#include "engine/core/cv_math.h"
#include "engine/core/cv_path.h"
#include "engine/gfx/cv_hash.h"

namespace ov::gfx {

class CVTexture;
class CVShader;

class CVMaterial : public ov::core::CVListBase
{
public:
    CVMaterial();
    CVMaterial(const ov::core::CVColor& colour, float ambientFactor, float specularFactor,
               float emissiveFactor, float power);
    CVMaterial(const ov::core::CVColor& diffuse, const ov::core::CVColor& ambient,
               const ov::core::CVColor& specular, const ov::core::CVColor& emissive, float power);

    // The 17 floats in file order: diffuse, ambient, specular, emissive, power.
    void GetFloats(float out[17]) const;
    void SetFloats(const float in[17]);
    // Reference counting by shapes: a material whose count falls to 0 is deleted.
    int AddRef() { return AddUse(); }
    void DropRef();

    ov::core::CVPath name;
    ov::core::CVColor diffuse, ambient, specular, emissive;
    float power = 0.0f;
    CVTexture* textures[4] = {nullptr, nullptr, nullptr, nullptr};
};

class CVMaterialMgr
{
public:
    static CVMaterialMgr& GetInstance();
    CVMaterialMgr() = default;
    virtual ~CVMaterialMgr() = default;

    CVMaterial* Create();
    CVMaterial* GetAt(int position) const
    {
        return position < 0 ? nullptr : static_cast<CVMaterial*>(m_materials.GetAt(position));
    }
    CVMaterial* GetFirst() const { return static_cast<CVMaterial*>(m_materials.GetFirst()); }
    CVMaterial* GetLast() const { return static_cast<CVMaterial*>(m_materials.GetLast()); }
    CVMaterial* FindByName(const char* name) const;
    int GetCount() const { return m_materials.GetCount(); }
    void ReleaseGroup(int group) { m_materials.RemoveAll(group); }

private:
    ov::core::CVList m_materials;
};

class CVPostEffect
{
public:
    CVPostEffect() = default;
    virtual ~CVPostEffect();
    CVPostEffect(const CVPostEffect&) = delete;
    CVPostEffect& operator=(const CVPostEffect&) = delete;
    virtual void Release();
    virtual void Start(int displayFrames, int fadeFrames);
    virtual void Stop(int fadeFrames);
    virtual int Update();
    virtual void Draw() {}

    bool IsRunning() const { return m_flags.GetBit(0) != 0; }
    bool IsStopping() const { return m_flags.GetBit(1) != 0; }
    float GetFade() const { return m_fade; }

protected:
    CVShader* m_shader = nullptr;
    CVFlag m_flags;
    int m_stopCountdown = 0;
    int m_startCountdown = -1;
    int m_frameCount = 0;
    float m_fade = 1.0f;
    float m_fadeStep = 0.03f;
    int m_fadeFrames = 0;
};

class CVisualObject
{
public:
    virtual void Destroy() = 0;
    virtual void HookA() {}
    virtual void HookB(int) {}
    virtual void HookC(int, int) {}
    virtual void HookD() {}
    virtual void HookE(int) {}
    virtual ~CVisualObject() = 0;
    void SetName(const char* text);
    const char* GetName() const { return m_name ? m_name : ""; }

private:
    char* m_name = nullptr;
};

// The platform's data path "%s/%s" of the root folder text (empty here) and a name.
void MakeDataPath(char* buffer, size_t size, const char* name);

}  // namespace ov::gfx
