// Vertex buffers of meshes. Layouts match the vertex inputs of the mesh and
// skinned-mesh effects: position, normal, texture coordinate, colour
// (+ blend indices and weights for skinned vertices).
#include "engine/gfx/vx_vbuffer.h"

#include "engine/gfx/draw_device.h"
#include "host/d3d9/d3d9.h"

namespace ov::gfx {

// Owns one mesh's Direct3D 9 vertex buffer, vertex declaration and 16-bit index buffer, and draws
// from them. CreateVertices and CreateIndicesEx drop the previous objects first, so an instance
// can be refilled at another size; the caller then writes the contents through the Lock and Unlock
// pairs. Bind sets just the vertex format, while Draw sets the stream and the indices, so a draw
// needs Bind before Draw. The device is fetched anew in each call; without one, creation returns
// false and drawing does nothing.
VXVBuffer::~VXVBuffer()
{
    Release();
}

// Bind uses this only when there is no vertex declaration. Kinds outside 1 to 4, 0 included, take
// the default format.
uint32_t VXVBuffer::FvfOfKind(int kind, uint32_t custom)
{
    switch (kind) {
    case 1:
        return D3DFVF_XYZB5 | D3DFVF_NORMAL | D3DFVF_TEX1 | D3DFVF_LASTBETA_UBYTE4;
    case 2:
        return D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;
    case 3:
        return D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;
    case 4:
        return custom;
    default:
        return D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
    }
}

bool VXVBuffer::CreateVertices(int kind, int count, uint32_t customFormat, bool writeOnly, bool software)
{
    IDirect3DDevice9* dev = GetD3DDevice();
    ReleaseVertices();
    m_kind = kind;
    m_customFormat = customFormat;
    m_vertexCount = count;
    // The strides must agree with the element tables below: 12 + 12 + 8 + 4 = 36 bytes, and
    // skinned vertices add 4 bytes of blend indices and 16 of weights, giving 56. A hundred
    // skinned vertices take 5600 bytes.
    m_stride = kind == 1 ? 56 : 36;
    m_vertexBytes = m_stride * count;
    // The fields are already set here, so after a failure the getters still report the requested
    // count and stride.
    if (!dev || count <= 0)
        return false;
    static const D3DVERTEXELEMENT9 plain[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                              {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
                                              {0, 24, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                              {0, 32, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                              D3DDECL_END()};
    static const D3DVERTEXELEMENT9 skinned[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                                {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
                                                {0, 24, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                                {0, 32, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                                {0, 36, D3DDECLTYPE_UBYTE4, 0, D3DDECLUSAGE_BLENDINDICES, 0},
                                                {0, 40, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_BLENDWEIGHT, 0},
                                                D3DDECL_END()};
    // A declaration that could not be made does not fail the call; while m_decl is null, Bind
    // falls back to the FVF code.
    dev->CreateVertexDeclaration(kind == 1 ? skinned : plain, &m_decl);
    DWORD usage = writeOnly ? D3DUSAGE_WRITEONLY : D3DUSAGE_WRITEONLY | D3DUSAGE_DONOTCLIP;
    if (software)
        usage |= D3DUSAGE_SOFTWAREPROCESSING;
    // Managed buffers are restored by the runtime after a device reset, so no code here has to
    // refill them.
    return SUCCEEDED(
        dev->CreateVertexBuffer(static_cast<UINT>(m_vertexBytes), usage, 0, D3DPOOL_MANAGED, &m_vb, nullptr));
}

bool VXVBuffer::CreateIndices(int count)
{
    return CreateIndicesEx(count, true);
}

bool VXVBuffer::CreateIndicesEx(int count, bool writeOnly)
{
    IDirect3DDevice9* dev = GetD3DDevice();
    ReleaseIndices();
    m_indexCount = count;
    // Indices are 16-bit, so 300 of them take 600 bytes and none can address a vertex above 65535.
    m_indexBytes = 2 * count;
    if (!dev || count <= 0)
        return false;
    DWORD usage = writeOnly ? D3DUSAGE_WRITEONLY : D3DUSAGE_WRITEONLY | D3DUSAGE_DONOTCLIP;
    return SUCCEEDED(dev->CreateIndexBuffer(static_cast<UINT>(m_indexBytes), usage, D3DFMT_INDEX16,
                                            D3DPOOL_MANAGED, &m_ib, nullptr));
}

bool VXVBuffer::LockVertices(void** out)
{
    return m_vb && SUCCEEDED(m_vb->Lock(0, static_cast<UINT>(m_vertexBytes), out, 0));
}

void VXVBuffer::UnlockVertices()
{
    if (m_vb)
        m_vb->Unlock();
}

bool VXVBuffer::LockIndices(void** out, int offset, int size)
{
    // Offset and size are in bytes, not indices: index 30 starts at offset 60. Direct3D takes 0
    // for both as the whole buffer.
    return m_ib && offset >= 0 && size >= 0 &&
           SUCCEEDED(m_ib->Lock(static_cast<UINT>(offset), static_cast<UINT>(size), out, 0));
}

void VXVBuffer::UnlockIndices()
{
    if (m_ib)
        m_ib->Unlock();
}

void VXVBuffer::Bind()
{
    IDirect3DDevice9* dev = GetD3DDevice();
    if (!dev)
        return;
    if (m_decl)
        dev->SetVertexDeclaration(m_decl);
    else
        dev->SetFVF(FvfOfKind(m_kind, m_customFormat));
}

void VXVBuffer::Draw(int primitiveKind, int primitiveCount)
{
    IDirect3DDevice9* dev = GetD3DDevice();
    if (!dev || !m_vb || !m_ib)
        return;
    dev->SetStreamSource(0, m_vb, 0, static_cast<UINT>(m_stride));
    dev->SetIndices(m_ib);
    D3DPRIMITIVETYPE type = primitiveKind == 1   ? D3DPT_TRIANGLEFAN
                            : primitiveKind == 2 ? D3DPT_TRIANGLESTRIP
                                                 : D3DPT_TRIANGLELIST;
    // Drawing starts at the first index and the first vertex. The count is in primitives: 12
    // triangles use 36 indices as a list, but 14 as a strip or fan.
    dev->DrawIndexedPrimitive(type, 0, 0, static_cast<UINT>(m_vertexCount), 0,
                              static_cast<UINT>(primitiveCount));
}

void VXVBuffer::ReleaseVertices()
{
    if (m_vb)
        m_vb->Release();
    if (m_decl)
        m_decl->Release();
    // Clearing the pointers makes a repeated release harmless, such as the destructor running
    // after an explicit Release.
    m_vb = nullptr;
    m_decl = nullptr;
}

void VXVBuffer::ReleaseIndices()
{
    if (m_ib)
        m_ib->Release();
    m_ib = nullptr;
}

void VXVBuffer::Release()
{
    ReleaseVertices();
    ReleaseIndices();
}

}  // namespace ov::gfx
