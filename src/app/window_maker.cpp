// The window factory (see window_maker.h).
#include "app/window_maker.h"

#include "app/app_log.h"
#include "app/gwindow.h"
#include "app/main_window_base.h"

#include <array>
#include <new>

namespace ov::app {

namespace {

constexpr int KIND_MAX = 147;
constexpr int KIND_TACTICS = 11;

// The kind number is the index itself, so the table has one slot more than there are kinds and
// slot 0 stays empty.
std::array<WindowCreator, KIND_MAX + 1> g_creators{};
// True while a kind 11 window is being set up, so that windows its OnCreate makes through this
// factory can be told apart.
bool g_tacticsBeingMade = false;

// 19: the game-over screen that follows the battle's game-over question.
constexpr int SCREEN_KINDS[] = {1, 2, 3, 4, 9, 10, 11, 12, 13, 19, 23, 24};
constexpr int CLASS_KINDS[] = {25,  26,  27,  28,  30,  31,  34,  39,  44,  45,  59,  60,
                               68,  70,  73,  74,  75,  77,  79,  86,  90,  102, 103, 104,
                               110, 125, 127, 129, 130, 131, 132, 138, 140, 145, 147};
constexpr int PLAIN_KINDS[] = {15, 32, 51, 52, 53, 58, 62, 63, 64, 65, 66, 71, 88, 89, 98, 122, 126, 146};

template <size_t N> bool In(const int (&list)[N], int kind)
{
    for (int k : list)
        if (k == kind)
            return true;
    return false;
}

} // namespace

WindowKindClass ClassOfWindowKind(int kind)
{
    // Numbers outside 1-147 count as plain windows, so kind 0 or 200 gets a plain GWindow from
    // Create and not null. Code that indexes the creator table must therefore check the range
    // itself.
    if (kind < 1 || kind > KIND_MAX || In(PLAIN_KINDS, kind))
        return WindowKindClass::PlainWindow;
    if (In(SCREEN_KINDS, kind))
        return WindowKindClass::Screen;
    if (In(CLASS_KINDS, kind))
        return WindowKindClass::Window;
    return WindowKindClass::None;
}

bool IsScreenKind(int kind)
{
    return ClassOfWindowKind(kind) == WindowKindClass::Screen;
}

bool GWindowMaker::Register(int kind, WindowCreator creator)
{
    // The range test has to stand first: ClassOfWindowKind does not answer None for kind 0 or 148,
    // and the write below would leave the table.
    if (kind < 1 || kind > KIND_MAX || ClassOfWindowKind(kind) == WindowKindClass::None)
        return false;
    g_creators[static_cast<size_t>(kind)] = creator;
    return true;
}

bool GWindowMaker::IsRegistered(int kind)
{
    return kind >= 1 && kind <= KIND_MAX && g_creators[static_cast<size_t>(kind)] != nullptr;
}

void GWindowMaker::ResetRegistrations()
{
    g_creators.fill(nullptr);
}

GWindow* GWindowMaker::Create(int kind, int x, int y, int width, int height, AWindow* parent, int id)
{
    const WindowKindClass cls = ClassOfWindowKind(kind);
    if (cls == WindowKindClass::None)
        return nullptr;
    // These three kinds sit at the origin whatever position the caller passes.
    if (kind == 140 || kind == 145 || kind == 147)
        x = y = 0;
    WindowCreator creator = kind >= 1 && kind <= KIND_MAX ? g_creators[static_cast<size_t>(kind)] : nullptr;
    GWindow* w = nullptr;
    if (creator) {
        // Creators take the size before the position, the reverse of Create's own parameter order.
        w = creator(kind, width, height, x, y);
    } else if (cls == WindowKindClass::Screen) {
        // Kinds 12 and 13 get the plain screen without a log line.
        if (kind != 12 && kind != 13)
            AppLog("window kind %d: no screen class registered; a plain screen stands in", kind);
        w = new (std::nothrow) GMainWindowBase(width, height);
    } else {
        if (cls == WindowKindClass::Window)
            AppLog("window kind %d: no window class registered; a plain window stands in", kind);
        w = new (std::nothrow) GWindow(width, height, x, y);
    }
    if (!w)
        return nullptr;
    const bool tactics = kind == KIND_TACTICS;
    // The flag stays up until OnCreate below has returned. A window of another kind made in
    // between gets Hook81, before its kind and parent are set.
    if (tactics)
        g_tacticsBeingMade = true;
    else if (g_tacticsBeingMade)
        w->Hook81();
    // Kind and parent go in before OnCreate, so that OnCreate can already read them.
    w->SetUserValue(kind);
    w->SetParent(parent, id);
    w->OnCreate();
    if (tactics)
        g_tacticsBeingMade = false;
    return w;
}

}  // namespace ov::app
