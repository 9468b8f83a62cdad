// Animation curves: one animated channel as a list of (time, value) keys,
// evaluated by blending the two keys around a whole-number key frame. Keys
// read from model files come from two process-wide pools, so loading costs no
// allocation per key; ResetKeyPools frees the pool slots at each scene start.
#pragma once

#include "engine/core/cv_list.h"
#include "engine/core/cv_math.h"

#include <cstdint>

namespace ov::gfx {

// Scalar-first quaternion.
struct CVQuaternion
{
    float w = 0.0f, x = 0.0f, y = 0.0f, z = 0.0f;
    CVQuaternion() = default;
    CVQuaternion(float aw, float ax, float ay, float az) : w(aw), x(ax), y(ay), z(az) {}
    void Set(float aw, float ax, float ay, float az) { w = aw, x = ax, y = ay, z = az; }
    void SetZero() { w = x = y = z = 0.0f; }
};

enum
{
    CURVE_FLOAT = 0,
    CURVE_VECTOR = 1,
    CURVE_QUAT = 2,
    CURVE_BYTE = 4,
    KEY_POOL_VECTORS = 65536,
    KEY_POOL_QUATS = 32768
};

class CVCurveElement : public ov::core::CVListBase
{
public:
    CVCurveElement() : ov::core::CVListBase(-1) {}
    float time = 0.0f;
};
class CVCurveElementFloat : public CVCurveElement
{
public:
    float value = 0.0f;
};
class CVCurveElementVector : public CVCurveElement
{
public:
    ov::core::CVVector3 value;
};
class CVCurveElementQuat : public CVCurveElement
{
public:
    CVQuaternion value;
};
class CVCurveElementByte : public CVCurveElement
{
public:
    uint8_t value = 0;
};

class CVCurve
{
public:
    CVCurve() = default;
    virtual ~CVCurve();
    CVCurve(const CVCurve&) = delete;
    CVCurve& operator=(const CVCurve&) = delete;

    // Stores the kind and deletes every key.
    void SetKind(int kind);
    int GetKind() const { return m_kind; }

    // Heap keys: appended only when the time and the value both differ from
    // the last key's (by more than the tolerance); the first key always.
    void AddFloatKey(float time, float value, float tolerance);
    void AddVectorKey(float time, const ov::core::CVVector3& value, float tolerance);
    void AddQuatKey(float time, const CVQuaternion& value, float tolerance);
    void AddByteKey(float time, uint8_t value, uint8_t tolerance);
    // Pool keys: always appended while the pool has room.
    void AddPooledVectorKey(float time, const ov::core::CVVector3& value, int unused = 0);
    void AddPooledQuatKey(float time, const CVQuaternion& value, int unused = 0);

    // The key at or before t, its successor and the blend fraction.
    void FindKeys(float t, CVCurveElement** before, CVCurveElement** after, float* fraction) const;
    float EvaluateFloat(int t, float def) const;
    ov::core::CVVector3 EvaluateVector(int t, const ov::core::CVVector3& def) const;
    CVQuaternion EvaluateQuat(int t, const CVQuaternion& def) const;
    uint8_t EvaluateByte(int t, uint8_t def) const;

    int GetKeyCount() const { return m_keys.GetCount(); }
    CVCurveElement* GetFirstKey() const { return static_cast<CVCurveElement*>(m_keys.GetFirst()); }
    static CVCurveElement* NextKey(const CVCurveElement* k)
    {
        return static_cast<CVCurveElement*>(k->GetNext());
    }

private:
    void AppendPooled(CVCurveElement* key);
    int m_kind = CURVE_FLOAT;
    bool m_pooled = false;
    ov::core::CVList m_keys;
};

// Creates the pools when needed, zeroes every key and frees every slot.
void ResetKeyPools();
// Keys handed out of each pool since the last reset (tests, tools).
int GetPooledVectorKeyCount();
int GetPooledQuatKeyCount();

}  // namespace ov::gfx
