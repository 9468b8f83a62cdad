// VXList: a plain doubly linked list of object pointers. The nodes live
// outside the objects and belong to the list; the objects are never freed,
// released or reordered by it. One object may stand in several lists, or
// several times in one.
//
// CVRendererLink: the screen's choice of renderer for 3D objects. The screen
// embeds it with its built-in renderer; the battle view's application sets
// its own renderer once at start-up.
#pragma once

#include <cstdint>

namespace ov::gfx { class CVRendererBase; }

namespace ov::core {

struct VXListNode
{
    void* object = nullptr; // not owned
    uint32_t key = 0;
    VXListNode* prev = nullptr;
    VXListNode* next = nullptr;
};

class VXList
{
public:
    VXList() = default;
    ~VXList() { Clear(); }
    VXList(const VXList&) = delete;
    VXList& operator=(const VXList&) = delete;

    void Clear() { RemoveAll(-1); }
    // Appends a node for the object. When no node can be allocated the list
    // stays as it was and false is returned.
    bool AddTail(void* object);
    // Frees every node (every caller passes -1); the objects stay alive.
    void RemoveAll(int32_t group);

    VXListNode* GetHead() const { return m_head; }
    VXListNode* GetTail() const { return m_tail; }
    VXListNode* GetCurrent() const { return m_current; }

private:
    VXListNode* m_head = nullptr;
    VXListNode* m_tail = nullptr;
    VXListNode* m_current = nullptr;
};

class CVRendererLink
{
public:
    explicit CVRendererLink(ov::gfx::CVRendererBase* builtIn) : m_builtIn(builtIn) {}
    // Replaces the current renderer (null falls back to the built-in one); the
    // previous one is neither released nor told.
    void SetRenderer(ov::gfx::CVRendererBase* renderer) { m_current = renderer; }
    ov::gfx::CVRendererBase* GetRenderer() const { return m_current != nullptr ? m_current : m_builtIn; }

private:
    ov::gfx::CVRendererBase* m_current = nullptr;
    ov::gfx::CVRendererBase* m_builtIn;
};

} // namespace ov::core
