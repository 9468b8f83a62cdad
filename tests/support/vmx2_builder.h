// Builds "VMX2" model files in code, for any version from 1.3 to 1.8:
// defaults produce a loadable model with no nodes. Node and bone digests are
// the MD5 of the names given.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ovtest {

struct Vmx2Key
{
    float frame = 0;
    std::array<float, 3> pos{0, 0, 0};
    std::array<float, 4> rot{0, 0, 0, 1}; // x, y, z, w as stored
    std::array<float, 3> scale{1, 1, 1};
};

class Vmx2Builder
{
public:
    explicit Vmx2Builder(int minor = 8) : m_minor(minor) {}
    Vmx2Builder& Tag(const char* four);
    Vmx2Builder& Animation(std::string name, int layer, int length, std::array<float, 3> offsetA = {0, 0, 0},
                           std::array<float, 3> offsetB = {0, 0, 0});
    Vmx2Builder& Material(std::string name, std::string texture0 = "",
                          std::array<float, 4> emissive = {0, 0, 0, 1});
    Vmx2Builder& Effect(std::string name);
    // A node whose parent is named (empty: a digest no node has).
    Vmx2Builder& Node(std::string name, std::string parent = "", int group = 0, uint32_t flags = 0x101);
    Vmx2Builder& Pivot(float x, float y, float z);
    // One node animation of the last node.
    Vmx2Builder& Keys(std::vector<Vmx2Key> keys);
    // A shape of the last node: one vertex per position; bones follow the named nodes.
    Vmx2Builder& Shape(std::vector<std::array<float, 3>> positions, std::vector<uint16_t> indices,
                       int material = 0, int effect = -1, bool skinned = false,
                       std::vector<std::string> bones = {});
    // A vertex-info list of the last shape (files before 1.5).
    Vmx2Builder& VertexInfo(std::vector<std::pair<uint32_t, uint32_t>> weights);
    std::vector<uint8_t> Build() const;

private:
    struct ShapeRec
    {
        std::vector<std::array<float, 3>> positions;
        std::vector<uint16_t> indices;
        int material, effect;
        bool skinned;
        std::vector<std::string> bones;
        std::vector<std::vector<std::pair<uint32_t, uint32_t>>> infos;
    };
    struct NodeRec
    {
        std::string name, parent;
        int group;
        uint32_t flags;
        std::array<float, 3> pivot{0, 0, 0};
        std::vector<std::vector<Vmx2Key>> anims;
        std::vector<ShapeRec> shapes;
    };
    struct AnimRec
    {
        std::string name;
        int layer, length;
        std::array<float, 3> a, b;
    };
    struct MatRec
    {
        std::string name, tex;
        std::array<float, 4> emissive;
    };
    int m_minor;
    std::string m_tag = "VMX2";
    std::vector<AnimRec> m_anims;
    std::vector<MatRec> m_mats;
    std::vector<std::string> m_effects;
    std::vector<NodeRec> m_nodes;
};

} // namespace ovtest
