/*
 * Turns the raw device states of a CVInputSource into held, pressed and released marks that the
 * query methods read. SetSource supplies the devices, and Update must then run once per frame,
 * since each run compares the new key and mouse button states with those of the run before.
 * Callers name a key by its row in CV_INPUT_KEYS; the row's kind decides which query answers for
 * it, and the others return zero. Without a source, Update and SetAcquire do nothing.
 */
#include "engine/core/input_mgr.h"

#include <algorithm>

namespace ov::core {

// Callers pass row indexes, so inserting or moving a row changes the meaning of every index after
// it. The code is read by kind: an entry index for keyboard rows, 98 to 105 for axes, and a button
// number for joystick buttons. Two rows may share a code, as PAD_ENTER and NUMENTER do with 0x9C,
// and then report the same key.
const CVInputKeyRow CV_INPUT_KEYS[CV_INPUT_KEY_COUNT] = {
    {0x02, 0, "1"},          {0x03, 0, "2"},          {0x04, 0, "3"},          {0x05, 0, "4"},
    {0x06, 0, "5"},          {0x07, 0, "6"},          {0x08, 0, "7"},          {0x09, 0, "8"},
    {0x0A, 0, "9"},          {0x0B, 0, "0"},          {0x52, 0, "PAD_0"},      {0x4F, 0, "PAD_1"},
    {0x50, 0, "PAD_2"},      {0x51, 0, "PAD_3"},      {0x4B, 0, "PAD_4"},      {0x4C, 0, "PAD_5"},
    {0x4D, 0, "PAD_6"},      {0x47, 0, "PAD_7"},      {0x48, 0, "PAD_8"},      {0x49, 0, "PAD_9"},
    {0xB3, 0, "PAD_COMMA"},  {0x9C, 0, "PAD_ENTER"},  {0x8D, 0, "PAD_EQUAL"},  {0x0C, 0, "MINUS"},
    {0x0D, 0, "EQUAL"},      {0x0E, 0, "BACK"},       {0x0F, 0, "TAB"},        {0x10, 0, "Q"},
    {0x11, 0, "W"},          {0x12, 0, "E"},          {0x13, 0, "R"},          {0x14, 0, "T"},
    {0x15, 0, "Y"},          {0x16, 0, "U"},          {0x17, 0, "I"},          {0x18, 0, "O"},
    {0x19, 0, "P"},          {0x1A, 0, "L_BRACKET"},  {0x1B, 0, "R_BRACKET"},  {0x1C, 0, "RETURN"},
    {0x1D, 0, "L_CTRL"},     {0x1E, 0, "A"},          {0x1F, 0, "S"},          {0x20, 0, "D"},
    {0x21, 0, "F"},          {0x22, 0, "G"},          {0x23, 0, "H"},          {0x24, 0, "J"},
    {0x25, 0, "K"},          {0x26, 0, "L"},          {0x27, 0, "SEMICOLON"},  {0x28, 0, "APOSTROPHE"},
    {0x29, 0, "GRAVE"},      {0x2A, 0, "L_SHIFT"},    {0x2B, 0, "BACKSLASH"},  {0x2C, 0, "Z"},
    {0x2D, 0, "X"},          {0x2E, 0, "C"},          {0x2F, 0, "V"},          {0x30, 0, "B"},
    {0x31, 0, "N"},          {0x32, 0, "M"},          {0x33, 0, "COMMA"},      {0x34, 0, "PERIOD"},
    {0x35, 0, "SLASH"},      {0x36, 0, "R_SHIFT"},    {0x37, 0, "MULTIPLY"},   {0x38, 0, "L_MENU"},
    {0x39, 0, "SPACE"},      {0x3A, 0, "CAPITAL"},    {0x4A, 0, "SUBSTRUCT"},  {0x4E, 0, "ADD"},
    {0x53, 0, "DECIMAL"},    {0x9C, 0, "NUMENTER"},   {0x9D, 0, "R_CTRL"},     {0xB5, 0, "DIVIDE"},
    {0xB8, 0, "R_MENU"},     {0xC5, 0, "PAUSE"},      {0xC8, 0, "UP"},         {0xCB, 0, "LEFT"},
    {0xCD, 0, "RIGHT"},      {0xCF, 0, "END"},        {0xD0, 0, "DOWN"},       {0xD2, 0, "INSERT"},
    {0xD3, 0, "DELETE"},     {0x01, 0, "ESC"},        {0x3B, 0, "F1"},         {0x3C, 0, "F2"},
    {0x3D, 0, "F3"},         {0x3E, 0, "F4"},         {0x3F, 0, "F5"},         {0x40, 0, "F6"},
    {0x41, 0, "F7"},         {0x42, 0, "F8"},         {0x43, 0, "F9"},         {0x44, 0, "F10"},
    {0x57, 0, "F11"},        {0x58, 0, "F12"},        {98, 1, "JOY_X"},        {99, 1, "JOY_Y"},
    {100, 1, "JOY_Z"},       {101, 1, "JOY_RX"},      {102, 1, "JOY_RY"},      {103, 1, "JOY_RZ"},
    {104, 1, "JOY_SLIDER1"}, {105, 1, "JOY_SLIDER2"}, {0, 2, "JOY_BUTTON1"},   {1, 2, "JOY_BUTTON2"},
    {2, 2, "JOY_BUTTON3"},   {3, 2, "JOY_BUTTON4"},   {4, 2, "JOY_BUTTON5"},   {5, 2, "JOY_BUTTON6"},
    {6, 2, "JOY_BUTTON7"},   {7, 2, "JOY_BUTTON8"},   {8, 2, "JOY_BUTTON9"},   {9, 2, "JOY_BUTTON10"},
    {10, 2, "JOY_BUTTON11"}, {11, 2, "JOY_BUTTON12"}, {12, 2, "JOY_BUTTON13"}, {13, 2, "JOY_BUTTON14"},
    {14, 2, "JOY_BUTTON15"}, {15, 2, "JOY_BUTTON16"}, {16, 2, "JOY_BUTTON17"}, {17, 2, "JOY_BUTTON18"},
    {18, 2, "JOY_BUTTON19"}, {19, 2, "JOY_BUTTON20"}, {20, 2, "JOY_BUTTON21"}, {21, 2, "JOY_BUTTON22"},
    {22, 2, "JOY_BUTTON23"}, {23, 2, "JOY_BUTTON24"}, {24, 2, "JOY_BUTTON25"}, {25, 2, "JOY_BUTTON26"},
    {26, 2, "JOY_BUTTON27"}, {27, 2, "JOY_BUTTON28"}, {28, 2, "JOY_BUTTON29"}, {29, 2, "JOY_BUTTON30"},
    {30, 2, "JOY_BUTTON31"}, {31, 2, "JOY_BUTTON32"}, {32, 2, "JOY_BUTTON33"},
};

CVInputMgr& CVInputMgr::GetInstance()
{
    static CVInputMgr instance;
    return instance;
}

int CVInputMgr::CreateDevice(HINSTANCE, HWND, int, int)
{
    return 0;
}

void CVInputMgr::SetSource(CVInputSource* source)
{
    m_source = source;
    // Starts every entry as up, so a key held under the old source does not show as released under
    // the new one.
    for (Entry& e : m_entries) {
        e = Entry{};
    }
}

void CVInputMgr::SetAcquire(int kind, int flag)
{
    if (m_source == nullptr) {
        return;
    }
    bool exists = kind == 0   ? m_source->HasMouse()
                  : kind == 1 ? m_source->HasKeyboard()
                              : m_source->HasJoystick();
    if (!exists) {
        return;
    }
    m_source->Acquire(kind >= 2 ? 2 : kind, flag != 0);
    // Acquiring the mouse runs a whole Update at once, which also reads the other devices. When
    // Update itself asked for the acquire, m_reacquiring keeps this nested run from asking again
    // without end.
    if (kind == 0 && flag != 0) {
        Update();
    }
}

void CVInputMgr::Release()
{
    // Gives up all three devices before dropping the pointer; a second call finds no source and
    // does nothing.
    if (m_source != nullptr) {
        m_source->Acquire(0, false);
        m_source->Acquire(1, false);
        m_source->Acquire(2, false);
        m_source = nullptr;
    }
}

// Bit 0x80 of the state means down. For the states 0x80, 0x80, 0 in three updates, pressed goes 1,
// 0, 0 and released 0, 0, 1. The held mark must be written last, because both edges are worked out
// from its old value.
void CVInputMgr::Latch(Entry& entry, uint8_t state)
{
    bool down = (state & 0x80) != 0;
    entry.pressed = (down && entry.held == 0) ? 1 : 0;
    entry.released = (!down && entry.held != 0) ? 1 : 0;
    entry.held = state & 0x80u;
}

void CVInputMgr::Update()
{
    if (m_source == nullptr) {
        return;
    }
    // A lost device is acquired again once per update; one that stays lost
    // does not send the re-acquire round again.
    auto lost = [&](int kind) {
        if (!m_reacquiring) {
            m_reacquiring = true;
            SetAcquire(kind, 1);
            m_reacquiring = false;
        }
    };
    if (m_source->HasMouse()) {
        // Reads into a copy, so a read that does not succeed leaves the last good mouse state in
        // place.
        CVMouseState state = m_mouse;
        CVInputRead r = m_source->ReadMouse(&state);
        if (r == CVInputRead::Lost) {
            lost(0);
        } else if (r == CVInputRead::Ok) {
            m_mouse = state;
            for (int b = 0; b < 4; ++b) {
                Latch(m_entries[MOUSE_ENTRY + b], m_mouse.buttons[b]);
            }
            CVVector3 p(static_cast<float>(m_mouse.x), static_cast<float>(m_mouse.y),
                        static_cast<float>(m_mouse.z));
            // Movement is the difference between two successful reads, so it must be taken before
            // m_mousePos is replaced: x going from 100 to 110 gives 10.
            m_mouseMove = p.Subtract(m_mousePos);
            m_mousePos = p;
        }
    }
    if (m_source->HasKeyboard()) {
        CVInputRead r = m_source->ReadKeyboard(m_keys);
        if (r == CVInputRead::Lost) {
            lost(1);
        } else if (r == CVInputRead::Ok) {
            // Entries are latched only after a successful read, so a failed one does not make held
            // keys look released.
            for (int k = 0; k < 256; ++k) {
                Latch(m_entries[k], m_keys[k]);
            }
        }
    }
    if (m_source->HasJoystick()) {
        if (m_source->ReadJoystick(&m_joy) == CVInputRead::Lost) {
            lost(2);
        }
    }
}

// Returns null for an index outside the table and for axis and button rows, whose codes would
// otherwise pick an unrelated key's entry. The three key queries turn that null into 0.
const CVInputMgr::Entry* CVInputMgr::KeyEntry(int key) const
{
    if (key < 0 || key >= CV_INPUT_KEY_COUNT || CV_INPUT_KEYS[key].kind != CV_INPUT_KEYBOARD) {
        return nullptr;
    }
    return &m_entries[CV_INPUT_KEYS[key].code];
}

// Gives 0x80 rather than 1 while the key is down, so test it against zero.
uint32_t CVInputMgr::IsKeyHeld(int key) const
{
    const Entry* e = KeyEntry(key);
    return e != nullptr ? e->held : 0;
}

// Gives 1 just for the update in which the key went down; holding it on gives 0 from the next
// successful read.
uint32_t CVInputMgr::IsKeyPressed(int key) const
{
    const Entry* e = KeyEntry(key);
    return e != nullptr ? e->pressed : 0;
}

// Reports the release edge: 1 for the update in which the key came up.
uint32_t CVInputMgr::GetKey(int key) const
{
    const Entry* e = KeyEntry(key);
    return e != nullptr ? e->released : 0;
}

uint32_t CVInputMgr::IsJoyButtonHeld(int key) const
{
    if (key < 0 || key >= CV_INPUT_KEY_COUNT || CV_INPUT_KEYS[key].kind != CV_INPUT_JOY_BUTTON) {
        return 0;
    }
    // Button 32 (the last row) reads the entry after the 32 joystick buttons,
    // the first mouse button's, as the table always did.
    return m_entries[JOY_ENTRY + CV_INPUT_KEYS[key].code].held;
}

float CVInputMgr::GetAxis(int key) const
{
    if (key < 0 || key >= CV_INPUT_KEY_COUNT || CV_INPUT_KEYS[key].kind != CV_INPUT_JOY_AXIS) {
        return 0.0f;
    }
    const int32_t axes[8] = {m_joy.x,  m_joy.y,  m_joy.z,         m_joy.rx,
                             m_joy.ry, m_joy.rz, m_joy.slider[0], m_joy.slider[1]};
    // Axis rows carry the codes 98 to 105, so subtracting 98 gives an index of 0 to 7: JOY_RX is
    // 101 and picks element 3, m_joy.rx. A raw value of 5000 becomes 0.5, and nothing is clamped.
    return static_cast<float>(axes[CV_INPUT_KEYS[key].code - 98]) / 10000.0f;
}

// Out-of-range buttons are pulled to the nearest valid one: -1 reads button 0 and 7 reads button
// 3.
uint32_t CVInputMgr::IsMouseButtonHeld(int button) const
{
    return m_entries[MOUSE_ENTRY + std::clamp(button, 0, 3)].held;
}

} // namespace ov::core
