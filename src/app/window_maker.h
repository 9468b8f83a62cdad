// The window factory: every screen and most windows are made from a window kind
// number (1-147). Areas register a creator for the kinds whose classes they
// own; a kind that has a class but no creator yet makes a plain window (a plain
// screen for screen kinds), and the kinds that name no window make nothing.
#pragma once

namespace ov::app {

class AWindow;
class GWindow;

// Makes the window of a kind: screens get (width, height), other windows
// (width, height, x, y).
using WindowCreator = GWindow* (*)(int kind, int width, int height, int x, int y);

// What a kind makes when nothing is registered for it.
enum class WindowKindClass
{
    None,        // no window: Create returns null
    Screen,      // a screen (the modes can enter it)
    Window,      // a window class of its own
    PlainWindow, // a plain GWindow
};
WindowKindClass ClassOfWindowKind(int kind);
bool IsScreenKind(int kind);

class GWindowMaker
{
public:
    // Makes the window, stores the kind as its user value, attaches parent and id
    // (without linking it into the parent's children) and runs its OnCreate.
    static GWindow* Create(int kind, int x, int y, int width, int height, AWindow* parent, int id);
    // Registers (or with null removes) the creator of a kind; false for a kind
    // that makes no window or is outside 1-147.
    static bool Register(int kind, WindowCreator creator);
    // Whether a creator is registered for the kind.
    static bool IsRegistered(int kind);
    // Forgets every creator (tests).
    static void ResetRegistrations();
};

}  // namespace ov::app
