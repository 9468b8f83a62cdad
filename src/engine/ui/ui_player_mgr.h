// UIPlayerMgr: the one manager of the layout instances on the 20 draw layers.
// Creates and deletes instances for the screens, updates and draws them once
// per frame for the main loop, runs per-layer draw hooks, forwards sound
// requests to one manager-wide callback and decides which instances get input
// while a modal instance sits on the top layer.
//
// Locking: the "UIUPDATE" lock guards the layer lists. Update and Draw hold it
// for the whole walk; every other operation takes it unless the calling thread
// already holds it (callbacks running inside the walk), so loading threads may
// create and delete instances while the main loop draws.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

#include "engine/ui/ui_player.h"

namespace ov::ui {

constexpr int UI_LAYER_COUNT = 20;
constexpr int UI_MODAL_LAYER = 19;

// Sound events of Notify.
constexpr int UI_NOTIFY_UNFOCUS_SOUND = 6;
constexpr int UI_NOTIFY_FOCUS_SOUND = 7;

using UILayerCallback = void (*)(void* data);
using UIGlobalCallback = void (*)(int event, int value, int extra, void* data);

struct UIPlayerNode
{
    UIPlayer* player = nullptr; // owned
    UIPlayerNode* prev = nullptr;
    UIPlayerNode* next = nullptr;
};

class UIPlayerMgr
{
public:
    UIPlayerMgr();
    ~UIPlayerMgr();
    UIPlayerMgr(const UIPlayerMgr&) = delete;
    UIPlayerMgr& operator=(const UIPlayerMgr&) = delete;

    // A new instance of the layout on the layer, hidden and paused; null for a
    // layer outside 0..19. Bad data gives an instance that is never drawn.
    // The instance keeps no reference to the data.
    UIPlayer* CreatePlayer(const uint8_t* data, size_t size, int layer);
    void DeletePlayer(UIPlayer* player);
    void MoveToLayer(UIPlayer* player, int layer);
    void DeleteAllPlayers();
    int LayerOf(UIPlayer* player);
    // Calls fn for every instance, layer by layer from 0, under the lock.
    void ForEachPlayer(void (*fn)(int layer, UIPlayer* player, void* data), void* data);
    bool HasActiveModal();
    bool IsModalOnTop(UIPlayer* player);
    void SetLayerCallback(int layer, UILayerCallback fn, void* data);
    void SetGlobalCallback(UIGlobalCallback fn, void* data)
    {
        globalCallback = fn;
        globalCallbackData = data;
    }
    void Notify(int event, int value, int extra);
    void Update(float dt);
    void Draw();
    // Reads ahead the images of a layout's pictures into the file preload cache.
    void PreloadLayout(const uint8_t* data, size_t size);
    bool IsInLayerCallback() const { return inLayerCallback.load(std::memory_order_relaxed); }
    UIBaseObject* GetExclusiveList() const { return exclusiveList; }
    void SetExclusiveList(UIBaseObject* list) { exclusiveList = list; }
    // The 2D offset added to instances that ask for it while they are drawn.
    void SetGlobalLayerOffset(float x, float y)
    {
        globalOffsetX = x;
        globalOffsetY = y;
    }
    bool IsLockHeld() const { return lockHeld.load(); }
    std::thread::id GetOwnerThread() const { return ownerThread.load(); }

private:
    friend void DestroyUIPlayerMgr();
    // Takes the lock unless this thread holds it already; true when taken.
    bool LockIfNeeded();
    void UnlockIf(bool taken);
    void LockAlways();
    void Unlock();
    void Unlink(UIPlayerNode* node, int layer);
    void DestroyNode(UIPlayerNode* node);
    void DeleteNow(UIPlayer* player);
    bool MustDefer(UIPlayer* player) const;
    void RunDeferredDeletes();

    UIPlayerNode* layers[UI_LAYER_COUNT] = {};
    UILayerCallback layerCallbacks[UI_LAYER_COUNT] = {};
    void* layerCallbackData[UI_LAYER_COUNT] = {};
    UIGlobalCallback globalCallback = nullptr;
    void* globalCallbackData = nullptr;
    UIBaseObject* exclusiveList = nullptr;
    std::atomic<std::thread::id> ownerThread;
    std::atomic<std::thread::id> lockHolder;
    std::atomic<bool> lockHeld{false};
    std::atomic<bool> inLayerCallback{false};
    float globalOffsetX = 0.0f, globalOffsetY = 0.0f;

    // Instances a callback asked to delete while the walk still uses them.
    UIPlayer* walkPlayer = nullptr;
    UIPlayer* walkHead = nullptr;
    bool walking = false;
    std::vector<UIPlayer*> deferredDeletes;
};

void CreateUIPlayerMgr();
UIPlayerMgr* GetUIPlayerMgr();
void DestroyUIPlayerMgr();
// The platform layer's name for DestroyUIPlayerMgr.
inline void ReleaseUIPlayerMgr()
{
    DestroyUIPlayerMgr();
}

}  // namespace ov::ui
