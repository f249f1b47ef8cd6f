/*
 * Hands log lines and formats to the logs registered for a component and for all components.
 * Registrations live in singly linked lists, one per component in a hash table and one for all
 * components. receiversOf flattens the two into a vector of references, and log and setFormat walk
 * that copy, so a receiver can change the lists during the walk. This relies on the mutex being
 * re-entrant.
 */
#include "kivo/CLogManager.h"

#include "kivo/CLock.h"

namespace kivo {

namespace {

void appendLogs(std::vector<P<ILog>>& receivers, const CLogManager::LogList* node) {
    for (; node; node = node->next)
        receivers.push_back(node->log);
}

size_t countLogs(const CLogManager::LogList* node) {
    size_t count = 0;
    for (; node; node = node->next)
        ++count;
    return count;
}

} // namespace

CLogManager::CLogManager() : m_allComponents(nullptr), m_minLevel(kInfo) {}

CLogManager::~CLogManager() {
    for (int32_t i = 0; i < m_components.getBucketCount(); ++i) {
        for (ComponentTable::Node* node = m_components.getBucket(i); node; node = node->next)
            deleteList(node->value);
    }
    deleteList(m_allComponents);
}

void CLogManager::deleteList(LogList* first) {
    while (first) {
        LogList* next = first->next;
        delete first;
        first = next;
    }
}

void CLogManager::addLog(const String& component, ILog* log) {
    if (!log)
        return;
    CLock lock(m_mutex);
    if (component->isEmpty()) {
        m_allComponents = new LogList{P<ILog>(log), m_allComponents};
        return;
    }
    // Inserting behind the first node leaves the table's value untouched. No duplicate test is
    // made: a log added twice gets the component's lines twice.
    if (ComponentTable::Node* entry = m_components.findNode(component)) {
        LogList* first = entry->value;
        first->next = new LogList{P<ILog>(log), first->next};
        return;
    }
    LogList* only = new LogList{P<ILog>(log), nullptr};
    // Until put succeeds no table entry holds the node, so a failed insertion has to free it here.
    try {
        m_components.put(component, only);
    } catch (...) {
        delete only;
        throw;
    }
}

void CLogManager::removeLog(const String& component, ILog* log) {
    CLock lock(m_mutex);
    ComponentTable::Node* entry = nullptr;
    // link points at the pointer that leads to node, so the first node and later ones unlink the
    // same way. Only the first match goes, and an unknown log changes nothing.
    LogList** link = &m_allComponents;
    if (!component->isEmpty()) {
        entry = m_components.findNode(component);
        if (!entry)
            return;
        link = &entry->value;
    }
    for (LogList* node = *link; node; link = &node->next, node = node->next) {
        if (node->log.get() != log)
            continue;
        *link = node->next;
        // A component keeps no key without logs.
        if (entry && !entry->value)
            m_components.remove(component);
        // The node goes last, when no list refers to it, because deleting it releases its
        // reference to the log.
        delete node;
        return;
    }
}

// Callers hold the mutex, since the lists are read here without locking.
std::vector<P<ILog>> CLogManager::receiversOf(const String& component) const {
    const LogList* own = nullptr;
    if (!component->isEmpty()) {
        if (ComponentTable::Node* entry = m_components.findNode(component))
            own = entry->value;
    }
    std::vector<P<ILog>> receivers;
    receivers.reserve(countLogs(own) + countLogs(m_allComponents));
    appendLogs(receivers, own);
    appendLogs(receivers, m_allComponents);
    return receivers;
}

void CLogManager::setFormat(const String& component, const String& format) {
    CLock lock(m_mutex);
    for (const P<ILog>& receiver : receiversOf(component))
        receiver->setFormat(component, format);
}

void CLogManager::setMinLogLevel(int32_t level) {
    CLock lock(m_mutex);
    m_minLevel = level;
}

int32_t CLogManager::getMinLogLevel() const {
    CLock lock(m_mutex);
    return m_minLevel;
}

void CLogManager::log(int32_t level, const String& component, const String& text, int64_t time) {
    CLock lock(m_mutex);
    if (level < m_minLevel)
        return;
    for (const P<ILog>& receiver : receiversOf(component))
        receiver->log(level, component, text, time);
}

} // namespace kivo
