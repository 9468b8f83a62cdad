// Name keys of UI object names: the 32-bit CRC the layouts store as ids.
#pragma once

#include <cstddef>
#include <cstdint>

uint32_t UINameKey(const char* text);
uint32_t UINameKey(const void* text, size_t length);
