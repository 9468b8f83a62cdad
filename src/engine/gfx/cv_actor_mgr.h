// The process-wide actor manager: the actors of the 3D battle view and of the
// weapon preview in creation order, made from model paths or actor documents
// (through an installable factory), stepped and drawn every frame.
#pragma once

#include "engine/core/cv_list.h"

#include <cstdint>

namespace ov::gfx {

class CVActor;
class CVRendState;

class CVActorMgr
{
public:
    using Factory = CVActor* (*)(int group);

    static CVActorMgr& GetInstance();
    CVActorMgr() = default;
    virtual ~CVActorMgr();
    CVActorMgr(const CVActorMgr&) = delete;
    CVActorMgr& operator=(const CVActorMgr&) = delete;

    void SetFactory(Factory factory) { m_factory = factory; }
    // A new listed actor with the model loaded (shader switch on); null for
    // an empty path.
    CVActor* Create(const char* modelPath, int group);
    // The model path comes from the document's "Path/model_path" (or is the
    // document path itself); groups 4 and 5 read no document.
    CVActor* CreateFromDocument(const char* documentPath, int group);
    int Count(int group) const;
    int IndexOf(const CVActor* actor, int group) const;
    CVActor* GetAt(int position, int group) const;
    CVActor* GetFirst(int group) const;
    CVActor* GetLast(int group) const;
    CVActor* GetNext(const CVActor* actor, int group) const;
    CVActor* GetPrev(const CVActor* actor, int group) const;
    void StepAll();
    void DrawAll(CVRendState& state, int flag);
    void ReleaseGroup(int group) { m_actors.RemoveAll(group); }

    uint32_t stepHold = 0;
    uint32_t nodeUpdateHold = 0;

private:
    Factory m_factory = nullptr;
    ov::core::CVList m_actors;
};

}  // namespace ov::gfx
