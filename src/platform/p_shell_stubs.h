// The small calls of the platform layer beside the frame end: the 2D projection,
// the text-entry and text-label calls, a counter, the object records and file
// slots of the 3D battle view and the math calls. Most do nothing on this platform
// and answer a fixed value, the one each caller relies on. The other console and
// window-system calls are in p_stubs.h.
#pragma once

#include "host/win32_types.h"
#include "platform/p_stubs.h"

#include <cstddef>
#include <cstdint>

// --- Frame-end and 2D projection ---
void p_set_ortho_projection();

// --- Text entries: {id, own data, source text, text image}; the table's entry count
// bounds the search.
struct TextEntry
{
    int32_t id;
    int32_t data;
    const char* source;
    void* image;
};
void* p_text_set(TextEntry* table, int count, int id, const char* text);
void p_text_clear(TextEntry* table, int count, int id);
int p_text_convert(char* destination, int capacity, const char* source);
int p_text_convert3(char* destination, const char* source, int capacity);

struct TextLabel
{
    void* image;
    uint32_t flags;
    int32_t word1;
    int32_t word2;
    int32_t charSize;
    void Init();
    void SetText(int, int, const char* text, int first, int second);
    void Release();
    void Draw();
};

int p_mutex_create(void* storage);
int p_mutex_delete(void* storage);
int p_mutex_lock(void* storage);
int p_mutex_unlock(void* storage);
const char* p_get_user_dir();
int NextCounterInRange(int low, int high);
void ResetCounterInRange();

struct ObjectRecord
{
    uint8_t active;
    uint8_t visible;
    float scale[3];
    int32_t words[8];
};
ObjectRecord* GetObjectRecord(int n);
void ResetObjectRecord(int n);
void InitObjectRecord(int n);
constexpr int FILE_SLOT_COUNT = 64;
void** FileSlots();
void FreeFileSlots();
void ReleaseFileSlotItems();
void ResetFileSlots();

float p_sqrtf(float x);
float p_sqrtf2(float x);
float p_atan2f(float y, float x);

// --- Console text engine ---
void p_text_engine_op(void* context, int a = 0, int b = 0, int c = 0, int d = 0, int e = 0, int f = 0,
                      int g = 0);
void p_text_image_free(void* record);

// --- The three graphics-library calls not among the platform stubs ---
void p_gl_flush();
void p_gl_finish();
void p_gl_depth_range(float n, float f);
