/*
 * Links elements through pointers stored in the elements themselves, each of which also knows its
 * owner. AddTail and InsertBefore first detach an element from its present list, and a destroyed
 * element detaches itself, so an element is in one list at a time. Remove only unlinks, while
 * RemoveAll also deletes or releases. Sort relinks the same objects, so pointers to them stay
 * valid.
 */
#include "engine/core/cv_list.h"

namespace ov::core {

CVListBase::~CVListBase()
{
    // RemoveAll unlinks before it deletes, which clears the owner, so an element is not taken out
    // twice.
    if (m_owner != nullptr) {
        m_owner->Remove(this);
    }
}

CVListBase* CVListBase::GetNext(int32_t kind) const
{
    CVListBase* e = m_next;
    if (kind != -1) {
        // Only an exact match counts here, unlike in RemoveAll, which also takes elements of kind
        // -1.
        while (e != nullptr && e->m_kind != kind) {
            e = e->m_next;
        }
    }
    return e;
}

int32_t CVListBase::GetIndex(int32_t kind) const
{
    if (m_owner == nullptr) {
        return -1;
    }
    int32_t index = 0;
    // Positions count matching elements only. With kinds 1, 2, 1 the last element has index 1 for
    // kind 1 and -1 for kind 2.
    for (CVListBase* e = m_owner->GetFirst(kind); e != nullptr; e = e->GetNext(kind)) {
        if (e == this) {
            return index;
        }
        ++index;
    }
    return -1;
}

int32_t CVListBase::DropUse()
{
    if (m_useCount > 0) {
        --m_useCount;
    }
    return m_useCount;
}

CVList::~CVList()
{
    if (m_poolMarker != POOL_MARKER) {
        RemoveAll(-1);
    }
}

void CVList::Init()
{
    m_head = nullptr;
    m_tail = nullptr;
    m_count = 0;
}

void CVList::RemoveAll(int32_t kind)
{
    CVListBase* e = m_head;
    while (e != nullptr) {
        // Read before the element can be deleted, since its links are gone afterwards.
        CVListBase* next = e->m_next;
        if (kind == -1 || e->m_kind == kind || e->m_kind == -1) {
            // Every affected element is unlinked before it goes, so a kept
            // element never points at a neighbour deleted before it.
            Remove(e);
            if (e->m_kept != 0) {
                e->Release();
            } else {
                delete e;
            }
        }
        e = next;
    }
    if (kind == -1) {
        Init();
    }
}

// The element must be linked in this list, because the head, tail and count are adjusted without a
// check. Its own links keep their old values until it is inserted again.
void CVList::Remove(CVListBase* element)
{
    element->m_owner = nullptr;
    if (element->m_prev != nullptr) {
        element->m_prev->m_next = element->m_next;
    } else {
        m_head = element->m_next;
    }
    if (element->m_next != nullptr) {
        element->m_next->m_prev = element->m_prev;
    } else {
        m_tail = element->m_prev;
    }
    --m_count;
}

void CVList::NotifyAll()
{
    // The next link is read after Notify returns, so a Notify handler must not delete its own
    // element.
    for (CVListBase* e = m_head; e != nullptr; e = e->m_next) {
        e->Notify();
    }
}

int32_t CVList::GetCount(int32_t kind) const
{
    if (kind == -1) {
        return m_count;
    }
    int32_t n = 0;
    for (CVListBase* e = m_head; e != nullptr; e = e->m_next) {
        if (e->m_kind == kind) {
            ++n;
        }
    }
    return n;
}

CVListBase* CVList::GetFirst(int32_t kind) const
{
    CVListBase* e = m_head;
    if (kind != -1) {
        while (e != nullptr && e->m_kind != kind) {
            e = e->m_next;
        }
    }
    return e;
}

CVListBase* CVList::GetAt(int32_t index, int32_t kind) const
{
    if (kind != -1) {
        CVListBase* e = GetFirst(kind);
        for (int32_t i = 0; e != nullptr && i < index; ++i) {
            e = e->GetNext(kind);
        }
        return index < 0 ? nullptr : e;
    }
    if (index < 0 || index >= m_count) {
        return nullptr;
    }
    // Walks from the nearer end: with 10 elements, index 7 is reached in two steps back from the
    // tail.
    if (index < m_count / 2) {
        CVListBase* e = m_head;
        for (int32_t i = 0; i < index; ++i) {
            e = e->m_next;
        }
        return e;
    }
    CVListBase* e = m_tail;
    for (int32_t i = m_count - 1; i > index; --i) {
        e = e->m_prev;
    }
    return e;
}

int32_t CVList::AddTail(CVListBase* element)
{
    // Detaching comes before m_tail is read, so adding an element already in this list moves it to
    // the end.
    if (element->m_owner != nullptr) {
        element->m_owner->Remove(element);
    }
    element->m_prev = m_tail;
    element->m_next = nullptr;
    if (m_tail != nullptr) {
        m_tail->m_next = element;
    } else {
        m_head = element;
    }
    m_tail = element;
    element->m_owner = this;
    return ++m_count;
}

// The position must belong to this list and differ from the element being inserted.
void CVList::InsertBefore(CVListBase* position, CVListBase* element)
{
    if (position == nullptr) {
        AddTail(element);
        return;
    }
    if (element->m_owner != nullptr) {
        element->m_owner->Remove(element);
    }
    element->m_owner = this;
    element->m_next = position;
    element->m_prev = position->m_prev;
    if (position->m_prev != nullptr) {
        position->m_prev->m_next = element;
    } else {
        m_head = element;
    }
    position->m_prev = element;
    ++m_count;
}

void CVList::Sort()
{
    QuickSort(0, m_count - 1);
}

void CVList::QuickSort(int32_t lo, int32_t hi)
{
    if (lo < hi) {
        int32_t p = Partition(lo, hi);
        QuickSort(lo, p - 1);
        QuickSort(p + 1, hi);
    }
}

int32_t CVList::Partition(int32_t lo, int32_t hi)
{
    // The first element is the pivot, and every key not above its own is relinked in front of it.
    // Keys 5, 3, 8, 5 become 3, 5, 5, 8 with two moves, so the pivot ends at lo + 2.
    CVListBase* pivot = GetAt(lo);
    int32_t moved = 0;
    CVListBase* e = pivot->m_next;
    for (int32_t pos = lo + 1; pos <= hi && e != nullptr; ++pos) {
        CVListBase* next = e->m_next;
        if (e->m_sortKey <= pivot->m_sortKey) {
            Remove(e);
            InsertBefore(pivot, e);
            ++moved;
        }
        e = next;
    }
    return lo + moved;
}

} // namespace ov::core
