// The save-data service: a request interface taken over from a console (start a
// request, poll it until it answers non-zero, end it) with worker threads that
// write and read "SYSTEM.SAV", "GAMEDATA%02d.SAV" and its ".info" description in
// the save folder next to the program. Files are written to a temporary file and
// renamed into place, so a crash never destroys the last good save.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ov::platform {

constexpr int SAVE_MODE_SAVE = 0;
constexpr int SAVE_MODE_LOAD = 1;
constexpr int SAVE_MODE_STARTUP_LOAD = 2;

constexpr int SAVE_KIND_SYSTEM = 0;
constexpr int SAVE_KIND_DESCRIPTION = 1;
constexpr int SAVE_KIND_GAME = 2;
constexpr int SAVE_KIND_GAME_ALT = 3;
constexpr int SAVE_KIND_MAP = 4;
constexpr int SAVE_KIND_INTERMISSION = 5;

// Worker results (and, for a finished request, the update's answer).
constexpr int SAVE_RESULT_RUNNING = 0;
constexpr int SAVE_RESULT_DONE = 1;
constexpr int SAVE_RESULT_WRITE_FAILED = 3;
constexpr int SAVE_RESULT_MISSING = 4;
// A SYSTEM.SAV of the wrong length: refused, the system data stay as they were.
constexpr int SAVE_RESULT_CORRUPT = 5;

constexpr long SYSTEM_SAVE_SIZE = 9312;
constexpr long SAVE_MAIN_BUFFER_SIZE = 16777200;

// Starts a request; false (with a log line) for a kind outside 0-7 in the load modes
// or a main buffer that cannot be allocated.
bool p_savedata_init_load(int mode, int kind);
// 0 while the request runs; non-zero when it has finished: 1 done (also a system
// load that found no SYSTEM.SAV: a first start), 3 a save that could not be
// written, 4 a description that is missing, 5 a SYSTEM.SAV of the wrong length.
int p_savedata_update();
void p_savedata_end();
void p_savedata_set_slot(int slot);
int p_savedata_get_slot();
void p_savedata_set_main_data(void* buffer, long size);
void* p_savedata_get_main_data();
long p_savedata_get_main_size();
void p_savedata_set_data(void* buffer, long size);
void* p_savedata_get_data();
int p_savedata_request_state();

// Paths of the save files in the save folder.
std::string SystemSavePath();
std::string GameDataSavePath(int slot);

// Writes size bytes to path through a temporary file renamed into place; false when
// any step fails (the previous file is then left as it was).
bool SaveFileAtomically(const std::string& path, const void* data, size_t size);
// Several files saved as one: every temporary file is written and flushed first,
// then they are renamed in the order given and the folder is flushed. A failed
// write replaces none of them. Used so that a game save's body is in place
// before the description that lists it.
struct SaveFilePart
{
    std::string path;
    const void* data;
    size_t size;
};
bool SaveFilesAtomically(const SaveFilePart* files, size_t count);
// A save of several files writes, after their temporary files and before the
// first rename, a journal beside the first file (its name + this suffix) that
// lists them; it is removed once all are in place.
constexpr const char* SAVE_JOURNAL_SUFFIX = ".commit";
// Run before every load (and so at every start): a journal left by a process
// killed during its renames has its waiting files put in place (the save is
// finished); temporary save files without one are dropped (the previous save
// stays). Either way a game and its description always belong together.
void RecoverInterruptedSaves(const std::string& folder);
// Tests: runs between the temporary files' write and each rename.
using SaveWriteHook = void (*)(const char* tempPath, const char* finalPath);
void SetSaveWriteHook(SaveWriteHook hook);

}  // namespace ov::platform
