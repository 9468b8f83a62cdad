// Animation curves and the two key pools.
#include "engine/gfx/cv_curve.h"

#include <cmath>

using namespace ov::core;

namespace ov::gfx {

namespace {

// The pools live for the whole process and are never freed, so a curve of a
// model loaded before the last reset never points at freed keys.
struct KeyPools
{
    CVCurveElementVector* vectors = nullptr;
    CVCurveElementQuat* quats = nullptr;
    int vectorCount = 0, quatCount = 0;
    void Create()
    {
        if (!vectors)
            vectors = new CVCurveElementVector[KEY_POOL_VECTORS];
        if (!quats)
            quats = new CVCurveElementQuat[KEY_POOL_QUATS];
    }
};

KeyPools& Pools()
{
    // The pool object is deliberately left undestroyed, so curves destroyed during program exit
    // can still unlink their keys.
    static KeyPools* pools = new KeyPools;
    return *pools;
}

float Dist(float a, float b)
{
    return std::fabs(a - b);
}
float Dist(const CVVector3& a, const CVVector3& b)
{
    return a.Subtract(b).Length();
}
float Dist(const CVQuaternion& a, const CVQuaternion& b)
{
    // This compares components, not rotations: q and -q describe the same rotation but are 2 apart
    // for unit length, so such a pair counts as a change.
    float w = a.w - b.w, x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return std::sqrt(w * w + x * x + y * y + z * z);
}

float Lerp(float a, float b, float f)
{
    // Equal keys give exactly their value: a held channel stays put.
    return a + (b - a) * f;
}

} // namespace

// Clears times and values and hands out the slots from the start again. Links are not touched, so
// a curve that still holds pooled keys sees them zeroed and later overwritten.
void ResetKeyPools()
{
    KeyPools& p = Pools();
    p.Create();
    for (int i = 0; i < KEY_POOL_VECTORS; ++i) {
        p.vectors[i].time = 0.0f;
        p.vectors[i].value.SetZero();
    }
    for (int i = 0; i < KEY_POOL_QUATS; ++i) {
        p.quats[i].time = 0.0f;
        p.quats[i].value.SetZero();
    }
    p.vectorCount = p.quatCount = 0;
}

int GetPooledVectorKeyCount()
{
    return Pools().vectorCount;
}
int GetPooledQuatKeyCount()
{
    return Pools().quatCount;
}

CVCurve::~CVCurve()
{
    // Pool keys are not ours: unlink them (so a later reuse of the slot finds
    // no dead owner) and free nothing.
    if (m_pooled)
        while (CVListBase* k = m_keys.GetFirst())
            m_keys.Remove(k);
}

// Empties the curve even when the kind stays the same. Keys of the old kind must not remain,
// because evaluation casts them by kind without checking.
void CVCurve::SetKind(int kind)
{
    if (m_pooled) {
        // Unlink pooled keys one by one without deleting them.
        while (CVListBase* k = m_keys.GetFirst())
            m_keys.Remove(k);
        m_pooled = false;
        m_keys.SetPoolMarker(0);
    }
    m_keys.RemoveAll(-1);
    m_kind = kind;
}

namespace {
template <class Key, class Value>
void AddHeapKey(CVList& keys, int curveKind, int keyKind, float time, const Value& value, float tolerance)
{
    if (curveKind != keyKind)
        return;
    auto* last = static_cast<Key*>(keys.GetLast());
    // The first key is always stored, a later one only if both its time and its value differ from
    // the last stored key. With tolerance 0.1 after a key of 1.0, a 1.05 is dropped and a 1.2 is
    // kept. Keys are appended unsorted, so callers must add them in rising time.
    if (last && !(last->time != time && Dist(last->value, value) > tolerance))
        return;
    auto* k = new Key;
    k->time = time;
    k->value = value;
    keys.AddTail(k);
}
} // namespace

void CVCurve::AddFloatKey(float time, float value, float tolerance)
{
    AddHeapKey<CVCurveElementFloat>(m_keys, m_kind, CURVE_FLOAT, time, value, tolerance);
}
void CVCurve::AddVectorKey(float time, const CVVector3& value, float tolerance)
{
    AddHeapKey<CVCurveElementVector>(m_keys, m_kind, CURVE_VECTOR, time, value, tolerance);
}
void CVCurve::AddQuatKey(float time, const CVQuaternion& value, float tolerance)
{
    AddHeapKey<CVCurveElementQuat>(m_keys, m_kind, CURVE_QUAT, time, value, tolerance);
}
void CVCurve::AddByteKey(float time, uint8_t value, uint8_t tolerance)
{
    if (m_kind != CURVE_BYTE)
        return;
    auto* last = static_cast<CVCurveElementByte*>(m_keys.GetLast());
    // The difference must exceed the tolerance: with tolerance 2 after a key of 10, a 12 is
    // dropped and a 13 is kept.
    if (last && !(last->time != time && std::abs(int(last->value) - int(value)) > int(tolerance)))
        return;
    auto* k = new CVCurveElementByte;
    k->time = time;
    k->value = value;
    m_keys.AddTail(k);
}

void CVCurve::AppendPooled(CVCurveElement* key)
{
    m_keys.AddTail(key);
    // The flag makes SetKind and the destructor unlink the keys instead of leaving them to be
    // deleted, which would free memory inside a pool array.
    m_pooled = true;
    m_keys.SetPoolMarker(CVList::POOL_MARKER);
}

void CVCurve::AddPooledVectorKey(float time, const CVVector3& value, int)
{
    KeyPools& p = Pools();
    // A wrong kind or a full pool drops the key without notice. Unlike heap keys, pooled keys are
    // not thinned out, since the last parameter is ignored.
    if (m_kind != CURVE_VECTOR || p.vectorCount >= KEY_POOL_VECTORS)
        return;
    p.Create();
    CVCurveElementVector* k = &p.vectors[p.vectorCount++];
    k->time = time;
    k->value = value;
    AppendPooled(k);
}

void CVCurve::AddPooledQuatKey(float time, const CVQuaternion& value, int)
{
    KeyPools& p = Pools();
    if (m_kind != CURVE_QUAT || p.quatCount >= KEY_POOL_QUATS)
        return;
    // Creates the arrays if no ResetKeyPools call has done so yet.
    p.Create();
    CVCurveElementQuat* k = &p.quats[p.quatCount++];
    k->time = time;
    k->value = value;
    AppendPooled(k);
}

void CVCurve::FindKeys(float t, CVCurveElement** before, CVCurveElement** after, float* fraction) const
{
    *before = *after = nullptr;
    *fraction = 0.0f;
    for (CVCurveElement* k = GetFirstKey(); k; k = NextKey(k)) {
        CVCurveElement* n = NextKey(k);
        // Picks the key whose span holds t, start included and end excluded. With keys at 0, 10
        // and 20, t = 15 gives the keys 10 and 20 and fraction 0.5. Before the first key both stay
        // null, from the last key on only the second does. Of two keys with the same time, the
        // later one wins.
        if (t >= k->time && (!n || t < n->time)) {
            *before = k;
            *after = n;
            if (n && n->time > k->time)
                *fraction = (t - k->time) / (n->time - k->time);
            return;
        }
    }
}

namespace {
// The key value at t: the default before the first key, the key held after
// the last, else the two keys around t blended by `blend`.
template <class Key, class Value, class Blend>
Value Evaluate(const CVCurve& curve, int t, const Value& def, Blend blend)
{
    CVCurveElement *a, *b;
    float f;
    curve.FindKeys(float(t), &a, &b, &f);
    if (!a)
        return def;
    // The cast relies on Key matching the curve's kind, so call the Evaluate method that belongs
    // to it.
    const Value& va = static_cast<Key*>(a)->value;
    return b ? blend(va, static_cast<Key*>(b)->value, f) : va;
}
} // namespace

float CVCurve::EvaluateFloat(int t, float def) const
{
    return Evaluate<CVCurveElementFloat>(*this, t, def, Lerp);
}

CVVector3 CVCurve::EvaluateVector(int t, const CVVector3& def) const
{
    return Evaluate<CVCurveElementVector>(*this, t, def, [](const CVVector3& a, const CVVector3& b, float f) {
        return CVVector3(Lerp(a.x, b.x, f), Lerp(a.y, b.y, f), Lerp(a.z, b.z, f));
    });
}

CVQuaternion CVCurve::EvaluateQuat(int t, const CVQuaternion& def) const
{
    return Evaluate<CVCurveElementQuat>(
        *this, t, def, [](const CVQuaternion& a, const CVQuaternion& b, float f) {
            // The blend works per component and is not normalized: halfway between (1,0,0,0) and
            // (0,1,0,0) lies (0.5,0.5,0,0), of length 0.71.
            return CVQuaternion(Lerp(a.w, b.w, f), Lerp(a.x, b.x, f), Lerp(a.y, b.y, f), Lerp(a.z, b.z, f));
        });
}

uint8_t CVCurve::EvaluateByte(int t, uint8_t def) const
{
    // The blend is done in float and the cast drops the fraction, so halfway between 10 and 13
    // gives 11.
    return Evaluate<CVCurveElementByte>(
        *this, t, def, [](uint8_t a, uint8_t b, float f) { return static_cast<uint8_t>(Lerp(a, b, f)); });
}

}  // namespace ov::gfx
