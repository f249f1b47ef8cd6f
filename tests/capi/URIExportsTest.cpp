#include "kivo/kivo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring takeText(wchar_t* text) {
    std::wstring copy = text ? std::wstring(text) : std::wstring(L"(null)");
    KIVO_freeWideString(text);
    return copy;
}

bool hasNoLastError() {
    wchar_t* message = KIVO_GetLastErrorMessage();
    wchar_t* type = KIVO_GetLastErrorType();
    bool none = message == nullptr && type == nullptr;
    KIVO_freeWideString(message);
    KIVO_freeWideString(type);
    return none;
}

// A handle released when the test ends.
struct Handle {
    explicit Handle(KIVO_HANDLE handle) : handle(handle) {}
    ~Handle() { KIVO_IBase_Release(handle); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    KIVO_HANDLE handle;
};

// The text of a string handle, which is released; "(no handle)" for null.
std::wstring textOf(KIVO_HANDLE stringHandle) {
    if (!stringHandle)
        return L"(no handle)";
    const wchar_t* text = KIVO_getString(stringHandle);
    std::wstring copy = text ? std::wstring(text) : std::wstring(L"(null)");
    KIVO_IBase_Release(stringHandle);
    return copy;
}

KIVO_HANDLE parse(const wchar_t* text) {
    return KIVO_IURI_CreateUri2(text);
}

} // namespace

TEST(URIExports, ReadThePartsOfAParsedURI) {
    Handle uri(parse(L"x://h/a%20b/c.txt#f%20g"));
    ASSERT_NE(uri.handle, nullptr);
    EXPECT_TRUE(hasNoLastError());
    EXPECT_EQ(textOf(KIVO_IURI_getScheme(uri.handle)), L"x");
    EXPECT_EQ(textOf(KIVO_IURI_getPath(uri.handle)), L"/a b/c.txt");
    EXPECT_EQ(textOf(KIVO_IURI_getEscapedPath(uri.handle)), L"/a%20b/c.txt");
    EXPECT_EQ(textOf(KIVO_IURI_getFilename(uri.handle)), L"c.txt");
    EXPECT_EQ(textOf(KIVO_IURI_getEscapedFilename(uri.handle)), L"c.txt");
    EXPECT_EQ(textOf(KIVO_IURI_getItemname(uri.handle)), L"c.txt");
    EXPECT_EQ(textOf(KIVO_IURI_getFileExtension(uri.handle)), L".txt");
    EXPECT_EQ(textOf(KIVO_IURI_getEscapedFileExtension(uri.handle)), L".txt");
    EXPECT_EQ(textOf(KIVO_IURI_getFragment(uri.handle)), L"f g");
    EXPECT_EQ(textOf(KIVO_IURI_getEscapedFragment(uri.handle)), L"f%20g");
    EXPECT_EQ(textOf(KIVO_IURI_toString(uri.handle)), L"x://h/a%20b/c.txt#f%20g");
}

TEST(URIExports, GiveEmptyTextsForAbsentParts) {
    Handle uri(parse(L"x://h/a/"));
    EXPECT_EQ(textOf(KIVO_IURI_getFilename(uri.handle)), L"");
    EXPECT_EQ(textOf(KIVO_IURI_getFileExtension(uri.handle)), L"");
    EXPECT_EQ(textOf(KIVO_IURI_getFragment(uri.handle)), L"");
    Handle empty(KIVO_IURI_CreateUri());
    EXPECT_EQ(textOf(KIVO_IURI_toString(empty.handle)), L"");
    EXPECT_EQ(KIVO_IURI_isEmpty(empty.handle), 1);
    EXPECT_TRUE(hasNoLastError());
}

TEST(URIExports, AnswerTheTests) {
    Handle file(parse(L"FILE:///a/b.TXT"));
    EXPECT_EQ(KIVO_IURI_hasScheme(file.handle), 1);
    EXPECT_EQ(KIVO_IURI_hasScheme2(file.handle, L"file"), 1);
    EXPECT_EQ(KIVO_IURI_hasScheme2(file.handle, L"http"), 0);
    EXPECT_EQ(KIVO_IURI_hasFilename(file.handle), 1);
    EXPECT_EQ(KIVO_IURI_hasItemname(file.handle), 1);
    EXPECT_EQ(KIVO_IURI_hasFileExtension(file.handle), 1);
    EXPECT_EQ(KIVO_IURI_hasFileExtension2(file.handle, L".txt"), 1);
    EXPECT_EQ(KIVO_IURI_hasParentFolder(file.handle), 1);
    EXPECT_EQ(KIVO_IURI_isEmpty(file.handle), 0);
    EXPECT_EQ(KIVO_IURI_isRelative(file.handle), 0);
    EXPECT_EQ(KIVO_IURI_isHierarchical(file.handle), 1);
    EXPECT_EQ(KIVO_IURI_isFolder(file.handle), 0);
    EXPECT_EQ(KIVO_IURI_isRoot(file.handle), 0);
    EXPECT_EQ(KIVO_IURI_isRootFolder(file.handle), 0);
    Handle root(parse(L"x://h/"));
    EXPECT_EQ(KIVO_IURI_isRoot(root.handle), 1);
    EXPECT_EQ(KIVO_IURI_isRootFolder(root.handle), 1);
    EXPECT_EQ(KIVO_IURI_isFolder(root.handle), 1);
    Handle opaque(parse(L"x:a"));
    EXPECT_EQ(KIVO_IURI_isHierarchical(opaque.handle), 0);
    Handle relative(parse(L"a"));
    EXPECT_EQ(KIVO_IURI_isRelative(relative.handle), 1);
}

TEST(URIExports, GiveFolderHandlesThatMayHoldNoObject) {
    Handle file(parse(L"x://h/a/b.txt?q"));
    Handle folder(KIVO_IURI_getFolderURI(file.handle));
    Handle parent(KIVO_IURI_getParentFolderURI(file.handle));
    EXPECT_EQ(textOf(KIVO_IURI_toString(folder.handle)), L"x://h/a/?q");
    EXPECT_EQ(textOf(KIVO_IURI_toString(parent.handle)), L"x://h/a/?q");

    Handle name(parse(L"b.txt"));
    Handle noFolder(KIVO_IURI_getFolderURI(name.handle));
    Handle noParent(KIVO_IURI_getParentFolderURI(name.handle));
    ASSERT_NE(noFolder.handle, nullptr);
    ASSERT_NE(noParent.handle, nullptr);
    EXPECT_EQ(KIVO_ImageObject_IsValid(noFolder.handle), 0);
    EXPECT_EQ(KIVO_ImageObject_IsValid(noParent.handle), 0);
    EXPECT_EQ(textOf(KIVO_IURI_toString(noParent.handle)), L"(no handle)");
    EXPECT_TRUE(hasNoLastError());
}

TEST(URIExports, ComposeFromParts) {
    Handle uri(KIVO_IURI_CreateUri4(L"file", L"C:/a b/\u00E9.txt", L"", nullptr, nullptr, nullptr,
                                    nullptr));
    ASSERT_NE(uri.handle, nullptr);
    EXPECT_EQ(textOf(KIVO_IURI_toString(uri.handle)), L"file:///C:/a%20b/\u00E9.txt");
    Handle withPort(KIVO_IURI_CreateUri4(L"x", L"/", L"h", L"80", L"u", L"q", L"f"));
    EXPECT_EQ(textOf(KIVO_IURI_toString(withPort.handle)), L"x://u@h:80/?q#f");
}

TEST(URIExports, ComposeNothingWithoutSchemeOrPathAndNoLastError) {
    EXPECT_EQ(KIVO_IURI_CreateUri4(nullptr, L"/", nullptr, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_TRUE(hasNoLastError());
    EXPECT_EQ(KIVO_IURI_CreateUri4(L"x", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_TRUE(hasNoLastError());
}

TEST(URIExports, ReportAnInvalidPortAsTheLastError) {
    EXPECT_EQ(parse(L"x://h:8o/"), nullptr);
    EXPECT_EQ(takeText(KIVO_GetLastErrorType()), L"Parse error");
    EXPECT_EQ(takeText(KIVO_GetLastErrorMessage()), L"Error parsing integer.");
    EXPECT_EQ(parse(L"x://h:70000/"), nullptr);
    EXPECT_EQ(takeText(KIVO_GetLastErrorType()), L"Parse error");
    EXPECT_EQ(KIVO_IURI_CreateUri4(L"x", L"/", L"h", L"", nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(takeText(KIVO_GetLastErrorType()), L"Parse error");

    Handle fine(parse(L"x://h:80/"));
    EXPECT_NE(fine.handle, nullptr);
    EXPECT_TRUE(hasNoLastError());
}

TEST(URIExports, FailQuietlyForNullAndForeignHandles) {
    KIVO_HANDLE none = nullptr;
    EXPECT_EQ(KIVO_IURI_getPath(none), nullptr);
    EXPECT_EQ(KIVO_IURI_toString(none), nullptr);
    EXPECT_EQ(KIVO_IURI_getFolderURI(none), nullptr);
    EXPECT_EQ(KIVO_IURI_isEmpty(none), 0);
    EXPECT_EQ(KIVO_IURI_CreateUri3(none, none), nullptr);
    KIVO_IURI_makeAbsolute(none, none);
    KIVO_IURI_makeRelative(none, none);
    EXPECT_TRUE(hasNoLastError());

    Handle block(KIVO_MemoryBlock_create());
    EXPECT_EQ(KIVO_IURI_getPath(block.handle), nullptr);
    EXPECT_EQ(KIVO_IURI_hasScheme(block.handle), 0);
    Handle text(KIVO_IURI_getScheme(Handle(parse(L"x:a")).handle));
    EXPECT_EQ(KIVO_IURI_isRelative(text.handle), 0);
    EXPECT_TRUE(hasNoLastError());

    Handle uri(parse(L"x:a"));
    EXPECT_EQ(KIVO_IURI_hasScheme2(uri.handle, nullptr), 0);
    EXPECT_EQ(KIVO_IURI_hasFileExtension2(uri.handle, nullptr), 0);
    EXPECT_TRUE(hasNoLastError());
}

TEST(URIExports, ResolveIntoANewURIAndInPlace) {
    Handle base(parse(L"x://a/b/c/d;p?q"));
    Handle reference(parse(L"../g"));
    Handle resolved(KIVO_IURI_CreateUri3(base.handle, reference.handle));
    EXPECT_EQ(textOf(KIVO_IURI_toString(resolved.handle)), L"x://a/b/g");
    EXPECT_EQ(textOf(KIVO_IURI_toString(reference.handle)), L"../g");
    EXPECT_EQ(textOf(KIVO_IURI_toString(base.handle)), L"x://a/b/c/d;p?q");

    KIVO_IURI_makeAbsolute(reference.handle, base.handle);
    EXPECT_EQ(textOf(KIVO_IURI_toString(reference.handle)), L"x://a/b/g");
    EXPECT_EQ(textOf(KIVO_IURI_toString(base.handle)), L"x://a/b/c/d;p?q");
    EXPECT_TRUE(hasNoLastError());
}

TEST(URIExports, RelativiseInPlace) {
    Handle base(parse(L"x://h/a/b/"));
    Handle target(parse(L"x://h/a/d/e.html"));
    KIVO_IURI_makeRelative(target.handle, base.handle);
    EXPECT_EQ(textOf(KIVO_IURI_toString(target.handle)), L"../d/e.html");
    EXPECT_EQ(KIVO_IURI_isRelative(target.handle), 1);
    EXPECT_EQ(textOf(KIVO_IURI_toString(base.handle)), L"x://h/a/b/");
}

TEST(URIExports, ClearTheLastErrorOfAnEarlierFailure) {
    EXPECT_EQ(parse(L"x://h:/"), nullptr);
    EXPECT_FALSE(hasNoLastError());
    Handle uri(parse(L"x://h/"));
    EXPECT_TRUE(hasNoLastError());
}
