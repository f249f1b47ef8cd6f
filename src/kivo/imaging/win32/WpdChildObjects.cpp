/*
 * Walks a parent's children through a COM enumerator, copying each id and handing it to the
 * caller's function until that declines or the reads end.
 */
#include "kivo/imaging/win32/WpdChildObjects.h"

#include "kivo/imaging/win32/ThrowIfFailed.h"
#include "kivo/win32/TComPointer.h"

#include <objbase.h>

namespace kivo {
namespace imaging {
namespace win32 {

void forEachChildObject(IPortableDeviceContent* content, const std::wstring& parentId, const String& message,
                        const std::function<bool(const std::wstring& childId)>& visit) {
    kivo::win32::TComPointer<IEnumPortableDeviceObjectIDs> children;
    KIVO_WPD_CHECK(content->EnumObjects(0, parentId.c_str(), nullptr, children.receive()), message);
    for (;;) {
        LPWSTR id = nullptr;
        ULONG fetched = 0;
        HRESULT read = children->Next(1, &id, &fetched);
        if (read != S_OK || fetched == 0 || !id) {
            // CoTaskMemFree accepts null, so one call covers both ways of ending.
            CoTaskMemFree(id);
            return;
        }
        std::wstring childId(id);
        // Freed before visit runs, so that an exception from visit cannot leak the id.
        CoTaskMemFree(id);
        if (!visit(childId))
            return;
    }
}

} // namespace win32
} // namespace imaging
} // namespace kivo
