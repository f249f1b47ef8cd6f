// Test objects for the containers: named counted objects that record their
// destruction in a shared log, so a test sees exactly which references a
// container keeps and when it drops them.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IArray.h"
#include "kivo/IComparable.h"
#include "kivo/IConstArray.h"
#include "kivo/IEnum.h"
#include "kivo/P.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace kivo {
namespace test {

using DestructionLog = std::vector<std::string>;

// A comparable object ordered by its key; its name tells it apart from
// others of the same key.
class CCountedObject : public CObject, public virtual IComparable {
public:
    CCountedObject(std::string name, DestructionLog* log, int key = 0)
        : m_name(std::move(name)), m_log(log), m_key(key) {}
    ~CCountedObject() override {
        if (m_log)
            m_log->push_back(m_name);
    }

    int32_t compare(const IBase* other) const override {
        const CCountedObject* that = dynamic_cast<const CCountedObject*>(other);
        int otherKey = that ? that->m_key : 0;
        return m_key < otherKey ? -1 : (m_key > otherKey ? 1 : 0);
    }

    const std::string& name() const { return m_name; }

private:
    std::string m_name;
    DestructionLog* m_log;
    int m_key;
};

// An object that cannot be ordered.
class CUncomparableObject : public CObject {
public:
    explicit CUncomparableObject(DestructionLog* log) : m_log(log) {}
    ~CUncomparableObject() override {
        if (m_log)
            m_log->push_back("uncomparable");
    }

private:
    DestructionLog* m_log;
};

inline P<CCountedObject> counted(const std::string& name, DestructionLog* log = nullptr, int key = 0) {
    return make<CCountedObject>(name, log, key);
}

// "null" for a null element, the name for a counted one, "?" for others.
inline std::string nameOf(const IBase* element) {
    if (!element)
        return "null";
    const CCountedObject* object = dynamic_cast<const CCountedObject*>(element);
    return object ? object->name() : "?";
}

// The element names joined with commas: "A,B,null".
template <class Array>
std::string describe(const Array& array) {
    std::string text;
    for (int32_t i = 0; i < array->getCount(); ++i) {
        if (i)
            text += ",";
        text += nameOf(array->get(i));
    }
    return text;
}

// The names of every element an enumeration still yields.
inline std::string drain(IConstEnum* elements) {
    std::string text;
    while (elements->hasMore()) {
        if (!text.empty())
            text += ",";
        text += nameOf(elements->next().get());
    }
    return text;
}

inline std::string join(const DestructionLog& log) {
    std::string text;
    for (const std::string& name : log) {
        if (!text.empty())
            text += ",";
        text += name;
    }
    return text;
}

// The log in alphabetical order, for releases whose order nothing promises.
inline std::string sortedJoin(DestructionLog log) {
    std::sort(log.begin(), log.end());
    return join(log);
}

// An enumeration over another one that cannot tell its count in advance
// (getCount -1), or that announces a count of its own choosing.
class CCountOverridingEnum : public CObject, public virtual IEnum {
public:
    CCountOverridingEnum(P<IEnum> inner, int32_t count) : m_inner(std::move(inner)), m_count(count) {}

    bool hasMore() override { return m_inner->hasMore(); }
    int32_t getCount() override { return m_count; }
    PC<IBase> next() override { return m_inner->next(); }
    void reset() override { m_inner->reset(); }
    P<IBase> nextMutable() override { return m_inner->nextMutable(); }

private:
    P<IEnum> m_inner;
    int32_t m_count;
};

inline P<IEnum> withCount(P<IEnum> inner, int32_t count) {
    return make<CCountOverridingEnum>(std::move(inner), count);
}

} // namespace test
} // namespace kivo
