// Engine sprites: a texture cut into a grid of equal cells, one shown at a
// time, with cell animations advanced by a frame step. The engine menus draw
// their windows, buttons and digits with them; the sprite manager keeps an
// optional list of free sprites that the engine frame updates.
#pragma once

#include "engine/core/cv_list.h"
#include "engine/core/cv_math.h"
#include "engine/gfx/cv_hash.h"

namespace ov::gfx { class CVTexture; }

namespace ov::ui {

struct CVSpriteSetup
{
    char path[260] = {};
    ov::core::CVVector3 position;
    ov::core::CVColor colour;
    float width = 0.0f, height = 0.0f;
    int32_t columns = 1, rows = 1;
    float rotation = 0.0f;
    float srcX = 0.0f, srcY = 0.0f, srcWidth = 0.0f, srcHeight = 0.0f;
    uint32_t reserved = 0;
    int32_t loadArg = 1;
    int32_t loadImage = 1;
    int32_t blend = 0;
};

class CVSpriteAnim : public ov::core::CVListBase
{
public:
    CVSpriteAnim() : ov::core::CVListBase(-1) {}
    int32_t firstFrame = 0, endFrame = 0;
    float frameTime = 0.0f;
    int32_t repeatCount = -1;
    int32_t nextAnim = -1;
};

class CVSprite : public ov::core::CVListBase
{
public:
    CVSprite();
    ~CVSprite() override;
    // Gives up the texture reference.
    void Release() override;

    void Setup(const CVSpriteSetup& s);
    void SetImage(const char* path);
    void SetTexture(ov::gfx::CVTexture* t) { texture = t; }
    void SetFrame(int n);
    void AddAnim(int first, int end, float frameTime, int repeatCount, int next);
    void ClearAnims() { anims.RemoveAll(-1); }
    void PlayAnim(int index, float delay, int repeatOverride);
    void Update(float step, bool advance);
    void Draw(int ignored, bool flipX, bool flipY, bool forceBlend) const;
    bool IsStarted() const { return started && !hold; }
    bool IsEnded() const { return ended != 0; }
    CVSpriteAnim* GetAnim(int i) const
    {
        return i < 0 ? nullptr : static_cast<CVSpriteAnim*>(anims.GetAt(i));
    }

    ov::gfx::CVTexture* texture = nullptr;
    ov::core::CVVector3 corners[4];
    ov::core::CVMatrix44 matrix;
    ov::core::CVVector3 position;
    float cellW = 0.0f, cellH = 0.0f;
    float srcX = 0.0f, srcY = 0.0f;
    float srcCellW = 0.0f, srcCellH = 0.0f;
    ov::core::CVVector3 scale{1, 1, 1};
    float rotation = 0.0f;
    ov::core::CVColor colours[4];
    int32_t columns = 1, rows = 1;
    int32_t frame = 0;
    ov::gfx::CVFlag flags;
    ov::core::CVList anims;
    int32_t animIndex = -1;
    float animTime = 0.0f;
    int32_t started = 0, ended = 0, hold = 0, repeats = 0;
};

class CVSpriteMgr
{
public:
    static CVSpriteMgr& GetInstance();
    CVSpriteMgr() = default;
    virtual ~CVSpriteMgr() { m_sprites.RemoveAll(-1); }
    CVSpriteMgr(const CVSpriteMgr&) = delete;
    CVSpriteMgr& operator=(const CVSpriteMgr&) = delete;

    CVSprite* Create(const CVSpriteSetup& s);
    CVSprite* GetAt(int i) const { return static_cast<CVSprite*>(m_sprites.GetAt(i)); }
    int GetCount() const { return m_sprites.GetCount(); }
    void RemoveAll() { m_sprites.RemoveAll(-1); }
    void UpdateAll(float step);
    void DrawAll() const;

private:
    ov::core::CVList m_sprites;
};

}  // namespace ov::ui
