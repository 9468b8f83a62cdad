// The system data's services for the screens: building the save image and
// description (SaveSystemData), applying a loaded image (LoadSystemData), the
// SYSTEM.SAV blocks handed to the save-data service, the reading of the five
// slot descriptions and a request of the save-data service run frame by frame.
#pragma once

#include "app/system_data.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ov::app {

constexpr int SAVE_SLOTS = 5;
constexpr size_t SYSTEM_SAVE_BLOCK_BYTES = 9072;

struct SystemDataSave
{
    std::vector<uint8_t> image;
    std::vector<uint8_t> description;
};

// The image and the description of the current game (the record is updated
// from the document first). time is the save's time stamp.
SystemDataSave SaveSystemData(int64_t time);
// Applies a loaded image: the window kind to resume in, or -1 when the image
// is refused (one warning line; nothing changed).
int LoadSystemData(const uint8_t* data, size_t size);
// Whether LoadSystemData would take the image; changes nothing (a worker
// may ask while the game runs on other threads).
bool CheckSystemDataImage(const uint8_t* data, size_t size);
// The extras held for the game in progress (map image, side set-up, save game).
SystemDataExtras& HeldSystemDataExtras();

// SYSTEM.SAV: the 9,072-byte system block and the 240-byte option block.
uint8_t* SystemSaveDataBlock();
uint8_t* GameOptionsBlock();
// Installs the blocks and the slot descriptions as the save-data service's buffers.
void RegisterSystemSaveHooks();
// The option block into GameOptions (after SYSTEM.SAV was read) and back.
void OptionsFromBlock();
void OptionsToBlock();

// The five slot descriptions as last read; an empty slot reads as time 0.
SaveDescription& SlotDescription(int slot);
// Whether the slot holds a save as last read: a readable description, or a
// body file (also one whose description is damaged or gone).
bool SlotHoldsSave(int slot);
// Reads the five descriptions through the save-data service, waiting for each;
// answers how many slots hold a save.
int readSlotDescriptions();

// One request of the save-data service, started and then polled once a frame.
class SaveDataRequest
{
public:
    ~SaveDataRequest() { End(); }
    // A game save of the image and description into the slot.
    bool StartGameSave(int slot, const SystemDataSave& save);
    // A game load from the slot.
    bool StartGameLoad(int slot);
    // SYSTEM.SAV written from the two blocks, or read (start-up).
    bool StartSystemSave();
    bool StartSystemLoad();
    // 0 while running; 1 done; another value a failure.
    int Poll();
    // The loaded image of a finished game load (its file's size).
    const uint8_t* LoadedData() const;
    size_t LoadedSize() const { return loadedSize_; }
    void End();
    bool IsRunning() const { return running_; }

private:
    bool running_ = false;
    int slot_ = -1;
    int result_ = 0;
    size_t loadedSize_ = 0;
};

}  // namespace ov::app
