/*
 * Calls the URI exports as a host would: text is parsed into a handle, the handle goes to getters,
 * yes/no tests and resolvers, and the results are compared as plain text or 0 and 1. The last
 * error is state shared between calls: a failed parse leaves a type and a message there, and a
 * later good parse clears them, so a check of it must directly follow the calls it judges.
 * Resolving comes in two forms, one giving a new handle and one changing the handle passed first.
 * Null without a last error is a separate outcome from null with one.
 */
#include "capi/HostTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace kivo::test;

namespace {

// Gives the bare handle, so a test that expects a URI wraps it in Handle, while one that expects
// failure compares it with nullptr directly.
KIVO_HANDLE parse(const wchar_t* text) {
    return KIVO_IURI_CreateUri2(text);
}

} // namespace

TEST(URIExports, ReadThePartsOfAParsedURI) {
    Handle uri(parse(L"x://h/a%20b/c.txt#f%20g"));
    ASSERT_NE(uri.get(), nullptr);
    EXPECT_TRUE(hasNoLastError());
    EXPECT_EQ(takeHandleText(KIVO_IURI_getScheme(uri.get())), L"x");
    // The plain getter decodes percent escapes and its Escaped partner keeps them: %20 comes back
    // as a space here and as %20 from the next call. The fragment below behaves alike.
    EXPECT_EQ(takeHandleText(KIVO_IURI_getPath(uri.get())), L"/a b/c.txt");
    EXPECT_EQ(takeHandleText(KIVO_IURI_getEscapedPath(uri.get())), L"/a%20b/c.txt");
    EXPECT_EQ(takeHandleText(KIVO_IURI_getFilename(uri.get())), L"c.txt");
    EXPECT_EQ(takeHandleText(KIVO_IURI_getEscapedFilename(uri.get())), L"c.txt");
    EXPECT_EQ(takeHandleText(KIVO_IURI_getItemname(uri.get())), L"c.txt");
    // The extension carries its dot, the same form that hasFileExtension2 takes in a later test.
    EXPECT_EQ(takeHandleText(KIVO_IURI_getFileExtension(uri.get())), L".txt");
    EXPECT_EQ(takeHandleText(KIVO_IURI_getEscapedFileExtension(uri.get())), L".txt");
    EXPECT_EQ(takeHandleText(KIVO_IURI_getFragment(uri.get())), L"f g");
    EXPECT_EQ(takeHandleText(KIVO_IURI_getEscapedFragment(uri.get())), L"f%20g");
    EXPECT_EQ(takeHandleText(KIVO_IURI_toString(uri.get())), L"x://h/a%20b/c.txt#f%20g");
}

TEST(URIExports, GiveEmptyTextsForAbsentParts) {
    // The trailing slash makes the path a folder, so there is no filename and hence no extension.
    // The getters still give a text handle, holding an empty text, instead of null.
    Handle uri(parse(L"x://h/a/"));
    EXPECT_EQ(takeHandleText(KIVO_IURI_getFilename(uri.get())), L"");
    EXPECT_EQ(takeHandleText(KIVO_IURI_getFileExtension(uri.get())), L"");
    EXPECT_EQ(takeHandleText(KIVO_IURI_getFragment(uri.get())), L"");
    Handle empty(KIVO_IURI_CreateUri());
    EXPECT_EQ(takeHandleText(KIVO_IURI_toString(empty.get())), L"");
    EXPECT_EQ(KIVO_IURI_isEmpty(empty.get()), 1);
    EXPECT_TRUE(hasNoLastError());
}

TEST(URIExports, AnswerTheTests) {
    // Scheme and extension are in upper case on purpose: the tests for "file" and ".txt" must
    // match them all the same.
    Handle file(parse(L"FILE:///a/b.TXT"));
    EXPECT_EQ(KIVO_IURI_hasScheme(file.get()), 1);
    EXPECT_EQ(KIVO_IURI_hasScheme2(file.get(), L"file"), 1);
    EXPECT_EQ(KIVO_IURI_hasScheme2(file.get(), L"http"), 0);
    EXPECT_EQ(KIVO_IURI_hasFilename(file.get()), 1);
    EXPECT_EQ(KIVO_IURI_hasItemname(file.get()), 1);
    EXPECT_EQ(KIVO_IURI_hasFileExtension(file.get()), 1);
    EXPECT_EQ(KIVO_IURI_hasFileExtension2(file.get(), L".txt"), 1);
    EXPECT_EQ(KIVO_IURI_hasParentFolder(file.get()), 1);
    EXPECT_EQ(KIVO_IURI_isEmpty(file.get()), 0);
    EXPECT_EQ(KIVO_IURI_isRelative(file.get()), 0);
    EXPECT_EQ(KIVO_IURI_isHierarchical(file.get()), 1);
    EXPECT_EQ(KIVO_IURI_isFolder(file.get()), 0);
    EXPECT_EQ(KIVO_IURI_isRoot(file.get()), 0);
    EXPECT_EQ(KIVO_IURI_isRootFolder(file.get()), 0);
    // The path is just "/", which counts as root and as folder at once; /a/b.TXT above is neither.
    Handle root(parse(L"x://h/"));
    EXPECT_EQ(KIVO_IURI_isRoot(root.get()), 1);
    EXPECT_EQ(KIVO_IURI_isRootFolder(root.get()), 1);
    EXPECT_EQ(KIVO_IURI_isFolder(root.get()), 1);
    // No slash follows the colon, so the URI has a scheme but is not hierarchical.
    Handle opaque(parse(L"x:a"));
    EXPECT_EQ(KIVO_IURI_isHierarchical(opaque.get()), 0);
    Handle relative(parse(L"a"));
    EXPECT_EQ(KIVO_IURI_isRelative(relative.get()), 1);
}

TEST(URIExports, GiveFolderHandlesThatMayHoldNoObject) {
    // Going to the folder drops b.txt from the path but keeps the query.
    Handle file(parse(L"x://h/a/b.txt?q"));
    Handle folder(KIVO_IURI_getFolderURI(file.get()));
    Handle parent(KIVO_IURI_getParentFolderURI(file.get()));
    EXPECT_EQ(takeHandleText(KIVO_IURI_toString(folder.get())), L"x://h/a/?q");
    EXPECT_EQ(takeHandleText(KIVO_IURI_toString(parent.get())), L"x://h/a/?q");

    // A bare name has no folder to give. The answer is a handle that is not null yet holds no
    // object, so a host has to ask KIVO_ImageObject_IsValid; a null check alone would miss it.
    Handle name(parse(L"b.txt"));
    Handle noFolder(KIVO_IURI_getFolderURI(name.get()));
    Handle noParent(KIVO_IURI_getParentFolderURI(name.get()));
    ASSERT_NE(noFolder.get(), nullptr);
    ASSERT_NE(noParent.get(), nullptr);
    EXPECT_EQ(KIVO_ImageObject_IsValid(noFolder.get()), 0);
    EXPECT_EQ(KIVO_ImageObject_IsValid(noParent.get()), 0);
    EXPECT_EQ(takeHandleText(KIVO_IURI_toString(noParent.get())), L"(no handle)");
    EXPECT_TRUE(hasNoLastError());
}

TEST(URIExports, ComposeFromParts) {
    // A drive path gets the slash it lacks before C:, the space is escaped, and the é stays as it
    // is.
    Handle uri(KIVO_IURI_CreateUri4(L"file", L"C:/a b/\u00E9.txt", L"", nullptr, nullptr, nullptr,
                                    nullptr));
    ASSERT_NE(uri.get(), nullptr);
    EXPECT_EQ(takeHandleText(KIVO_IURI_toString(uri.get())), L"file:///C:/a%20b/\u00E9.txt");
    // Shows the order of the arguments: scheme, path, host, port, user, query, fragment.
    Handle withPort(KIVO_IURI_CreateUri4(L"x", L"/", L"h", L"80", L"u", L"q", L"f"));
    EXPECT_EQ(takeHandleText(KIVO_IURI_toString(withPort.get())), L"x://u@h:80/?q#f");
}

TEST(URIExports, ComposeNothingWithoutSchemeOrPathAndNoLastError) {
    // Scheme and path are required. Leaving one out gives null but does not count as a parse
    // failure, so no error is recorded.
    EXPECT_EQ(KIVO_IURI_CreateUri4(nullptr, L"/", nullptr, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_TRUE(hasNoLastError());
    EXPECT_EQ(KIVO_IURI_CreateUri4(L"x", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_TRUE(hasNoLastError());
}

TEST(URIExports, ReportAnInvalidPortAsTheLastError) {
    // The port holds the letter o, not a zero.
    EXPECT_EQ(parse(L"x://h:8o/"), nullptr);
    EXPECT_EQ(takeText(KIVO_GetLastErrorType()), L"Parse error");
    EXPECT_EQ(takeText(KIVO_GetLastErrorMessage()), L"Error parsing integer.");
    // 70000 does not fit the 16 bits of a port, whose greatest value is 65535.
    EXPECT_EQ(parse(L"x://h:70000/"), nullptr);
    EXPECT_EQ(takeText(KIVO_GetLastErrorType()), L"Parse error");
    // An empty port text is parsed and fails, whereas a null port, as in ComposeFromParts, means
    // that there is none.
    EXPECT_EQ(KIVO_IURI_CreateUri4(L"x", L"/", L"h", L"", nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(takeText(KIVO_GetLastErrorType()), L"Parse error");

    Handle fine(parse(L"x://h:80/"));
    EXPECT_NE(fine.get(), nullptr);
    EXPECT_TRUE(hasNoLastError());
}

TEST(URIExports, FailQuietlyForNullAndForeignHandles) {
    KIVO_HANDLE none = nullptr;
    EXPECT_EQ(KIVO_IURI_getPath(none), nullptr);
    EXPECT_EQ(KIVO_IURI_toString(none), nullptr);
    // A null handle gives null here, unlike a valid URI without a folder, which gives a handle
    // holding no object.
    EXPECT_EQ(KIVO_IURI_getFolderURI(none), nullptr);
    EXPECT_EQ(KIVO_IURI_isEmpty(none), 0);
    EXPECT_EQ(KIVO_IURI_CreateUri3(none, none), nullptr);
    KIVO_IURI_makeAbsolute(none, none);
    KIVO_IURI_makeRelative(none, none);
    EXPECT_TRUE(hasNoLastError());

    // These handles are valid but hold a memory block and a text. The URI exports must notice the
    // wrong kind of object and answer as they do for null.
    Handle block(KIVO_MemoryBlock_create());
    EXPECT_EQ(KIVO_IURI_getPath(block.get()), nullptr);
    EXPECT_EQ(KIVO_IURI_hasScheme(block.get()), 0);
    // The inner Handle is a temporary that lives to the end of the statement, so the URI is still
    // held while its scheme is read.
    Handle text(KIVO_IURI_getScheme(Handle(parse(L"x:a")).get()));
    EXPECT_EQ(KIVO_IURI_isRelative(text.get()), 0);
    EXPECT_TRUE(hasNoLastError());

    Handle uri(parse(L"x:a"));
    EXPECT_EQ(KIVO_IURI_hasScheme2(uri.get(), nullptr), 0);
    EXPECT_EQ(KIVO_IURI_hasFileExtension2(uri.get(), nullptr), 0);
    EXPECT_TRUE(hasNoLastError());
}

TEST(URIExports, ResolveIntoANewURIAndInPlace) {
    // The base path is /b/c/d;p. Its last segment and query fall away, ".." removes c, and g is
    // appended: /b/g.
    Handle base(parse(L"x://a/b/c/d;p?q"));
    Handle reference(parse(L"../g"));
    Handle resolved(KIVO_IURI_CreateUri3(base.get(), reference.get()));
    EXPECT_EQ(takeHandleText(KIVO_IURI_toString(resolved.get())), L"x://a/b/g");
    EXPECT_EQ(takeHandleText(KIVO_IURI_toString(reference.get())), L"../g");
    EXPECT_EQ(takeHandleText(KIVO_IURI_toString(base.get())), L"x://a/b/c/d;p?q");

    // The reference comes first here and is overwritten; CreateUri3 above takes the base first and
    // leaves both unchanged.
    KIVO_IURI_makeAbsolute(reference.get(), base.get());
    EXPECT_EQ(takeHandleText(KIVO_IURI_toString(reference.get())), L"x://a/b/g");
    EXPECT_EQ(takeHandleText(KIVO_IURI_toString(base.get())), L"x://a/b/c/d;p?q");
    EXPECT_TRUE(hasNoLastError());
}

// A base with a host and no path: the reference's path is rooted below the
// host, never joined to its name, into a new URI and in place alike.
TEST(URIExports, ResolveBelowAHostWithoutAPath) {
    const struct {
        const wchar_t* base;
        const wchar_t* reference;
        const wchar_t* resolved;
    } cases[] = {
        {L"file://server", L"a", L"file://server/a"},
        {L"file://server", L"share/dir/b.txt", L"file://server/share/dir/b.txt"},
        {L"file://server", L"./a/../b", L"file://server/b"},
        {L"file://server", L"/a", L"file://server/a"},
        {L"http://example.com", L"index.html?x=1#top", L"http://example.com/index.html?x=1#top"},
        {L"http://example.com:8080", L"./", L"http://example.com:8080/"},
        {L"http://example.com", L"?x=1", L"http://example.com?x=1"},
        {L"shellid://desktop", L"child", L"shellid://desktop/child"},
        {L"shellid://desktop", L"#f", L"shellid://desktop#f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.reference << "' against " << c.base);
        Handle base(parse(c.base));
        Handle reference(parse(c.reference));
        Handle resolved(KIVO_IURI_CreateUri3(base.get(), reference.get()));
        EXPECT_EQ(takeHandleText(KIVO_IURI_toString(resolved.get())), c.resolved);
        KIVO_IURI_makeAbsolute(reference.get(), base.get());
        EXPECT_EQ(takeHandleText(KIVO_IURI_toString(reference.get())), c.resolved);
        // The text could look right while the stored path lacks its leading slash, so the path is
        // also compared with that of the expected text parsed afresh.
        Handle reparsed(parse(c.resolved));
        EXPECT_EQ(takeHandleText(KIVO_IURI_getPath(reference.get())), takeHandleText(KIVO_IURI_getPath(reparsed.get())));
        EXPECT_EQ(takeHandleText(KIVO_IURI_toString(base.get())), c.base);
        EXPECT_TRUE(hasNoLastError());
    }
}

// Made relative to a host without a path and resolved against it again, a
// URI below that host comes back as it was.
TEST(URIExports, RelativiseAndResolveAgainBelowAHostWithoutAPath) {
    const struct {
        const wchar_t* uri;
        const wchar_t* base;
    } cases[] = {
        {L"file://server/a", L"file://server"},
        {L"file://server/share/b.txt", L"file://server"},
        {L"http://example.com/", L"http://example.com"},
        {L"shellid://desktop/child/", L"shellid://desktop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.uri << " against " << c.base);
        Handle base(parse(c.base));
        Handle uri(parse(c.uri));
        // The relative form in between is not checked; what counts is that it resolves back to the
        // same text, trailing slash included.
        KIVO_IURI_makeRelative(uri.get(), base.get());
        KIVO_IURI_makeAbsolute(uri.get(), base.get());
        EXPECT_EQ(takeHandleText(KIVO_IURI_toString(uri.get())), c.uri);
    }
}

TEST(URIExports, RelativiseInPlace) {
    // The base ends in a slash, so its folder is /a/b/ itself: one ".." leads to /a/, and d/e.html
    // follows.
    Handle base(parse(L"x://h/a/b/"));
    Handle target(parse(L"x://h/a/d/e.html"));
    KIVO_IURI_makeRelative(target.get(), base.get());
    EXPECT_EQ(takeHandleText(KIVO_IURI_toString(target.get())), L"../d/e.html");
    EXPECT_EQ(KIVO_IURI_isRelative(target.get()), 1);
    EXPECT_EQ(takeHandleText(KIVO_IURI_toString(base.get())), L"x://h/a/b/");
}

TEST(URIExports, ClearTheLastErrorOfAnEarlierFailure) {
    // A colon with no digits after it is an invalid port too.
    EXPECT_EQ(parse(L"x://h:/"), nullptr);
    EXPECT_FALSE(hasNoLastError());
    Handle uri(parse(L"x://h/"));
    EXPECT_TRUE(hasNoLastError());
}
