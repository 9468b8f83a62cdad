// The actor manager.
#include "engine/gfx/cv_actor_mgr.h"

#include "engine/core/cv_script.h"
#include "engine/gfx/cv_actor.h"
#include "engine/gfx/cv_shader_mgr.h"
#include "host/base/log.h"

#include <cstdio>
#include <cstdlib>

using namespace ov::core;

namespace ov::gfx {

namespace {

// A negative group matches every actor. Otherwise the actor's userValue must equal the group. The
// static_cast holds because Create is the one place that adds to the list, and it adds CVActor
// objects.
bool InGroup(const CVListBase* e, int group)
{
    return group < 0 || static_cast<const CVActor*>(e)->userValue == group;
}

} // namespace

CVActorMgr& CVActorMgr::GetInstance()
{
    static CVActorMgr instance;
    return instance;
}

CVActorMgr::~CVActorMgr()
{
    m_actors.RemoveAll(-1);
}

CVActor* CVActorMgr::Create(const char* modelPath, int group)
{
    if (!modelPath || !*modelPath)
        return nullptr;
    CVActor* actor = m_factory ? m_factory(group) : new CVActor(group);
    // A factory that returns null ends the process, so callers get null only for an empty or null
    // path.
    if (!actor) {
        OV_LOG_ERROR("gfx", "VActorMgr: assertion pActor failed");
        std::abort();
    }
    // The list takes the actor before its model loads, so the actor is counted and drawn from here
    // on whatever LoadModel returns.
    m_actors.AddTail(actor);
    // Shaders on: a battle actor takes the renderer's shaders for its shapes
    // and so hands its fog state to the device when drawn (the engine actor
    // ignores the switch).
    actor->LoadModel(modelPath, 1);
    return actor;
}

CVActor* CVActorMgr::CreateFromDocument(const char* documentPath, int group)
{
    // A null path becomes empty text, which Create then turns into a null result.
    const char* path = documentPath ? documentPath : "";
    CVScript doc;
    if (group != 4 && group != 5)
        doc.Load(path, 0);
    const char* model = doc.GetString("Path/model_path", 0);
    CVActor* actor = Create(model && *model ? model : path, group);
    if (!actor)
        return nullptr;
    actor->documentPath = path;
    actor->Update(&doc);
    return actor;
}

int CVActorMgr::Count(int group) const
{
    int n = 0;
    for (CVListBase* e = m_actors.GetFirst(); e; e = e->GetNext())
        n += InGroup(e, group) ? 1 : 0;
    return n;
}

int CVActorMgr::IndexOf(const CVActor* actor, int group) const
{
    if (!actor)
        return -1;
    int n = 0;
    for (CVListBase* e = m_actors.GetFirst(); e && e != actor; e = e->GetNext())
        n += InGroup(e, group) ? 1 : 0;
    return n;
}

CVActor* CVActorMgr::GetAt(int position, int group) const
{
    int n = 0;
    // The short-circuit moves n forward only on actors of the group. With groups 1, 2, 1 in the
    // list, position 1 of group 1 is the third actor. A negative position matches nothing.
    for (CVListBase* e = m_actors.GetFirst(); e; e = e->GetNext())
        if (InGroup(e, group) && n++ == position)
            return static_cast<CVActor*>(e);
    return nullptr;
}

CVActor* CVActorMgr::GetFirst(int group) const
{
    return GetAt(0, group);
}

CVActor* CVActorMgr::GetLast(int group) const
{
    for (CVListBase* e = m_actors.GetLast(); e; e = e->GetPrev())
        if (InGroup(e, group))
            return static_cast<CVActor*>(e);
    return nullptr;
}

CVActor* CVActorMgr::GetNext(const CVActor* actor, int group) const
{
    for (CVListBase* e = actor ? actor->GetNext() : nullptr; e; e = e->GetNext())
        if (InGroup(e, group))
            return static_cast<CVActor*>(e);
    return nullptr;
}

CVActor* CVActorMgr::GetPrev(const CVActor* actor, int group) const
{
    for (CVListBase* e = actor ? actor->GetPrev() : nullptr; e; e = e->GetPrev())
        if (InGroup(e, group))
            return static_cast<CVActor*>(e);
    return nullptr;
}

void CVActorMgr::StepAll()
{
    if (stepHold)
        return;
    const CVFrameClock clock = GetFrameClock();
    // The clock is copied once, so all actors advance by the same amount. The next link is read
    // after Step returns, so a Step must not free its own actor.
    for (CVListBase* e = m_actors.GetFirst(); e; e = e->GetNext())
        static_cast<CVActor*>(e)->Step(clock.elapsed / clock.frameRate);
}

void CVActorMgr::DrawAll(CVRendState& state, int flag)
{
    for (CVListBase* e = m_actors.GetFirst(); e; e = e->GetNext())
        static_cast<CVActor*>(e)->Draw(state, flag);
    CVShaderMgr& shaders = CVShaderMgr::GetInstance();
    // CVActorShape::Draw skips activation when its effect is already current. Clearing the current
    // shader here makes the next pass activate its effect afresh.
    if (shaders.GetCurrent()) {
        shaders.GetCurrent()->Deactivate();
        shaders.SetCurrent(nullptr);
    }
}

}  // namespace ov::gfx
