// Memory and text routines of the console port: byte copies and fills, the
// byte-wise text comparison that sorts troops and weapons by name, the
// Shift-JIS lead-byte test, and the character-code conversions (which do
// nothing on this platform).
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/win32_types.h"

namespace ov::platform {

void p_memcpy(void* destination, const void* source, size_t count);
void p_mem_fill(void* destination, size_t count, int value);
void p_memmove(void* destination, const void* source, size_t count);
// Byte-wise as signed characters: -1, 0 or 1; a prefix sorts first, and
// bytes 0x80 and above sort before ASCII.
int p_compare_text(const char* a, const char* b);
// 1 for 0x81..0x9F and 0xE0..0xEF, else 0.
int p_is_sjis_lead_byte(uint32_t code);
// Always 0.
int p_is_dbcs_lead_byte(BYTE b);
// The console's character-code conversions: leave the destination as it is; 0.
int p_text_convert(char* destination, int capacity, const char* source);
int p_text_convert3(char* destination, const char* source, int capacity);

}  // namespace ov::platform
