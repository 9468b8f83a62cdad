// The engine's intrusive doubly linked list. Every listable object derives
// from CVListBase, which carries the links, a group id ("kind", -1 = none and
// matches every filter), a float sort key and a use count. CVList owns its
// elements: bulk removal deletes them (kept elements are released instead).
// No list operation allocates.
#pragma once

#include <cstdint>

namespace ov::core {

class CVList;

class CVListBase
{
public:
    explicit CVListBase(int32_t kind = -1) : m_kind(kind) {}
    virtual ~CVListBase();
    // Called instead of delete when a kept element leaves a list in bulk.
    virtual void Release() {}
    // Called by CVList::NotifyAll.
    virtual void Notify() {}

    CVListBase(const CVListBase&) = delete;
    CVListBase& operator=(const CVListBase&) = delete;

    // Next element, or with kind != -1 the next element of that kind.
    CVListBase* GetNext(int32_t kind = -1) const;
    CVListBase* GetPrev() const { return m_prev; }
    // 0-based position in the owner list, -1 when unowned.
    int32_t GetIndex(int32_t kind = -1) const;
    CVList* GetOwner() const { return m_owner; }

    int32_t GetKind() const { return m_kind; }
    void SetKind(int32_t kind) { m_kind = kind; }
    bool IsKept() const { return m_kept != 0; }
    void SetKept(bool kept) { m_kept = kept ? 1 : 0; }
    uint32_t GetUserValue() const { return m_user; }
    void SetUserValue(uint32_t value) { m_user = value; }
    float GetSortKey() const { return m_sortKey; }
    void SetSortKey(float key) { m_sortKey = key; }
    int32_t GetUseCount() const { return m_useCount; }
    int32_t AddUse() { return ++m_useCount; }
    // Lowers the use count, never below 0; returns the new count.
    int32_t DropUse();

private:
    friend class CVList;
    CVList* m_owner = nullptr;
    CVListBase* m_prev = nullptr;
    CVListBase* m_next = nullptr;
    uint32_t m_kept = 0;
    int32_t m_kind;
    uint32_t m_user = 0;
    float m_sortKey = 0.0f;
    int32_t m_useCount = 0;
};

class CVList
{
public:
    // A list whose elements live in a pool owned elsewhere carries this mark;
    // its destructor leaves the elements alone.
    static constexpr uint32_t POOL_MARKER = 0x12345678;

    CVList() { Init(); }
    virtual ~CVList();
    CVList(const CVList&) = delete;
    CVList& operator=(const CVList&) = delete;

    // Forgets the elements without touching them.
    virtual void Init();
    // Removes the elements of a kind (-1 = all; elements of kind -1 always
    // match), deleting them or, when kept, releasing them.
    virtual void RemoveAll(int32_t kind = -1);
    virtual void Remove(CVListBase* element);
    virtual void NotifyAll();

    int32_t GetCount(int32_t kind = -1) const;
    CVListBase* GetFirst(int32_t kind = -1) const;
    CVListBase* GetLast() const { return m_tail; }
    CVListBase* GetAt(int32_t index, int32_t kind = -1) const;
    int32_t AddTail(CVListBase* element);
    // Links element before position (at the tail for a null position).
    void InsertBefore(CVListBase* position, CVListBase* element);
    // Ascending sort key; equal keys end up before the pivot (not stable).
    void Sort();

    void SetPoolMarker(uint32_t marker) { m_poolMarker = marker; }

private:
    void QuickSort(int32_t lo, int32_t hi);
    int32_t Partition(int32_t lo, int32_t hi);

    CVListBase* m_head;
    CVListBase* m_tail;
    int32_t m_count;
    uint32_t m_poolMarker = 0;
};

// A list element carrying one pointer value.
class CVPtrList : public CVListBase
{
public:
    explicit CVPtrList(int32_t kind = -1) : CVListBase(kind) {}
    void* m_ptr = nullptr;
};

} // namespace ov::core
