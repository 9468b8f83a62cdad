// A mesh's Direct3D vertex buffer with its declaration and 16-bit index buffer.
#pragma once

#include <cstdint>

class IDirect3DVertexBuffer9;
class IDirect3DIndexBuffer9;
class IDirect3DVertexDeclaration9;

namespace ov::gfx {

class VXVBuffer
{
public:
    VXVBuffer() = default;
    virtual ~VXVBuffer();
    VXVBuffer(const VXVBuffer&) = delete;
    VXVBuffer& operator=(const VXVBuffer&) = delete;

    // kind 0 plain (36-byte vertices), 1 skinned (56), 2/3 other fixed layouts, 4 custom format.
    bool CreateVertices(int kind, int count, uint32_t customFormat, bool writeOnly, bool softwareProcessing);
    bool CreateIndices(int count);
    bool CreateIndicesEx(int count, bool writeOnly);
    bool LockVertices(void** out);
    void UnlockVertices();
    bool LockIndices(void** out, int offset, int size);
    void UnlockIndices();
    void Bind();
    // Primitive kind 0 triangle list, 1 fan, 2 strip (anything else: list).
    void Draw(int primitiveKind, int primitiveCount);
    void ReleaseVertices();
    void ReleaseIndices();
    void Release();

    int GetKind() const { return m_kind; }
    int GetVertexCount() const { return m_vertexCount; }
    int GetIndexCount() const { return m_indexCount; }
    int GetStride() const { return m_stride; }
    static uint32_t FvfOfKind(int kind, uint32_t custom);

private:
    int m_kind = 0;
    uint32_t m_customFormat = 0;
    int m_vertexCount = 0;
    int m_indexCount = 0;
    int m_stride = 36;
    int m_vertexBytes = 0;
    int m_indexBytes = 0;
    IDirect3DVertexBuffer9* m_vb = nullptr;
    IDirect3DIndexBuffer9* m_ib = nullptr;
    IDirect3DVertexDeclaration9* m_decl = nullptr;
};

}  // namespace ov::gfx
