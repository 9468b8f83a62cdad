// Shows the movie player's pictures through the draw device: each decoded BGRA
// picture is copied into a texture of its size (made again when the size changes)
// and drawn as one quad over its target rectangle of the window, then presented.
// The movie loop keeps the frame loop waiting, so the picture is presented here.
#include "platform/frame_hooks.h"

#include "engine/gfx/draw_device.h"
#include "engine/sound/movie_player.h"
#include "host/base/log.h"
#include "host/d3d9/d3d9.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

using namespace ov::sound;
using namespace ov::gfx;
using namespace ov::host;

namespace ov::platform {

namespace {

struct MovieVertex
{
    float x, y, z, rhw;
    float u, v;
};

class MovieDrawSink : public IMovieFrameSink
{
public:
    // The texture stays with the device, which is gone by the time this runs.
    ~MovieDrawSink() override = default;

    void OnMovieFrame(const MovieFrame& frame) override
    {
        IDirect3DDevice9* d3d = GetD3DDevice();
        if (!d3d || !frame.pixels || frame.width <= 0 || frame.height <= 0 || frame.stride < frame.width * 4)
            return;
        if (d3d != device_)
            Forget();
        device_ = d3d;
        if (!Upload(frame))
            return;
        Draw(frame);
        ++frames_;
    }

    int64_t Uploads() const { return uploads_; }
    int64_t Frames() const { return frames_; }
    IDirect3DTexture9* Texture() const { return texture_; }
    // The texture of a device that has gone is left alone: releasing it would
    // reach into the old device.
    void Forget()
    {
        texture_ = nullptr;
        width_ = height_ = 0;
        device_ = nullptr;
    }

private:
    bool Upload(const MovieFrame& frame)
    {
        if (!texture_ || width_ != frame.width || height_ != frame.height) {
            DropTexture();
            if (FAILED(device_->CreateTexture(static_cast<UINT>(frame.width), static_cast<UINT>(frame.height),
                                              1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture_, nullptr)) ||
                !texture_) {
                texture_ = nullptr;
                ov::Log(ov::LogLevel::Error, "movie", "movie picture texture %dx%d could not be made",
                        frame.width, frame.height);
                return false;
            }
            width_ = frame.width;
            height_ = frame.height;
        }
        D3DLOCKED_RECT locked{};
        if (FAILED(texture_->LockRect(0, &locked, nullptr, 0)) || !locked.pBits || locked.Pitch < width_ * 4)
            return false;
        auto* dst = static_cast<uint8_t*>(locked.pBits);
        for (int y = 0; y < height_; ++y)
            std::memcpy(dst + static_cast<ptrdiff_t>(y) * locked.Pitch,
                        frame.pixels + static_cast<ptrdiff_t>(y) * frame.stride,
                        static_cast<size_t>(width_) * 4);
        texture_->UnlockRect(0);
        ++uploads_;
        return true;
    }

    void Draw(const MovieFrame& frame)
    {
        // The target is in window pixels; the back buffer may be of another size.
        float sx = 1.0f, sy = 1.0f;
        int presentW = 0, presentH = 0;
        HostD3DGetPresentSize(&presentW, &presentH);
        IDirect3DSurface9* back = nullptr;
        if (SUCCEEDED(device_->GetBackBuffer(0, 0, 0, &back)) && back) {
            D3DSURFACE_DESC desc{};
            if (SUCCEEDED(back->GetDesc(&desc)) && presentW > 0 && presentH > 0) {
                sx = static_cast<float>(desc.Width) / static_cast<float>(presentW);
                sy = static_cast<float>(desc.Height) / static_cast<float>(presentH);
            }
            back->Release();
        }
        RECT src = frame.source;
        if (src.right <= src.left || src.bottom <= src.top)
            src = RECT{0, 0, frame.width, frame.height};
        RECT dst = frame.target;
        if (dst.right <= dst.left || dst.bottom <= dst.top)
            dst = RECT{0, 0, presentW > 0 ? presentW : frame.width, presentH > 0 ? presentH : frame.height};
        const float u0 = static_cast<float>(src.left) / static_cast<float>(width_);
        const float v0 = static_cast<float>(src.top) / static_cast<float>(height_);
        const float u1 = static_cast<float>(src.right) / static_cast<float>(width_);
        const float v1 = static_cast<float>(src.bottom) / static_cast<float>(height_);
        const float x0 = static_cast<float>(dst.left) * sx - 0.5f,
                    y0 = static_cast<float>(dst.top) * sy - 0.5f;
        const float x1 = static_cast<float>(dst.right) * sx - 0.5f,
                    y1 = static_cast<float>(dst.bottom) * sy - 0.5f;
        const MovieVertex quad[4] = {
            {x0, y0, 0.0f, 1.0f, u0, v0},
            {x1, y0, 0.0f, 1.0f, u1, v0},
            {x0, y1, 0.0f, 1.0f, u0, v1},
            {x1, y1, 0.0f, 1.0f, u1, v1},
        };

        const bool ownScene = SUCCEEDED(device_->BeginScene());
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        device_->SetRenderState(D3DRS_ZENABLE, 0);
        device_->SetRenderState(D3DRS_ZWRITEENABLE, 0);
        device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device_->SetRenderState(D3DRS_LIGHTING, 0);
        device_->SetTexture(0, texture_);
        device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
        device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(MovieVertex));
        device_->SetTexture(0, nullptr);
        if (ownScene)
            device_->EndScene();
        device_->Present(nullptr, nullptr, nullptr, nullptr);
    }

    void DropTexture()
    {
        if (texture_)
            texture_->Release();
        texture_ = nullptr;
        width_ = height_ = 0;
    }

    IDirect3DDevice9* device_ = nullptr;
    IDirect3DTexture9* texture_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int64_t uploads_ = 0;
    int64_t frames_ = 0;
};

MovieDrawSink g_sink;

} // namespace

void RegisterDefaultMovieDrawLink()
{
    g_sink.Forget(); // an earlier run's device in this process (tests)
    SetMovieFrameSink(&g_sink);
}

// Pictures uploaded and drawn since start-up (tests).
int64_t MovieDrawLinkUploads()
{
    return g_sink.Uploads();
}
int64_t MovieDrawLinkFrames()
{
    return g_sink.Frames();
}

}  // namespace ov::platform
