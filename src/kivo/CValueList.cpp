/*
 * Keeps named values in a hash table and converts them to the wanted type on reading. Each lookup,
 * store and removal by name passes through keyOf, so case folding has one place. The plain setters
 * wrap their value in a counted object and end in setValue; the getters hold a reference to the
 * value while they read it. Copy constructor and clone both rest on assign, which rebuilds the
 * table by walking the source's name enumerator.
 */
#include "kivo/CValueList.h"

#include "kivo/CArray.h"
#include "kivo/CBool.h"
#include "kivo/CCharacterTables.h"
#include "kivo/CDouble.h"
#include "kivo/CEndOfEnumError.h"
#include "kivo/CFloat.h"
#include "kivo/CInt.h"
#include "kivo/CInt64.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/Cast.h"
#include "kivo/IArray.h"
#include "kivo/IURI.h"

#include <cmath>
#include <limits>
#include <vector>

namespace kivo {

namespace {

// The simple lower-case mapping of every character.
String lowerCase(const String& text) {
    int length = text->getLength();
    // The extra zero unit keeps the buffer from being empty, so data() points at real storage even
    // for a text of length 0.
    std::vector<unsigned int> units(static_cast<size_t>(length) + 1, 0);
    StringPosition position{0, 0};
    for (int i = 0; i < length; ++i)
        units[static_cast<size_t>(i)] = CCharacterTables::toLower(text->nextChar(position));
    return String::fromUTF32(units.data(), length);
}

// Truncated toward zero; out-of-range values saturate and NaN gives 0, where
// a plain conversion would be undefined.
template <class I>
I truncated(double value) {
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(std::numeric_limits<I>::min()))
        return std::numeric_limits<I>::min();
    // The largest int64_t has no exact double and rounds up to 9223372036854775808.0, one past the
    // range. The test must therefore be >=, since that very value may not reach the cast below.
    if (value >= static_cast<double>(std::numeric_limits<I>::max()))
        return std::numeric_limits<I>::max();
    return static_cast<I>(value);
}

// Builds a new array with one slot for each element, in the same order. An element that is no
// value list throws when strict and becomes null otherwise; a null element stays null either way.
// Anything but an array gives an empty result.
P<IArray> valueListsOf(const IBase* stored, bool strict) {
    P<IArray> result = createArray();
    const IArray* array = cast<IArray>(stored);
    if (!array)
        return result;
    int32_t count = array->getCount();
    for (int32_t i = 0; i < count; ++i) {
        IBase* element = array->get(i);
        IValueList* list = cast<IValueList>(element);
        if (!list && element && strict)
            throwCastError(element, typeid(IValueList));
        result->add(list);
    }
    return result;
}

} // namespace

// --- CNameEnum

CValueList::CNameEnum::CNameEnum(const CValueList* list)
    : m_hasMore(false), m_list(list), m_bucketCount(0), m_bucketIndex(-1), m_node(nullptr) {
    // Moves to the first name at once, so hasMore is right before the first next.
    reset();
}

void CValueList::CNameEnum::reset() {
    m_bucketCount = m_list->m_table.getBucketCount();
    m_bucketIndex = -1;
    m_node = nullptr;
    advance();
}

// Follows the current chain, then looks for the next bucket that holds a node. With four buckets
// where 1 holds A and B and 3 holds C, the index goes from -1 to 1 for A and B, to 3 for C, and
// ends the walk at 4.
void CValueList::CNameEnum::advance() {
    const Table& table = m_list->m_table;
    if (m_node)
        m_node = m_node->next;
    while (!m_node) {
        ++m_bucketIndex;
        // A table that was emptied or regrown since ends the walk.
        if (m_bucketIndex >= m_bucketCount || m_bucketCount != table.getBucketCount())
            break;
        m_node = table.getBucket(m_bucketIndex);
    }
    m_hasMore = m_node != nullptr;
}

PC<IBase> CValueList::CNameEnum::next() {
    if (!m_hasMore)
        throw CEndOfEnumError(nullptr, nullptr);
    // The name is taken before advance moves m_node on, and the local String holds it until the
    // result has its own reference.
    String name = m_node->value.name;
    advance();
    return PC<IBase>(name.get());
}

// --- CValueList

CValueList::CValueList(bool caseSensitive) : m_caseSensitive(caseSensitive) {}

// A fresh object with a count of its own, not a copy of the other's count.
CValueList::CValueList(const CValueList& other)
    : CObject(), m_caseSensitive(other.m_caseSensitive) {
    assign(&other);
}

// Gives the table key, not the name shown to callers: in a case-insensitive list "Host" and "HOST"
// both become "host".
String CValueList::keyOf(const String& name) const {
    return m_caseSensitive ? name : lowerCase(name);
}

const CValueList::Entry* CValueList::find(const String& name) const {
    const Table::Node* node = m_table.findNode(keyOf(name));
    return node ? &node->value : nullptr;
}

bool CValueList::hasValue(const String& name) const {
    return find(name) != nullptr;
}

// Null stands for an absent name as well as for a stored null; hasValue tells the two apart.
P<IBase> CValueList::getValue(const String& name) const {
    const Entry* entry = find(name);
    return entry ? entry->value : P<IBase>();
}

// Numbers are not converted, so a stored integer 1 gives the default.
bool CValueList::getBool(const String& name, bool defaultValue) const {
    P<IBase> value = getValue(name);
    if (const IBool* b = cast<IBool>(value))
        return b->get();
    return defaultValue;
}

int32_t CValueList::getInt(const String& name, int32_t defaultValue) const {
    P<IBase> value = getValue(name);
    if (const IInt* i = cast<IInt>(value))
        return i->get();
    // A 64-bit integer keeps its low 32 bits, while floating values saturate: 4294967297 gives 1
    // when stored as an integer but 2147483647 when stored as a double.
    if (const IInt64* i = cast<IInt64>(value))
        return static_cast<int32_t>(static_cast<uint32_t>(i->get()));
    if (const IDouble* d = cast<IDouble>(value))
        return truncated<int32_t>(d->get());
    if (const IFloat* f = cast<IFloat>(value))
        return truncated<int32_t>(f->get());
    return defaultValue;
}

int64_t CValueList::getInt64(const String& name, int64_t defaultValue) const {
    P<IBase> value = getValue(name);
    if (const IInt64* i = cast<IInt64>(value))
        return i->get();
    if (const IDouble* d = cast<IDouble>(value))
        return truncated<int64_t>(d->get());
    if (const IInt* i = cast<IInt>(value))
        return i->get();
    if (const IFloat* f = cast<IFloat>(value))
        return truncated<int64_t>(f->get());
    return defaultValue;
}

float CValueList::getFloat(const String& name, float defaultValue) const {
    P<IBase> value = getValue(name);
    if (const IFloat* f = cast<IFloat>(value))
        return f->get();
    if (const IDouble* d = cast<IDouble>(value))
        return static_cast<float>(d->get());
    // Large integers lose low digits here, as a float has 24 significant bits: 16777217 becomes
    // 16777216.
    if (const IInt64* i = cast<IInt64>(value))
        return static_cast<float>(i->get());
    if (const IInt* i = cast<IInt>(value))
        return static_cast<float>(i->get());
    return defaultValue;
}

double CValueList::getDouble(const String& name, double defaultValue) const {
    P<IBase> value = getValue(name);
    if (const IDouble* d = cast<IDouble>(value))
        return d->get();
    if (const IFloat* f = cast<IFloat>(value))
        return f->get();
    // Exact up to 2^53 in magnitude; 9007199254740993 becomes 9007199254740992.
    if (const IInt64* i = cast<IInt64>(value))
        return static_cast<double>(i->get());
    if (const IInt* i = cast<IInt>(value))
        return i->get();
    return defaultValue;
}

String CValueList::getString(const String& name, const String& defaultValue) const {
    P<IBase> value = getValue(name);
    IString* string = cast<IString>(value);
    // A stored null string counts as no value here, unlike in the overload without a default.
    if (string && !string->isNull())
        return String(string);
    return defaultValue;
}

String CValueList::getString(const String& name) const {
    P<IBase> value = getValue(name);
    return String(cast<IString>(value));
}

P<IURI> CValueList::getURI(const String& name, IURI* defaultValue) const {
    P<IBase> value = getValue(name);
    if (IURI* uri = cast<IURI>(value))
        return P<IURI>(uri);
    return P<IURI>(defaultValue);
}

P<IValueList> CValueList::getValueList(const String& name, IValueList* defaultValue) const {
    P<IBase> value = getValue(name);
    if (IValueList* list = cast<IValueList>(value))
        return P<IValueList>(list);
    return P<IValueList>(defaultValue);
}

// The array is new on each call, so adding to it leaves the stored one as it was. A foreign
// element throws a cast error.
P<IArray> CValueList::getValueListArray(const String& name) const {
    return valueListsOf(getValue(name), true);
}

// Returns true when the name is new and false when an existing entry got another value. A null
// value is stored too, and the name then counts as present.
bool CValueList::setValue(const String& name, IBase* value) {
    String key = keyOf(name);
    if (Table::Node* node = m_table.findNode(key)) {
        // Only the value changes; node and buckets stay, so a running name enumerator goes on
        // undisturbed.
        node->value.value = value;
        return false;
    }
    // The entry carries the name beside the key because the key may be folded, and the enumerator
    // hands out the name.
    m_table.put(key, Entry{name, P<IBase>(value)});
    return true;
}

// The temporary object lives until setValue returns, by when the entry holds its own reference.
bool CValueList::setInt(const String& name, int32_t value) {
    return setValue(name, make<CInt>(value));
}

bool CValueList::setInt64(const String& name, int64_t value) {
    return setValue(name, make<CInt64>(value));
}

bool CValueList::setBool(const String& name, bool value) {
    return setValue(name, make<CBool>(value));
}

bool CValueList::setDouble(const String& name, double value) {
    return setValue(name, make<CDouble>(value));
}

bool CValueList::setFloat(const String& name, float value) {
    return setValue(name, make<CFloat>(value));
}

// The type is not checked here; a value that is no URI shows up only in getURI, which then returns
// its default.
bool CValueList::setURI(const String& name, IBase* value) {
    return setValue(name, value);
}

bool CValueList::setValueList(const String& name, IBase* value) {
    return setValue(name, value);
}

// Stores a new array, so later changes to the caller's array do not reach the list. Elements that
// are no value lists are stored as null instead of throwing.
bool CValueList::setValueListArray(const String& name, P<IArray> array) {
    return setValue(name, valueListsOf(array, false));
}

bool CValueList::removeValue(const String& name) {
    return m_table.remove(keyOf(name));
}

void CValueList::clear() {
    m_table.clear();
}

P<IConstEnum> CValueList::getNameEnum() const {
    return make<CNameEnum>(this);
}

// The copy has a table of its own but shares the value objects with this list.
P<IValueList> CValueList::clone() const {
    return make<CValueList>(*this);
}

IValueList& CValueList::assign(const IValueList* source) {
    // Thrown before anything is cleared, so the list keeps its entries.
    if (!source)
        throw CInvalidArgError(String("no source list"), String("IValueList::assign"), nullptr,
                               &typeid(*this));
    // Clearing first would empty the source too.
    if (source == static_cast<const IValueList*>(this))
        return *this;
    clear();
    // The flag may change only while the table is empty, since entries keyed under the old rule
    // could be missed under the new one. Taking it before the names are copied also keeps "a" and
    // "A" apart when the source does.
    m_caseSensitive = source->isCaseSensitive();
    P<IConstEnum> names = source->getNameEnum();
    while (names->hasMore()) {
        String name(cast<IString>(names->next()));
        setValue(name, source->getValue(name));
    }
    return *this;
}

} // namespace kivo
