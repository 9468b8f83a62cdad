// Materials, the material manager, post effects and visual objects.
#include "engine/gfx/cv_material.h"

#include "engine/gfx/cv_vbuffer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace ov::core;

namespace ov::gfx {

// Holds shared materials in one list and drives the fade of timed effects. Materials made by the
// manager stay listed until a group is released or DropRef takes the count to zero. An effect runs
// from Start through repeated Update calls: the fade rises, holds and then falls, and Update
// itself calls Stop when the display time is used up. Bit 0 of the flags marks running and bit 1
// stopping.
CVMaterial::CVMaterial() : CVListBase(-1)
{
    diffuse.Set(255, 255, 255, 255);
    ambient.Set(128, 128, 128, 255);
    specular.Set(255, 255, 255, 255);
    emissive.Set(0, 0, 0, 0);
}

CVMaterial::CVMaterial(const CVColor& colour, float ambientFactor, float specularFactor, float emissiveFactor,
                       float pw)
    : CVListBase(-1), diffuse(colour), power(pw)
{
    // Alpha is not scaled: colour (200, 100, 50) with factor 0.5 gives (100, 50, 25) with alpha
    // 255.
    auto scaled = [&](float f) {
        CVColor c;
        c.Set(colour.r * f, colour.g * f, colour.b * f, 255.0f);
        return c;
    };
    ambient = scaled(ambientFactor);
    specular = scaled(specularFactor);
    emissive = scaled(emissiveFactor);
}

CVMaterial::CVMaterial(const CVColor& d, const CVColor& a, const CVColor& s, const CVColor& e, float pw)
    : CVListBase(-1), diffuse(d), ambient(a), specular(s), emissive(e), power(pw)
{
}

void CVMaterial::GetFloats(float out[17]) const
{
    const CVColor* c[4] = {&diffuse, &ambient, &specular, &emissive};
    for (int i = 0; i < 4; ++i)
        out[i * 4] = c[i]->r, out[i * 4 + 1] = c[i]->g, out[i * 4 + 2] = c[i]->b, out[i * 4 + 3] = c[i]->a;
    out[16] = power;
}

void CVMaterial::SetFloats(const float in[17])
{
    CVColor* c[4] = {&diffuse, &ambient, &specular, &emissive};
    for (int i = 0; i < 4; ++i)
        c[i]->Set(in[i * 4], in[i * 4 + 1], in[i * 4 + 2], in[i * 4 + 3]);
    power = in[16];
}

void CVMaterial::DropRef()
{
    // A material with no uses is left alone, so one that was never counted is not deleted here.
    // After the last use goes, the caller's pointer is dead.
    if (GetUseCount() > 0 && DropUse() == 0)
        delete this; // leaves the manager's list
}

CVMaterialMgr& CVMaterialMgr::GetInstance()
{
    static CVMaterialMgr instance;
    return instance;
}

CVMaterial* CVMaterialMgr::Create()
{
    auto* m = new CVMaterial;
    m_materials.AddTail(m);
    return m;
}

CVMaterial* CVMaterialMgr::FindByName(const char* name) const
{
    for (auto* m = GetFirst(); m; m = static_cast<CVMaterial*>(m->GetNext()))
        if (name && std::strcmp(m->name.GetString(), name) == 0)
            return m;
    return nullptr;
}

CVPostEffect::~CVPostEffect()
{
    delete m_shader;
}

void CVPostEffect::Release()
{
    delete m_shader;
    // Nulled so that the destructor or a second Release does not delete it again.
    m_shader = nullptr;
}

void CVPostEffect::Start(int displayFrames, int fadeFrames)
{
    m_flags.SetBit(0, 1).SetBit(1, 0);
    m_stopCountdown = 0;
    // A value of -1 means no display limit: the effect then runs until Stop is called.
    m_startCountdown = displayFrames;
    m_frameCount = 0;
    m_fadeFrames = fadeFrames;
    if (fadeFrames <= 0) {
        m_fade = 1.0f;
        m_fadeStep = 0.0f;
    } else {
        m_fade = 0.0f;
        m_fadeStep = 1.0f / float(fadeFrames);
    }
}

void CVPostEffect::Stop(int fadeFrames)
{
    m_flags.SetBit(1, 1);
    m_fadeFrames = fadeFrames;
    m_stopCountdown = fadeFrames;
    m_startCountdown = -1;
}

int CVPostEffect::Update()
{
    if (!IsRunning())
        return 0;
    // Here -1 and 0 mean that no countdown is active; without those tests they would count as
    // below m_fadeFrames and start the fall early.
    bool fadingOut = (m_startCountdown != -1 && m_startCountdown < m_fadeFrames) ||
                     (m_stopCountdown != 0 && m_stopCountdown < m_fadeFrames);
    // After Start(10, 2) the fade is 0.5, then 1 until the tenth Update, which lowers it to 0.5
    // and calls Stop. The eleventh lowers it to 0 and clears both flags.
    m_fade += fadingOut ? -m_fadeStep : m_fadeStep;
    m_fade = std::clamp(m_fade, 0.0f, 1.0f);
    if (m_startCountdown >= 0) {
        int was = m_startCountdown--;
        if (was == 1)
            Stop(m_fadeFrames);
    }
    if (IsStopping() && m_stopCountdown >= 0) {
        if (--m_stopCountdown <= 0)
            m_flags.SetBit(0, 0).SetBit(1, 0);
    }
    ++m_frameCount;
    return 1;
}

CVisualObject::~CVisualObject()
{
    delete[] m_name;
}

void CVisualObject::SetName(const char* text)
{
    delete[] m_name;
    m_name = nullptr;
    if (text) {
        size_t n = std::strlen(text);
        m_name = new char[n + 1];
        std::memcpy(m_name, text, n + 1);
    }
}

void MakeDataPath(char* buffer, size_t size, const char* name)
{
    // A path longer than the buffer is cut and still ends with a zero; a null name counts as
    // empty.
    std::snprintf(buffer, size, "%s/%s", "", name ? name : "");
}

}  // namespace ov::gfx
