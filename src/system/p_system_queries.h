// System queries of the console port: the local time, the base and user
// folders, path splitting, the trace output, the ini files and the hook at the
// start of the game. On this platform they deliver the fixed answers their
// callers rely on and touch nothing.
#pragma once

#include <cstddef>

namespace ov::system {

// The record keeps what the caller put there.
void p_get_local_time(void* record);
// Writes "\\" into the buffer when it has room for it and the terminator.
int p_get_base_path(void* ignored, char* buffer, size_t size);
void p_split_path(const char* path, char* drive, char* dir, char* name, char* ext);
void p_trace(const char* text);
void p_game_start_hook();
// An empty text.
const char* p_get_user_dir();
// Ini access: writes nothing, reads 0 (not the default).
int p_ini_write_string(const char* section, const char* key, const char* value, const char* path);
int p_ini_read_int(const char* section, const char* key, int defaultValue, const char* path);

}  // namespace ov::system
