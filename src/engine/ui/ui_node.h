// The 2D transform node every UI object starts with: position, angle, alpha,
// scale and pivot, a parent/child tree and lazily cached local and world
// transforms.
#pragma once

#include <cstdint>

#include "engine/ui/ui_math.h"

namespace ov::ui {

class UINode
{
public:
    // flags bits
    static constexpr uint8_t LOCAL_VALID = 1;
    static constexpr uint8_t WORLD_VALID = 2;
    static constexpr uint8_t LOCAL_READ = 8;

    UINode() = default;
    UINode(const UINode&) = delete;
    UINode& operator=(const UINode&) = delete;
    ~UINode();

    void SetPos(float x, float y, bool propagate);
    void SetX(float x, bool propagate);
    void SetY(float y, bool propagate);
    void SetScale(float sx, float sy, bool propagate);
    void SetScaleX(float sx, bool propagate);
    void SetScaleY(float sy, bool propagate);
    void SetAngle(float radians, bool propagate);
    void SetAlpha(float a) { alpha = a; }
    // Pivot changes take effect with the next position, scale or angle change.
    void SetPivot(float x, float y) { pivot = {x, y}; }
    UIPoint GetPivot() const { return pivot; }
    UIPoint GetScale() const { return scale; }
    UIPoint GetPos() const { return pos; }
    float GetAngle() const { return angle; }
    float GetAlpha() const { return alpha; }

    const UIMatrix& GetLocalMatrix();
    const UIMatrix& GetWorldMatrix();
    float GetWorldAlpha() const;
    void Invalidate();

    void AddChild(UINode* child);
    void RemoveChild(UINode* child); // null: detach every child

    UINode* GetParentNode() const { return parent; }
    UINode* GetFirstChild() const { return firstChild; }
    UINode* GetNextSibling() const { return nextSibling; }
    uint8_t GetFlags() const { return flags; }

protected:
    void Touch(bool propagate);

    UIPoint pos;
    float angle = 0.0f;
    float alpha = 1.0f;
    UIPoint scale{1.0f, 1.0f};
    UIPoint pivot;
    UIMatrix local;
    uint8_t flags = LOCAL_READ;
    UINode* parent = nullptr;
    UINode* firstChild = nullptr;
    UINode* nextSibling = nullptr;
    UIMatrix world;
};

}  // namespace ov::ui
