// A chained hash table keyed by String, used inside classes. Each node keeps
// its key's hash, so chains compare hashes before texts and rehashing never
// hashes a key again. Owners walk the buckets directly to iterate.
#pragma once

#include "kivo/CSimpleHashTableTemplateBase.h"
#include "kivo/IString.h"
#include "kivo/String.h"

#include <cstdint>

namespace kivo {

template <class K, class V>
class TSimpleHashTable : public CSimpleHashTableTemplateBase {
public:
    struct Node {
        Node(uint32_t hash_, const K& key_, const V& value_, Node* next_)
            : hash(hash_), key(key_), value(value_), next(next_) {}
        uint32_t hash;
        K key;
        V value;
        Node* next;
    };

    TSimpleHashTable()
        : m_loadFactor(0.8), m_growthFactor(2.0), m_buckets(nullptr), m_bucketCount(0), m_count(0) {}
    ~TSimpleHashTable() override { clear(); }

    // The node of the key, or null. The key's hash goes to hashOut when given,
    // also when there is no node.
    Node* findNode(const K& key, uint32_t* hashOut = nullptr) const {
        uint32_t hash = hashOf(key);
        if (hashOut)
            *hashOut = hash;
        if (m_bucketCount == 0)
            return nullptr;
        for (Node* node = m_buckets[hash % uint32_t(m_bucketCount)]; node; node = node->next) {
            if (node->hash == hash && sameKey(node->key, key))
                return node;
        }
        return nullptr;
    }

    // Replaces the value of a present key, else adds a node.
    void put(const K& key, const V& value) {
        uint32_t hash = 0;
        if (Node* node = findNode(key, &hash)) {
            node->value = value;
            return;
        }
        // Rounded to double: in x87 extended precision 10 x 0.8 exceeds 8 and
        // the table would fill one node further than it should.
        volatile double limit = double(m_bucketCount) * m_loadFactor;
        if (double(m_count + 1) >= limit)
            rehash();
        Node*& head = m_buckets[hash % uint32_t(m_bucketCount)];
        head = new Node(hash, key, value, head);
        ++m_count;
    }

    bool remove(const K& key) {
        if (m_bucketCount == 0)
            return false;
        uint32_t hash = hashOf(key);
        Node** link = &m_buckets[hash % uint32_t(m_bucketCount)];
        for (Node* node = *link; node; link = &node->next, node = node->next) {
            if (node->hash == hash && sameKey(node->key, key)) {
                *link = node->next;
                delete node;
                --m_count;
                return true;
            }
        }
        return false;
    }

    // Frees every node and the buckets.
    void clear() {
        for (int32_t i = 0; i < m_bucketCount; ++i) {
            Node* node = m_buckets[i];
            while (node) {
                Node* next = node->next;
                delete node;
                node = next;
            }
        }
        delete[] m_buckets;
        m_buckets = nullptr;
        m_bucketCount = 0;
        m_count = 0;
    }

    int32_t getCount() const { return m_count; }
    int32_t getBucketCount() const { return m_bucketCount; }
    // The head of a bucket's chain, null for an empty bucket.
    Node* getBucket(int32_t index) const { return m_buckets[index]; }

private:
    static uint32_t hashOf(const K& key) { return uint32_t(key->hashCode()); }
    static bool sameKey(const K& a, const K& b) { return a->equals(*b, 0, -1); }

    void rehash() {
        int32_t size = 10;
        if (m_bucketCount != 0) {
            size = int32_t(double(m_bucketCount) * m_growthFactor);
            if (size <= m_bucketCount)
                size = m_bucketCount + 1;
        }
        Node** fresh = new Node*[size]();
        for (int32_t i = 0; i < m_bucketCount; ++i) {
            Node* node = m_buckets[i];
            while (node) {
                Node* next = node->next;
                Node*& head = fresh[node->hash % uint32_t(size)];
                node->next = head;
                head = node;
                node = next;
            }
        }
        delete[] m_buckets;
        m_buckets = fresh;
        m_bucketCount = size;
    }

    double m_loadFactor;
    double m_growthFactor;
    Node** m_buckets;
    int32_t m_bucketCount;
    int32_t m_count;
};

} // namespace kivo
