// The engine's process-wide managers of actors, cameras, particles and
// sprites (the file manager is in cv_file_mgr.h; lights, materials, models
// and textures are the graphics layer's, released through CVAppServices).
// Each is reached only through its accessor, made on first use and
// destroyed at exit in the reverse order of first use. Their entry handling
// belongs to the graphics layer; here they hold their lists and release
// every group of entries when they go.
#pragma once

#include "engine/core/cv_list.h"
#include "engine/core/cv_math.h"

#include <cstdint>

// Releases the entries of a group (-1 = all) from a manager's list.
void ReleaseManagedGroup(CVList& list, int32_t group);

class CVActorMgr
{
public:
    static CVActorMgr& GetInstance();
    CVActorMgr() = default;
    virtual ~CVActorMgr();
    CVActorMgr(const CVActorMgr&) = delete;
    CVActorMgr& operator=(const CVActorMgr&) = delete;
    uint32_t m_word = 0;
    CVList m_actors;
};

class CVCameraMgr
{
public:
    static CVCameraMgr& GetInstance();
    CVCameraMgr() = default;
    virtual ~CVCameraMgr();
    CVCameraMgr(const CVCameraMgr&) = delete;
    CVCameraMgr& operator=(const CVCameraMgr&) = delete;
    CVList m_cameras;
    uint32_t m_word = 0;
};

class CVParticleMgr
{
public:
    static CVParticleMgr& GetInstance();
    CVParticleMgr() = default;
    virtual ~CVParticleMgr();
    CVParticleMgr(const CVParticleMgr&) = delete;
    CVParticleMgr& operator=(const CVParticleMgr&) = delete;
    CVList m_emitters;
    CVList m_particles;
    float m_value = 600.0f;
};

class CVSpriteMgr
{
public:
    static CVSpriteMgr& GetInstance();
    CVSpriteMgr() = default;
    virtual ~CVSpriteMgr();
    CVSpriteMgr(const CVSpriteMgr&) = delete;
    CVSpriteMgr& operator=(const CVSpriteMgr&) = delete;
    CVList m_sprites;
};
