/*
 * Appends nodes to a doubly linked list and frees them again; each append also makes the new node
 * the current one.
 */
#include "engine/core/ptr_list.h"

#include <new>

namespace ov::core {

bool VXList::AddTail(void* object)
{
    auto* node = new (std::nothrow) VXListNode;
    if (node == nullptr) {
        return false;
    }
    node->object = object;
    if (m_tail != nullptr) {
        m_tail->next = node;
        node->prev = m_tail;
    } else {
        m_head = node;
    }
    m_current = node;
    m_tail = node;
    return true;
}

void VXList::RemoveAll(int32_t /*group*/)
{
    for (VXListNode* node = m_head; node != nullptr;) {
        // The next pointer is read first, because the delete ends the node's life.
        VXListNode* next = node->next;
        delete node;
        node = next;
    }
    m_head = nullptr;
    m_tail = nullptr;
    m_current = nullptr;
}

} // namespace ov::core
