// The shader manager.
#include "engine/gfx/cv_shader_mgr.h"

#include <cstring>

using namespace ov::core;

namespace ov::gfx {

// Owns the 3D shaders in one list whose order supplies the indices that shapes store. SetFolder
// must run before other shaders are added, since it empties the list and puts the built-in ones at
// 0 and 1; earlier pointers and indices are then void.
CVShaderMgr& CVShaderMgr::GetInstance()
{
    static CVShaderMgr instance;
    return instance;
}

CVShader* CVShaderMgr::SetFolder(const CVPath& path)
{
    ReleaseManagedGroup(-1);
    m_folder = path;
    m_current = nullptr;
    Create(kEffectSysFont, "sys_font", 0);
    return Create(kEffectSysDefault, "sys_default", 0);
}

CVShader* CVShaderMgr::Create(const char* text, const char* name, int option)
{
    auto* s = new CVShader;
    s->CreateFromText(text, name, option);
    m_shaders.AddTail(s);
    return s;
}

CVShader* CVShaderMgr::LoadFromFile(const CVPath& path)
{
    // An empty title would match the built-in shaders, which carry no name.
    CVPath title = path.GetFileTitle();
    CVShader* found = title.GetLength() ? FindByName(title.GetString()) : nullptr;
    if (found)
        return found;
    auto* s = new CVShader;
    // LoadFile names the shader after the file title, which is what lets the lookup above find it
    // next time.
    s->LoadFile((m_folder + path).GetString());
    m_shaders.AddTail(s);
    return s;
}

CVShader* CVShaderMgr::FindByName(const char* name) const
{
    if (!name)
        return nullptr;
    for (CVListBase* e = m_shaders.GetFirst(); e; e = e->GetNext()) {
        auto* s = static_cast<CVShader*>(e);
        if (std::strcmp(s->GetName(), name) == 0)
            return s;
    }
    return nullptr;
}

int CVShaderMgr::IndexOf(const CVShader* shader) const
{
    // A shader outside a list has no position, hence the owner test.
    return shader && shader->GetOwner() ? shader->GetIndex(-1) : -1;
}

}  // namespace ov::gfx
