/*
 * Feeds CVInputMgr scripted device states and checks what its queries answer. A test writes the
 * fields of a fake source, calls Update, then reads the queries, so one Update is one frame. The
 * key queries take row numbers of CV_INPUT_KEYS, while the fake's key array is indexed by the code
 * a row holds.
 */
#include "engine/core/input_mgr.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ov::core;

namespace {

// Devices whose states the test sets frame by frame.
class FakeDevices : public CVInputSource
{
public:
    bool HasMouse() const override { return true; }
    bool HasKeyboard() const override { return true; }
    bool HasJoystick() const override { return true; }
    CVInputRead ReadMouse(CVMouseState* s) override
    {
        // A lost read leaves *s as it was and is counted, so a test can tell one attempt from a
        // retry.
        if (mouseLost) {
            ++lostReads;
            return CVInputRead::Lost;
        }
        *s = mouse;
        return CVInputRead::Ok;
    }
    CVInputRead ReadKeyboard(uint8_t k[256]) override
    {
        std::memcpy(k, keys, 256);
        return CVInputRead::Ok;
    }
    CVInputRead ReadJoystick(CVJoyState* s) override
    {
        *s = joy;
        return CVInputRead::Ok;
    }
    void Acquire(int, bool acquire) override { acquires += acquire ? 1 : 0; }
    CVMouseState mouse;
    uint8_t keys[256] = {};
    CVJoyState joy;
    bool mouseLost = false;
    int lostReads = 0;
    int acquires = 0;
};

// Rows of CV_INPUT_KEYS, not key codes: row 85 holds code 0x01.
constexpr int KEY_RETURN = 39;
constexpr int KEY_ESC = 85;

TEST(CVInputMgr, WithoutDevicesEveryQueryIsZero)
{
    CVInputMgr& input = CVInputMgr::GetInstance();
    EXPECT_EQ(input.CreateDevice(nullptr, nullptr, 1, 0), 0);
    input.Update();
    // Runs from one below the table to one past it, so both out-of-range rows must answer 0 too.
    for (int key = -1; key <= CV_INPUT_KEY_COUNT; ++key) {
        EXPECT_EQ(input.IsKeyHeld(key) | input.IsKeyPressed(key) | input.GetKey(key) |
                      input.IsJoyButtonHeld(key),
                  0u);
        EXPECT_EQ(input.GetAxis(key), 0.0f);
    }
    EXPECT_EQ(input.IsMouseButtonHeld(0), 0u);
    EXPECT_EQ(input.GetMouseMove().Length(), 0.0f);
}

TEST(CVInputMgr, KeyTableRows)
{
    EXPECT_STREQ(CV_INPUT_KEYS[KEY_RETURN].name, "RETURN");
    EXPECT_STREQ(CV_INPUT_KEYS[KEY_ESC].name, "ESC");
    EXPECT_EQ(CV_INPUT_KEYS[KEY_ESC].code, 0x01);
    EXPECT_STREQ(CV_INPUT_KEYS[36].name, "P");
    EXPECT_STREQ(CV_INPUT_KEYS[57].name, "C");
    EXPECT_STREQ(CV_INPUT_KEYS[97].name, "F12");
    EXPECT_EQ(CV_INPUT_KEYS[105].kind, CV_INPUT_JOY_AXIS);
    EXPECT_EQ(CV_INPUT_KEYS[138].code, 32);
}

TEST(CVInputMgr, HeldPressedAndReleasedAcrossFrames)
{
    FakeDevices dev;
    CVInputMgr input;
    input.SetSource(&dev);
    const uint8_t code = 0x1C; // RETURN
    struct Frame
    {
        bool down;
        uint32_t pressed, held, released;
    };
    // Pressed is 1 only in the frame the key goes down, GetKey only in the frame it comes up; held
    // is 0x80 while it is down.
    const Frame frames[] = {
        {true, 1, 0x80, 0}, {true, 0, 0x80, 0}, {true, 0, 0x80, 0}, {false, 0, 0, 1}, {false, 0, 0, 0}};
    for (const auto& f : frames) {
        dev.keys[code] = f.down ? 0x80 : 0;
        input.Update();
        EXPECT_EQ(input.IsKeyPressed(KEY_RETURN), f.pressed);
        EXPECT_EQ(input.IsKeyHeld(KEY_RETURN), f.held);
        EXPECT_EQ(input.GetKey(KEY_RETURN), f.released);
    }

    // Row kinds and clamps.
    dev.joy.x = -10000;
    dev.mouse.buttons[3] = 0x80;
    dev.mouse.x = 5;
    input.Update();
    EXPECT_EQ(input.IsKeyHeld(106), 0u);
    EXPECT_EQ(input.GetAxis(KEY_RETURN), 0.0f);
    EXPECT_EQ(input.GetAxis(98), -1.0f);
    // Only button 3 is down, so index 7 must have been clamped to it.
    EXPECT_EQ(input.IsMouseButtonHeld(7), 0x80u);
    EXPECT_EQ(input.IsMouseButtonHeld(-2), 0u);
    EXPECT_EQ(input.IsJoyButtonHeld(137), 0u);
    EXPECT_EQ(input.GetMouseMove().x, 5.0f);
    dev.mouse.buttons[0] = 0x80;
    input.Update();
    EXPECT_EQ(input.IsJoyButtonHeld(138), 0x80u); // button 32 reads mouse button 0
    // dev.mouse.x is still 5: the move is the change since the last Update, 5 - 5 = 0.
    EXPECT_EQ(input.GetMouseMove().x, 0.0f);
    input.SetSource(nullptr);
}

TEST(CVInputMgr, LostMouseIsReacquiredOncePerUpdate)
{
    FakeDevices dev;
    CVInputMgr input;
    input.SetSource(&dev);
    dev.mouseLost = true;
    input.Update();
    EXPECT_EQ(dev.acquires, 1);
    // The first read fails, the mouse is acquired, and the second read fails too; the Update then
    // gives up.
    EXPECT_EQ(dev.lostReads, 2);
    input.SetSource(nullptr);
}

} // namespace
