// A singly linked list of member callbacks, run from the head along next.
// The list owns its nodes; a node's callback keeps its object alive when it
// was made owned.
#pragma once

#include "kivo/TMemberCallback.h"

namespace kivo {

class CallbackList {
public:
    struct Node {
        TMemberCallback callback;
        Node* next;
    };

    CallbackList() : m_head(nullptr) {}
    ~CallbackList();
    CallbackList(const CallbackList&) = delete;
    CallbackList& operator=(const CallbackList&) = delete;

    bool isEmpty() const { return m_head == nullptr; }
    // Links a new node at the end.
    void add(const TMemberCallback& callback);
    // Calls each node's callback, from the head along next.
    void run() const;

private:
    Node* m_head;
};

} // namespace kivo
