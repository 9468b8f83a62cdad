// Movie objects.
#include "engine/ui/ui_movie_object.h"

#include "engine/ui/ui_draw_device.h"

using namespace ov::gfx;

namespace ov::ui {

UIMovieObject::~UIMovieObject()
{
    // The base destructor runs only the base Release, so the frame textures have to be given back
    // here.
    UIMovieObject::Release();
}

std::string UIMovieObject::FrameName(const std::string& path, int i)
{
    // The fixed offsets assume a dot and a three-letter extension: "a_00.tga" with i = 12 becomes
    // "a_12.tga". Below 10 the tens digit of the path stays, and shorter paths are left partly or
    // wholly unchanged.
    std::string name = path;
    const size_t len = name.size();
    if (i >= 10 && len > 6)
        name[len - 6] = static_cast<char>('0' + (i / 10) % 10);
    if (len > 5)
        name[len - 5] = static_cast<char>('0' + i % 10);
    return name;
}

void UIMovieObject::ReleaseFrames()
{
    UIDrawDevice* dev = GetUIDrawDevice();
    for (CDrawSurface* f : frames)
        if (f && dev)
            dev->ReleaseTexture(f);
    frames.clear();
    currentFrame = frameCount = 0;
}

void UIMovieObject::Release()
{
    UIBaseObject::Release();
    ReleaseFrames();
}

void UIMovieObject::LoadLayout(const UILayoutRecord& rec)
{
    LoadBase(rec, static_cast<uint16_t>(UILayoutFixedSize(UI_LAYOUT_MOVIE)));
    ReleaseFrames();
    const int count = rec.frameCount > 0 ? rec.frameCount : 0;
    // The vector gets its full size before loading, because LoadTexture receives the address of
    // each slot and growing the vector would move them.
    frames.assign(static_cast<size_t>(count), nullptr);
    if (UIDrawDevice* dev = GetUIDrawDevice())
        for (int i = 0; i < count; ++i)
            dev->LoadTexture(FrameName(rec.path, i).c_str(), &frames[i], 1, 0, 0);
    currentFrame = 0;
    frameCount = count;
    kind = UI_KIND_MOVIE;
}

void UIMovieObject::SetMovieFrame(int i)
{
    // A frame outside the range is ignored and the current one stays. This keeps currentFrame a
    // valid index for Draw whenever frames is not empty.
    if (!frames.empty() && i >= 0 && i < frameCount)
        currentFrame = i;
}

CDrawSurface* UIMovieObject::GetFrameTexture(int i) const
{
    return (i >= 0 && i < frameCount) ? frames[static_cast<size_t>(i)] : nullptr;
}

void UIMovieObject::Draw()
{
    UIDrawDevice* dev = GetUIDrawDevice();
    if (!dev || !DrawPassMatches() || LoopLimitReached() || frames.empty())
        return;
    // A frame whose image did not load is skipped, not drawn untextured.
    CDrawSurface* tex = frames[static_cast<size_t>(currentFrame)];
    if (!tex)
        return;
    // The tint is white, so the image keeps its colours and only the alpha multiplied down the
    // parent chain affects it.
    dev->DrawSprite(tex, GetWorldMatrix(), UIPackColor(UIAlphaByte(GetWorldAlpha()), 255, 255, 255), false,
                    false);
}

}  // namespace ov::ui
