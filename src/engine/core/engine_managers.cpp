#include "engine/core/engine_managers.h"

// Function-local statics: made on first use (safely, also when two threads
// ask first at once) and destroyed at exit in the reverse order of first use.
#define CV_MANAGER_INSTANCE(Class)                                                                           \
    Class& Class::GetInstance()                                                                              \
    {                                                                                                        \
        static Class instance;                                                                               \
        return instance;                                                                                     \
    }

CV_MANAGER_INSTANCE(CVActorMgr)
CV_MANAGER_INSTANCE(CVCameraMgr)
CV_MANAGER_INSTANCE(CVParticleMgr)
CV_MANAGER_INSTANCE(CVSpriteMgr)

#undef CV_MANAGER_INSTANCE

void ReleaseManagedGroup(CVList& list, int32_t group)
{
    list.RemoveAll(group);
}

CVActorMgr::~CVActorMgr()
{
    m_word = 0;
    ReleaseManagedGroup(m_actors, -1);
}

CVCameraMgr::~CVCameraMgr()
{
    ReleaseManagedGroup(m_cameras, -1);
}

CVParticleMgr::~CVParticleMgr()
{
    ReleaseManagedGroup(m_emitters, -1);
    ReleaseManagedGroup(m_particles, -1);
}

CVSpriteMgr::~CVSpriteMgr()
{
    ReleaseManagedGroup(m_sprites, -1);
}
