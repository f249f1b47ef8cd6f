// Settings exports: value stores opened by URI, sub-stores, the in-memory XML
// store, and typed loads and stores by name. A handle that holds no store or
// a null name answers 0 (or nothing) and leaves the last error clear; a load
// that fails answers its default.
#include "kivo/kivo.h"

#include "capi/GuardedFrame.h"
#include "kivo/CURI.h"
#include "kivo/CXmlValueStore.h"
#include "kivo/IValueStoreManager.h"

using namespace kivo;
using namespace kivo::capi;

namespace {

// Null for a handle that fails the handle check or holds something else.
P<IValueStore> storeOf(KIVO_HANDLE handle) {
    if (!isValidObjectHandle(handle))
        return nullptr;
    return static_cast<CInstanceWrapper*>(wrapperOf(handle))->getObject<IValueStore>();
}

// Hosts pass C booleans of any width; only the lowest byte counts.
bool boolOf(KIVO_BOOL value) {
    return (value & 0xFF) != 0;
}

// The frame of a typed load: 0 when there is nothing to ask, the default
// when the store fails.
template <class R, class Load>
R loadValue(KIVO_HANDLE handle, const wchar_t* name, R defaultValue, Load load) {
    return guarded<R>(defaultValue, [&]() -> R {
        P<IValueStore> store = storeOf(handle);
        if (!store || !name)
            return R();
        bool found = false;
        return load(*store, textOf(name), &found);
    });
}

// The frame of a typed store. The store is saved after the change, so that
// a store that writes only when saved still reaches its file.
template <class Store>
void storeValue(KIVO_HANDLE handle, const wchar_t* name, Store change) {
    guarded([&] {
        P<IValueStore> store = storeOf(handle);
        if (!store || !name)
            return;
        change(*store, textOf(name));
        store->save();
    });
}

} // namespace

extern "C" {

KIVO_API KIVO_HANDLE KIVO_CALL KIVO_OpenValueStore(const wchar_t* uri, unsigned int mode) {
    return guarded<KIVO_HANDLE>(nullptr, [&]() -> KIVO_HANDLE {
        if (!uri)
            return nullptr;
        return toHandle(openValueStore(CURI(textOf(uri)), mode).get());
    });
}

KIVO_API KIVO_HANDLE KIVO_CALL KIVO_OpenSubValueStore(KIVO_HANDLE store, const wchar_t* name, unsigned int mode) {
    return guarded<KIVO_HANDLE>(nullptr, [&]() -> KIVO_HANDLE {
        P<IValueStore> parent = storeOf(store);
        if (!parent || !name)
            return nullptr;
        return toHandleAllowingNone(parent->openSubValueStore(textOf(name), mode).get());
    });
}

KIVO_API KIVO_HANDLE KIVO_CALL KIVO_OpenEmptyXmlValueStore(void) {
    return guarded<KIVO_HANDLE>(nullptr, [&] { return toHandle(make<CXmlValueStore>().get()); });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_ValueStoreLoadBool(KIVO_HANDLE store, const wchar_t* name, KIVO_BOOL defaultValue) {
    return loadValue<KIVO_BOOL>(store, name, defaultValue, [&](IValueStore& s, const String& n, bool* found) {
        return toBool(s.loadBool(n, boolOf(defaultValue), found));
    });
}

KIVO_API int KIVO_CALL KIVO_ValueStoreLoadInt(KIVO_HANDLE store, const wchar_t* name, int defaultValue) {
    return loadValue<int>(store, name, defaultValue, [&](IValueStore& s, const String& n, bool* found) {
        return s.loadInt(n, defaultValue, found);
    });
}

KIVO_API double KIVO_CALL KIVO_ValueStoreLoadDouble(KIVO_HANDLE store, const wchar_t* name, double defaultValue) {
    return loadValue<double>(store, name, defaultValue, [&](IValueStore& s, const String& n, bool* found) {
        return s.loadDouble(n, defaultValue, found);
    });
}

KIVO_API wchar_t* KIVO_CALL KIVO_ValueStoreLoadString(KIVO_HANDLE store, const wchar_t* name,
                                                      const wchar_t* defaultValue) {
    bool failed = false;
    wchar_t* text = guarded<wchar_t*>(nullptr, [&]() -> wchar_t* {
        P<IValueStore> s = storeOf(store);
        if (!s || !name)
            return nullptr;
        bool found = false;
        failed = true;
        wchar_t* loaded = toText(s->loadString(textOf(name), textOf(defaultValue), &found));
        failed = false;
        return loaded;
    });
    if (!failed || !defaultValue)
        return text;
    // The copy of the default is made after the frame, so nothing may escape it.
    try {
        return toText(textOf(defaultValue));
    } catch (...) {
        return nullptr;
    }
}

KIVO_API void KIVO_CALL KIVO_ValueStoreStoreBool(KIVO_HANDLE store, const wchar_t* name, KIVO_BOOL value) {
    storeValue(store, name, [&](IValueStore& s, const String& n) { s.storeBool(n, boolOf(value)); });
}

KIVO_API void KIVO_CALL KIVO_ValueStoreStoreInt(KIVO_HANDLE store, const wchar_t* name, int value) {
    storeValue(store, name, [&](IValueStore& s, const String& n) { s.storeInt(n, value); });
}

KIVO_API void KIVO_CALL KIVO_ValueStoreStoreDouble(KIVO_HANDLE store, const wchar_t* name, double value) {
    storeValue(store, name, [&](IValueStore& s, const String& n) { s.storeDouble(n, value); });
}

KIVO_API void KIVO_CALL KIVO_ValueStoreStoreString(KIVO_HANDLE store, const wchar_t* name, const wchar_t* value) {
    storeValue(store, name, [&](IValueStore& s, const String& n) { s.storeString(n, textOf(value)); });
}

} // extern "C"
