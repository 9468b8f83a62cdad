// CVInputMgr: the engine's input front. Answers per-key questions (held,
// pressed this frame, released this frame) by key number, an index into a
// fixed table of 139 named inputs mixing keyboard keys, joystick axes and
// joystick buttons. No part of the program attaches a device, so every query
// answers 0 and Update changes nothing; the queries keep their meaning when a
// device source is attached.
#pragma once

#include "engine/core/cv_math.h"
#include "host/win32_types.h"

#include <cstdint>

namespace ov::core {

constexpr int CV_INPUT_KEY_COUNT = 139;

enum CVInputKind : int32_t
{
    CV_INPUT_KEYBOARD = 0,
    CV_INPUT_JOY_AXIS = 1,
    CV_INPUT_JOY_BUTTON = 2
};

struct CVInputKeyRow
{
    int32_t code;
    int32_t kind;
    char name[16];
};

// The fixed key table, indexed by key number.
extern const CVInputKeyRow CV_INPUT_KEYS[CV_INPUT_KEY_COUNT];

struct CVMouseState
{
    int32_t x = 0, y = 0, z = 0;
    uint8_t buttons[4] = {};
};

struct CVJoyState
{
    int32_t x = 0, y = 0, z = 0, rx = 0, ry = 0, rz = 0;
    int32_t slider[2] = {};
    uint32_t pov[4] = {};
    uint8_t buttons[32] = {};
};

// Result of reading a device.
enum class CVInputRead
{
    Ok,
    Lost,
    Failed
};

// The devices behind the manager (the platform has no DirectInput; a host
// layer or a test supplies the states).
class CVInputSource
{
public:
    virtual ~CVInputSource() = default;
    virtual bool HasMouse() const = 0;
    virtual bool HasKeyboard() const = 0;
    virtual bool HasJoystick() const = 0;
    virtual CVInputRead ReadMouse(CVMouseState* state) = 0;
    virtual CVInputRead ReadKeyboard(uint8_t keys[256]) = 0;
    virtual CVInputRead ReadJoystick(CVJoyState* state) = 0;
    virtual void Acquire(int kind, bool acquire) = 0;
};

class CVInputMgr
{
public:
    CVInputMgr() = default;
    virtual ~CVInputMgr() { Release(); }
    CVInputMgr(const CVInputMgr&) = delete;
    CVInputMgr& operator=(const CVInputMgr&) = delete;

    static CVInputMgr& GetInstance();

    // Attaches a device of a kind (0 mouse, 1 keyboard, 2 and 3 joystick).
    // There is no DirectInput here: nothing is attached and 0 is returned.
    int CreateDevice(HINSTANCE instance, HWND window, int kind, int joystickIndex);
    void SetAcquire(int kind, int flag);
    void Release();
    // Attaches the devices of a source (null detaches); entries are cleared.
    void SetSource(CVInputSource* source);

    void Update();

    uint32_t IsKeyHeld(int key) const;
    uint32_t IsKeyPressed(int key) const;
    // 1 on the frame the key goes up after being held.
    uint32_t GetKey(int key) const;
    uint32_t IsJoyButtonHeld(int key) const;
    float GetAxis(int key) const;
    uint32_t IsMouseButtonHeld(int button) const;
    const CVVector3& GetMousePosition() const { return m_mousePos; }
    const CVVector3& GetMouseMove() const { return m_mouseMove; }

private:
    struct Entry
    {
        uint32_t pressed = 0, released = 0, held = 0;
    };
    static constexpr int MOUSE_ENTRY = 288;
    static constexpr int JOY_ENTRY = 256;
    static constexpr int ENTRY_COUNT = 292;

    static void Latch(Entry& entry, uint8_t state);
    const Entry* KeyEntry(int key) const;

    CVInputSource* m_source = nullptr;
    CVMouseState m_mouse;
    uint8_t m_keys[256] = {};
    CVJoyState m_joy;
    Entry m_entries[ENTRY_COUNT];
    CVVector3 m_mousePos;
    CVVector3 m_mouseMove;
    bool m_reacquiring = false;
};

} // namespace ov::core
