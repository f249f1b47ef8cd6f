/*
 * Appends at the tail, so callbacks run in the order they were added.
 */
#include "kivo/CallbackList.h"

namespace kivo {

CallbackList::~CallbackList() {
    while (m_head) {
        Node* node = m_head;
        m_head = node->next;
        delete node;
    }
}

void CallbackList::add(const TMemberCallback& callback) {
    Node* node = new Node{callback, nullptr};
    // end addresses the link to fill, which is m_head itself for an empty list.
    Node** end = &m_head;
    while (*end)
        end = &(*end)->next;
    *end = node;
}

void CallbackList::run() const {
    for (const Node* node = m_head; node; node = node->next)
        node->callback();
}

} // namespace kivo
