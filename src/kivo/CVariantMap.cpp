#include "kivo/CVariantMap.h"

#include "kivo/CArray.h"
#include "kivo/CVariantBoolean.h"
#include "kivo/CVariantDouble.h"
#include "kivo/CVariantInt64.h"
#include "kivo/CVariantString.h"
#include "kivo/Cast.h"

namespace kivo {

bool CVariantMap::KeyOrder::operator()(const String& left, const String& right) const {
    return left->compare(*right) < 0;
}

CVariantMap::CVariantMap() : m_values(createArray()) {}

CVariantMap::CVariantMap(const CVariantMap& other) : IBase(), CObject(), m_values(createArray()) {
    for (const auto& entry : other.m_index)
        set(entry.first, entry.second ? entry.second->clone().get() : nullptr);
}

CVariantMap::~CVariantMap() {}

String CVariantMap::asString() const {
    String text;
    for (const auto& entry : m_index) {
        text += "Key: ";
        text += entry.first;
        text += "\nValue: ";
        if (entry.second)
            text += entry.second->asString();
        text += "\n";
    }
    return text;
}

P<IVariant> CVariantMap::clone() const {
    return P<IVariant>(make<CVariantMap>(*this));
}

P<IArray> CVariantMap::getKeys() const {
    P<IArray> keys = createArray();
    for (const auto& entry : m_index)
        keys->add(entry.first.get());
    return keys;
}

P<IVariant> CVariantMap::get(const String& key) const {
    auto found = m_index.find(key);
    return found == m_index.end() ? nullptr : P<IVariant>(found->second);
}

bool CVariantMap::hasKey(const String& key) const {
    return m_index.count(key) != 0;
}

bool CVariantMap::getBool(const String& key, bool defaultValue) const {
    P<IVariant> node = get(key);
    CVariantBoolean* value = cast<CVariantBoolean>(node.get());
    return value ? value->getValue() : defaultValue;
}

double CVariantMap::getDouble(const String& key, double defaultValue) const {
    P<IVariant> node = get(key);
    CVariantDouble* value = cast<CVariantDouble>(node.get());
    return value ? value->getValue() : defaultValue;
}

int64_t CVariantMap::getInt64(const String& key, int64_t defaultValue) const {
    P<IVariant> node = get(key);
    CVariantInt64* value = cast<CVariantInt64>(node.get());
    return value ? value->getValue() : defaultValue;
}

String CVariantMap::getString(const String& key, const String& defaultValue) const {
    P<IVariant> node = get(key);
    CVariantString* value = cast<CVariantString>(node.get());
    return value ? value->asString() : defaultValue;
}

P<CVariantMap> CVariantMap::getMap(const String& key, CVariantMap* defaultMap) const {
    P<IVariant> node = get(key);
    CVariantMap* value = cast<CVariantMap>(node.get());
    return P<CVariantMap>(value ? value : defaultMap);
}

void CVariantMap::set(const String& key, IVariant* node) {
    // The new node is referenced before the old one goes, so setting a key to
    // the node it already holds keeps that node alive.
    m_values->add(node);
    auto found = m_index.find(key);
    if (found == m_index.end()) {
        m_index.emplace(key, node);
        return;
    }
    IVariant* old = found->second;
    found->second = node;
    releaseNode(old);
}

void CVariantMap::setBool(const String& key, bool value) {
    set(key, make<CVariantBoolean>(value).get());
}

void CVariantMap::setDouble(const String& key, double value) {
    set(key, make<CVariantDouble>(value).get());
}

void CVariantMap::setInt64(const String& key, int64_t value) {
    set(key, make<CVariantInt64>(value).get());
}

void CVariantMap::setString(const String& key, const String& value) {
    set(key, make<CVariantString>(value).get());
}

void CVariantMap::remove(const String& key) {
    auto found = m_index.find(key);
    if (found == m_index.end())
        return;
    IVariant* old = found->second;
    m_index.erase(found);
    releaseNode(old);
}

void CVariantMap::releaseNode(const IVariant* node) {
    const IBase* target = node;
    for (int32_t i = 0; i < m_values->getCount(); ++i) {
        if (m_values->get(i) == target) {
            m_values->removeAt(i);
            return;
        }
    }
}

} // namespace kivo
