#include "kivo/CVariantMap.h"

#include "kivo/CArray.h"
#include "kivo/CVariantBoolean.h"
#include "kivo/CVariantDouble.h"
#include "kivo/CVariantInt64.h"
#include "kivo/CVariantString.h"
#include "kivo/Cast.h"
#include "kivo/ICharEncoding.h"
#include "kivo/Unicode.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <tuple>
#include <utility>

namespace kivo {

namespace {

// The units of a UTF-16 key without surrogates, whose unit order is then
// its code-point order; null for any other key.
const wchar_t* plainUnitsOf(const String& key) {
    if (!key->hasEncoding(ICharEncoding::kUTF16Id))
        return nullptr;
    const wchar_t* units = static_cast<const wchar_t*>(key->getData());
    const int32_t length = key->getByteLength() / 2;
    for (int32_t i = 0; i < length; ++i) {
        if (isSurrogate(units[i]))
            return nullptr;
    }
    return units;
}

} // namespace

CVariantMap::KeyView::KeyView(const String& key)
    : text(key.get()), units(plainUnitsOf(key)), length(key->getByteLength() / 2) {}

bool CVariantMap::KeyOrder::less(const KeyView& left, const KeyView& right) {
    // Keys read from JSON text are UTF-16 and nearly always free of
    // surrogates; their units compare directly, without decoding.
    if (left.units && right.units) {
        const int order = std::wmemcmp(left.units, right.units, static_cast<size_t>(std::min(left.length, right.length)));
        return order != 0 ? order < 0 : left.length < right.length;
    }
    return left.text->compare(*right.text) < 0;
}

CVariantMap::CVariantMap() : m_index(KeyOrder(), Index::allocator_type(&m_entries)), m_values(createArray()) {}

CVariantMap::CVariantMap(const CVariantMap& other)
    : IBase(), CObject(), m_index(KeyOrder(), Index::allocator_type(&m_entries)), m_values(createArray()) {
    for (const auto& entry : other.m_index)
        set(entry.first.text, entry.second ? entry.second->clone().get() : nullptr);
}

CVariantMap::~CVariantMap() {}

String CVariantMap::asString() const {
    String text;
    for (const auto& entry : m_index) {
        text += "Key: ";
        text += entry.first.text;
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
        keys->add(entry.first.text.get());
    return keys;
}

P<IVariant> CVariantMap::get(const String& key) const {
    auto found = m_index.find(KeyView(key));
    return found == m_index.end() ? nullptr : P<IVariant>(found->second);
}

bool CVariantMap::hasKey(const String& key) const {
    return m_index.find(KeyView(key)) != m_index.end();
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
    addToValues(node);
    // One search finds the key or the place for it; a key after the last
    // one, as keys written in order come, needs only the one comparison.
    const KeyView wanted(key);
    const bool afterLast = !m_index.empty() && m_index.key_comp()(m_index.rbegin()->first, wanted);
    auto found = afterLast ? m_index.end() : m_index.lower_bound(wanted);
    if (found == m_index.end() || m_index.key_comp()(wanted, found->first)) {
        m_index.emplace_hint(found, std::piecewise_construct, std::forward_as_tuple(key, wanted),
                             std::forward_as_tuple(node));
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
    auto found = m_index.find(KeyView(key));
    if (found == m_index.end())
        return;
    IVariant* old = found->second;
    m_index.erase(found);
    releaseNode(old);
}

void CVariantMap::reserve(int32_t count) {
    if (count <= 0)
        return;
    m_entries.reserve(static_cast<size_t>(count));
    const int32_t held = m_values->getCount();
    m_values->setCount(held + count);
    m_values->setCount(held);
}

void CVariantMap::addToValues(IVariant* node) {
    // The list grows by a few slots at a time, copying all it holds each
    // time; doubling its room at each power of two keeps a large map linear.
    const int32_t count = m_values->getCount();
    if (count >= 16 && (count & (count - 1)) == 0) {
        m_values->setCount(2 * count);
        m_values->setCount(count);
    }
    m_values->add(node);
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
