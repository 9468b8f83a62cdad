// The process-wide list of CVShader objects of the 3D side: the two built-in
// shaders made when the shader folder is set, the renderers' and actors'
// shaders and the effect files that models name. Shapes refer to their shader
// by list position.
#pragma once

#include "engine/core/cv_list.h"
#include "engine/core/cv_path.h"
#include "engine/gfx/cv_vbuffer.h"

namespace ov::gfx {

// The built-in effect texts, in the draw device's effect dialect.
extern const char* const kEffectSysFont;
extern const char* const kEffectSysDefault;

class CVShaderMgr
{
public:
    static CVShaderMgr& GetInstance();
    CVShaderMgr() = default;
    virtual ~CVShaderMgr() { m_shaders.RemoveAll(-1); }

    // Releases every shader, stores the folder and creates "sys_font" (0) and
    // "sys_default" (1); returns the second.
    CVShader* SetFolder(const ov::core::CVPath& path);
    CVShader* Create(const char* text, const char* name, int option);
    // A file is loaded once per file title, whatever folder or extension.
    CVShader* LoadFromFile(const ov::core::CVPath& path);
    CVShader* FindByName(const char* name) const;
    CVShader* GetAt(int index) const
    {
        return index < 0 ? nullptr : static_cast<CVShader*>(m_shaders.GetAt(index));
    }
    int GetCount() const { return m_shaders.GetCount(); }
    int IndexOf(const CVShader* shader) const;
    CVShader* GetCurrent() const { return m_current; }
    void SetCurrent(CVShader* shader) { m_current = shader; }
    const ov::core::CVPath& GetFolder() const { return m_folder; }
    void ReleaseManagedGroup(int group) { m_shaders.RemoveAll(group); }

private:
    ov::core::CVPath m_folder;
    ov::core::CVList m_shaders;
    CVShader* m_current = nullptr;
};

}  // namespace ov::gfx
