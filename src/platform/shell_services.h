// The kernel and core services the program shell uses (debug output, message
// boxes, the single-instance lock, the program and save folders, the process-wide
// locks, block memory, whole data files, packs, named threads), reached through
// this one seam so the shell does not depend on how each is provided.
#pragma once

#include "host/win32_types.h"

#include <cstddef>
#include <functional>
#include <string>

namespace ov::platform {

// printf-style line to the debugger output (stderr).
void ShellDebugOut(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Message box (the kernel's): a modal SDL box with a display; without one the text
// is printed and the answer is the default button, which every caller expects.
int ShellMessageBox(HWND owner, const char* text, const char* caption, UINT type);
// Tests replace the answer (and see the texts); null restores the normal box.
using ShellMessageBoxHook = int (*)(HWND owner, const char* text, const char* caption, UINT type);
void ShellSetMessageBoxHook(ShellMessageBoxHook hook);
// With a display, message boxes become SDL boxes (the entry calls this).
void ShellInstallDisplayMessageBox();

// Single-instance lock across processes. False when another process holds it.
bool ShellAcquireInstanceLock(const char* name);
void ShellReleaseInstanceLock();

// The folder of the program, ending in '/'. Tests point it at a temporary folder.
std::string ShellProgramDir();
void ShellSetProgramDir(const std::string& dir);
// The save folder (with its trailing separator): OSTREVAN_SAVE_DIR when set, else
// $XDG_DATA_HOME/ostrevan/, else ~/.local/share/ostrevan/; "SAVEDATA/" in the
// folder a test set with ShellSetProgramDir. Empty when there is no home folder.
// Its creation (with the folders above it): true when the folder exists
// afterwards and can be written to.
std::string ShellSaveFolder();
bool ShellCreateSaveFolder();

// Process-wide locks the shell takes.
enum class ShellLockId
{
    Update,
    SaveLoad,
    MemSema,
    Trophy
};
void ShellLock(ShellLockId id);
void ShellUnlock(ShellLockId id);

// Block memory (free with ShellFree; null on failure).
void* ShellAlloc(size_t size, size_t align);
void ShellFree(void* block);

// Reads a whole data file through the data-file layer: size and a block the caller
// frees with ShellFree, or 0 and nothing for a missing or empty file.
long ShellLoadDataFile(const char* path, void** out);
void ShellRegisterPack(const char* name);
void ShellMessageInit();

// A named worker thread; the handle joins it.
class ShellThread
{
public:
    ShellThread() = default;
    ~ShellThread();
    ShellThread(const ShellThread&) = delete;
    ShellThread& operator=(const ShellThread&) = delete;
    void Start(const char* name, std::function<void()> body);
    void Join();
    bool Running() const;

private:
    struct Impl;
    Impl* impl_ = nullptr;
};

}  // namespace ov::platform
