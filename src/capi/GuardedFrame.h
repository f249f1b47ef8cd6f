// The guarded frame that every exported function with a last error runs in,
// and the conversions between the host's values and the library's. An export
// body reads: arguments in, one library call, result out:
//
//   KIVO_API KIVO_BOOL KIVO_CALL KIVO_EnumHasMore(KIVO_HANDLE handle) {
//       return guarded<KIVO_BOOL>(0, [&] {
//           return toBool(objectOf<IConstEnum>(handle)->hasMore());
//       });
//   }
//
// The frame clears the calling thread's last error, runs the body and returns
// its result. A handle that fails the check makes the body stop with the
// failure result and no last error. A CException becomes the thread's last
// error (message and type title) and is then logged under "kivo_shared";
// anything else becomes "unknown error" and the log line "unknown exception".
// Nothing escapes, not even a failing log call.
#pragma once

#include "kivo/kivo.h"

#include "kivo/CException.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CInstanceWrapper.h"
#include "kivo/CLastErrorStorage.h"
#include "kivo/CStringInstanceWrapper.h"
#include "kivo/CThreadLocalStorageThreadId.h"
#include "kivo/ILogManager.h"
#include "kivo/P.h"
#include "kivo/String.h"
#include "kivo/WideString.h"

#include <utility>

namespace kivo {
namespace capi {

// Thrown by the argument conversions for a handle that fails the check; the
// frame answers it with the failure result alone.
struct InvalidHandle {};

// ---- the frame's steps

inline String logComponent() {
    return String(L"kivo_shared");
}

// Stores the failure before logging it; a failing store or log is swallowed.
inline void recordFailure(const CException& failure) noexcept {
    try {
        setLastError(CLastErrorStorage::create(failure.getMessage(), failure.getType()));
    } catch (...) {
    }
    try {
        P<ILogManager> log = getGlobalInstance<ILogManager>();
        if (log)
            log->logException(logComponent(), failure);
    } catch (...) {
    }
}

inline void recordUnknownFailure() noexcept {
    try {
        setLastError(CLastErrorStorage::create(L"unknown error", L"unknown error"));
    } catch (...) {
    }
    try {
        P<ILogManager> log = getGlobalInstance<ILogManager>();
        if (log)
            log->logError(logComponent(), String(L"unknown exception"));
    } catch (...) {
    }
}

// Runs body in the frame; failure is the result when it does not complete:
// 0 for numbers and booleans, null for texts and handles.
template <class R, class Body>
R guarded(R failure, Body&& body) noexcept {
    try {
        clearLastError();
        return std::forward<Body>(body)();
    } catch (const InvalidHandle&) {
    } catch (const CException& exception) {
        recordFailure(exception);
    } catch (...) {
        recordUnknownFailure();
    }
    return failure;
}

// The frame of an export without a result.
template <class Body>
void guarded(Body&& body) noexcept {
    guarded<int>(0, [&] {
        std::forward<Body>(body)();
        return 0;
    });
}

// ---- handles

inline IInstanceWrapper* wrapperOf(KIVO_HANDLE handle) {
    return reinterpret_cast<IInstanceWrapper*>(handle);
}

// The handle check (KIVO_ImageObject_IsValid): an object handle that holds an
// object. A string handle is no object handle.
inline bool isValidObjectHandle(KIVO_HANDLE handle) {
    if (!handle)
        return false;
    CInstanceWrapper* wrapper = dynamic_cast<CInstanceWrapper*>(wrapperOf(handle));
    return wrapper && wrapper->hasObject();
}

// The handle's object as the interface the export needs, with a reference
// for the duration of the call; a handle that fails the check or holds an
// object of another interface ends the body with InvalidHandle.
template <class T>
P<T> objectOf(KIVO_HANDLE handle) {
    if (!isValidObjectHandle(handle))
        throw InvalidHandle();
    P<T> object = static_cast<CInstanceWrapper*>(wrapperOf(handle))->template getObject<T>();
    if (!object)
        throw InvalidHandle();
    return object;
}

// A new object handle holding a reference to object; null for a null object.
inline KIVO_HANDLE toHandle(IBase* object) {
    if (!object)
        return nullptr;
    return reinterpret_cast<KIVO_HANDLE>(static_cast<IInstanceWrapper*>(new CInstanceWrapper(object)));
}

// A new object handle, which holds no object when object is null.
inline KIVO_HANDLE toHandleAllowingNone(IBase* object) {
    return reinterpret_cast<KIVO_HANDLE>(static_cast<IInstanceWrapper*>(new CInstanceWrapper(object)));
}

// A new string handle holding a copy of text.
inline KIVO_HANDLE toStringHandle(const String& text) {
    return reinterpret_cast<KIVO_HANDLE>(static_cast<IInstanceWrapper*>(new CStringInstanceWrapper(text)));
}

// ---- other arguments and results

// A copy of a terminated wide text; null gives the null string.
inline String textOf(const wchar_t* text) {
    return String::fromWChar(text);
}

inline KIVO_BOOL toBool(bool value) {
    return value ? 1 : 0;
}

// A new text for the host, freed with KIVO_freeWideString.
inline wchar_t* toText(const String& text) {
    return newWideString(text);
}

} // namespace capi
} // namespace kivo
