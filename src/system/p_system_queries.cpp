/*
 * Answers with constants and keeps no state.
 */
#include "system/p_system_queries.h"

namespace ov::system {

void p_get_local_time(void*) {}

int p_get_base_path(void*, char* buffer, size_t size)
{
    // A null or one-byte buffer stays untouched, and the result is 0 either way, so it does not
    // tell whether the path was written.
    if (buffer && size >= 2) {
        buffer[0] = '\\';
        buffer[1] = '\0';
    }
    return 0;
}

void p_split_path(const char*, char*, char*, char*, char*) {}
void p_trace(const char*) {}
void p_game_start_hook() {}

const char* p_get_user_dir()
{
    return "";
}

int p_ini_write_string(const char*, const char*, const char*, const char*)
{
    return 0;
}
int p_ini_read_int(const char*, const char*, int, const char*)
{
    return 0;
}

}  // namespace ov::system
