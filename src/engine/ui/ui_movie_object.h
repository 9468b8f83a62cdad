// UIMovieObject: a flip-book of numbered images loaded with the layout; the
// frame shown is chosen by SetMovieFrame, normally from a track of the
// movie-frame channel so the layout's own timeline plays the sequence.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/ui_object.h"

namespace ov::ui {

class UIMovieObject : public UIBaseObject
{
public:
    UIMovieObject() = default;
    ~UIMovieObject() override;

    void LoadLayout(const UILayoutRecord& rec) override;
    void Release() override;
    void Draw() override;
    void SetMovieFrame(int i) override;

    int GetCurrentFrame() const { return currentFrame; }
    int GetFrameCount() const { return frameCount; }
    ov::gfx::CDrawSurface* GetFrameTexture(int i) const;

    // The image path of frame i: the two digits before the extension replaced
    // by i (the tens digit only from frame 10 on), in a copy of the path.
    static std::string FrameName(const std::string& path, int i);

private:
    void ReleaseFrames();

    int currentFrame = 0;
    int frameCount = 0;
    std::vector<ov::gfx::CDrawSurface*> frames; // owned; null where an image is missing
};

}  // namespace ov::ui
