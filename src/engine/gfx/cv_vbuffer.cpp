// Model shape vertex buffers and the engine shader object.
#include "engine/gfx/cv_vbuffer.h"

#include "engine/gfx/cv_renderer.h"

#include "engine/gfx/c_shader.h"
#include "engine/gfx/cv_texture.h"
#include "engine/gfx/mesh_queue.h"
#include "engine/gfx/vx_vbuffer.h"
#include "host/base/log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

using namespace ov::core;

namespace ov::gfx {

namespace {
// Prepares model shape vertices for drawing and routes shader parameters by number. Source bytes
// are sized, filled through a raw pointer and byte-swapped once; the vertex streams are set
// separately, and Build expands one of them through its indices into a device buffer that Draw
// then queues. The CVShader methods keep little state of their own: they pass values to the shared
// CShader or to the mesh queue's slots. Diffuse colour must be set before ambient, because the
// ambient share is computed from it.
uint32_t swap32(uint32_t v)
{
    // Reverses the four bytes: 0x11223344 becomes 0x44332211.
    return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}
} // namespace

int CVVBuffer::SourceVertexSize(int kind)
{
    // Record sizes in bytes, all multiples of 4 because the swap below walks 4-byte values. An
    // unknown kind gives 0 and therefore an empty source buffer.
    switch (kind) {
    case 0:
    case 4:
        return 40;
    case 1:
        return 60;
    case 2:
        return 48;
    case 3:
        return 32;
    default:
        return 0;
    }
}

CVVBuffer::~CVVBuffer()
{
    ReleaseBuffers();
}

void CVVBuffer::SetSourceVertices(int kind, int count, int tag)
{
    m_kind = kind, m_vertexCount = std::max(count, 0), m_tag = tag;
    m_vertexSize = SourceVertexSize(kind);
    m_srcVertices.assign(size_t(m_vertexSize) * m_vertexCount, 0);
    // The new buffer is zeroed and waits for fresh data, so it has to be swappable again.
    m_swapped = false;
}

void CVVBuffer::SetSourceIndices(int count)
{
    m_indexCount = std::max(count, 0);
    m_srcIndices.assign(size_t(m_indexCount) * 2, 0);
}

// The pointer stays valid only until the source vertices are resized or freed.
int CVVBuffer::GetSourceVertices(uint8_t** out)
{
    *out = m_srcVertices.data();
    return 1;
}

int CVVBuffer::GetSourceIndices(uint8_t** out)
{
    *out = m_srcIndices.data();
    return 1;
}

bool CVVBuffer::SwapSourceVertices()
{
    // Swapping twice would restore the original byte order, so later calls do nothing.
    if (m_swapped)
        return true;
    if (m_kind < 0 || m_kind > 4) {
        ov::Log(ov::LogLevel::Error, "mesh", "Assertion failed: false, VVBuffer (vertex kind %d)", m_kind);
        return false;
    }
    int values = m_vertexSize / 4;
    for (int v = 0; v < m_vertexCount; ++v)
        for (int i = 0; i < values; ++i) {
            // A kind 1 record has 60 / 4 = 15 values; value 7, at byte 28, holds four single bytes
            // whose order must stay.
            if (m_kind == 1 && i == 7)
                continue; // the four blend-index bytes
            uint8_t* p = &m_srcVertices[size_t(v) * m_vertexSize + size_t(i) * 4];
            uint32_t w;
            std::memcpy(&w, p, 4);
            w = swap32(w);
            std::memcpy(p, &w, 4);
        }
    m_swapped = true;
    return true;
}

void CVVBuffer::FreeSourceVertices()
{
    // Swapping with an empty vector gives the memory back, which clear() need not do. The vertex
    // count stays, so any byte swap must happen before this.
    std::vector<uint8_t>().swap(m_srcVertices);
}
void CVVBuffer::FreeSourceIndices()
{
    std::vector<uint8_t>().swap(m_srcIndices);
}

void CVVBuffer::AddPrimInfo(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, bool swap)
{
    auto s = [&](int32_t v) { return swap ? static_cast<int32_t>(swap32(static_cast<uint32_t>(v))) : v; };
    // The stored order differs from the argument order: 1, 2, 3, 4, 5 is kept as 1, 4, 5, 2, 3.
    m_prims.push_back({{s(a), s(d), s(e), s(b), s(c)}});
}

void CVVBuffer::SetPlainVertices(const void* src, int count)
{
    const auto* p = static_cast<const uint8_t*>(src);
    // The data is copied, so the caller may free its own; src must hold count records of 40 bytes.
    m_plain.assign(p, p + size_t(std::max(count, 0)) * 40);
}

void CVVBuffer::SetSkinnedVertices(const void* src, int count)
{
    const auto* p = static_cast<const uint8_t*>(src);
    m_skinned.assign(p, p + size_t(std::max(count, 0)) * 60);
}

void CVVBuffer::SetThirdVertices(const void* src, int count)
{
    const auto* p = static_cast<const uint8_t*>(src);
    m_thirdV.assign(p, p + size_t(std::max(count, 0)) * 48);
}

bool CVVBuffer::Build(const uint16_t* indices, int count)
{
    // Only one stream is built per call: plain first, then skinned, then the third kind.
    std::vector<uint8_t>* src = !m_plain.empty() ? &m_plain : !m_skinned.empty() ? &m_skinned : &m_thirdV;
    size_t size = src == &m_plain ? 40 : src == &m_skinned ? 60 : 48;
    // The new indices are 16-bit and run from 0 to count - 1, so 65536 is the largest count that
    // fits.
    if (src->empty() || !indices || count <= 0 || count > 65536)
        return false;
    size_t have = src->size() / size;
    std::vector<uint8_t> expanded(size_t(count) * size);
    for (int i = 0; i < count; ++i) {
        // Indices are checked during expansion, before the old buffers are released, so a bad one
        // leaves the previous mesh drawable.
        if (indices[i] >= have) {
            ov::Log(ov::LogLevel::Error, "mesh", "index %u past %zu vertices", indices[i], have);
            return false;
        }
        std::memcpy(&expanded[size_t(i) * size], &(*src)[indices[i] * size], size);
    }
    m_drawCount = count;
    ReleaseBuffers();
    auto* vb = new VXVBuffer;
    const bool skinned = src == &m_skinned, third = src == &m_thirdV;
    (skinned ? m_second : src == &m_plain ? m_first : m_third) = vb;
    bool ok = vb->CreateVertices(skinned ? 1 : 0, count, 0, true, false);
    uint8_t* out = nullptr;
    if (ok && vb->LockVertices(reinterpret_cast<void**>(&out))) {
        // The stride comes from the buffer and must cover what is written: 36 bytes per vertex, or
        // 56 for a skinned one.
        int stride = vb->GetStride();
        const uint32_t white = 0xFFFFFFFFu;
        for (int i = 0; i < count; ++i) {
            const uint8_t* s = &expanded[size_t(i) * size];
            uint8_t* d = out + size_t(i) * stride;
            if (skinned) {
                // The skinned record keeps its normal and texture coordinate
                // in values 8 to 12, after the blend data.
                std::memcpy(d, s, 12);
                std::memcpy(d + 12, s + 32, 20);
            } else if (third) {
                // The 48-byte record: position and normal, then its diffuse
                // and specular colours (24, 28), then two texture
                // coordinates (32, 40). The first coordinate and the diffuse
                // colour are drawn.
                std::memcpy(d, s, 24);
                std::memcpy(d + 24, s + 32, 8);
                std::memcpy(d + 32, s + 24, 4);
            } else {
                std::memcpy(d, s, 32); // position, normal, texture coordinate
            }
            // Plain and skinned records supply no colour here, so they get opaque white.
            if (!third)
                std::memcpy(d + 32, &white, 4);
            if (skinned) {
                std::memcpy(d + 36, s + 28, 4);  // blend indices: value 7
                std::memcpy(d + 40, s + 12, 16); // blend weights: values 3..6
            }
        }
        vb->UnlockVertices();
    }
    uint16_t* idx = nullptr;
    if (vb->CreateIndices(count) && vb->LockIndices(reinterpret_cast<void**>(&idx), 0, count * 2)) {
        // Vertices are already in draw order, so the indices just count up: source indices 5, 5, 2
        // became three vertices numbered 0, 1, 2.
        for (int i = 0; i < count; ++i)
            idx[i] = static_cast<uint16_t>(i);
        vb->UnlockIndices();
    }
    // The stream is used up; building again needs its vertices set anew.
    std::vector<uint8_t>().swap(*src);
    return ok;
}

void CVVBuffer::Draw()
{
    CShader& sh = CShader::GetInstance();
    float world[16];
    sh.GetWorldMatrix(world);
    PackedColor color;
    if (CVRendererDefault::GetInstance().lastMark) {
        // Marked actors drawn again: black, flattened onto the plane y = 0.06.
        color = DrawColorFromBytes(0, 0, 0, 255);
        // Elements 1, 5, 9 and 13 produce the world y. With the first three at zero, each vertex
        // ends at y = 0.06 whatever its height.
        world[1] = world[5] = world[9] = 0.0f;
        world[13] = 0.06f;
        if (m_first)
            QueueMeshDraw(m_first, m_drawCount, world, color, 0, 0);
        else if (m_second)
            QueueMeshDraw(m_second, m_drawCount, world, color, 0, 1);
        return;
    }
    uint8_t c[3];
    for (int k = 0; k < 3; ++k) {
        float factors[4];
        sh.GetLightVector(factors);
        float f = factors[k];
        // The two weights add up to 1: a factor of 0.25 gives 255 * (0.75 + 0.25) = 255. The clamp
        // keeps the value within a byte.
        c[k] = static_cast<uint8_t>(std::clamp(static_cast<int>(255.0f * ((1.0f - f) + f)), 0, 255));
    }
    color = DrawColorFromBytes(c[0], c[1], c[2], 255);
    if (m_first) {
        // The first match wins: flag B, then bit 0 of flags, then flag A. With flag B and bit 0
        // both set, the type is 4.
        int type = sh.GetFlagB() ? 4 : (flags & 1) ? 7 : sh.GetFlagA() ? 5 : 0;
        QueueMeshDraw(m_first, m_drawCount, world, color, 0, type);
    } else if (m_second) {
        QueueMeshDraw(m_second, m_drawCount, world, color, 0, 1);
    } else if (m_third) {
        QueueMeshDraw(m_third, m_drawCount, world, color, 0, (flags & 1) ? 2 : 3);
    }
}

void CVVBuffer::ReleaseBuffers()
{
    delete m_first;
    delete m_second;
    delete m_third;
    // Build and the destructor both come through here, so the pointers must not stay behind after
    // deletion.
    m_first = m_second = m_third = nullptr;
}

int CVShader::LoadFile(const char* path)
{
    const char* p = path ? path : "";
    // The later of the two separators ends the folder part. Only the name is recorded and the file
    // is not opened: "fx/water.fx" gives "water".
    const char* slash = std::max(std::strrchr(p, '/'), std::strrchr(p, '\\'));
    std::string name = slash ? slash + 1 : p;
    // The search runs on the bare file name, so dots in folder names do not count, and only the
    // last extension goes: "a.b.fx" gives "a.b".
    size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.erase(dot);
    std::snprintf(m_name, sizeof m_name, "%s", name.c_str());
    return 1;
}

void CVShader::SetMatrix(int param, const float* m, int)
{
    if (!m)
        return;
    // Parameters 3, 4 and 5 become light matrices 0, 1 and 2; the first also fills the queue's
    // matrix slot 0. Other numbers are ignored.
    if (param == 3) {
        CShader::GetInstance().SetLightMatrix(0, m);
        SetMeshMatrixSlot(m, 0);
    } else if (param == 4) {
        CShader::GetInstance().SetLightMatrix(1, m);
    } else if (param == 5) {
        CShader::GetInstance().SetLightMatrix(2, m);
    }
}

void CVShader::SetMatrixArray(int, const float* matrices, int count)
{
    CShader::GetInstance().SetPairA(matrices, count);
}

void CVShader::SetTexture(int param, CDrawSurface* surface)
{
    // The shader's own texture parameters are passed on even with a null surface, while for the
    // rest null keeps the queue's current texture.
    if (IsOwnTextureParam(param)) {
        CShader::GetInstance().SetTexture(param, surface);
        return;
    }
    if (surface)
        SetQueueTexture(surface);
}

void CVShader::SetTexture(int param, const CVTexture* texture)
{
    SetTexture(param, texture ? texture->GetSurface() : nullptr);
}

namespace {
// Starts at white, so an ambient colour set before any diffuse one is measured against 255.
float g_lastDiffuse[3] = {255.0f, 255.0f, 255.0f};
}

void CVShader::SetColor(int param, float r, float g, float b, float a)
{
    if (param == 22) {
        // The ambient colour as its share of the diffuse one given before
        // (slot 9): what a face turned away from the light keeps.
        auto share = [](float amb, float dif) { return dif > 0.0f ? std::clamp(amb / dif, 0.0f, 1.0f) : 1.0f; };
        // Ambient 64 over diffuse 128 gives 0.5. A brighter ambient is capped at 1, and a zero
        // diffuse gives 1 instead of dividing by zero.
        SetShaderParamSlot(share(r, g_lastDiffuse[0]), share(g, g_lastDiffuse[1]), share(b, g_lastDiffuse[2]), 1.0f,
                           9);
        return;
    }
    if (param != 21)
        return;
    g_lastDiffuse[0] = r, g_lastDiffuse[1] = g, g_lastDiffuse[2] = b;
    // Colours are doubled and capped: 100 gives 200 / 255, about 0.78, and anything from 127.5 up
    // gives 1. Alpha is not doubled.
    auto twice = [](float v) { return std::min(2.0f * v, 255.0f) / 255.0f; };
    SetShaderParamSlot(twice(r), twice(g), twice(b), a / 255.0f, 10);
}

void CVShader::SetColorArray(int param, const float* color)
{
    // The array must hold at least 12 floats, three colours of four; the second one, at 4 to 7, is
    // not read.
    if (param != 19 || !color)
        return;
    CShader::GetInstance().SetLightVector(color[0] / 255.0f, color[1] / 255.0f, color[2] / 255.0f);
    // The third colour (the deep water's) in slot 7.
    SetShaderParamSlot(color[8] / 255.0f, color[9] / 255.0f, color[10] / 255.0f, color[11] / 255.0f, 7);
}

void CVShader::SetVector(int param, float x, float y)
{
    if (param == 15 || param == 16)
        CShader::GetInstance().SetProgramData(param - 15, x, y);
}

void CVShader::SetFloat(int param, float value)
{
    if (param == 30 || param == 31) {
        // The shadow's depth bias and receive switch (slot 6).
        float slot[4];
        // The whole slot is read and written back so that setting one value keeps the other three.
        std::memcpy(slot, GetShaderParamSlot(6), sizeof slot);
        // Parameter 30 lands in element 0 and 31 in element 1.
        slot[param - 30] = value;
        SetShaderParamSlot(slot[0], slot[1], slot[2], slot[3], 6);
        return;
    }
    if (param != 32)
        return;
    CShader::GetInstance().SetParamFloat(value);
    SetShaderParamSlot(value, 0, 0, 0, 8);
}

}  // namespace ov::gfx
