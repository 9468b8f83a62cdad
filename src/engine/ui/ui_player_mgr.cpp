// The draw-layer manager.
#include "engine/ui/ui_player_mgr.h"

#include <algorithm>

#include "engine/core/named_semaphore.h"
#include "engine/core/preload_cache.h"
#include "engine/ui/ui_pict_object.h"

using namespace ov::core;

namespace ov::ui {

namespace {
// Keeps the UIPlayer instances in one doubly linked list per layer and walks them from layer 0 up
// for each Update and Draw. The walks hold the lock throughout and run callbacks that may call the
// manager again on the same thread; the recorded holder thread lets those nested calls go on
// without locking twice. A delete aimed at an instance the walk still stands on is queued in
// deferredDeletes and carried out after the walk, under the same lock. The single manager is
// reached through g_mgr, which is null before creation and after destruction.
std::atomic<UIPlayerMgr*> g_mgr{nullptr};
// The layer lists' lock; private to the process.
NamedSemaphore g_uiUpdate("UIUPDATE");
} // namespace

void CreateUIPlayerMgr()
{
    if (g_mgr.load())
        return;
    g_mgr.store(new UIPlayerMgr);
}

UIPlayerMgr* GetUIPlayerMgr()
{
    return g_mgr.load(std::memory_order_acquire);
}

void DestroyUIPlayerMgr()
{
    UIPlayerMgr* mgr = g_mgr.load();
    if (!mgr)
        return;
    // A lock left held (a walk that never finished) is given back first.
    if (mgr->lockHeld.load())
        mgr->Unlock();
    // Cleared before the delete, so GetUIPlayerMgr already answers null while the destructor runs.
    g_mgr.store(nullptr);
    delete mgr;
}

UIPlayerMgr::UIPlayerMgr()
{
    ownerThread.store(std::this_thread::get_id());
    // Looks the manager up on each call instead of keeping `this`, so it does nothing once g_mgr
    // is null. A negative size becomes 0 rather than wrapping to a huge size_t.
    GetFilePreloadCache().SetLayoutHook([](const uint8_t* data, int32_t size) {
        if (UIPlayerMgr* mgr = GetUIPlayerMgr())
            mgr->PreloadLayout(data, size > 0 ? static_cast<size_t>(size) : 0);
    });
    // The font registry and the key-icon sheet join the manager with the
    // fonts module.
}

UIPlayerMgr::~UIPlayerMgr()
{
    GetFilePreloadCache().SetLayoutHook(nullptr);
    const bool taken = LockIfNeeded();
    for (int l = 0; l < UI_LAYER_COUNT; ++l) {
        while (UIPlayerNode* n = layers[l]) {
            // The head moves on before the node is freed, because DestroyNode mends no links and
            // the node's next pointer is gone afterwards.
            layers[l] = n->next;
            DestroyNode(n);
        }
    }
    UnlockIf(taken);
}

void UIPlayerMgr::LockAlways()
{
    g_uiUpdate.Lock();
    lockHolder.store(std::this_thread::get_id());
    lockHeld.store(true);
}

void UIPlayerMgr::Unlock()
{
    // The holder is cleared while the lock is still held. Done after the release, it could wipe
    // the id that the next holder had just stored.
    lockHolder.store(std::thread::id());
    lockHeld.store(false);
    g_uiUpdate.Unlock();
}

// Other threads store only their own id in lockHolder, so the comparison is reliable without the
// lock. The result has to reach UnlockIf, or a nested call would release the lock of its outer
// caller.
bool UIPlayerMgr::LockIfNeeded()
{
    if (lockHolder.load() == std::this_thread::get_id())
        return false;
    LockAlways();
    return true;
}

void UIPlayerMgr::UnlockIf(bool taken)
{
    if (taken)
        Unlock();
}

void UIPlayerMgr::DestroyNode(UIPlayerNode* node)
{
    if (node->player) {
        node->player->Release();
        delete node->player;
    }
    delete node;
}

// The node must be in `layer`, since only that list's head is corrected. Its links are cleared, so
// a loop has to read `next` before calling this.
void UIPlayerMgr::Unlink(UIPlayerNode* node, int layer)
{
    if (node->prev)
        node->prev->next = node->next;
    if (node->next)
        node->next->prev = node->prev;
    if (layers[layer] == node)
        layers[layer] = node->next;
    node->prev = node->next = nullptr;
}

UIPlayer* UIPlayerMgr::CreatePlayer(const uint8_t* data, size_t size, int layer)
{
    if (layer < 0 || layer >= UI_LAYER_COUNT)
        return nullptr;
    // Parse outside the lock: loading threads build their layout (and load its
    // images) without holding up the frame.
    UIPlayer* player = new UIPlayer;
    player->Load(data, size);
    // Set before the node is linked: from then on the main loop can reach the instance, and it
    // must not run or show until the caller has set it up.
    player->SetShown(false);
    player->Pause();
    const bool taken = LockIfNeeded();
    UIPlayerNode* node = new UIPlayerNode;
    node->player = player;
    // New nodes go in at the head, so the latest instance of a layer is drawn first, beneath the
    // older ones.
    node->next = layers[layer];
    if (node->next)
        node->next->prev = node;
    layers[layer] = node;
    UnlockIf(taken);
    return player;
}

// True only on the walking thread, for the two instances whose nodes the walk reads again: the
// current one, and the head that Draw took before the layer callback. Other threads cannot get
// this far during a walk, as they wait for the lock.
bool UIPlayerMgr::MustDefer(UIPlayer* player) const
{
    return walking && lockHolder.load() == std::this_thread::get_id() &&
           (player == walkPlayer || player == walkHead);
}

// Expects the lock to be held. The next node is saved first because Unlink clears the link and the
// node is then freed.
void UIPlayerMgr::DeleteNow(UIPlayer* player)
{
    for (int l = 0; l < UI_LAYER_COUNT; ++l) {
        UIPlayerNode* n = layers[l];
        while (n) {
            UIPlayerNode* next = n->next;
            if (n->player == player) {
                Unlink(n, l);
                n->player = nullptr;
                delete n;
            }
            n = next;
        }
    }
    player->Release();
    delete player;
}

void UIPlayerMgr::DeletePlayer(UIPlayer* player)
{
    if (!player)
        return;
    const bool taken = LockIfNeeded();
    // LayerOf only compares addresses, so a pointer that is in no layer is ignored without being
    // read. The lock spans the test and the delete.
    if (LayerOf(player) >= 0) {
        if (MustDefer(player)) {
            // The walk still stands on this instance: delete it when the walk ends.
            if (std::find(deferredDeletes.begin(), deferredDeletes.end(), player) == deferredDeletes.end())
                deferredDeletes.push_back(player);
        } else {
            DeleteNow(player);
        }
    }
    UnlockIf(taken);
}

// Callers clear `walking` first, so a delete made from within these ones runs at once. If deleting
// A also deletes B, the LayerOf test then skips B's pending entry.
void UIPlayerMgr::RunDeferredDeletes()
{
    std::vector<UIPlayer*> pending;
    pending.swap(deferredDeletes);
    for (UIPlayer* p : pending)
        if (LayerOf(p) >= 0)
            DeleteNow(p);
}

// The instance becomes the head of the target layer, even when that is the layer it is already in.
void UIPlayerMgr::MoveToLayer(UIPlayer* player, int layer)
{
    if (layer < 0 || layer >= UI_LAYER_COUNT || !player)
        return;
    const bool taken = LockIfNeeded();
    for (int l = 0; l < UI_LAYER_COUNT; ++l) {
        for (UIPlayerNode* n = layers[l]; n; n = n->next) {
            if (n->player != player)
                continue;
            Unlink(n, l);
            n->next = layers[layer];
            if (n->next)
                n->next->prev = n;
            layers[layer] = n;
            UnlockIf(taken);
            return;
        }
    }
    UnlockIf(taken);
}

// Called from a callback inside a walk, this removes the other instances at once and queues those
// the walk still needs.
void UIPlayerMgr::DeleteAllPlayers()
{
    const bool taken = LockIfNeeded();
    for (int l = 0; l < UI_LAYER_COUNT; ++l) {
        UIPlayerNode* n = layers[l];
        while (n) {
            UIPlayerNode* next = n->next;
            if (MustDefer(n->player)) {
                if (std::find(deferredDeletes.begin(), deferredDeletes.end(), n->player) ==
                    deferredDeletes.end())
                    deferredDeletes.push_back(n->player);
            } else {
                Unlink(n, l);
                DestroyNode(n);
            }
            n = next;
        }
    }
    UnlockIf(taken);
}

// Gives -1 when the instance is in no layer. Unless the caller holds the lock itself, another
// thread may move the instance right after the return.
int UIPlayerMgr::LayerOf(UIPlayer* player)
{
    const bool taken = LockIfNeeded();
    int found = -1;
    for (int l = 0; l < UI_LAYER_COUNT && found < 0; ++l)
        for (UIPlayerNode* n = layers[l]; n; n = n->next)
            if (n->player == player) {
                found = l;
                break;
            }
    UnlockIf(taken);
    return found;
}

// `next` is read after fn returns, so fn must not delete or move the instance it is given: this
// loop does not register it as walkPlayer, so the delete would not be deferred.
void UIPlayerMgr::ForEachPlayer(void (*fn)(int layer, UIPlayer* player, void* data), void* data)
{
    const bool taken = LockIfNeeded();
    for (int l = 0; l < UI_LAYER_COUNT; ++l)
        for (UIPlayerNode* n = layers[l]; n; n = n->next)
            fn(l, n->player, data);
    UnlockIf(taken);
}

bool UIPlayerMgr::HasActiveModal()
{
    const bool taken = LockIfNeeded();
    bool any = false;
    // A modal instance counts unless it is both paused and hidden; one that is paused but still
    // shown keeps blocking input.
    for (UIPlayerNode* n = layers[UI_MODAL_LAYER]; n && !any; n = n->next)
        any = n->player->IsModal() && (!n->player->IsPaused() || n->player->IsShown());
    UnlockIf(taken);
    return any;
}

bool UIPlayerMgr::IsModalOnTop(UIPlayer* player)
{
    return player && LayerOf(player) == UI_MODAL_LAYER && player->IsModal();
}

void UIPlayerMgr::SetLayerCallback(int layer, UILayerCallback fn, void* data)
{
    if (layer < 0 || layer >= UI_LAYER_COUNT)
        return;
    layerCallbacks[layer] = fn;
    layerCallbackData[layer] = data;
}

void UIPlayerMgr::Notify(int event, int value, int extra)
{
    if (globalCallback)
        globalCallback(event, value, extra, globalCallbackData);
}

void UIPlayerMgr::Update(float dt)
{
    ownerThread.store(std::this_thread::get_id());
    LockAlways();
    walking = true;
    for (int l = 0; l < UI_LAYER_COUNT; ++l) {
        // The next link is read only after the instance's update has returned, so
        // callbacks may delete any other instance.
        for (UIPlayerNode* n = layers[l]; n; n = n->next) {
            UIPlayer* p = n->player;
            if (!p->IsLoaded() ||
                std::find(deferredDeletes.begin(), deferredDeletes.end(), p) != deferredDeletes.end())
                continue;
            walkPlayer = p;
            p->Update(dt, true);
            walkPlayer = nullptr;
        }
    }
    // Cleared before the queue is run, and the lock is kept until the deletes are done, so no
    // other thread sees the half-finished state.
    walking = false;
    RunDeferredDeletes();
    Unlock();
}

void UIPlayerMgr::Draw()
{
    LockAlways();
    walking = true;
    for (int l = 0; l < UI_LAYER_COUNT; ++l) {
        // Taken before the callback, so instances the callback adds to this layer wait for the
        // next Draw. walkHead keeps this node from being freed meanwhile.
        UIPlayerNode* head = layers[l];
        if (layerCallbacks[l]) {
            walkHead = head ? head->player : nullptr;
            inLayerCallback.store(true);
            layerCallbacks[l](layerCallbackData[l]);
            inLayerCallback.store(false);
            walkHead = nullptr;
        }
        // A head the callback deleted is still linked (deferred) and skipped here.
        for (UIPlayerNode* n = head; n; n = n->next) {
            UIPlayer* p = n->player;
            if (!p->IsLoaded() ||
                std::find(deferredDeletes.begin(), deferredDeletes.end(), p) != deferredDeletes.end())
                continue;
            walkPlayer = p;
            if (p->UsesGlobalOffset()) {
                // The global offset applies to this draw only and is then taken back, so it does
                // not add up over frames. With (10, 5) and a global (3.7, -2.9) the instance is
                // drawn at (13, 3), as the casts cut toward zero.
                const int ox = p->GetOffsetX(), oy = p->GetOffsetY();
                p->SetOffset(ox + static_cast<int>(globalOffsetX), oy + static_cast<int>(globalOffsetY));
                p->Draw();
                p->SetOffset(ox, oy);
            } else {
                p->Draw();
            }
            walkPlayer = nullptr;
        }
    }
    walking = false;
    RunDeferredDeletes();
    Unlock();
}

// Uses no member of the manager, so it takes no lock. Each picture record gets a temporary object
// just to run its preload.
void UIPlayerMgr::PreloadLayout(const uint8_t* data, size_t size)
{
    std::vector<UILayoutRecord> records;
    if (!DecodeUILayout(data, size, &records, nullptr))
        return;
    for (const UILayoutRecord& rec : records) {
        if (rec.kind != UI_LAYOUT_PICT)
            continue;
        UIPictObject pict;
        pict.PreloadLayout(rec);
    }
}

}  // namespace ov::ui
