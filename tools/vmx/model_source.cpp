// Model sources: reading into a CVModel, and writing a loaded one back.
#include "model_source.h"

#include "engine/gfx/cv_material.h"
#include "engine/gfx/cv_model.h"
#include "engine/gfx/cv_shader_mgr.h"
#include "engine/gfx/cv_texture.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

using namespace ov::core;
using namespace ov::gfx;

namespace {

// Tokens of one line: words and quoted names.
std::vector<std::string> Tokens(const std::string& line, bool* ok)
{
    // A quoted name keeps its opening quote as a mark, so "tank" becomes a token of a quote and
    // tank, and Line can tell a name from a word even when the name is empty. *ok turns false only
    // for a quote that is never closed.
    std::vector<std::string> out;
    *ok = true;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        // A carriage return counts as blank, so sources with CRLF line ends read the same.
        if (c == ' ' || c == '\t' || c == '\r') {
            // A # starts a comment only where a token would begin: a#b stays one word, and a #
            // inside quotes belongs to the name.
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            size_t end = line.find('"', i + 1);
            if (end == std::string::npos) {
                *ok = false;
                return out;
            }
            out.push_back("\"" + line.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            size_t end = line.find_first_of(" \t\r", i);
            if (end == std::string::npos)
                end = line.size();
            out.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return out;
}

// A cursor over one line's tokens with a sticky error flag. A read that fails clears ok and
// returns an empty or zero value, or whatever part could be parsed, and ok is not set again.
// Callers can thus read a whole record without testing each field, and ReadModelSource checks ok
// once at the end of the record.
struct Line
{
    std::vector<std::string> t;
    size_t at = 0;
    bool ok = true;

    bool More() const { return at < t.size(); }
    void Expect(const char* word)
    {
        if (!More() || t[at] != word)
            ok = false;
        // The cursor moves even on a mismatch or past the end; More() compares with <, so later
        // reads see an exhausted line.
        ++at;
    }
    std::string Name()
    {
        if (!More() || t[at].empty() || t[at][0] != '"') {
            ok = false;
            ++at;
            return "";
        }
        // Drops the quote mark that Tokens left in front.
        return t[at++].substr(1);
    }
    bool IsName() const { return More() && !t[at].empty() && t[at][0] == '"'; }
    uint32_t Hex()
    {
        if (!More()) {
            ok = false;
            return 0;
        }
        char* end = nullptr;
        // Base 0 goes by the prefix, so 0x10 is 16 and a plain 10 is ten. A token with characters
        // left over, such as 12z, clears ok.
        unsigned long v = std::strtoul(t[at].c_str(), &end, 0);
        if (*end)
            ok = false;
        ++at;
        return uint32_t(v);
    }
    int Int()
    {
        if (!More()) {
            ok = false;
            return 0;
        }
        char* end = nullptr;
        long v = std::strtol(t[at].c_str(), &end, 10);
        if (*end)
            ok = false;
        ++at;
        return int(v);
    }
    float Float()
    {
        if (!More()) {
            ok = false;
            return 0;
        }
        const std::string& s = t[at++];
        // A 0x token holds the raw bits of the float, not a number: 0x3f800000 gives 1.0. This has
        // to be tested first, because strtof would take the same text as the hexadecimal number
        // 1065353216. F() writes NaN and infinity in this form.
        if (s.rfind("0x", 0) == 0) {
            char* end = nullptr;
            uint32_t bits = uint32_t(std::strtoul(s.c_str(), &end, 16));
            if (*end)
                ok = false;
            float f;
            std::memcpy(&f, &bits, 4);
            return f;
        }
        char* end = nullptr;
        float f = std::strtof(s.c_str(), &end);
        if (*end)
            ok = false;
        return f;
    }
    void Floats(float* out, int n)
    {
        for (int i = 0; i < n; ++i)
            out[i] = Float();
    }
    CVHash Digest()
    {
        std::string hex = More() ? t[at++] : "";
        CVHash h;
        // A digest is 16 bytes as 32 hex digits, two per byte in order, so 0a becomes 10. Another
        // length clears ok and returns a default CVHash.
        if (hex.size() != 32) {
            ok = false;
            return h;
        }
        uint8_t b[16];
        for (int i = 0; i < 16; ++i)
            b[i] = uint8_t(std::stoul(hex.substr(size_t(i) * 2, 2), nullptr, 16));
        h.SetBytes(b);
        return h;
    }
};

std::string HexDigest(const CVHash& h)
{
    uint8_t b[16];
    h.GetBytes(b);
    // 32 digits and a terminator. Each snprintf writes two digits and a zero, which the next pair
    // overwrites.
    char out[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(out + i * 2, 3, "%02x", b[i]);
    return out;
}

// Reading and writing both turn names into digests here, which is why a link written as a name
// reads back as the same digest.
CVHash NameDigest(const std::string& name)
{
    CVHash h;
    h.SetFromString(name.c_str());
    return h;
}

// Materials of a source only name their textures: the writer stores the
// names, so nothing is read or decoded.
CVTexture* NamedTexture(const std::string& name)
{
    // Materials keep plain pointers to these textures, so the list is static and lives until the
    // program ends. It holds pointers because its growth would otherwise move the textures. The
    // same name asked for twice gives two objects.
    static std::vector<std::unique_ptr<CVTexture>> named;
    named.push_back(std::make_unique<CVTexture>(-1));
    named.back()->SetPath(CVPath(name.c_str()));
    named.back()->SetRefCount(1);
    return named.back().get();
}

// Reads the label and then four floats; a wrong label shows up in l.ok, not here.
void Colour(Line& l, const char* word, CVColor& c)
{
    l.Expect(word);
    float f[4];
    l.Floats(f, 4);
    c.Set(f[0], f[1], f[2], f[3]);
}

} // namespace

// Returns an empty string on success, else a message that, except for a fault found at the end of
// the text, starts with the line number. On an error the model and the global managers keep what
// was read so far. Records build on the current node, anim and shape, so their order in the text
// decides where each one is attached.
std::string ReadModelSource(const std::string& text, CVModel* model)
{
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    CVNode* node = nullptr;
    CVNodeAnim* anim = nullptr;
    CVShape* shape = nullptr;
    // Vertices as raw bytes and triangle indices of the open shape, gathered until its counts are
    // known.
    std::vector<uint8_t> verts;
    std::vector<uint16_t> tris;
    // Bytes per vertex of the open shape: 40 for 10 values, or 60 for 15 when the shape is
    // skinned.
    int vertexSize = 40;
    // Closes the open shape by moving the gathered data into its buffer; without an open shape it
    // does nothing. It runs before a new shape or node starts and once after the last line.
    auto finishShape = [&]() -> std::string {
        if (!shape)
            return "";
        // Indices can be checked only now, because tri lines may come before the v lines they
        // name. 120 bytes at 40 each are 3 vertices, so 0 to 2 are valid.
        int count = int(verts.size()) / vertexSize;
        for (uint16_t i : tris)
            if (i >= count)
                return "a triangle names a vertex past the shape's vertices";
        CVVBuffer& vb = shape->vbuffer;
        vb.SetSourceVertices(vertexSize == 60 ? 1 : 0, count, 0);
        uint8_t* src = nullptr;
        vb.GetSourceVertices(&src);
        // The test keeps memcpy away from the null pointers that empty data may have.
        if (!verts.empty())
            std::memcpy(src, verts.data(), verts.size());
        vb.SetSourceIndices(int(tris.size()));
        uint8_t* idx = nullptr;
        vb.GetSourceIndices(&idx);
        if (!tris.empty())
            std::memcpy(idx, tris.data(), tris.size() * 2);
        // One entry covers the whole shape: 12 indices make 4 triangles.
        vb.AddPrimInfo(0, 0, int32_t(tris.size() / 3), 0, 0, true);
        verts.clear();
        tris.clear();
        shape = nullptr;
        return "";
    };
    std::vector<std::pair<CVNode*, std::string>> parents; // resolved after all nodes
    std::vector<std::pair<CVBone*, std::string>> boneNodes;
    while (std::getline(in, raw)) {
        ++number;
        Line l;
        l.t = Tokens(raw, &l.ok);
        auto fail = [&](const std::string& why) { return "line " + std::to_string(number) + ": " + why; };
        if (!l.ok)
            return fail("unterminated name");
        if (l.t.empty())
            continue;
        const std::string word = l.t[0];
        l.at = 1;
        // The continue skips the check for leftover tokens, so the rest of this line is not
        // examined.
        if (word == "vmx2") {
            continue;
        } else if (word == "material") {
            CVMaterial* m = CVMaterialMgr::GetInstance().Create();
            m->name = l.Name().c_str();
            Colour(l, "diffuse", m->diffuse);
            Colour(l, "ambient", m->ambient);
            Colour(l, "specular", m->specular);
            Colour(l, "emissive", m->emissive);
            l.Expect("power");
            m->power = l.Float();
            l.Expect("texture");
            // Every slot needs a name on the line; an empty one leaves the slot as Create() made
            // it.
            for (CVTexture*& t : m->textures) {
                std::string name = l.Name();
                if (!name.empty())
                    t = NamedTexture(name);
            }
        } else if (word == "effect") {
            // The source gives the effect without its extension. Shapes refer to effects by their
            // index in the manager, so the order of these lines matters.
            std::string name = l.Name() + ".fx";
            CVShaderMgr::GetInstance().LoadFromFile(CVPath(name.c_str()));
        } else if (word == "animation") {
            auto* a = new CVAnimInfo;
            a->name = l.Name().c_str();
            l.Expect("layer");
            a->SetKind(l.Int());
            l.Expect("length");
            a->length = l.Int();
            l.Expect("marks");
            for (int32_t& m : a->marks)
                m = l.Int();
            float f[6];
            l.Expect("offset");
            l.Floats(f, 3);
            l.Expect("turn");
            l.Floats(f + 3, 3);
            a->rootOffsetA.Set(f[0], f[1], f[2]);
            a->rootOffsetB.Set(f[3], f[4], f[5]);
            model->animations.AddTail(a);
        } else if (word == "node") {
            // This must come before `node` changes: the old node's last shape needs its vertices
            // in place when the bounds are computed.
            if (std::string e = finishShape(); !e.empty())
                return fail(e);
            if (node) {
                node->ComputeBounds();
                node->ComputeRadius();
            }
            node = new CVNode;
            node->owner = model;
            model->nodes.AddTail(node);
            // Stops a key in the new node from landing in the previous node's anim; a key before
            // the first anim line is then refused.
            anim = nullptr;
            std::string name = l.Name();
            node->name = name.c_str();
            // The default, which a digest field later on the line replaces.
            node->digest = NameDigest(name);
            l.Expect("flags");
            node->storedFlags = l.Hex();
            // storedFlags keeps the word as read, while flags may gain the skinned bit from a
            // shape. WriteModelSource prints storedFlags, so that added bit stays out of the text.
            node->flags.SetWord(node->storedFlags);
            l.Expect("group");
            node->SetKind(l.Int());
            l.Expect("parent");
            if (l.IsName())
                parents.push_back({node, l.Name()});
            else
                l.Expect("-");
            // Optional fields, in any order. A bad digest ends the loop through l.ok and is
            // reported by the check after the record.
            while (l.ok && l.More()) {
                std::string key = l.t[l.at++];
                if (key == "digest")
                    node->digest = l.Digest();
                else if (key == "parentdigest")
                    node->parentDigest = l.Digest();
                else
                    return fail("unknown node field " + key);
            }
        } else if (!node) {
            // All records handled below need a node, so an unknown word before the first node gets
            // this message too.
            return fail(word + " outside a node");
        } else if (word == "matrix") {
            l.Floats(node->local.m, 16);
        } else if (word == "pivot") {
            float f[3];
            l.Floats(f, 3);
            node->pivot.Set(f[0], f[1], f[2]);
        } else if (word == "bone") {
            auto* b = new CVBone;
            l.Expect("flags");
            b->flags.SetWord(l.Hex());
            // A bone names its node or gives the digest directly; names are kept aside and hashed
            // after the last line.
            if (l.More() && l.t[l.at] == "node") {
                ++l.at;
                boneNodes.push_back({b, l.Name()});
            } else {
                l.Expect("digest");
                b->nodeDigest = l.Digest();
            }
            l.Expect("matrix");
            l.Floats(b->offset.m, 16);
            // Needs the offset matrix, so it follows the read.
            b->ComputeInverse();
            node->bones.AddTail(b);
        } else if (word == "anim") {
            anim = new CVNodeAnim;
            node->nodeAnims.AddTail(anim);
        } else if (word == "pos" || word == "rot" || word == "scale") {
            if (!anim)
                return fail("key outside an anim");
            float f[5];
            // A rotation key is a time and four values, which the writer lists from w on; the
            // other keys are a time and three.
            l.Floats(f, word == "rot" ? 5 : 4);
            if (word == "pos")
                anim->position.AddPooledVectorKey(f[0], CVVector3(f[1], f[2], f[3]));
            else if (word == "scale")
                anim->scale.AddPooledVectorKey(f[0], CVVector3(f[1], f[2], f[3]));
            else
                anim->rotation.AddPooledQuatKey(f[0], CVQuaternion(f[1], f[2], f[3], f[4]));
        } else if (word == "shape") {
            // The old shape has to be closed while vertexSize is still its own. Three skinned
            // vertices are 180 bytes, which at 40 each would count as 4.
            if (std::string e = finishShape(); !e.empty())
                return fail(e);
            shape = new CVShape(node);
            node->shapes.AddTail(shape);
            l.Expect("flags");
            shape->flags.SetWord(l.Hex());
            vertexSize = shape->flags.GetBit(SHAPE_BIT_SKINNED) ? 60 : 40;
            // One skinned shape is enough to mark its node as skinned.
            if (vertexSize == 60)
                node->flags.SetBit(NODE_BIT_SKINNED, 1);
            l.Expect("effect");
            shape->effect = CVShaderMgr::GetInstance().GetAt(l.Int());
            l.Expect("material");
            int m = l.Int();
            // A negative number means no material. Other numbers must refer to a material that
            // already exists, so material lines come before the shapes that use them.
            if (m >= 0) {
                CVMaterial* mat = CVMaterialMgr::GetInstance().GetAt(m);
                if (!mat)
                    return fail("no material " + std::to_string(m));
                shape->SetMaterial(mat);
            }
        } else if (word == "v") {
            if (!shape)
                return fail("vertex outside a shape");
            // The word itself is one token, so a line has 11 tokens for a plain vertex and 16 for
            // a skinned one.
            if (int(l.t.size()) - 1 != vertexSize / 4)
                return fail("a vertex of this shape has " + std::to_string(vertexSize / 4) + " values");
            for (int i = 0; i < vertexSize / 4; ++i) {
                float f = l.Float();
                uint8_t b[4];
                std::memcpy(b, &f, 4);
                verts.insert(verts.end(), b, b + 4);
            }
        } else if (word == "tri") {
            if (!shape)
                return fail("triangle outside a shape");
            for (int i = 0; i < 3; ++i) {
                int v = l.Int();
                // Indices are stored in 16 bits. Whether the vertex exists is checked by
                // finishShape.
                if (v < 0 || v > 65535)
                    return fail("vertex number out of range");
                tris.push_back(uint16_t(v));
            }
        } else {
            return fail("unknown record " + word);
        }
        // The common check for the records above: a field that failed to read, or tokens left over
        // as in "tri 0 1 2 3", refuses the line.
        if (!l.ok || l.More())
            return fail("malformed " + word + " record");
    }
    if (std::string e = finishShape(); !e.empty())
        return "at the end: " + e;
    // Inside the loop a node is finished when the next one starts, so the last one is finished
    // here.
    if (node) {
        node->ComputeBounds();
        node->ComputeRadius();
    }
    // Names are only hashed, not looked up, so a parent may stand later in the text. A parent
    // given by name also replaces a parentdigest from the same line.
    for (auto& [n, name] : parents)
        n->parentDigest = NameDigest(name);
    for (auto& [b, name] : boneNodes)
        b->nodeDigest = NameDigest(name);
    return "";
}

namespace {

// Gives text that Line::Float turns back into the same float.
std::string F(float f)
{
    char buf[32];
    // Infinity minus itself is NaN, which differs from 0, so the second test catches both
    // infinities; for a finite value the difference is 0.
    if (f != f || f - f != 0.0f) { // NaN or infinite: raw bits
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        std::snprintf(buf, sizeof buf, "0x%08" PRIx32, bits);
    } else {
        // Nine significant digits are enough to restore any finite float: 0.1f is written as
        // 0.100000001.
        std::snprintf(buf, sizeof buf, "%.9g", double(f));
    }
    return buf;
}

// Blanks go only between the values, so callers add the one in front.
std::string Floats(const float* f, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += (i ? " " : "") + F(f[i]);
    return s;
}

std::string Q(const char* s)
{
    return std::string("\"") + s + "\"";
}

} // namespace

// Writes the loaded model in the form that ReadModelSource accepts. Materials and effects go
// before the nodes because shapes refer to them by number and the reader looks the numbers up at
// once.
std::string WriteModelSource(const CVModel& model)
{
    std::string o = "vmx2 1.8\n";
    for (CVMaterial* m = CVMaterialMgr::GetInstance().GetFirst(); m;
         m = static_cast<CVMaterial*>(m->GetNext())) {
        float f[17];
        // Fills four colours of four floats and then the power: diffuse at 0, ambient at 4,
        // specular at 8, emissive at 12 and power at 16.
        m->GetFloats(f);
        o += "material " + Q(m->name.GetString()) + " diffuse " + Floats(f, 4) + " ambient " +
             Floats(f + 4, 4) + " specular " + Floats(f + 8, 4) + " emissive " + Floats(f + 12, 4) +
             " power " + F(f[16]) + " texture";
        // Only the file name is written, without its folder. An empty slot becomes an empty name,
        // which keeps the later slots in position.
        for (CVTexture* t : m->textures)
            o += " " + Q(t ? t->GetPath().GetFileName().GetString() : "");
        o += "\n";
    }
    CVShaderMgr& shaders = CVShaderMgr::GetInstance();
    for (int i = 0; i < shaders.GetCount(); ++i)
        o += "effect " + Q(shaders.GetAt(i)->GetName()) + "\n";
    for (CVListBase* e = model.animations.GetFirst(); e; e = e->GetNext()) {
        auto* a = static_cast<CVAnimInfo*>(e);
        char buf[96];
        std::snprintf(buf, sizeof buf, " layer %d length %d marks %d %d %d %d", a->GetKind(), a->length,
                      a->marks[0], a->marks[1], a->marks[2], a->marks[3]);
        o += "animation " + Q(a->name.GetString()) + buf + " offset " + Floats(&a->rootOffsetA.x, 3) +
             " turn " + Floats(&a->rootOffsetB.x, 3) + "\n";
    }
    // Names whose digest identifies a node, for parents and bones.
    std::map<std::string, std::string> byDigest;
    // A node whose digest does not come from its name is left out, since writing the name would
    // read back as another digest. For equal digests emplace keeps the first name.
    for (CVNode* n = model.GetFirstNode(); n; n = static_cast<CVNode*>(n->GetNext()))
        if (NameDigest(n->name.GetString()).Equals(n->digest))
            byDigest.emplace(HexDigest(n->digest), n->name.GetString());
    for (CVNode* n = model.GetFirstNode(); n; n = static_cast<CVNode*>(n->GetNext())) {
        char buf[64];
        std::snprintf(buf, sizeof buf, " flags 0x%" PRIx32 " group %d parent ", n->storedFlags, n->GetKind());
        o += "node " + Q(n->name.GetString()) + buf;
        auto parent = byDigest.find(HexDigest(n->parentDigest));
        bool zeroParent = n->parentDigest.Equals(CVHash());
        // A parent in the map is written by name. Otherwise the field is "-", and a digest that is
        // not zero follows as parentdigest, so the link is kept although no node here matches it.
        o += parent != byDigest.end() ? Q(parent->second.c_str()) : std::string("-");
        // Written only when it differs from the digest the reader would derive from the name.
        if (!NameDigest(n->name.GetString()).Equals(n->digest))
            o += " digest " + HexDigest(n->digest);
        if (parent == byDigest.end() && !zeroParent)
            o += " parentdigest " + HexDigest(n->parentDigest);
        o += "\n  matrix " + Floats(n->local.m, 16) + "\n  pivot " + Floats(&n->pivot.x, 3) + "\n";
        for (CVListBase* e = n->bones.GetFirst(); e; e = e->GetNext()) {
            auto* b = static_cast<CVBone*>(e);
            std::snprintf(buf, sizeof buf, "  bone flags 0x%" PRIx32, b->flags.GetWord());
            o += buf;
            // Same rule as for parents: the name if it gives this digest, else the digest itself.
            auto target = byDigest.find(HexDigest(b->nodeDigest));
            o += target != byDigest.end() ? " node " + Q(target->second.c_str())
                                          : " digest " + HexDigest(b->nodeDigest);
            o += " matrix " + Floats(b->offset.m, 16) + "\n";
        }
        for (CVListBase* e = n->nodeAnims.GetFirst(); e; e = e->GetNext()) {
            auto* a = static_cast<CVNodeAnim*>(e);
            o += "  anim\n";
            for (CVCurveElement* k = a->position.GetFirstKey(); k; k = CVCurve::NextKey(k))
                o += "    pos " + F(k->time) + " " +
                     Floats(&static_cast<CVCurveElementVector*>(k)->value.x, 3) + "\n";
            for (CVCurveElement* k = a->rotation.GetFirstKey(); k; k = CVCurve::NextKey(k))
                o += "    rot " + F(k->time) + " " +
                     Floats(&static_cast<CVCurveElementQuat*>(k)->value.w, 4) + "\n";
            for (CVCurveElement* k = a->scale.GetFirstKey(); k; k = CVCurve::NextKey(k))
                o += "    scale " + F(k->time) + " " +
                     Floats(&static_cast<CVCurveElementVector*>(k)->value.x, 3) + "\n";
        }
        for (CVShape* s = n->GetFirstShape(); s; s = static_cast<CVShape*>(s->GetNext())) {
            std::snprintf(buf, sizeof buf, "  shape flags 0x%" PRIx32 " effect %d material %d",
                          s->flags.GetWord(), s->effect ? shaders.IndexOf(s->effect) : -1,
                          s->material ? s->material->GetIndex(-1) : -1);
            o += std::string(buf) + "\n";
            const CVVBuffer& vb = s->vbuffer;
            bool skinned = s->flags.GetBit(SHAPE_BIT_SKINNED);
            // Must agree with the reader, which expects exactly 60 / 4 = 15 or 40 / 4 = 10 values
            // on a v line.
            int values = skinned ? 15 : 10;
            // Values per vertex as stored, which may differ from `values`. `have` sets the stride;
            // missing values are written as zero bits and extra ones are left out.
            int have = CVVBuffer::SourceVertexSize(vb.GetSourceKind()) / 4;
            for (int v = 0; v < vb.GetSourceVertexCount(); ++v) {
                o += "    v";
                for (int i = 0; i < values; ++i) {
                    uint32_t bits = 0;
                    if (i < have)
                        std::memcpy(&bits, vb.GetSourceVertexData() + (size_t(v) * have + i) * 4, 4);
                    float f;
                    std::memcpy(&f, &bits, 4);
                    // Value 7 of a skinned vertex and values 8 and 9 of a plain one are printed as
                    // raw bits. Line::Float takes the 0x form back as bits, so they survive
                    // unchanged.
                    bool word = skinned ? i == 7 : i >= 8;
                    if (word) {
                        std::snprintf(buf, sizeof buf, " 0x%08" PRIx32, bits);
                        o += buf;
                    } else {
                        o += " " + F(f);
                    }
                }
                o += "\n";
            }
            const uint8_t* idx = vb.GetSourceIndexData();
            // One or two indices left after the last whole triple are not written.
            for (int i = 0; i + 2 < vb.GetSourceIndexCount(); i += 3) {
                uint16_t t[3];
                std::memcpy(t, idx + size_t(i) * 2, 6);
                std::snprintf(buf, sizeof buf, "    tri %u %u %u\n", t[0], t[1], t[2]);
                o += buf;
            }
        }
    }
    return o;
}
