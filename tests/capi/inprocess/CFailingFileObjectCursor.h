// A cursor whose every operation fails with a CError of a known message, for
// tests of what callers make of a failing file object or cursor.
#pragma once

#include "kivo/CError.h"
#include "kivo/CObject.h"
#include "kivo/IFileObjectCursor.h"
#include "kivo/IURI.h"

namespace kivo {
namespace test {

class CFailingFileObjectCursor : public CObject, public virtual IFileObjectCursor {
public:
    static const wchar_t* message() { return L"The item is out of reach."; }
    static const wchar_t* type() { return L"Test error"; }

    bool next() override { fail(); }
    P<IFileObjectCursor> createSubFolderCursor() override { fail(); }
    int32_t getType() override { fail(); }
    bool isFile() override { fail(); }
    bool isFolder() override { fail(); }
    bool mightContainFolders() override { fail(); }
    bool mightContainNonVirtualItems() override { fail(); }
    String getName() override { fail(); }
    uint64_t getSize() override { fail(); }
    int64_t getAccessedTimeMicros() override { fail(); }
    int64_t getModifiedTimeMicros() override { fail(); }
    int64_t getCreatedTimeMicros() override { fail(); }
    void setCreatedTimeMicros(int64_t) override { fail(); }
    uint32_t getAttributes() override { fail(); }
    void setAttributes(uint32_t) override { fail(); }
    P<IURI> getURI() override { fail(); }
    P<IURI> getIconURI(bool) override { fail(); }
    String getTypeName() override { fail(); }

private:
    [[noreturn]] static void fail() { throw CError(String(message()), String(type())); }
};

} // namespace test
} // namespace kivo
