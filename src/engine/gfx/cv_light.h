// Lights of the 3D scene (point, directional, spot) in a process-wide
// manager. The first light of the list is the scene's main light; short-lived
// point lights of group 1 fade over their life.
#pragma once

#include "engine/core/cv_list.h"
#include "engine/core/cv_math.h"

namespace ov::gfx {

class CVLight : public ov::core::CVListBase
{
public:
    CVLight(float lifeFrames, int group) : ov::core::CVListBase(group), life(lifeFrames) {}
    int enable = 0;
    int type = 0; // 0 point, 1 directional, 2 spot
    ov::core::CVColor diffuse, ambient, specular;
    ov::core::CVVector3 position, direction;
    float range = 0.0f;
    float cone = 0.0f;
    float life; // frames left; -1 = permanent
};

class CVLightMgr
{
public:
    static CVLightMgr& GetInstance();
    CVLightMgr() = default;
    virtual ~CVLightMgr() = default;

    CVLight* NewLight(float life, int group);
    CVLight* AddPointLight(const ov::core::CVColor& diffuse, const ov::core::CVColor& ambient,
                           const ov::core::CVColor& specular, const ov::core::CVVector3& position,
                           float range, float life, int group);
    CVLight* AddDirectionalLight(const ov::core::CVColor& diffuse, const ov::core::CVColor& ambient,
                                 const ov::core::CVColor& specular, const ov::core::CVVector3& direction,
                                 float life, int group);
    CVLight* AddSpotLight(const ov::core::CVColor& diffuse, const ov::core::CVColor& ambient,
                          const ov::core::CVColor& specular, const ov::core::CVVector3& position,
                          const ov::core::CVVector3& direction, float range, float cone, float life,
                          int group);
    CVLight* GetFirst(int group) const { return static_cast<CVLight*>(m_lights.GetFirst(group)); }
    CVLight* GetAt(int index, int group) const { return static_cast<CVLight*>(m_lights.GetAt(index, group)); }
    CVLight* Find(int group) const { return GetFirst(group); }
    int GetCount(int group = -1) const { return m_lights.GetCount(group); }
    // Permanent lights stay; a life below 0 ends the light; others lose `step`.
    void UpdateLives(float step = 1.0f);
    void ApplyLights() const;
    void SetAmbient(const ov::core::CVColor& c) { m_ambient = c; }
    const ov::core::CVColor& GetAmbient() const { return m_ambient; }
    // A light document: 1, or 0 when it cannot be loaded.
    int LoadDocument(const char* path);
    void ReleaseGroup(int group) { m_lights.RemoveAll(group); }
    void Sort() { m_lights.Sort(); }

private:
    ov::core::CVList m_lights;
    ov::core::CVColor m_ambient;
};

}  // namespace ov::gfx
