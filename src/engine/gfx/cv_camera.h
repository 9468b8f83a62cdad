// Cameras and the process-wide camera manager. A camera has a position and a
// target (each a CVCamPos: a point, optionally in an attached actor's space,
// that can follow its goal with a spring), an up vector, a field of view, a
// roll and a zoom that divides the eye's distance from the target. Applying
// the current camera writes the screen's view and projection.
#pragma once

#include "engine/core/cv_list.h"
#include "engine/core/cv_math.h"

namespace ov::gfx {

class CVActor;

class CVCamPos
{
public:
    virtual ~CVCamPos() = default;
    void Set(int isLocal, CVActor* actor, const ov::core::CVVector3& point, float stiffness, float damping,
             const ov::core::CVVector3& drift);
    void Reset();
    void Update();
    // A point of this position's space in world space.
    ov::core::CVVector3 ToWorld(const ov::core::CVVector3& point) const;

    int local = 0;
    CVActor* attached = nullptr;
    ov::core::CVVector3 base, goal, world, velocity, drift;
    float k = 0.0f;
    float damp = 1.0f;
};

struct CVCameraRecord
{
    ov::core::CVVector3 position, target;
    float fovy = 60.0f;
    ov::core::CVVector3 up;
    float roll = 0.0f;
};

class CVCamera : public ov::core::CVListBase
{
public:
    CVCamera() : ov::core::CVListBase(-1) {}

    ov::core::CVVector3 GetEye() const;
    ov::core::CVVector3 GetTarget() const { return target.world; }
    void SetZoom(float z) { zoom = z; }
    void Apply();
    void Orbit(float ax, float ay, float az, int ownAxes);
    void Reset();
    void Update();
    void AttachPosition(CVActor* actor);
    void AttachTarget(CVActor* actor);
    void Move(float x, float y, float z, int worldAxes);
    void Pan(float ax, float ay, float az);
    ov::core::CVMatrix44 GetViewMatrix() const;
    ov::core::CVMatrix44 GetProjectionMatrix() const;
    ov::core::CVMatrix44 GetViewProjMatrix() const { return GetViewMatrix().Multiply(GetProjectionMatrix()); }

    CVCamPos pos;
    CVCamPos target;
    ov::core::CVVector3 up;
    float fovy = 60.0f;
    float roll = 0.0f;
    float zoom = 1.0f;

private:
    ov::core::CVMatrix33 Basis() const;
};

class CVCameraMgr
{
public:
    static CVCameraMgr& GetInstance();
    CVCameraMgr() = default;
    virtual ~CVCameraMgr() { m_cameras.RemoveAll(-1); }
    CVCameraMgr(const CVCameraMgr&) = delete;
    CVCameraMgr& operator=(const CVCameraMgr&) = delete;

    CVCamera* AddCamera();
    CVCamera* AddCameraFrom(const CVCameraRecord& record);
    CVCamera* GetAt(int index) const { return static_cast<CVCamera*>(m_cameras.GetAt(index)); }
    CVCamera* GetCurrent() const { return GetAt(current); }
    int GetCount() const { return m_cameras.GetCount(); }
    void SetCurrent(int index) { current = index < 0 || index >= GetCount() ? 0 : index; }
    void ApplyCurrent();
    void ResetAll();
    void UpdateAll();
    // 1, or 0 when the document cannot be loaded.
    int LoadDocument(const char* path);
    void ReleaseGroup(int group) { m_cameras.RemoveAll(group); }

    int current = 0;

private:
    ov::core::CVList m_cameras;
};

}  // namespace ov::gfx
