// The value list: a String-keyed hash table of named, counted values. A
// case-insensitive list keys each name by its lower-case form and keeps the
// spelling of the call that created the entry.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IConstEnum.h"
#include "kivo/IValueList.h"
#include "kivo/TSimpleHashTable.h"

namespace kivo {

class CValueList : public CObject, public virtual IValueList {
public:
    struct Entry {
        // The name as passed when the entry was created.
        String name;
        P<IBase> value;
    };
    using Table = TSimpleHashTable<String, Entry>;

    // The names of a list, bucket by bucket, each chain from its head. Walks
    // the buckets as they stood when it was created or last reset.
    class CNameEnum : public CObject, public virtual IConstEnum {
    public:
        explicit CNameEnum(const CValueList* list);
        bool hasMore() override { return m_hasMore; }
        // Always -1.
        int32_t getCount() override { return -1; }
        // The name's string object; CEndOfEnumError past the end.
        PC<IBase> next() override;
        void reset() override;

    private:
        void advance();

        bool m_hasMore;
        PC<CValueList> m_list;
        // The table's bucket count when the walk started.
        int32_t m_bucketCount;
        int32_t m_bucketIndex;
        Table::Node* m_node;
    };

    explicit CValueList(bool caseSensitive);
    // An empty table, then assign(&other).
    CValueList(const CValueList& other);
    CValueList& operator=(const CValueList&) = delete;

    bool isCaseSensitive() const override { return m_caseSensitive; }
    bool hasValue(const String& name) const override;
    P<IBase> getValue(const String& name) const override;
    bool getBool(const String& name, bool defaultValue) const override;
    int32_t getInt(const String& name, int32_t defaultValue) const override;
    int64_t getInt64(const String& name, int64_t defaultValue) const override;
    float getFloat(const String& name, float defaultValue) const override;
    double getDouble(const String& name, double defaultValue) const override;
    String getString(const String& name, const String& defaultValue) const override;
    P<IURI> getURI(const String& name, IURI* defaultValue) const override;
    P<IValueList> getValueList(const String& name, IValueList* defaultValue) const override;
    P<IArray> getValueListArray(const String& name) const override;

    bool setValue(const String& name, IBase* value) override;
    bool setInt(const String& name, int32_t value) override;
    bool setInt64(const String& name, int64_t value) override;
    bool setBool(const String& name, bool value) override;
    bool setDouble(const String& name, double value) override;
    bool setFloat(const String& name, float value) override;
    bool setURI(const String& name, IBase* value) override;
    bool setValueList(const String& name, IBase* value) override;
    bool setValueListArray(const String& name, P<IArray> array) override;
    bool removeValue(const String& name) override;
    void clear() override;

    P<IConstEnum> getNameEnum() const override;
    P<IValueList> clone() const override;
    IValueList& assign(const IValueList* source) override;

    // The stored value when it is a string (a null one included), else the
    // null string.
    String getString(const String& name) const;

private:
    String keyOf(const String& name) const;
    const Entry* find(const String& name) const;

    Table m_table;
    bool m_caseSensitive;
};

} // namespace kivo
