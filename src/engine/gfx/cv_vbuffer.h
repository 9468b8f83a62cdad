// Model shape vertices: the vertex and index blocks of a model file plus
// arrays in the engine's layouts, expanded along the index list into a
// VXVBuffer for drawing through the mesh queue. CVShader is the engine's
// per-effect shader object; on this platform its setters feed the mesh
// queue and the mesh draw state instead of an effect.
#pragma once

#include "engine/core/cv_list.h"
#include "engine/gfx/draw_types.h"

#include <cstdint>
#include <vector>

namespace ov::gfx {

class VXVBuffer;
class CDrawSurface;

struct CVVBufferPrimInfo
{
    int32_t values[5]; // first, fourth, fifth, second, third of the values given
};

class CVVBuffer
{
public:
    CVVBuffer() = default;
    virtual ~CVVBuffer();
    CVVBuffer(const CVVBuffer&) = delete;
    CVVBuffer& operator=(const CVVBuffer&) = delete;

    void SetSourceVertices(int kind, int count, int tag);
    void SetSourceIndices(int count);
    int GetSourceVertices(uint8_t** out);
    int GetSourceIndices(uint8_t** out);
    void UnlockSource() {}
    void UnlockSourceIndices() {}
    // Big-endian source vertices to ours, once; false for an unknown kind.
    bool SwapSourceVertices();
    void FreeSourceVertices();
    void FreeSourceIndices();
    void AddPrimInfo(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, bool swap);
    void SetPlainVertices(const void* source, int count);
    void SetSkinnedVertices(const void* source, int count);
    void SetThirdVertices(const void* source, int count);
    // Expands along the index list and uploads; false when an index is out of range.
    bool Build(const uint16_t* indices, int count);
    void Draw();
    void ReleaseBuffers();

    uint32_t flags = 0;
    VXVBuffer* GetFirstBuffer() const { return m_first; }
    VXVBuffer* GetSecondBuffer() const { return m_second; }
    VXVBuffer* GetThirdBuffer() const { return m_third; }
    int GetDrawVertexCount() const { return m_drawCount; }
    const std::vector<CVVBufferPrimInfo>& GetPrimInfo() const { return m_prims; }
    static int SourceVertexSize(int kind);
    // The file's records, kept after Build (bounds and the model writer read them).
    int GetSourceKind() const { return m_kind; }
    int GetSourceVertexCount() const { return m_vertexCount; }
    int GetSourceIndexCount() const { return m_indexCount; }
    const uint8_t* GetSourceVertexData() const { return m_srcVertices.data(); }
    const uint8_t* GetSourceIndexData() const { return m_srcIndices.data(); }

private:
    int m_kind = 0, m_tag = 0, m_vertexCount = 0, m_indexCount = 0, m_vertexSize = 0;
    bool m_swapped = false;
    std::vector<uint8_t> m_srcVertices, m_srcIndices;
    std::vector<CVVBufferPrimInfo> m_prims;
    std::vector<uint8_t> m_plain, m_skinned, m_thirdV; // 40, 60 and 48-byte vertices
    int m_drawCount = 0;
    VXVBuffer* m_first = nullptr;
    VXVBuffer* m_second = nullptr;
    VXVBuffer* m_third = nullptr;
};

class CVTexture;

class CVShader : public ov::core::CVListBase
{
public:
    CVShader() : ov::core::CVListBase(-1) {}
    ~CVShader() override = default;
    int LoadFile(const char* path);
    // Keeps neither text nor name on this platform.
    int CreateFromText(const char*, const char*, int = 0) { return 1; }
    void Activate(int = 0) {}
    void Deactivate() {}
    void SelectTechnique(int = 0) {}
    virtual void Init() {}
    // Parameter 3 is the light view's view-projection (light matrix 0 and
    // matrix slot 0), 4 its texture-space form (light matrix 1). The sea
    // gives the view-projection as 4 and the texture-space form as 5
    // (light matrix 2).
    virtual void SetMatrix(int param, const float* m, int source);
    virtual void SetMatrixArray(int param, const float* matrices, int count);
    // Parameters 8 to 11 are the effect's own textures (the off-screen
    // target, the height-fog texture): they go to the shader set's texture
    // slots 1 to 4 (none clears the slot) and leave the draw texture alone.
    // Any other texture's device surface becomes the queue's current texture.
    virtual void SetTexture(int param, CDrawSurface* surface);
    void SetTexture(int param, const CVTexture* texture);
    static bool IsOwnTextureParam(int param) { return param >= 8 && param <= 11; }
    // Parameter 21 (diffuse) sets the queue's colour modulation, 22 (ambient)
    // its share of the diffuse colour for the shading.
    virtual void SetColor(int param, float r, float g, float b, float a);
    // Parameter 19 takes three colours (12 values): the first gives the
    // colour factors, the third the deep water's colour.
    virtual void SetColorArray(int param, const float* color);
    virtual void SetVector(int param, float x, float y);
    virtual void SetVectorArray(int, const float*, int) {}
    // Parameter 32 is the fog length (slot 8); 30 and 31, the shadow's
    // depth bias and receive switch, go to slot 6 (x, y).
    virtual void SetFloat(int param, float value);
    virtual void SetFloatArray(int, const float*, int) {}
    const char* GetName() const { return m_name; }

private:
    char m_name[260] = {};
};

}  // namespace ov::gfx
