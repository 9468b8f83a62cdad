// The light manager.
#include "engine/gfx/cv_light.h"

#include "engine/core/cv_script.h"
#include "host/base/log.h"

#include <cstdio>

using namespace ov::core;

namespace ov::gfx {

// Builds, ages and loads the lights held in one process-wide list. The three typed adders go
// through NewLight, which enables the light and appends it, and then fill in the fields their type
// uses. LoadDocument replaces the list from a script, using the same adders with a life of -1 so
// that UpdateLives leaves those lights alone.
CVLightMgr& CVLightMgr::GetInstance()
{
    static CVLightMgr instance;
    return instance;
}

CVLight* CVLightMgr::NewLight(float life, int group)
{
    auto* l = new CVLight(life, group);
    l->enable = 1;
    m_lights.AddTail(l);
    return l;
}

CVLight* CVLightMgr::AddPointLight(const CVColor& d, const CVColor& a, const CVColor& s,
                                   const CVVector3& position, float range, float life, int group)
{
    CVLight* l = NewLight(life, group);
    l->type = 0;
    l->diffuse = d, l->ambient = a, l->specular = s;
    l->position = position;
    l->range = range;
    return l;
}

CVLight* CVLightMgr::AddDirectionalLight(const CVColor& d, const CVColor& a, const CVColor& s,
                                         const CVVector3& direction, float life, int group)
{
    CVLight* l = NewLight(life, group);
    l->type = 1;
    l->diffuse = d, l->ambient = a, l->specular = s;
    l->direction = direction;
    return l;
}

CVLight* CVLightMgr::AddSpotLight(const CVColor& d, const CVColor& a, const CVColor& s,
                                  const CVVector3& position, const CVVector3& direction, float range,
                                  float cone, float life, int group)
{
    CVLight* l = NewLight(life, group);
    l->type = 2;
    l->diffuse = d, l->ambient = a, l->specular = s;
    l->position = position;
    l->direction = direction;
    l->range = range;
    l->cone = cone;
    return l;
}

void CVLightMgr::UpdateLives(float step)
{
    for (CVListBase* e = m_lights.GetFirst(); e;) {
        // Read before the body, because delete would take the element and its link away.
        CVListBase* next = e->GetNext();
        auto* l = static_cast<CVLight*>(e);
        if (l->life == -1.0f) {
        } else if (l->life < 0.0f) {
            delete l;
        } else {
            l->life -= step;
        }
        e = next;
    }
}

void CVLightMgr::ApplyLights() const
{
    for (CVListBase* e = m_lights.GetFirst(); e; e = e->GetNext()) {
        // The fixed-function lights are not used on this platform.
    }
}

int CVLightMgr::LoadDocument(const char* path)
{
    CVScript doc;
    if (!doc.LoadText(path)) {
        OV_LOG_WARN("gfx", "VLight: %s cannot be loaded", path ? path : "");
        return 0;
    }
    // Cleared only after the document has loaded, so a bad path leaves the current lights as they
    // were.
    ReleaseGroup(-1);
    auto key = [](int i, const char* field) {
        // The calls share this static buffer, so a returned key lasts until the next call. The
        // argument lists below work in whichever order they are evaluated, because each list uses
        // one field name and rewrites the same text.
        static char buf[64];
        std::snprintf(buf, sizeof buf, "Light/#%d/%s", i, field);
        return buf;
    };
    auto rgb = [&](int i, const char* field) {
        CVColor c;
        c.Set(doc.GetFloat(key(i, field), 0, 0), doc.GetFloat(key(i, field), 1, 0),
              doc.GetFloat(key(i, field), 2, 0), 255.0f);
        return c;
    };
    float count = doc.GetFloat("Light/num", 0, 0);
    // The count stays a float, so 2.5 gives three lights (0, 1 and 2), while a missing, zero or
    // negative number gives none.
    for (int i = 0; float(i) < count; ++i) {
        int type = int(doc.GetFloat(key(i, "type"), 0, 0));
        CVColor d = rgb(i, "diffuse"), a = rgb(i, "ambient"), s = rgb(i, "spec");
        CVVector3 pos(doc.GetFloat(key(i, "pos"), 0, 0), doc.GetFloat(key(i, "pos"), 1, 0),
                      doc.GetFloat(key(i, "pos"), 2, 0));
        // The document gives two rotation angles, not a vector: they turn (0, 0, -1), so zero
        // angles leave it pointing along -z.
        CVMatrix44 turn = MakeRotationX(doc.GetFloat(key(i, "dir"), 0, 0))
                              .Multiply(MakeRotationY(doc.GetFloat(key(i, "dir"), 1, 0)));
        CVVector3 dir = turn.TransformCoord(CVVector3(0, 0, -1));
        float range = doc.GetFloat(key(i, "range"), 0, 0);
        CVLight* l = nullptr;
        if (type == 0)
            l = AddPointLight(d, a, s, pos, range, -1.0f, -1);
        else if (type == 1)
            l = AddDirectionalLight(d, a, s, dir, -1.0f, -1);
        else if (type == 2)
            l = AddSpotLight(d, a, s, pos, dir, range, doc.GetFloat(key(i, "corn_deg"), 0, 0), -1.0f, -1);
        // NewLight has already set enable to 1; the document's value replaces it, so an entry
        // without this key ends up disabled.
        if (l)
            l->enable = doc.GetFloat(key(i, "enable"), 0, 0) != 0.0f;
    }
    return 1;
}

}  // namespace ov::gfx
