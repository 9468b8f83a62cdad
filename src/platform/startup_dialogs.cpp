// The window-size dialog and file, and the name-entry dialog.
#include "platform/startup_dialogs.h"

#include "engine/core/sjis.h"
#include "host/base/le_bytes.h"
#include "host/window/dialogs.h"
#include "host/window/win32_window.h"
#include "platform/frame_hooks.h"
#include "platform/shell_services.h"

#include <cstdio>
#include <cstring>

using namespace ov::core;
using namespace ov::host;

namespace ov::platform {

// Settles the window size at start-up and lets the player type a name. The stored size is read
// from a small file, matched against the connected monitors to preselect one of the choices in
// this table, and the pick is handed back for the caller to write. The table runs from largest to
// smallest, and the preselection and its fallback to the last entry depend on that order. Name
// entry works in UTF-8 on screen and turns the result into Shift-JIS, cut on whole characters.
// Both dialogs go first to a hook if one is set.
const WindowSize kWindowSizeChoices[WINDOW_SIZE_CHOICES] = {
    {1920, 1080}, {1600, 900}, {1280, 720}, {1024, 576}, {960, 540}, {800, 450},
};

namespace {

// The last size read or written, changed by both ReadWindowSize and WriteWindowSize.
WindowSize g_current = {1920, 1080};
WindowSizeChooser g_chooser = nullptr;
NameEntryProvider g_nameProvider = nullptr;
constexpr int kMaxMonitors = 15;
// The name-entry window's prompt ("enter a name") and title ("name entry").
constexpr const char* kNamePrompt = "名前を入力してください";
constexpr const char* kNameTitle = "名前の入力";
// The window-size box: its title ("window size"), its question ("choose the
// window size") and one line per monitor ("monitor 1: 1920x1080").
constexpr const char* kSizeTitle = "ウィンドウサイズ";
constexpr const char* kSizeQuestion = "ウィンドウサイズを選んでください\n";
// The arguments must stay size_t, int, int to match this format.
constexpr const char* kSizeMonitorLine = "モニター%zu: %dx%d\n";

// Runs once per monitor; data carries the address of the list in EnumerateMonitors. Width and
// height are differences because a second monitor's rectangle need not start at 0: left 1920 and
// right 3840 give 1920.
BOOL CollectMonitor(HMONITOR, HDC, RECT* r, LPARAM data)
{
    auto* list = reinterpret_cast<std::vector<WindowSize>*>(data);
    WindowSize s{r->right - r->left, r->bottom - r->top};
    list->push_back(s);
    ShellDebugOut("monitor:%d size:%dx%d", static_cast<int>(list->size()), s.width, s.height);
    // FALSE ends the enumeration, so the 15th monitor is still kept and a 16th is never asked for.
    return list->size() < kMaxMonitors ? TRUE : FALSE;
}

} // namespace

std::string WindowSizeFilePath()
{
    // Worked out anew on each call, so a program folder changed by ShellSetProgramDir takes effect
    // at once.
    return ShellSaveFolder() + "SCREENSIZE.DAT";
}
WindowSize CurrentWindowSize()
{
    return g_current;
}

WindowSize ReadWindowSize()
{
    WindowSize size{1920, 1080};
    if (FILE* f = std::fopen(WindowSizeFilePath().c_str(), "rb")) {
        // One byte more than a valid file holds, so a longer file reads as 9 bytes and fails the
        // length test below.
        uint8_t bytes[9];
        size_t n = std::fread(bytes, 1, sizeof bytes, f);
        std::fclose(f);
        WindowSize stored{ov::LoadI32(bytes), ov::LoadI32(bytes + 4)};
        // A file of another length or with sizes no window can have is not ours: the
        // capture and the window would trust them.
        if (n == 8 && stored.width >= 1 && stored.width <= 16384 && stored.height >= 1 &&
            stored.height <= 16384)
            size = stored;
        else
            ShellDebugOut("SCREENSIZE.DAT: %zu bytes or absurd size, using 1920x1080", n);
    }
    g_current = size;
    return size;
}

bool WriteWindowSize(int width, int height)
{
    // Set before the file is touched: the new size holds for this run even if writing fails.
    g_current = {width, height};
    uint8_t bytes[8];
    ov::StoreI32(bytes, width);
    ov::StoreI32(bytes + 4, height);
    std::string path = WindowSizeFilePath();
    // The bytes go to a neighbouring file that is then renamed over the real one, so a failed
    // write leaves the previous file as it was.
    std::string temp = path + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes, 1, 8, f) == 8;
    // The close comes first in the test so that it runs even after a short write; it can fail too,
    // as buffered bytes may reach the disk only then.
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

// With one 1366x768 monitor, entries 2 to 5 are available. A stored 1280x720 picks 2, while a
// stored 1920x1080 matches nothing and falls to 5, 800x450.
int PreselectWindowSize(const std::vector<WindowSize>& monitors, WindowSize stored, bool available[6])
{
    for (int i = 0; i < WINDOW_SIZE_CHOICES; ++i) {
        available[i] = i == WINDOW_SIZE_CHOICES - 1;
        for (const WindowSize& m : monitors)
            if (m.width >= kWindowSizeChoices[i].width && m.height >= kWindowSizeChoices[i].height)
                available[i] = true;
    }
    int pick = -1;
    for (int i = 0; i < WINDOW_SIZE_CHOICES && pick < 0; ++i)
        if (available[i] && kWindowSizeChoices[i].width == stored.width &&
            kWindowSizeChoices[i].height == stored.height)
            pick = i;
    // Searches from the largest down, so it takes the biggest available size, not the nearest:
    // stored 900x500 on a 1920x1080 monitor gives entry 0.
    for (int i = 0; i < WINDOW_SIZE_CHOICES && pick < 0; ++i)
        if (available[i] && kWindowSizeChoices[i].width >= stored.width &&
            kWindowSizeChoices[i].height >= stored.height)
            pick = i;
    if (pick < 0 || !available[pick])
        pick = WINDOW_SIZE_CHOICES - 1;
    return pick;
}

std::vector<WindowSize> EnumerateMonitors()
{
    std::vector<WindowSize> list;
    EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&list));
    return list;
}

void SetWindowSizeChooser(WindowSizeChooser chooser)
{
    g_chooser = chooser;
}

bool ShowWindowSizeDialog(HINSTANCE, WindowSize stored, WindowSize* out)
{
    if (!g_chooser && !HostHasDisplay()) {
        // Nobody to ask: keep the stored size, so a headless run never rewrites it.
        if (out)
            *out = stored;
        return true;
    }
    std::vector<WindowSize> monitors = EnumerateMonitors();
    bool available[6];
    int pick = PreselectWindowSize(monitors, stored, available);
    int chosen = pick;
    if (g_chooser) {
        chosen = g_chooser(available, pick);
    } else {
        std::vector<std::string> labels;
        // Maps a position in the box back to the table, as unavailable sizes get no label. With
        // entries 2 to 5 offered, answer 1 means entry 3, 1024x576.
        std::vector<int> index;
        for (int i = 0; i < WINDOW_SIZE_CHOICES; ++i) {
            if (!available[i])
                continue;
            char label[32];
            std::snprintf(label, sizeof label, "%dx%d", kWindowSizeChoices[i].width,
                          kWindowSizeChoices[i].height);
            labels.emplace_back(label);
            index.push_back(i);
        }
        std::string text = kSizeQuestion;
        for (size_t m = 0; m < monitors.size(); ++m) {
            char line[64];
            std::snprintf(line, sizeof line, kSizeMonitorLine, m + 1, monitors[m].width,
                          monitors[m].height);
            text += line;
        }
        int def = 0;
        for (size_t k = 0; k < index.size(); ++k)
            if (index[k] == pick)
                def = static_cast<int>(k);
        int answer = HostSdlChoiceBox(kSizeTitle, text.c_str(), labels, def);
        chosen = index[static_cast<size_t>(answer)];
    }
    // A hook may answer any number; one outside the table or naming an unavailable size becomes
    // the preselected entry.
    if (chosen < 0 || chosen >= WINDOW_SIZE_CHOICES || !available[chosen])
        chosen = pick;
    if (out)
        *out = kWindowSizeChoices[chosen];
    return true;
}

int SjisCharCount(const char* text, int bytes)
{
    // The bytes 82 A0 41 count as 2: a two-byte character, then a single one.
    int count = 0;
    for (int i = 0; i < bytes;) {
        if (ov::core::IsSjisLeadByteDialogCount(static_cast<unsigned char>(text[i]))) {
            if (i + 1 >= bytes)
                break; // a two-byte character cut by the end
            i += 2;
        } else {
            ++i;
        }
        ++count;
    }
    return count;
}

int SjisBytesOfChars(const char* text, int bytes, int n)
{
    int i = 0;
    for (int c = 0; c < n && i < bytes; ++c) {
        // Must use the same lead-byte test as SjisCharCount, or the cut would fall at a different
        // character than the count.
        int w = ov::core::IsSjisLeadByteDialogCount(static_cast<unsigned char>(text[i])) ? 2 : 1;
        if (i + w > bytes)
            break;
        i += w;
    }
    return i;
}

std::string SjisCutToChars(const std::string& text, int maxChars)
{
    int len = static_cast<int>(text.size());
    if (SjisCharCount(text.data(), len) <= maxChars)
        return text;
    ShellDebugOut("adjust string ");
    return text.substr(0, static_cast<size_t>(SjisBytesOfChars(text.data(), len, maxChars)));
}

void SetNameEntryProvider(NameEntryProvider provider)
{
    g_nameProvider = provider;
}

bool ShowNameEntryDialog(HINSTANCE, HWND, const char* initial, const char*, char* output, int maxChars)
{
    std::string start = initial ? std::string(initial).substr(0, 255) : std::string();
    std::string startUtf8 = HostSjisToUtf8(start);
    // Starts as the initial text, so a provider that leaves it alone and returns true gives that
    // text back.
    std::string typed = startUtf8;
    bool ok;
    if (g_nameProvider)
        ok = g_nameProvider(startUtf8, &typed);
    else if (HostHasDisplay())
        // While the player types, the game's window keeps showing its last frame:
        // nothing presents it meanwhile (the frame in the making is not done, and
        // presenting it showed a cleared, black window behind the dialog).
        ok = HostSdlTextEntry(kNameTitle, kNamePrompt, startUtf8, maxChars, &typed, nullptr);
    else
        ok = HostQueuedTextEntry(startUtf8, maxChars, &typed); // headless: keys typed ahead, else OK
    // On cancel the output buffer is left untouched.
    if (!ok)
        return false;
    // Converted before cutting, because the limit counts Shift-JIS characters, not UTF-8 bytes.
    std::string sjis = SjisCutToChars(HostUtf8ToSjis(typed), maxChars);
    // 255 bytes hold at most 255 characters, so only the byte limit acts here. If a two-byte
    // character starts at offset 254, the text is cut to 254 bytes rather than through it.
    if (sjis.size() > 255)
        sjis.resize(static_cast<size_t>(SjisBytesOfChars(sjis.data(), 255, 255)));
    if (output) {
        // The caller's buffer must hold the text and its terminator, up to 256 bytes.
        std::memcpy(output, sjis.data(), sjis.size());
        output[sjis.size()] = '\0';
    }
    return true;
}

}  // namespace ov::platform
