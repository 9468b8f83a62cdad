// Text model documents: keys in document order, parts and clusters, and the
// checks that refuse documents whose counts do not fit.
#include "engine/core/cv_script.h"
#include "engine/gfx/cv_material.h"
#include "engine/gfx/cv_model.h"
#include "engine/gfx/cv_texture.h"
#include "support/model_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ov::core;
using namespace ov::gfx;

namespace {

class TextModelTest : public ovtest::ModelTest
{
protected:
    // Writes the document as the binary form under the data root and loads it.
    int Load(CVModel& m, const std::string& text, const char* name = "models/part.vmx")
    {
        // Test documents write ":key, values"; the text form wants a blank after the key.
        std::string fixed;
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find('\n', at);
            std::string line = text.substr(at, end - at);
            // Only the first comma goes, so the values stay separated: ":Object/Part#0/pos, 1, 2,
            // 3" becomes ":Object/Part#0/pos 1, 2, 3".
            if (size_t comma = line.find(", "); comma != std::string::npos)
                line.replace(comma, 2, " ");
            fixed += line + "\n";
            // A last line without a line break gives npos; jumping to the text's end stops the
            // loop, where npos + 1 would wrap to 0 and start again.
            at = end == std::string::npos ? text.size() : end + 1;
        }
        CVScript doc;
        doc.Parse(fixed.c_str());
        // The empty file is written first so that its folder exists when WriteBinary opens the
        // same path.
        root.Write(name, "");
        doc.WriteBinary((root.Path() + name).c_str());
        return m.LoadText(CVPath(name));
    }
};

std::string Part(int p, const std::string& extra, int parent = -1)
{
    std::string b = ":Object/Part#" + std::to_string(p) + "/";
    return b + "label, \"\"\n" + extra + b + "parent, " + std::to_string(parent) + "\n";
}

const char* kHeader = ":Header/version, 1.0\n:Object/part_num, 2\n:Object/material_num, 1\n"
                      ":Object/Material#0/tex_path, \"NONE\"\n:Object/Material#0/diffuse, 10, 20, 30, 255\n"
                      ":Object/Material#0/emissive, 1, 2, 3, 4\n:Object/Material#0/spec_pow, 5\n";

// Four vertices but one triangle: the cluster takes three vertices from number 1 on and three
// indices from position 0 on. Vertex 0 at (9, 9, 9) lies outside the cluster, so it would show in
// the bounds if the offset were ignored.
std::string Quad(int p)
{
    std::string b = ":Object/Part#" + std::to_string(p) + "/";
    return b + "cluster_num, 1\n" + b + "Cluster#0/material, 0\n" + b + "Cluster#0/vertex, 1, 3\n" + b +
           "Cluster#0/index, 0, 3\n" + b + "Vertex/vert, 9, 9, 9, 0, 1, 0, 0, 0\n" + b +
           "Vertex/vert, 1, 0, 0, 0, 1, 0, 1, 0\n" + b + "Vertex/vert, 0, 1, 0, 0, 1, 0, 0.5, 1\n" + b +
           "Vertex/vert, 0, 0, 1, 0, 1, 0, 0, 0.5\n" + b + "Index/num, 1\n" + b + "Index/list, 3, 2, 1\n";
}

TEST_F(TextModelTest, PartsClustersAndTheirValues)
{
    std::string doc =
        std::string(kHeader) +
        ":Object/Part#0/label, \"body\"\n:Object/Part#0/visible_flg, 2\n:Object/Part#0/coll_type, 1\n"
        ":Object/Part#0/pos, 1, 2, 3\n:Object/Part#0/angle, 0, 90, 0\n:Object/Part#0/parent, -1\n" +
        Quad(0) + Part(1, ":Object/Part#1/visible_flg, 1\n:Object/Part#1/coll_type, 2\n", 0);
    CVModel m;
    ASSERT_EQ(Load(m, doc), 1);
    EXPECT_STREQ(m.name.GetString(), "part.vmx");
    ASSERT_EQ(m.nodes.GetCount(), 2);
    CVNode* body = m.GetFirstNode();
    auto* second = static_cast<CVNode*>(body->GetNext());
    EXPECT_STREQ(body->name.GetString(), "body");
    EXPECT_STREQ(second->name.GetString(), "part #1");
    // visible_flg 2 keeps the node drawn, exactly 1 hides it; coll_type 1 and 2.
    EXPECT_TRUE(body->flags.GetBit(0));
    EXPECT_FALSE(second->flags.GetBit(0));
    EXPECT_TRUE(body->flags.GetBit(1));
    EXPECT_FALSE(body->flags.GetBit(2));
    EXPECT_TRUE(second->flags.GetBit(2));
    EXPECT_TRUE(body->flags.GetBit(NODE_BIT_HAS_SHAPES));
    // Parents are matched by part number, not by label: parent 0 finds this node although its name
    // is "body".
    EXPECT_EQ(second->parent, body);
    EXPECT_EQ(body->parent, nullptr); // parent -1: "part #-1" matches no part
    // Translation sits in row 3, so pos x lands at (3, 0). Angles are in degrees: 90 about y puts
    // -sin 90 = -1 at (0, 2).
    EXPECT_FLOAT_EQ(body->local.at(3, 0), 1.0f);
    EXPECT_NEAR(body->local.at(0, 2), -1.0f, 1e-6);
    // The cluster: vertices 1..3 of the part, indices made local, u/v 0 and 1 nudged, native order.
    CVShape* s = body->GetFirstShape();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->triangleCount, 1u);
    EXPECT_STREQ(s->material ? "" : "none", "");
    // Colours keep the document's 0 to 255 scale; they are not divided down to 0 to 1.
    EXPECT_EQ(s->material->diffuse.g, 20.0f);
    EXPECT_EQ(s->material->textures[0], nullptr);
    const CVVBuffer& vb = s->vbuffer;
    ASSERT_EQ(vb.GetSourceVertexCount(), 3);
    float v0[10];
    std::memcpy(v0, vb.GetSourceVertexData(), 40);
    EXPECT_EQ(v0[0], 1.0f);
    // A native vertex is ten floats with u and v at 6 and 7. Part vertex 1 has u 1 and v 0, moved
    // to 0.999 and 0.001; the 0.5 of the next vertex is left alone.
    EXPECT_FLOAT_EQ(v0[6], 0.999f);
    EXPECT_FLOAT_EQ(v0[7], 0.001f);
    float v1[10];
    std::memcpy(v1, vb.GetSourceVertexData() + 40, 40);
    EXPECT_EQ(v1[6], 0.5f);
    uint16_t idx[3];
    std::memcpy(idx, vb.GetSourceIndexData(), 6);
    // The cluster's first vertex, 1, is subtracted from each index: 3, 2, 1 becomes 2, 1, 0 in the
    // same order.
    EXPECT_EQ(idx[0], 2);
    EXPECT_EQ(idx[2], 0);
    // Each cluster is built so it draws.
    EXPECT_NE(vb.GetFirstBuffer(), nullptr);
    EXPECT_EQ(vb.GetDrawVertexCount(), 3);
    // The three cluster vertices lie at distance 1 from the origin. The part's own pos (1, 2, 3)
    // does not count, as the radius is measured in the node's space.
    EXPECT_FLOAT_EQ(body->radius, 1.0f);
}

TEST_F(TextModelTest, TexturesAndMaterialNumbering)
{
    root.Write("models/tex/a.png", "not an image");
    std::string doc = ":Header/version, 1\n:Object/part_num, 1\n:Object/material_num, 2\n"
                      ":Object/Material#0/tex_path, \"none\"\n:Object/Material#1/tex_path, \"tex/a.png\"\n" +
                      Quad(0);
    doc.replace(doc.find("Cluster#0/material, 0"), 21, "Cluster#0/material, 1");
    CVModel first, second;
    ASSERT_EQ(Load(first, doc), 1);
    ASSERT_EQ(Load(second, doc, "models/b.vmx"), 1);
    CVMaterial* m = second.GetFirstNode()->GetFirstShape()->material;
    // The second document's material 1 is its own second material.
    EXPECT_EQ(m->GetIndex(-1), 3);
    ASSERT_NE(m->textures[0], nullptr);
    // tex_path is taken relative to the model's folder, and the texture is registered although the
    // file's content is no image.
    EXPECT_STREQ(m->textures[0]->GetPath().GetString(), "models/tex/a.png");
    // Found again without a new reference: one texture for both documents.
    EXPECT_EQ(CVTextureMgr::GetInstance().FindByPath("models/none")->GetRefCount(), 1);
    EXPECT_EQ(m->textures[0]->GetRefCount(), 1);
}

TEST_F(TextModelTest, CountsAndMissingKeys)
{
    struct Case
    {
        const char* why;
        std::string doc;
        // What LoadText must answer: 0 refuses the document, 1 accepts it, even when it yields no
        // nodes.
        int result;
        int nodes;
    };
    std::string many = ":Header/version, 1\n:Object/part_num, 1\n";
    // 21846 rows of three make 65538 indices, the smallest multiple of three above 65536.
    for (int i = 0; i < 65537; i += 3)
        many += ":Object/Part#0/Index/list, 0, 0, 0\n";
    const Case cases[] = {
        {"version below 1", ":Header/version, 0.9\n:Object/part_num, 1\n", 1, 0},
        {"no version", ":Object/part_num, 1\n", 1, 0},
        {"negative counts read 0", ":Header/version, 1\n:Object/part_num, -4\n:Object/material_num, -1\n", 1,
         0},
        {"parts beyond the document", ":Header/version, 1\n:Object/part_num, 1000000\n", 0, 0},
        {"materials beyond the document", ":Header/version, 1\n:Object/material_num, 99\n", 0, 0},
        {"clusters beyond the document",
         ":Header/version, 1\n:Object/part_num, 1\n:Object/Part#0/cluster_num, 50\n", 0, 0},
        {"over 65536 indices in a part", many, 0, 0},
        {"cluster vertices beyond the document",
         ":Header/version, 1\n:Object/part_num, 1\n:Object/Part#0/cluster_num, 1\n"
         ":Object/Part#0/Cluster#0/vertex, 0, 60000\n:Object/Part#0/Cluster#0/index, 0, 3\n",
         0, 0},
        {"missing keys read 0", ":Header/version, 1\n:Object/part_num, 1\n", 1, 1},
        {"cluster under three indices",
         ":Header/version, 1\n:Object/part_num, 1\n:Object/Part#0/cluster_num, 1\n"
         ":Object/Part#0/Cluster#0/index, 0, 2\n",
         1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Taken anew for each case, since accepted documents may add materials; a refused one must
        // leave the count as it was.
        int materials = CVMaterialMgr::GetInstance().GetCount();
        CVModel m;
        EXPECT_EQ(Load(m, c.doc), c.result);
        EXPECT_EQ(m.nodes.GetCount(), c.nodes);
        if (c.result == 0) {
            EXPECT_EQ(CVMaterialMgr::GetInstance().GetCount(), materials);
        }
        if (c.nodes) {
            // The accepted parts here end up without shapes: a cluster with two indices holds no
            // triangle and is left out, while its part stays.
            EXPECT_EQ(m.GetFirstNode()->shapes.GetCount(), 0);
        }
    }
    CVModel missing;
    EXPECT_EQ(missing.LoadText(CVPath("models/none.vmx")), 0);
    CVModel escape;
    EXPECT_EQ(escape.LoadText(CVPath("../etc/passwd.vmx")), 0);
}

TEST_F(TextModelTest, SelfParentStaysARoot)
{
    // Part 0 names itself as parent. Linking it would make a walk up the parents endless, so the
    // link is dropped and the load still succeeds.
    std::string doc = ":Header/version, 1\n:Object/part_num, 1\n" + Part(0, "", 0);
    CVModel m;
    ASSERT_EQ(Load(m, doc), 1);
    EXPECT_EQ(m.GetFirstNode()->parent, nullptr);
}

// Numbers far outside any int (or not numbers at all) where the model wants a
// vertex index, a parent or a material: read as out of range, never converted
// as they stand.
TEST_F(TextModelTest, NumbersBeyondAnyIntAreOutOfRange)
{
    std::string quad = Quad(0);
    // C++ leaves converting nan, or a float outside int's range, to int undefined, so the range
    // has to be tested on the float. The 3e9 below is past the int limit of 2147483647 as well.
    quad.replace(quad.find("Index/list, 3, 2, 1"), 19, "Index/list, 1e30, -1e30, nan");
    quad.replace(quad.find("Cluster#0/material, 0"), 21, "Cluster#0/material, 3e9");
    std::string doc = ":Header/version, 1\n:Object/part_num, 1\n:Object/material_num, 1\n"
                      ":Object/Material#0/tex_path, \"NONE\"\n" +
                      quad + ":Object/Part#0/parent, -4e20\n";
    CVModel m;
    ASSERT_EQ(Load(m, doc), 1);
    ASSERT_EQ(m.nodes.GetCount(), 1);
    EXPECT_EQ(m.GetFirstNode()->parent, nullptr);
}

} // namespace
