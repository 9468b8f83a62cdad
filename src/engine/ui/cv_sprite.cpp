// Engine sprites.
#include "engine/ui/cv_sprite.h"

#include "engine/core/cv_path.h"
#include "engine/gfx/cv_texture.h"

using namespace ov::core;
using namespace ov::gfx;

namespace ov::ui {

// Draws one cell of a texture grid as a quad and steps the cell number through stored frame
// ranges. Setup turns whole-sheet sizes into cell sizes, which Draw combines with the frame number
// to pick the source area. AddAnim must come before PlayAnim, which selects a range by index;
// Update then moves the frame and loops, chains to another range or stops. The manager keeps
// created sprites in one list and updates and draws them in that order.
CVSprite::CVSprite() : CVListBase(-1) {}

CVSprite::~CVSprite()
{
    CVSprite::Release();
    anims.RemoveAll(-1);
}

void CVSprite::Release()
{
    if (texture)
        CVTextureMgr::GetInstance().Release(texture);
    texture = nullptr;
}

void CVSprite::Setup(const CVSpriteSetup& s)
{
    if (s.loadImage) {
        Release();
        char path[261];
        for (int i = 0; i < 260; ++i)
            path[i] = s.path[i];
        path[260] = '\0'; // the record's path is used up to its 260 bytes
        texture = CVTextureMgr::GetInstance().Load(CVPath(path), s.loadArg, 1);
    }
    position = s.position;
    columns = s.columns, rows = s.rows;
    // A width of 128 over 4 columns gives cells 32 wide; a zero count gives size zero instead of a
    // division by zero.
    cellW = columns != 0 ? s.width / static_cast<float>(columns) : 0.0f;
    cellH = rows != 0 ? s.height / static_cast<float>(rows) : 0.0f;
    rotation = s.rotation;
    srcX = s.srcX, srcY = s.srcY;
    srcCellW = columns != 0 ? s.srcWidth / static_cast<float>(columns) : 0.0f;
    srcCellH = rows != 0 ? s.srcHeight / static_cast<float>(rows) : 0.0f;
    for (CVColor& c : colours)
        c = s.colour;
    frame = 0;
    corners[0].Set(-cellW / 2, -cellH / 2, 0), corners[1].Set(cellW / 2, -cellH / 2, 0);
    corners[2].Set(cellW / 2, cellH / 2, 0), corners[3].Set(-cellW / 2, cellH / 2, 0);
    scale.Set(1, 1, 1);
    flags.SetBit(0, 0).SetBit(2, s.blend);
    Update(1.0f, true);
}

void CVSprite::SetImage(const char* path)
{
    // Reloading into the texture already held keeps the pointer. Source cell sizes are not
    // recomputed, so the new image must fit the grid given to Setup.
    if (texture)
        texture->LoadFromRes(CVPath(path), 1, 0);
    else
        texture = CVTextureMgr::GetInstance().Load(CVPath(path), 1, 1);
}

void CVSprite::SetFrame(int n)
{
    // The 64-bit product cannot overflow. A 4 by 2 grid takes 0 to 7 and ignores 8, while -1 is
    // stored and makes Draw skip the sprite.
    if (n < int64_t(columns) * rows)
        frame = n;
}

void CVSprite::AddAnim(int first, int end, float frameTime, int repeatCount, int next)
{
    auto* a = new CVSpriteAnim;
    a->firstFrame = first, a->endFrame = end, a->frameTime = frameTime, a->repeatCount = repeatCount;
    a->nextAnim = next;
    anims.AddTail(a);
}

void CVSprite::PlayAnim(int index, float delay, int repeatOverride)
{
    animIndex = index;
    // A negative time is the delay: Update counts it up to zero before it sets started, with the
    // first cell already selected.
    animTime = -delay;
    CVSpriteAnim* a = GetAnim(index);
    if (!a)
        return;
    frame = a->firstFrame;
    started = ended = hold = repeats = 0;
    // The override is written into the animation itself, so later plays keep it.
    if (repeatOverride != 0)
        a->repeatCount = repeatOverride;
}

void CVSprite::Update(float step, bool advance)
{
    CVSpriteAnim* a = animIndex == -1 ? nullptr : GetAnim(animIndex);
    if (!a)
        return;
    // The time is tested before it is advanced, and a cell change adds no step. With frameTime 3
    // and step 1, three updates add time and the fourth changes the cell.
    if (animTime >= a->frameTime) {
        animTime = 0.0f;
        if (++frame < a->endFrame)
            return;
        ended = 1;
        if (a->repeatCount != -1)
            ++repeats;
        // repeatCount is the total of passes: 3 restarts after passes one and two and stops after
        // the third, while -1 loops without end.
        if (a->repeatCount == -1 || repeats < a->repeatCount) {
            frame = a->firstFrame;
        } else if (a->nextAnim != -1) {
            PlayAnim(a->nextAnim, 0.0f, 0);
        } else {
            animTime = a->frameTime;
            frame = a->endFrame - 1;
            repeats = 0;
            animIndex = -1;
        }
        return;
    }
    if (advance) {
        animTime += step;
        if (animTime >= 0.0f && !hold)
            started = 1;
    }
}

void CVSprite::Draw(int, bool flipX, bool flipY, bool forceBlend) const
{
    if (colours[0].a == 0.0f || frame == -1 || !texture)
        return;
    const float tw = static_cast<float>(texture->GetWidth()), th = static_cast<float>(texture->GetHeight());
    if (tw == 0.0f || th == 0.0f || columns <= 0)
        return;
    CVVector3 origin = flags.GetBit(0) ? CVVector3(-cellW / 2, -cellH / 2, 0) : CVVector3();
    CVVector3 p = matrix.TransformCoord(origin);
    const float inset = flags.GetBit(1) ? 4.0f : 0.0f;
    const float uStart = (srcX + inset) / tw, vStart = (srcY + inset) / th;
    const float uw = (srcCellW - 2 * inset) / tw, vh = (srcCellH - 2 * inset) / th;
    // Frames run row by row. With 4 columns of 32 texels in a texture 128 wide, frame 5 is column
    // 1 of row 1, so u is 0.25 plus uStart.
    const float u = static_cast<float>(frame % columns) * srcCellW / tw + uStart;
    const float v = static_cast<float>(frame / columns) * srcCellH / th + vStart;
    float w = (cellW - 2 * inset) * scale.x, h = (cellH - 2 * inset) * scale.y;
    if (flipX)
        p.x += cellW, w = -w;
    if (flipY)
        p.y += cellH, h = -h;
    const int blend = forceBlend || flags.GetBit(2) ? 1 : 0;
    texture->Draw(p.x, p.y, w, h, colours[0], 0, blend, 1, u, v, uw, vh);
}

CVSpriteMgr& CVSpriteMgr::GetInstance()
{
    static CVSpriteMgr instance;
    return instance;
}

CVSprite* CVSpriteMgr::Create(const CVSpriteSetup& s)
{
    auto* sprite = new CVSprite;
    sprite->Setup(s);
    m_sprites.AddTail(sprite);
    return sprite;
}

void CVSpriteMgr::UpdateAll(float step)
{
    for (CVListBase* e = m_sprites.GetFirst(); e; e = e->GetNext())
        static_cast<CVSprite*>(e)->Update(step, true);
}

void CVSpriteMgr::DrawAll() const
{
    for (CVListBase* e = m_sprites.GetFirst(); e; e = e->GetNext())
        static_cast<CVSprite*>(e)->Draw(0, false, false, false);
}

}  // namespace ov::ui
