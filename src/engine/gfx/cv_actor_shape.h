// An actor's handle on one shape of its model, with the draw that sends the
// shape to the renderer and the mesh queue. Actor nodes own these entries;
// the shape itself belongs to the model.
#pragma once

#include "engine/core/cv_list.h"

namespace ov::gfx {

class CVActorNode;
class CVShape;
class CVRendState;

class CVActorShape : public ov::core::CVListBase
{
public:
    CVActorShape(CVActorNode* node, CVShape* shape) : ov::core::CVListBase(-1), actorNode(node), shape(shape)
    {
    }
    // Nothing for a hidden shape or one without material.
    void Draw(int unused, const CVRendState& state);

    CVActorNode* actorNode;
    CVShape* shape;
};

}  // namespace ov::gfx
