// An object node: nodes under unique keys, listed in code-point order of the
// whole key, case-sensitive, a text before every longer text that begins
// with it ("B", "a", "ab", "b"). The value list holds the one reference to
// each node; the index only finds it.
#pragma once

#include "kivo/CObject.h"
#include "kivo/CVariantMapNodePool.h"
#include "kivo/IArray.h"
#include "kivo/IVariant.h"
#include "kivo/String.h"

#include <cstdint>
#include <map>

namespace kivo {

class CVariantMap : public CObject, public virtual IVariant {
public:
    CVariantMap();
    // A deep copy of other, as clone makes.
    explicit CVariantMap(const CVariantMap& other);
    ~CVariantMap() override;

    CVariantMap& operator=(const CVariantMap&) = delete;

    // For each key in order the line "Key: " and the key, then the line
    // "Value: " and the value's text, each ended by a line feed.
    String asString() const override;
    P<IVariant> clone() const override;

    // A new list of the keys, as strings, in key order.
    P<IArray> getKeys() const;
    // Calls visit(key, node) for every entry in key order, without making a
    // key list or looking each key up again; the map must not change meanwhile.
    template <class Visit>
    void forEachEntry(Visit&& visit) const {
        for (const auto& entry : m_index)
            visit(entry.first.text, entry.second);
    }
    // Null when the key is absent.
    P<IVariant> get(const String& key) const;
    bool hasKey(const String& key) const;

    // The typed getters never convert: a node of another class gives the default.
    bool getBool(const String& key, bool defaultValue) const;
    double getDouble(const String& key, double defaultValue) const;
    int64_t getInt64(const String& key, int64_t defaultValue) const;
    String getString(const String& key, const String& defaultValue) const;
    // The nested map under the key, else defaultMap (which may be null).
    P<CVariantMap> getMap(const String& key, CVariantMap* defaultMap) const;

    // Puts the node under the key, releasing the node it replaces; the map
    // takes a reference to the new one.
    void set(const String& key, IVariant* node);
    void setBool(const String& key, bool value);
    void setDouble(const String& key, double value);
    void setInt64(const String& key, int64_t value);
    void setString(const String& key, const String& value);
    // Takes the key out and releases its node; an absent key changes nothing.
    void remove(const String& key);

    // Makes room for count more entries at once, for a reader that knows how
    // many keys it is about to set; nothing else changes.
    void reserve(int32_t count);

private:
    // A key with its UTF-16 units at hand when it has them, so that two
    // such keys compare without a call into either string.
    // A key as it is searched for: the text it was made from, which the
    // search does not take a reference to, and its units as above.
    struct KeyView {
        explicit KeyView(const String& text);
        KeyView(const IString* text, const wchar_t* units, int32_t length) : text(text), units(units), length(length) {}
        const IString* text;
        // Null unless the text is UTF-16 without surrogates.
        const wchar_t* units;
        int32_t length;
    };
    struct Key {
        Key(const String& text, const KeyView& view) : text(text), units(view.units), length(view.length) {}
        KeyView view() const { return KeyView(text.get(), units, length); }
        String text;
        const wchar_t* units;
        int32_t length;
    };
    struct KeyOrder {
        // Searches take a KeyView, so that looking a key up copies no String.
        using is_transparent = void;
        bool operator()(const Key& left, const Key& right) const { return less(left.view(), right.view()); }
        bool operator()(const Key& left, const KeyView& right) const { return less(left.view(), right); }
        bool operator()(const KeyView& left, const Key& right) const { return less(left, right.view()); }
        static bool less(const KeyView& left, const KeyView& right);
    };

    // Appends to the value list, which takes a reference.
    void addToValues(IVariant* node);
    // Drops the list's reference to exactly this node (not an equal one).
    void releaseNode(const IVariant* node);

    using Index = std::map<Key, IVariant*, KeyOrder, CVariantMapNodePool::Allocator<std::pair<const Key, IVariant*>>>;

    // Declared before the index, which gives its entries back to it.
    CVariantMapNodePool m_entries;
    Index m_index;
    const P<IArray> m_values;
};

} // namespace kivo
