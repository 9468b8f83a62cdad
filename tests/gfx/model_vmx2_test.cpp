// VMX2 reader and writer: every file version, corrupt and truncated files,
// parent cycles, material numbering and the 1.8 round trip.
#include "engine/gfx/cv_material.h"
#include "engine/gfx/cv_model.h"
#include "engine/gfx/cv_shader_mgr.h"
#include "engine/gfx/cv_texture.h"
#include "support/model_fixture.h"
#include "support/vmx2_builder.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ov::core;
using namespace ov::gfx;

namespace {

using ovtest::Vmx2Builder;
using ovtest::Vmx2Key;

// The second point lies farthest from the origin, sqrt(9 + 16) = 5, which gives the radius checked
// later; the box reaches y 4 and z 2.
const std::vector<std::array<float, 3>> kTri = {{0, 0, 0}, {3, 4, 0}, {1, 0, 2}};

// Builds a file of version 1.minor. Pivot, Keys and Shape belong to the latest Node, and each node
// gives one Keys list for each of the two animations, in their order. Key quaternions are written
// x, y, z, w: {0, 1, 0, 0} reads back with y = 1, unlike CVQuaternion's constructor, which takes w
// first.
Vmx2Builder TwoNodes(int minor)
{
    Vmx2Builder b(minor);
    b.Animation("idle", 0, 30, {1, 2, 3}, {0, 90, 0})
        .Animation("turn", 1, 12)
        .Material("paint", "", {10, 20, 30, 255})
        .Effect("plain")
        .Node("hull")
        .Pivot(0, 1, 0)
        .Keys({{0, {1, 2, 3}, {0, 0, 0, 1}, {2, 2, 2}}, {10, {4, 5, 6}, {0, 0, 0, 1}, {2, 2, 2}}})
        .Keys({{0, {0, 0, 0}, {0, 1, 0, 0}, {1, 1, 1}}})
        .Shape(kTri, {0, 1, 2}, 0, 0)
        .Node("turret", "hull", 1)
        .Keys({})
        .Keys({})
        .Shape(kTri, {2, 1, 0}, 0, -1, true, {"hull", "turret"});
    return b;
}

int Read(CVModel& m, const std::vector<uint8_t>& bytes, const char* name = "models/t.vmx2")
{
    return m.ReadVMX2(bytes.data(), bytes.size(), name, 1);
}

class Vmx2Test : public ovtest::ModelTest
{
};

TEST_F(Vmx2Test, EveryVersionReadsItsLayout)
{
    for (int minor = 3; minor <= 8; ++minor) {
        SCOPED_TRACE(minor);
        // Materials live in a process-wide list; clearing it lets each version start from the same
        // state.
        ovtest::ResetModelState();
        auto b = TwoNodes(minor);
        // Files before 1.5 carry vertex infos. The builder adds them to the latest shape, the
        // turret's, where they are looked for below.
        if (minor < 5)
            b.VertexInfo({{1, 2}, {3, 4}});
        CVModel m;
        ASSERT_EQ(Read(m, b.Build()), 1);
        // The version as one number, 1.4 becoming 104, so each expectation can name the version
        // that brought its field.
        const int v = 100 + minor;
        ASSERT_EQ(m.animations.GetCount(), 2);
        CVAnimInfo* a0 = m.GetAnimation(0);
        CVAnimInfo* a1 = m.GetAnimation(1);
        // Names and kinds are read from 1.4 on. An older file gets names made from the animation's
        // position, and kind 0.
        EXPECT_STREQ(a0->name.GetString(), v >= 104 ? "idle" : "Anim#0");
        EXPECT_STREQ(a1->name.GetString(), v >= 104 ? "turn" : "Anim#1");
        EXPECT_EQ(a1->GetKind(), v >= 104 ? 1 : 0);
        EXPECT_EQ(a0->length, 30);
        EXPECT_EQ(a0->rootOffsetA.y, v >= 106 ? 2.0f : 0.0f);
        EXPECT_EQ(a0->rootOffsetB.y, v >= 106 ? 90.0f : 0.0f);

        ASSERT_EQ(m.nodes.GetCount(), 2);
        CVNode* hull = m.GetFirstNode();
        auto* turret = static_cast<CVNode*>(hull->GetNext());
        EXPECT_EQ(turret->parent, hull);
        EXPECT_EQ(hull->parent, nullptr);
        EXPECT_EQ(turret->GetKind(), 1);
        EXPECT_EQ(hull->pivot.y, v >= 107 ? 1.0f : 0.0f);
        // Keys: one list before 1.8 (integer frames, scale 1 before 1.7).
        CVNodeAnim* na = hull->GetNodeAnim(0);
        ASSERT_NE(na, nullptr);
        EXPECT_EQ(na->position.GetKeyCount(), 2);
        // Frame 5 is halfway between x 1 at frame 0 and x 4 at frame 10: 1 + 0.5 * 3 = 2.5.
        EXPECT_EQ(na->GetPosition(5).x, 2.5f);
        EXPECT_EQ(na->GetScale(0).x, v >= 107 ? 2.0f : 1.0f);
        EXPECT_EQ(hull->GetNodeAnim(1)->GetRotation(0).y, 1.0f);
        // Skinning: node bit 11 from the skinned shape, bones of the first shape, bone chain bit 9.
        EXPECT_FALSE(hull->flags.GetBit(NODE_BIT_SKINNED));
        EXPECT_TRUE(turret->flags.GetBit(NODE_BIT_SKINNED));
        EXPECT_EQ(turret->bones.GetCount(), 2);
        EXPECT_EQ(static_cast<CVBone*>(turret->bones.GetFirst())->node, hull);
        EXPECT_TRUE(hull->flags.GetBit(NODE_BIT_BONE_CHAIN));
        EXPECT_TRUE(turret->flags.GetBit(NODE_BIT_BONE_CHAIN));
        // Shapes: material, effect, emissive colour, vertex infos before 1.5.
        CVShape* s = hull->GetFirstShape();
        ASSERT_NE(s->material, nullptr);
        EXPECT_EQ(s->material->GetUseCount(), 2);
        EXPECT_EQ(m.colour.g, 20.0f);
        ASSERT_NE(s->effect, nullptr);
        EXPECT_STREQ(s->effect->GetName(), "plain");
        EXPECT_EQ(s->vbuffer.GetDrawVertexCount(), 3);
        EXPECT_EQ(turret->GetFirstShape()->vbuffer.GetSecondBuffer() != nullptr, true);
        EXPECT_EQ(turret->GetFirstShape()->vertexInfos.GetCount(), v < 105 ? 1 : 0);
        // Bounds from the kept file vertices: (3, 4, 0) gives radius 5.
        EXPECT_FLOAT_EQ(hull->radius, 5.0f);
        EXPECT_EQ(hull->box.maxY, 4.0f);
        EXPECT_EQ(hull->box.maxZ, 2.0f);
    }
}

TEST_F(Vmx2Test, FileEdgeCases)
{
    // Any tag, the same contents.
    CVModel tagged;
    EXPECT_EQ(Read(tagged, TwoNodes(8).Tag("ABCD").Build()), 1);
    EXPECT_EQ(tagged.nodes.GetCount(), 2);

    // Two shapes of three bones each: the node keeps three.
    CVModel bones;
    Vmx2Builder b;
    b.Material("m").Node("a").Shape(kTri, {0, 1, 2}, 0, -1, false, {"a", "a", "a"});
    b.Shape(kTri, {0, 1, 2}, 0, -1, false, {"a", "a", "a"});
    ASSERT_EQ(Read(bones, b.Build()), 1);
    // The three entries name the same node and are still kept apart: duplicates are not merged,
    // and the second shape's bones add nothing.
    EXPECT_EQ(bones.GetFirstNode()->bones.GetCount(), 3);

    // Two nodes with one digest: children attach to the first.
    CVModel twins;
    Vmx2Builder t;
    t.Node("same").Node("same").Node("kid", "same");
    ASSERT_EQ(Read(twins, t.Build()), 1);
    EXPECT_EQ(static_cast<CVNode*>(twins.nodes.GetAt(2))->parent, twins.GetFirstNode());

    // A name filling its field without terminator ends at the field.
    CVModel full;
    // Forty characters fill the 32-byte name field with no room for a terminator, so the reader
    // has to stop at 32 by itself instead of running into the next field.
    std::string name31(40, 'n');
    Vmx2Builder f(6);
    f.Animation(name31, 0, 1).Node(name31);
    ASSERT_EQ(Read(full, f.Build()), 1);
    EXPECT_EQ(full.GetAnimation(0)->name.GetLength(), 32u);
    EXPECT_EQ(full.GetFirstNode()->name.GetLength(), 32u);
}

TEST_F(Vmx2Test, SecondModelCountsMaterialsFromItsOwnBase)
{
    CVModel a, b;
    ASSERT_EQ(Read(a, TwoNodes(8).Build()), 1);
    Vmx2Builder other;
    other.Material("first").Material("second").Node("n").Shape(kTri, {0, 1, 2}, 1);
    ASSERT_EQ(Read(b, other.Build()), 1);
    EXPECT_EQ(CVMaterialMgr::GetInstance().GetCount(), 3);
    // The first model took material 0, so this file's base is 1 and its index 1 becomes 1 + 1 = 2,
    // named "second". Without the base the shape would get "first".
    EXPECT_STREQ(b.GetFirstNode()->GetFirstShape()->material->name.GetString(), "second");
    // An index past the manager's list leaves the shape without material.
    CVModel c;
    Vmx2Builder past;
    // Neither material 7 nor effect 5 exists; the shape stays, with null for both, and the file
    // still loads. Code that uses a shape must expect these nulls.
    past.Node("n").Shape(kTri, {0, 1, 2}, 7, 5);
    ASSERT_EQ(Read(c, past.Build()), 1);
    EXPECT_EQ(c.GetFirstNode()->GetFirstShape()->material, nullptr);
    EXPECT_EQ(c.GetFirstNode()->GetFirstShape()->effect, nullptr);
}

// Every cut of a valid file and a table of damaged ones are refused: result
// 0, an empty model and unchanged material, texture and shader lists.
TEST_F(Vmx2Test, CorruptAndTruncatedFilesCreateNothing)
{
    auto good = TwoNodes(8).Build();
    // Copies the good file and overwrites four bytes. The header is packed: the minor version is
    // at byte 5, then the material, effect, node and animation counts at 6, 10, 14 and 18, so the
    // counts are unaligned and are set with memcpy.
    auto patched = [&](size_t at, uint32_t value) {
        auto b = good;
        std::memcpy(&b[at], &value, 4);
        return b;
    };
    std::vector<std::pair<const char*, std::vector<uint8_t>>> bad;
    // Starts at 0, so the empty file is tried as well, and stops one byte short of the whole file.
    for (size_t cut = 0; cut < good.size(); ++cut)
        bad.push_back({"cut", std::vector<uint8_t>(good.begin(), good.begin() + long(cut))});
    auto old = good;
    old[5] = 2;
    bad.push_back({"version 1.2", old});
    // Read as a signed number this count is -1, which would pass a check that only looks for a
    // maximum.
    bad.push_back({"material count", patched(6, 0xFFFFFFFFu)});
    bad.push_back({"node count", patched(14, 1000)});
    // 0x40000000 times a record size divisible by 4 is 0 in 32-bit arithmetic, so a size check
    // multiplying at that width would let it through.
    bad.push_back({"animation count", patched(18, 0x40000000u)});
    Vmx2Builder idx;
    idx.Node("n").Shape(kTri, {0, 1, 3});
    bad.push_back({"index past the vertices", idx.Build()});
    Vmx2Builder odd;
    odd.Node("n").Shape(kTri, {0, 1});
    bad.push_back({"index count of no triangles", odd.Build()});
    Vmx2Builder many;
    many.Node("n").Shape(kTri, std::vector<uint16_t>(65539, 0));
    bad.push_back({"more than 65536 indices", many.Build()});

    CVModel keep;
    // A good file is loaded before counting, so the lists are not empty: a refused file that
    // removed records from them would be noticed too.
    ASSERT_EQ(Read(keep, good), 1);
    int materials = CVMaterialMgr::GetInstance().GetCount();
    int shaders = CVShaderMgr::GetInstance().GetCount();
    int textures = CVTextureMgr::GetInstance().GetCount();
    for (const auto& [why, bytes] : bad) {
        SCOPED_TRACE(why + std::string(" ") + std::to_string(bytes.size()));
        CVModel m;
        EXPECT_EQ(Read(m, bytes), 0);
        EXPECT_EQ(m.nodes.GetCount(), 0);
        EXPECT_EQ(m.animations.GetCount(), 0);
        EXPECT_EQ(CVMaterialMgr::GetInstance().GetCount(), materials);
        EXPECT_EQ(CVShaderMgr::GetInstance().GetCount(), shaders);
        EXPECT_EQ(CVTextureMgr::GetInstance().GetCount(), textures);
    }
    // Exactly 65536 indices are still a file.
    Vmx2Builder most;
    // 65535 is the largest multiple of three within the limit of 65536: 21845 triangles.
    most.Node("n").Shape(kTri, std::vector<uint16_t>(65535, 1));
    CVModel m;
    EXPECT_EQ(Read(m, most.Build()), 1);
}

TEST_F(Vmx2Test, ParentCyclesLoadAtOnceWithTheClosingLinkDropped)
{
    Vmx2Builder b;
    // Nodes 0 to 3 are self, a, b and c. The first names itself, and the others form a ring. A
    // link that closes a ring is dropped, because a walk up the parents ends only at a null
    // parent.
    b.Node("self", "self")
        .Node("a", "c")
        .Node("b", "a")
        .Node("c", "b")
        .Shape(kTri, {0, 1, 2}, -1, -1, false, {"b"});
    CVModel m;
    ASSERT_EQ(Read(m, b.Build()), 1);
    auto node = [&](int i) { return static_cast<CVNode*>(m.nodes.GetAt(i)); };
    EXPECT_EQ(node(0)->parent, nullptr);
    // In list order: a -> c is linked first, b -> a next; c -> b would close the ring.
    EXPECT_EQ(node(1)->parent, node(3));
    EXPECT_EQ(node(2)->parent, node(1));
    EXPECT_EQ(node(3)->parent, nullptr);
    // The mark climbs from bone b to a and on to c, where the null parent ends the walk.
    EXPECT_TRUE(node(3)->flags.GetBit(NODE_BIT_BONE_CHAIN));
}

TEST_F(Vmx2Test, WrittenModelReadsBackRecordForRecord)
{
    CVModel m;
    ASSERT_EQ(Read(m, TwoNodes(8).Build()), 1);
    std::string out = root.Path() + "back.vmx2";
    ASSERT_EQ(m.WriteVMX2(CVPath(out.c_str())), 1);
    auto bytes = ovtest::ReadHostFile(out);
    // The whole material and effect lists of the process.
    EXPECT_EQ(bytes[6], CVMaterialMgr::GetInstance().GetCount());
    EXPECT_EQ(bytes[10], CVShaderMgr::GetInstance().GetCount());
    CVModel back;
    ASSERT_EQ(Read(back, bytes), 1);
    ASSERT_EQ(back.nodes.GetCount(), 2);
    EXPECT_STREQ(back.GetAnimation(1)->name.GetString(), "turn");
    auto* t0 = static_cast<CVNode*>(m.nodes.GetAt(1));
    auto* t1 = static_cast<CVNode*>(back.nodes.GetAt(1));
    EXPECT_EQ(t1->parent, back.GetFirstNode());
    EXPECT_EQ(t1->bones.GetCount(), 2);
    EXPECT_EQ(t1->flags.GetWord(), t0->flags.GetWord());
    EXPECT_EQ(back.GetFirstNode()->GetNodeAnim(0)->GetPosition(10).z, 6.0f);
    const CVVBuffer& a = t0->GetFirstShape()->vbuffer;
    const CVVBuffer& b = t1->GetFirstShape()->vbuffer;
    ASSERT_EQ(a.GetSourceVertexCount(), b.GetSourceVertexCount());
    // Three vertices of 60 bytes and three 16-bit indices must match byte for byte, so the source
    // data is written as it was read.
    EXPECT_EQ(std::memcmp(a.GetSourceVertexData(), b.GetSourceVertexData(), 3 * 60), 0);
    EXPECT_EQ(std::memcmp(a.GetSourceIndexData(), b.GetSourceIndexData(), 6), 0);
    // Written again: the process now holds one more material record.
    std::string again = root.Path() + "again.vmx2";
    ASSERT_EQ(back.WriteVMX2(CVPath(again.c_str())), 1);
    // A material record takes 228 bytes. The list grew from one to two when back was read, while
    // the effect "plain" was found again and added no record.
    EXPECT_EQ(ovtest::ReadHostFile(again).size(), bytes.size() + 228);
}

TEST_F(Vmx2Test, WriteErrorsAnswerZeroAndLeaveNoFile)
{
    CVModel m;
    ASSERT_EQ(Read(m, TwoNodes(8).Build()), 1);
    EXPECT_EQ(m.WriteVMX2(CVPath((root.Path() + "missing/dir/x.vmx2").c_str())), 0);
    // A target that cannot be replaced (a folder) keeps no temporary file.
    std::string folder = root.Write("taken/keep.txt", "x");
    std::string taken = root.Path() + "taken";
    // The model goes to a .tmp file beside the target, which then takes the target's place. With a
    // folder in the way that step fails: the temporary file must be gone, and the folder's content
    // stays as it was.
    EXPECT_EQ(m.WriteVMX2(CVPath(taken.c_str())), 0);
    EXPECT_TRUE(ovtest::ReadHostFile(taken + ".tmp").empty());
    EXPECT_EQ(ovtest::ReadHostFile(folder).size(), 1u);
}

} // namespace
