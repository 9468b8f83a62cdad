// The VMX2 test builder.
#include "vmx2_builder.h"

#include "engine/gfx/cv_hash.h"

#include <cstring>

using namespace ov::gfx;

namespace ovtest {

namespace {
// Collects the file's bytes in order, with no alignment or padding between fields; numbers go low
// byte first on any host.
struct W
{
    std::vector<uint8_t> b;
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    }
    void F(float f)
    {
        // Copies the bit pattern instead of converting the value: 1.0f is written as 00 00 80 3F.
        uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    // Always fills `field` bytes: a longer name is cut, a shorter one padded with zeros, and one
    // that fits exactly has no closing zero.
    void Name(const std::string& s, size_t field)
    {
        for (size_t i = 0; i < field; ++i)
            b.push_back(i < s.size() ? uint8_t(s[i]) : 0);
    }
    void Digest(const std::string& s)
    {
        // An empty name gives sixteen 0xEE bytes in place of a digest; a node built without a
        // parent carries these in its parent field.
        uint8_t d[16];
        if (s.empty())
            std::memset(d, 0xEE, 16);
        else
            ComputeStringDigest(s.c_str(), d);
        b.insert(b.end(), d, d + 16);
    }
    void Identity()
    {
        // Indexes 0, 5, 10 and 15 are the diagonal of a 4x4 matrix, so the result is the same by
        // rows or by columns.
        for (int i = 0; i < 16; ++i)
            F(i % 5 == 0 ? 1.0f : 0.0f);
    }
};
} // namespace

Vmx2Builder& Vmx2Builder::Tag(const char* four)
{
    // Reads exactly four characters, so the pointer must lead to at least that many.
    m_tag.assign(four, 4);
    return *this;
}
Vmx2Builder& Vmx2Builder::Animation(std::string name, int layer, int length, std::array<float, 3> a,
                                    std::array<float, 3> b)
{
    m_anims.push_back({std::move(name), layer, length, a, b});
    return *this;
}
Vmx2Builder& Vmx2Builder::Material(std::string name, std::string tex, std::array<float, 4> emissive)
{
    m_mats.push_back({std::move(name), std::move(tex), emissive});
    return *this;
}
Vmx2Builder& Vmx2Builder::Effect(std::string name)
{
    m_effects.push_back(std::move(name));
    return *this;
}
// Starts a new node. Pivot, Keys and Shape act on the node added last, so one must exist before
// they are called.
Vmx2Builder& Vmx2Builder::Node(std::string name, std::string parent, int group, uint32_t flags)
{
    m_nodes.push_back({std::move(name), std::move(parent), group, flags, {0, 0, 0}, {}, {}});
    return *this;
}
Vmx2Builder& Vmx2Builder::Pivot(float x, float y, float z)
{
    m_nodes.back().pivot = {x, y, z};
    return *this;
}
Vmx2Builder& Vmx2Builder::Keys(std::vector<Vmx2Key> keys)
{
    // Each call adds one key list to the node. The number of lists is not checked against the
    // number of animations, so a test can make the two differ.
    m_nodes.back().anims.push_back(std::move(keys));
    return *this;
}
Vmx2Builder& Vmx2Builder::Shape(std::vector<std::array<float, 3>> positions, std::vector<uint16_t> indices,
                                int material, int effect, bool skinned, std::vector<std::string> bones)
{
    m_nodes.back().shapes.push_back(
        {std::move(positions), std::move(indices), material, effect, skinned, std::move(bones), {}});
    return *this;
}
Vmx2Builder& Vmx2Builder::VertexInfo(std::vector<std::pair<uint32_t, uint32_t>> weights)
{
    // Adds one weight list to the last shape of the last node, so Shape must come first.
    m_nodes.back().shapes.back().infos.push_back(std::move(weights));
    return *this;
}

// Writes the header with all four counts, then animations, materials, effects and nodes, each node
// followed by its key lists and shapes. Offsets are not stored, so a reader finds each part only
// by walking those before it; a field added or dropped for the wrong version shifts everything
// after it.
std::vector<uint8_t> Vmx2Builder::Build() const
{
    // Minor version 7 gives 107, which selects 64-byte node names, pivots and the combined key
    // layout with scale.
    const int v = 100 + m_minor;
    W w;
    w.Name(m_tag, 4);
    w.b.push_back(1);
    w.b.push_back(uint8_t(m_minor));
    w.U32(uint32_t(m_mats.size()));
    w.U32(uint32_t(m_effects.size()));
    w.U32(uint32_t(m_nodes.size()));
    w.U32(uint32_t(m_anims.size()));
    for (const auto& a : m_anims) {
        // Below 104 an animation is just its 4-byte length. Version 104 puts 32 + 4 + 16 = 52
        // bytes before it and 106 another 24, for 80 bytes in all.
        if (v >= 104) {
            w.Name(a.name, 32);
            w.U32(uint32_t(a.layer));
            for (int i = 0; i < 4; ++i)
                w.U32(0);
        }
        if (v >= 106) {
            for (float f : a.a)
                w.F(f);
            for (float f : a.b)
                w.F(f);
        }
        w.U32(uint32_t(a.length));
    }
    // A material takes 32 + 48 + 16 + 4 + 4 * 32 = 228 bytes in each version. Tests choose the
    // name, the emissive values and the first texture; the rest is fixed.
    for (const auto& m : m_mats) {
        w.Name(m.name, 32);
        const float base[12] = {255, 255, 255, 255, 128, 128, 128, 255, 255, 255, 255, 255};
        for (float f : base)
            w.F(f);
        for (float f : m.emissive)
            w.F(f);
        w.F(8.0f);
        w.Name(m.tex, 32);
        for (int i = 0; i < 3; ++i)
            w.Name("", 32);
    }
    for (const auto& e : m_effects)
        w.Name(e, 32);
    for (const auto& n : m_nodes) {
        w.U32(n.flags);
        w.Name(n.name, v >= 107 ? 64 : 32);
        // Nodes refer to their parents by digest, so the parent string must equal the other node's
        // name exactly. The digest is made from the uncut string, even where the name field above
        // had to shorten it.
        w.Digest(n.name);
        w.Digest(n.parent);
        w.U32(uint32_t(n.group));
        w.Identity();
        // Below 107 a pivot set by a test is not written at all.
        if (v >= 107)
            for (float f : n.pivot)
                w.F(f);
        w.U32(uint32_t(n.anims.size()));
        for (const auto& keys : n.anims) {
            // From 108 on, positions, rotations and scales are three lists, each with its own
            // count and frame numbers. Here all three come from the same keys, so their counts and
            // frames agree.
            if (v >= 108) {
                w.U32(uint32_t(keys.size()));
                for (const auto& k : keys) {
                    w.F(k.frame);
                    for (float f : k.pos)
                        w.F(f);
                }
                w.U32(uint32_t(keys.size()));
                for (const auto& k : keys) {
                    w.F(k.frame);
                    for (float f : k.rot)
                        w.F(f);
                }
                w.U32(uint32_t(keys.size()));
                for (const auto& k : keys) {
                    w.F(k.frame);
                    for (float f : k.scale)
                        w.F(f);
                }
            } else {
                w.U32(uint32_t(keys.size()));
                for (const auto& k : keys) {
                    // The older layout stores whole frames, so 2.5 becomes 2. Going through
                    // int32_t keeps negative frames defined; a negative float cast straight to
                    // unsigned is not.
                    w.U32(uint32_t(int32_t(k.frame)));
                    for (float f : k.pos)
                        w.F(f);
                    for (float f : k.rot)
                        w.F(f);
                    // In this layout only 107 has room for scale; for earlier versions the keys'
                    // scales are left out.
                    if (v == 107)
                        for (float f : k.scale)
                            w.F(f);
                }
            }
        }
        w.U32(uint32_t(n.shapes.size()));
        for (const auto& s : n.shapes) {
            w.U32(s.skinned ? 3u : 1u);
            // Effect and material numbers are written unchecked, so a test can point past the
            // tables; -1 is stored as 0xFFFFFFFF.
            w.U32(uint32_t(s.effect));
            w.U32(uint32_t(s.material));
            w.U32(uint32_t(s.bones.size()));
            // A bone takes 4 + 16 + 64 = 84 bytes and names its node by digest. The list is
            // written for unskinned shapes too, if the test gave bones.
            for (const auto& b : s.bones) {
                w.U32(0);
                w.Digest(b);
                w.Identity();
            }
            w.U32(uint32_t(s.positions.size()));
            for (const auto& p : s.positions) {
                for (float f : p)
                    w.F(f);
                // The flag sets the vertex size: 12 + 16 + 4 + 28 = 60 bytes when skinned, 12 + 20
                // + 8 = 40 otherwise. Only the position differs between the vertices of a shape.
                if (s.skinned) {
                    const float rest[12] = {1, 0, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 0};
                    for (int i = 0; i < 4; ++i)
                        w.F(rest[i]);
                    w.U32(0); // blend indices
                    for (int i = 4; i < 11; ++i)
                        w.F(rest[i]);
                } else {
                    const float rest[5] = {0, 1, 0, 0.5f, 0.5f};
                    for (float f : rest)
                        w.F(f);
                    w.U32(0);
                    w.U32(0);
                }
            }
            // Counts single indices, not triangles. Each takes two bytes, low byte first, so
            // 0x0102 is written as 02 01.
            w.U32(uint32_t(s.indices.size()));
            for (uint16_t i : s.indices) {
                w.b.push_back(uint8_t(i));
                w.b.push_back(uint8_t(i >> 8));
            }
            // Weight lists exist only before 105. Later versions drop them without even a zero
            // count, so the next node or shape follows the indices directly.
            if (v < 105) {
                w.U32(uint32_t(s.infos.size()));
                for (const auto& info : s.infos) {
                    w.U32(uint32_t(info.size()));
                    for (auto [a, b] : info)
                        w.U32(a), w.U32(b);
                }
            }
        }
    }
    return w.b;
}

} // namespace ovtest
