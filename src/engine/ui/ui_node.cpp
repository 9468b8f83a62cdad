// UI node transforms and tree links.
#include "engine/ui/ui_node.h"

namespace ov::ui {

UINode::~UINode()
{
    // Objects are owned by their layout instance, not by the tree; leave no
    // dangling links behind when one goes.
    if (parent)
        parent->RemoveChild(this);
    RemoveChild(nullptr);
}

void UINode::Touch(bool propagate)
{
    flags &= static_cast<uint8_t>(~(LOCAL_VALID | WORLD_VALID));
    if (propagate)
        Invalidate();
}

void UINode::SetPos(float x, float y, bool propagate)
{
    pos = {x, y};
    Touch(propagate);
}
void UINode::SetX(float x, bool propagate)
{
    pos.x = x;
    Touch(propagate);
}
void UINode::SetY(float y, bool propagate)
{
    pos.y = y;
    Touch(propagate);
}
void UINode::SetScale(float sx, float sy, bool propagate)
{
    scale = {sx, sy};
    Touch(propagate);
}
void UINode::SetScaleX(float sx, bool propagate)
{
    scale.x = sx;
    Touch(propagate);
}
void UINode::SetScaleY(float sy, bool propagate)
{
    scale.y = sy;
    Touch(propagate);
}
void UINode::SetAngle(float radians, bool propagate)
{
    angle = radians;
    Touch(propagate);
}

const UIMatrix& UINode::GetLocalMatrix()
{
    flags |= LOCAL_READ;
    if (!(flags & LOCAL_VALID)) {
        // Rotation about the pivot after scaling, then the position:
        // p -> ((p - pivot) * scale) rotated by angle, plus pos.
        UIMatrix rot;
        rot.SetRotation(angle);
        UIMatrix shift;
        shift.Set(1.0f, 0.0f, 0.0f, 1.0f, -pivot.x * scale.x, -pivot.y * scale.y);
        UIMatrix m = shift * rot;
        m.tx += pos.x;
        m.ty += pos.y;
        UIMatrix sc;
        sc.Set(scale.x, 0.0f, 0.0f, scale.y, 0.0f, 0.0f);
        local = sc * m;
        flags |= LOCAL_VALID;
    }
    return local;
}

const UIMatrix& UINode::GetWorldMatrix()
{
    if (!(flags & WORLD_VALID)) {
        flags |= WORLD_VALID;
        const UIMatrix& l = GetLocalMatrix();
        world = parent ? l * parent->GetWorldMatrix() : l;
    }
    return world;
}

float UINode::GetWorldAlpha() const
{
    return parent ? alpha * parent->GetWorldAlpha() : alpha;
}

void UINode::Invalidate()
{
    // A node whose transform nobody read since its last change has nothing
    // cached below it that could be stale: stop there.
    if (!(flags & LOCAL_READ))
        return;
    flags &= static_cast<uint8_t>(~(WORLD_VALID | LOCAL_READ));
    for (UINode* c = firstChild; c; c = c->nextSibling)
        c->Invalidate();
}

void UINode::AddChild(UINode* child)
{
    if (!child || child->parent == this || child == this)
        return;
    if (child->parent)
        child->parent->RemoveChild(child);
    child->parent = this;
    child->nextSibling = firstChild;
    firstChild = child;
    child->Invalidate();
}

void UINode::RemoveChild(UINode* child)
{
    if (!child) {
        UINode* c = firstChild;
        firstChild = nullptr;
        while (c) {
            UINode* next = c->nextSibling;
            c->parent = nullptr;
            c->nextSibling = nullptr;
            c->Invalidate();
            c = next;
        }
        return;
    }
    if (child->parent != this)
        return;
    UINode** link = &firstChild;
    while (*link && *link != child)
        link = &(*link)->nextSibling;
    if (*link)
        *link = child->nextSibling;
    child->parent = nullptr;
    child->nextSibling = nullptr;
    child->Invalidate();
}

}  // namespace ov::ui
