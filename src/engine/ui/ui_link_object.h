// UILinkObject: stretches a plate or speech bubble around a text whose width
// changes at run time. One row (left cap, stretched middle, right cap) or nine
// pieces; the pieces are children found by name suffix, the text by name key.
#pragma once

#include "engine/ui/ui_object.h"

namespace ov::ui {

class UILinkObject : public UIBaseObject
{
public:
    void LoadLayout(const UILayoutRecord& rec) override;
    void SetupChildren() override;
    void OnLinkedChange(UIBaseObject* text, int flag, int width, int align) override;
    void SetLinkParam(int v) override { barParam = static_cast<uint8_t>(v); }

    bool IsActive() const { return active; }
    bool IsCentred() const { return centred; }
    bool IsGrid() const { return grid; }
    int GetInsetLeft() const { return insetLeft; }
    int GetInsetRight() const { return insetRight; }
    uint32_t GetTargetKey() const { return targetKey; }
    UIBaseObject* GetTarget() const { return target; }
    UIBaseObject* GetPiece(int i) const { return (i >= 0 && i < 9) ? pieces[i] : nullptr; }
    uint8_t GetBarParam() const { return barParam; }

private:
    UIBaseObject* FindPiece(const char* suffix) const;

    uint32_t targetKey = 0;
    bool active = false;
    bool centred = false;
    bool grid = false;
    UIBaseObject* target = nullptr;
    UIBaseObject* pieces[9] = {};
    int insetLeft = 0;
    int insetRight = 0;
    uint8_t barParam = 0;
};

}  // namespace ov::ui
