// The desktop walk's eyes: grabs the X root window ($DISPLAY) and compares
// pictures, with a tolerance for the software renderer.
//
//   screen_shot grab <out.png>
//   screen_shot wait <before.png> <out.png> <timeout seconds> [<golden.png>]
//       waits until the screen differs from <before.png>, then until it matches
//       the golden picture (exit 1 when it does not in time) or, without one,
//       holds still; writes the latest picture; exit 3 when it never changed;
//       with OSTREVAN_UPDATE_GOLDEN=1 a differing screen that holds still for
//       three seconds ends the wait at once (exit 1)
//   screen_shot compare <actual.png> <golden.png> [<diff.png>]
//       exit 0 when at most 0.25% of the pixels differ by more than 40 in a
//       channel; else exit 1 and mark the differing pixels red in <diff.png>
//   screen_shot close
//       asks the largest shown top-level window that takes the request to
//       close, as a window manager's close button does (a WM_DELETE_WINDOW
//       client message); exit 1 when no window takes it
#include "host/base/image_codec.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

constexpr int kChannelTolerance = 40;
// A quarter of a percent: the battle map's troops bob and its cursor blinks
// under a see-through forecast, which alone moves about 0.15% of the pixels;
// another screen differs by far more.
constexpr double kPixelShare = 0.0025;
// Still: at most this share of the pixels changed at all since the last grab
// (a blinking caret, not a fade, which moves nearly every pixel a little).
constexpr double kStillShare = 0.0001;
constexpr int kMatchesWhileMoving = 6;
// While goldens are rewritten: grabs (a quarter second apart) that a differing
// screen must hold still before it is taken as the new picture.
constexpr int kStillWhileRewriting = 12;

bool Grab(Display* display, Picture* out)
{
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, root, &attributes))
        return false;
    XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return false;
    out->width = attributes.width;
    out->height = attributes.height;
    out->rgba.assign(static_cast<size_t>(out->width) * static_cast<size_t>(out->height) * 4, 255);
    for (int y = 0; y < out->height; ++y)
        for (int x = 0; x < out->width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            uint8_t* q = &out->rgba[(static_cast<size_t>(y) * static_cast<size_t>(out->width) +
                                     static_cast<size_t>(x)) * 4];
            q[0] = static_cast<uint8_t>((p & image->red_mask) >> __builtin_ctzl(image->red_mask));
            q[1] = static_cast<uint8_t>((p & image->green_mask) >> __builtin_ctzl(image->green_mask));
            q[2] = static_cast<uint8_t>((p & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
        }
    XDestroyImage(image);
    return true;
}

// The share of pixels that differ by more than the tolerance in some channel
// (1 when the sizes differ); marks them in *diff when given.
double Differing(const Picture& a, const Picture& b, Picture* diff, int tolerance = kChannelTolerance)
{
    if (a.width != b.width || a.height != b.height)
        return 1.0;
    if (diff)
        *diff = a;
    size_t count = 0;
    for (size_t i = 0; i + 3 < a.rgba.size(); i += 4) {
        bool differs = false;
        for (size_t c = 0; c < 3; ++c)
            differs |= std::abs(a.rgba[i + c] - b.rgba[i + c]) > tolerance;
        if (differs) {
            ++count;
            if (diff) {
                diff->rgba[i] = 255;
                diff->rgba[i + 1] = diff->rgba[i + 2] = 0;
            }
        }
    }
    return static_cast<double>(count) / static_cast<double>(a.rgba.size() / 4);
}

bool Read(const std::string& path, Picture* p)
{
    return ov::host::HostReadPngRgba(path, &p->width, &p->height, &p->rgba);
}
bool Write(const std::string& path, const Picture& p)
{
    return ov::host::HostWritePngRgba(path, p.width, p.height, p.rgba.data());
}

// Waits until the screen differs from `before` (within the time given), then
// until it matches the golden picture (when one is given) and has held still
// for four grabs in a row, so that the next input meets a settled screen (a
// fade moves by less than the tolerance from one grab to the next, so
// stillness is counted without it), or has matched at six grabs while it keeps
// moving (an animation). 0 when it got there, or when the time ran
// out on a matching picture that keeps moving (an animation); 1 when it never
// matched; 3 when it never changed. The latest picture goes to `out`.
// `settledDiffers`: while goldens are being rewritten, a screen that differs
// from its golden but has held still for three seconds is taken at once (1)
// instead of after the whole settling time.
int Wait(Display* display, const Picture& before, const Picture* golden, const std::string& out, double seconds,
         bool settledDiffers)
{
    using Clock = std::chrono::steady_clock;
    // The screen must start to change within `seconds`; once it has, a slow
    // machine gets six times as long for a load or a fade to finish.
    const auto start = Clock::now();
    const auto changeEnd = start + std::chrono::duration<double>(seconds);
    const auto settleEnd = start + std::chrono::duration<double>(seconds * 6);
    Picture now, last;
    bool changed = false, matches = false;
    int still = 0, matched = 0;
    while (Clock::now() < (changed ? settleEnd : changeEnd)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        if (!Grab(display, &now))
            return 2;
        if (!changed)
            changed = Differing(now, before, nullptr) > 0.0;
        matches = changed && (!golden || Differing(now, *golden, nullptr) <= kPixelShare);
        still = Differing(now, last, nullptr, 0) <= kStillShare ? still + 1 : 0;
        matched += matches ? 1 : 0;
        // The battle map's troops bob for ever: a screen that has matched
        // at six grabs has arrived, even when it never holds still.
        if (matches && (still >= 3 || matched >= kMatchesWhileMoving))
            return Write(out, now) ? 0 : 2;
        if (settledDiffers && changed && golden && !matches && still >= kStillWhileRewriting)
            return Write(out, now) ? 1 : 2;
        last = now;
    }
    Write(out, now);
    return !changed ? 3 : matches ? 0 : 1;
}

// The close button of a window manager: a WM_PROTOCOLS client message with
// WM_DELETE_WINDOW to the window, which then decides for itself. The window is
// the largest shown top-level one that lists the protocol (the game's main
// window; its own boxes are smaller).
bool SendClose(Display* display)
{
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return false;
    Window best = 0;
    long bestArea = 0;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable)
            continue;
        Atom* list = nullptr;
        int n = 0;
        bool takes = false;
        if (XGetWMProtocols(display, children[i], &list, &n)) {
            for (int k = 0; k < n; ++k)
                takes = takes || list[k] == deleteWindow;
            XFree(list);
        }
        const long area = static_cast<long>(a.width) * a.height;
        if (takes && area > bestArea) {
            best = children[i];
            bestArea = area;
        }
    }
    if (children)
        XFree(children);
    if (!best)
        return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = best;
    e.xclient.message_type = protocols;
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(deleteWindow);
    e.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(display, best, False, NoEventMask, &e) != 0;
    XFlush(display);
    return sent;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "compare" && argc >= 4) {
        Picture actual, golden, diff;
        if (!Read(argv[2], &actual) || !Read(argv[3], &golden)) {
            std::fprintf(stderr, "screen_shot: cannot read %s or %s\n", argv[2], argv[3]);
            return 2;
        }
        const double share = Differing(actual, golden, &diff);
        std::printf("%.4f%% of the pixels differ\n", share * 100.0);
        if (share <= kPixelShare)
            return 0;
        if (argc >= 5 && diff.width > 0)
            Write(argv[4], diff);
        return 1;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "screen_shot: no X display\n");
        return 2;
    }
    int rc = 2;
    Picture now, before;
    if (mode == "close") {
        rc = SendClose(display) ? 0 : 1;
        if (rc)
            std::fprintf(stderr, "screen_shot: no shown window takes a close request\n");
    } else if (mode == "grab" && argc >= 3) {
        rc = Grab(display, &now) && Write(argv[2], now) ? 0 : 2;
    } else if (mode == "wait" && argc >= 5) {
        Picture golden;
        const bool withGolden = argc >= 6;
        if (!Read(argv[2], &before) || (withGolden && !Read(argv[5], &golden)))
            std::fprintf(stderr, "screen_shot: cannot read %s or the golden picture\n", argv[2]);
        else
        {
            const char* update = std::getenv("OSTREVAN_UPDATE_GOLDEN");
            rc = Wait(display, before, withGolden ? &golden : nullptr, argv[3], std::atof(argv[4]),
                      update && std::string(update) == "1");
        }
    } else {
        std::fprintf(stderr, "usage: screen_shot grab|wait|compare|close ...\n");
    }
    XCloseDisplay(display);
    return rc;
}
