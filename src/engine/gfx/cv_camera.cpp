// Cameras.
#include "engine/gfx/cv_camera.h"

#include "engine/core/cv_script.h"
#include "engine/gfx/cv_actor.h"
#include "engine/gfx/cv_screen.h"

#include <algorithm>
#include <cstdio>

using namespace ov::core;

namespace ov::gfx {

// ---- CVCamPos ----

CVVector3 CVCamPos::ToWorld(const CVVector3& point) const
{
    // Only local == 1 together with an attached actor transforms the point. In all other cases the
    // point is taken as world space already.
    return local == 1 && attached ? attached->world.TransformCoord(point) : point;
}

// Places the point at rest: base, goal and world agree and the velocity is zero. A stiffness of 0
// means rigid following in Update, any other value a spring.
void CVCamPos::Set(int isLocal, CVActor* actor, const CVVector3& point, float stiffness, float damping,
                   const CVVector3& driftPerSecond)
{
    local = isLocal, attached = actor;
    base = goal = point;
    velocity.SetZero();
    drift = driftPerSecond;
    k = stiffness, damp = damping;
    world = ToWorld(point);
}

// Returns to base, which also discards the drift that Update has added to goal.
void CVCamPos::Reset()
{
    goal = base;
    velocity.SetZero();
    world = ToWorld(base);
}

void CVCamPos::Update()
{
    CVVector3 step = drift.Scale(1.0f / GetFrameClock().frameRate);
    CVVector3 dir = ToWorld(goal).Subtract(world);
    if (k != 0.0f) {
        // The spring advances once per call and is not scaled by time. With k 0.1, damp 0.5 and a
        // goal 10 away, the velocity is (0 + 1) * 0.5 = 0.5. The next call, 9.5 away, gives (0.5 +
        // 0.95) * 0.5 = 0.725.
        velocity = velocity.Add(dir.Scale(k)).Scale(damp);
        world = world.Add(velocity).Add(step);
        goal = goal.Add(step);
        return;
    }
    goal = goal.Add(step);
    world = ToWorld(goal);
}

// ---- CVCamera ----

CVVector3 CVCamera::GetEye() const
{
    // Zoom moves the eye and leaves pos alone: a position 10 from the target with zoom 2 puts the
    // eye at 5. Zoom must not be 0.
    return target.world.Add(pos.world.Subtract(target.world).Scale(1.0f / zoom));
}

void CVCamera::Apply()
{
    CVScreen& screen = CVScreen::GetInstance();
    CVVector3 eye = GetEye();
    screen.SetView(eye, target.world, up, roll);
    float f = fovy != 0.0f ? fovy : target.world.Subtract(eye).Length();
    screen.SetProjection(f, screen.view.xMul, screen.view.zNear, screen.view.zFar);
}

CVMatrix33 CVCamera::Basis() const
{
    CVMatrix33 basis;
    // The direction runs from the target back to the position, so the position lies on the
    // positive z axis of this basis. Orbit relies on that, and a positive z in Move leads away
    // from the target.
    basis.SetDirection(pos.world.Subtract(target.world).Normalized(), up);
    return basis;
}

void CVCamera::Orbit(float ax, float ay, float az, int ownAxes)
{
    CVMatrix44 b = Basis().ToMatrix44();
    // The distance is taken before turning and used again as the radius, so an orbit never changes
    // how far the camera is from its target.
    float d = target.world.Subtract(pos.world).Length();
    const CVMatrix44 rots[3] = {MakeRotationX(ax), MakeRotationY(ay), MakeRotationZ(az)};
    for (const CVMatrix44& r : rots)
        b = ownAxes ? b.Multiply(r) : r.Multiply(b);
    pos.world = target.world.Add(b.TransformCoord(CVVector3(0, 0, d)));
    pos.base = pos.world;
}

void CVCamera::Reset()
{
    pos.Reset();
    target.Reset();
}

void CVCamera::Update()
{
    pos.Update();
    target.Update();
    // Row 1 of the actor's world matrix is its y axis, so the camera banks with the actor it rides
    // on. Normalizing removes any scale in the matrix.
    if (pos.local == 1 && pos.attached) {
        const CVMatrix44& w = pos.attached->world;
        up = CVVector3(w.at(1, 0), w.at(1, 1), w.at(1, 2)).Normalized();
    }
}

void CVCamera::AttachPosition(CVActor* actor)
{
    // The actor is set before Reset because Reset converts base through it. The pointer is kept
    // and read again by later updates, so the actor must outlive the attachment. Passing null
    // detaches it.
    pos.attached = actor;
    pos.Reset();
    if (actor) {
        const CVMatrix44& w = actor->world;
        up = CVVector3(w.at(1, 0), w.at(1, 1), w.at(1, 2)).Normalized();
    } else {
        up.Set(0, 1, 0);
    }
}

void CVCamera::AttachTarget(CVActor* actor)
{
    target.attached = actor;
    target.Reset();
}

void CVCamera::Move(float x, float y, float z, int worldAxes)
{
    CVVector3 v(x, y, z);
    if (!worldAxes)
        v = Basis().ToMatrix44().TransformCoord(v);
    pos.goal = pos.goal.Add(v), target.goal = target.goal.Add(v);
    // World is set along with goal, so a move takes effect at once instead of being eased in by
    // the spring.
    pos.world = pos.goal, target.world = target.goal;
}

void CVCamera::Pan(float ax, float ay, float az)
{
    CVMatrix44 r = MakeRotationXYZ(ax, ay, az);
    CVVector3 offset = target.world.Subtract(pos.world);
    target.world = pos.world.Add(r.TransformCoord(offset));
    // The goal follows the turned target, otherwise the next Update would pull the target back
    // towards its old place.
    target.goal = target.world;
}

CVMatrix44 CVCamera::GetViewMatrix() const
{
    CVMatrix44 m;
    m.SetLookAt(GetEye(), target.world, up, roll);
    return m;
}

CVMatrix44 CVCamera::GetProjectionMatrix() const
{
    const CVViewRecord& v = CVScreen::GetInstance().view;
    CVMatrix44 m;
    if (fovy != 0.0f) {
        m.SetPerspective(v.zNear, v.zFar, fovy, v.xMul);
        return m;
    }
    // Orthographic, half-height = the eye-target distance.
    float h = std::max(target.world.Subtract(GetEye()).Length(), 1e-6f);
    // A half-height of 10 with xMul 0.75 gives a half-width of 13.3. Depth maps zNear to 0 and
    // zFar to 1: with 1 and 101 the scale is 0.01 and the offset -0.01.
    float w = h / v.xMul;
    m.at(0, 0) = 1.0f / w, m.at(1, 1) = 1.0f / h;
    m.at(2, 2) = 1.0f / (v.zFar - v.zNear), m.at(3, 2) = -v.zNear / (v.zFar - v.zNear);
    return m;
}

// ---- CVCameraMgr ----

CVCameraMgr& CVCameraMgr::GetInstance()
{
    static CVCameraMgr instance;
    return instance;
}

CVCamera* CVCameraMgr::AddCamera()
{
    auto* c = new CVCamera;
    m_cameras.AddTail(c);
    return c;
}

CVCamera* CVCameraMgr::AddCameraFrom(const CVCameraRecord& r)
{
    CVCamera* c = AddCamera();
    // Stiffness 0 makes both points follow their goals rigidly, in world space and without drift.
    c->pos.Set(0, nullptr, r.position, 0.0f, 1.0f, CVVector3());
    c->target.Set(0, nullptr, r.target, 0.0f, 1.0f, CVVector3());
    c->fovy = r.fovy, c->up = r.up, c->roll = r.roll;
    return c;
}

void CVCameraMgr::ApplyCurrent()
{
    if (CVCamera* c = GetCurrent())
        c->Apply();
}

void CVCameraMgr::ResetAll()
{
    for (CVListBase* e = m_cameras.GetFirst(); e; e = e->GetNext())
        static_cast<CVCamera*>(e)->Reset();
}

void CVCameraMgr::UpdateAll()
{
    for (CVListBase* e = m_cameras.GetFirst(); e; e = e->GetNext())
        static_cast<CVCamera*>(e)->Update();
}

int CVCameraMgr::LoadDocument(const char* path)
{
    CVScript doc;
    if (!doc.LoadText(path))
        return 0;
    // The old cameras go only after the document has loaded, so a failed load leaves them in
    // place. Camera pointers obtained earlier are invalid from here on.
    ReleaseGroup(-1);
    auto vec = [&](const char* key) {
        return CVVector3(doc.GetFloat(key, 0, 0), doc.GetFloat(key, 1, 0), doc.GetFloat(key, 2, 0));
    };
    char key[96];
    float count = doc.GetFloat("Camera/num", 0, 0);
    for (int i = 0; static_cast<float>(i) < count; ++i) {
        CVCamera* c = AddCamera();
        for (int which = 0; which < 2; ++which) {
            const char* part = which == 0 ? "CamPos" : "Target";
            CVCamPos& p = which == 0 ? c->pos : c->target;
            std::snprintf(key, sizeof key, "Camera/#%d/%s/local", i, part);
            int isLocal = doc.GetFloat(key, 0, 0) != 0.0f ? 1 : 0;
            std::snprintf(key, sizeof key, "Camera/#%d/%s/pos", i, part);
            CVVector3 point = vec(key);
            std::snprintf(key, sizeof key, "Camera/#%d/%s/k", i, part);
            // One "k" entry holds two numbers, the stiffness at index 0 and the damping at index
            // 1.
            p.Set(isLocal, nullptr, point, doc.GetFloat(key, 0, 0), doc.GetFloat(key, 1, 0), CVVector3());
        }
        std::snprintf(key, sizeof key, "Camera/#%d/roll", i);
        c->roll = doc.GetFloat(key, 0, 0);
        std::snprintf(key, sizeof key, "Camera/#%d/fovy", i);
        c->fovy = doc.GetFloat(key, 0, 0);
        std::snprintf(key, sizeof key, "Camera/#%d/up", i);
        c->up = vec(key);
    }
    return 1;
}

}  // namespace ov::gfx
