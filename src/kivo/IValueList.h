// An in-memory dictionary from names to counted objects. Scalars enter boxed
// (CInt, CInt64, CFloat, CDouble, CBool) through the typed setters, and the
// typed getters unbox them with the caller's default, converting between the
// numeric kinds. Values are shared, never copied. No lock.
#pragma once

#include "kivo/IBase.h"
#include "kivo/P.h"
#include "kivo/String.h"

#include <cstdint>

namespace kivo {

class IArray;
class IConstEnum;
class IURI;

class IValueList : public virtual IBase {
public:
    virtual bool isCaseSensitive() const = 0;
    // Also true for an entry holding null.
    virtual bool hasValue(const String& name) const = 0;
    // Null when there is no entry or the entry holds null.
    virtual P<IBase> getValue(const String& name) const = 0;
    // An IBool only: a number is no boolean.
    virtual bool getBool(const String& name, bool defaultValue) const = 0;
    // IInt, IInt64 (the low 32 bits), IDouble, IFloat (truncated toward zero).
    virtual int32_t getInt(const String& name, int32_t defaultValue) const = 0;
    // IInt64, IDouble, IInt, IFloat.
    virtual int64_t getInt64(const String& name, int64_t defaultValue) const = 0;
    // IFloat, IDouble, IInt64, IInt, rounded to the nearest float.
    virtual float getFloat(const String& name, float defaultValue) const = 0;
    // IDouble, IFloat, IInt64, IInt.
    virtual double getDouble(const String& name, double defaultValue) const = 0;
    // A stored string that is not null (an empty one included), else the default.
    virtual String getString(const String& name, const String& defaultValue) const = 0;
    virtual P<IURI> getURI(const String& name, IURI* defaultValue) const = 0;
    virtual P<IValueList> getValueList(const String& name, IValueList* defaultValue) const = 0;
    // A new array of the value lists of a stored array (null elements stay
    // null); CCastError for any other element. Empty when there is none.
    virtual P<IArray> getValueListArray(const String& name) const = 0;

    // True when a new entry was created, false when one was replaced (its
    // name keeps the spelling of the call that created it).
    virtual bool setValue(const String& name, IBase* value) = 0;
    virtual bool setInt(const String& name, int32_t value) = 0;
    virtual bool setInt64(const String& name, int64_t value) = 0;
    virtual bool setBool(const String& name, bool value) = 0;
    virtual bool setDouble(const String& name, double value) = 0;
    virtual bool setFloat(const String& name, float value) = 0;
    virtual bool setURI(const String& name, IBase* value) = 0;
    virtual bool setValueList(const String& name, IBase* value) = 0;
    // Stores a new array of the value lists of array; other elements become null.
    virtual bool setValueListArray(const String& name, P<IArray> array) = 0;
    // True when an entry existed.
    virtual bool removeValue(const String& name) = 0;
    virtual void clear() = 0;

    // The names as they were first spelled, in the table's bucket order.
    virtual P<IConstEnum> getNameEnum() const = 0;
    // A new list sharing this list's values.
    virtual P<IValueList> clone() const = 0;
    // Makes this list a copy of source, its case sensitivity included;
    // assigning a list to itself changes nothing.
    virtual IValueList& assign(const IValueList* source) = 0;
};

} // namespace kivo
