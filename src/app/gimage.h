// GImage: a cell grid with one texture behind it, loaded by the file name's
// extension through the draw device (".GNF", ".QVA") or the platform's image
// loader (".PNG"). GImageMgrEx: a fixed table of named, reference-counted image
// slots for the pictures scripts show. Also the small bitmap-header helpers.
#pragma once

#include "app/image_grid.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace ov::gfx { class CDrawSurface; }

namespace ov::app {

class GImage : public AImage
{
public:
    GImage() = default;
    ~GImage() override;
    GImage(const GImage&) = delete;
    GImage& operator=(const GImage&) = delete;

    virtual int LoadFile(const char* path, int, int, int, int) { return Load(path); }
    virtual int Load(const char* path);
    // Reads an image file of at most `size` bytes and decodes it into a texture;
    // returns the bytes read (0 or less: nothing read, no texture).
    virtual int LoadPngInto(const char* path, int size);
    virtual bool Hook14(int, int) { return true; }
    virtual bool Hook15(int, int, int, int, int) { return true; }
    virtual bool Hook16(int, int, int, int, int) { return true; }
    virtual int Hook17(int, int, int) { return 0; }
    virtual int Hook18(int, int, int) { return 0; }
    virtual int Hook19(int, int, int, int, int, int, int, int, int, int) { return 0; }
    virtual int Hook20(int, int, int, int, int) { return 0; }
    virtual bool Hook21(int, int) { return true; }

    // Attaches a texture (not null: the size follows it); null detaches, keeping the size.
    void SetTexture(ov::gfx::CDrawSurface* texture);
    ov::gfx::CDrawSurface* GetTexture() const { return texture_; }
    // Detaches without releasing (the owner releases it).
    ov::gfx::CDrawSurface* DetachTexture();
    // Releases the attached texture, if any.
    void ReleaseTexture();
    // For test images: the size a texture would give, without one.
    void SetSizeForTest(int width, int height) { SetSize(width, height); }

private:
    ov::gfx::CDrawSurface* texture_ = nullptr;
};

// Told when a slot's load starts (true) and ends (false).
class ImageLoadListener
{
public:
    virtual ~ImageLoadListener() = default;
    virtual void OnImageLoad(bool starting) = 0;
};

constexpr int IMAGE_SLOT_NAME_SIZE = 64;

class GImageMgrEx
{
public:
    GImageMgrEx(int slots, int bufferSize);
    virtual ~GImageMgrEx();
    GImageMgrEx(const GImageMgrEx&) = delete;
    GImageMgrEx& operator=(const GImageMgrEx&) = delete;

    virtual int FindLoaded(const char* name);
    virtual int LoadSlot(int i);
    virtual int Request(const char* name);
    virtual int RequestAsync(const char* name);
    virtual int Register(const char* name, ov::gfx::CDrawSurface* texture);
    virtual void Release(int i);
    virtual void Free(int i);
    virtual void FreeAll();
    virtual GImage* GetImage(int i);
    virtual void SetListener(ImageLoadListener* listener) { listener_ = listener; }
    virtual int AddRef(int i);
    virtual void ResetRef(int i);
    virtual int FindSlot(const char* name);
    virtual void Suspend() {}
    virtual void Resume() {}

    int GetCount(int i) const { return Valid(i) ? counts_[i] : 0; }
    const char* GetName(int i) const { return Valid(i) ? names_[i].text : ""; }

private:
    struct Name
    {
        char text[IMAGE_SLOT_NAME_SIZE];
    };
    bool Valid(int i) const { return i >= 0 && i < n_; }
    // The slot of the name with its count raised; fresh when the name was copied
    // into a free slot just now. -1 when no slot is left or the name does not fit.
    int Claim(const char* name, bool* fresh);
    // Names of 64 bytes or more do not fit a slot: refused with a log line.
    bool NameFits(const char* name) const;

    int n_ = 0;
    int bufferSize_ = 0;
    std::vector<ov::gfx::CDrawSurface*> textures_;
    std::unique_ptr<GImage[]> images_;
    std::vector<int32_t> counts_;
    std::vector<Name> names_;
    ImageLoadListener* listener_ = nullptr;
    std::mutex mutex_;
    int32_t busy_ = 0;
};

// Bitmap helpers.
int GetBitmapImageSize(int width, int height, int bits);
int GetBitmapHeaderSize();
int GetBitmapFileSize(int width, int height, int bits);
bool InitBitmapFileHeader(uint8_t* header, int width, int height, int bits);
bool InitBitmapInfoHeader(uint8_t* header, int width, int height, int bits);
uint32_t SwapRedBlue(uint32_t colour);

}  // namespace ov::app
