// The console save-data service's status words and the map command word. The
// request counter rises with p_savedata_status_begin and thread_delete (which
// hands it out); the status and result words stay 0; p_savedata_poll answers
// 0 once an operation was started, -1 before.
#pragma once

#include <cstdint>

namespace ov::platform {

void p_savedata_status_begin();
int32_t thread_delete();
int32_t p_savedata_get_status();
int32_t p_savedata_get_result();
int32_t p_savedata_poll();
void p_set_command_word(int32_t code);
int32_t p_get_command_word();
void p_clear_command_word();

}  // namespace ov::platform
