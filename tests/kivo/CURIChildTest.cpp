// CURI::createChild composes an item's URI inside a folder without resolving;
// it must answer exactly as the resolved relative URI of the same name does,
// for every kind of folder and every kind of character in the name.
#include "kivo/CURI.h"
#include "kivo/IPathes.h"
#include "kivo/IURI.h"
#include "kivo/P.h"
#include "kivo/String.h"

#include "kivo/CTestURI.h"
#include "kivo/UriAnswers.h"
#include "kivo/UriTestText.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

using kivo::CURI;
using kivo::IURI;
using kivo::P;
using kivo::String;
using kivotest::everyAnswer;
using kivotest::shown;

namespace {

// Passes the size along, so the conversion does not depend on finding a terminator.
String wide(const std::wstring& text) {
    return String::fromWChar(text.data(), static_cast<int>(text.size()));
}

// The general way: the name as a relative path, resolved against the folder.
P<CURI> resolvedChild(const CURI& folder, const std::wstring& name, bool asFolder) {
    // The null scheme leaves the URI relative, and the added slash makes the name a folder.
    // makeAbsolute() then resolves it in place against the folder.
    P<CURI> child = CURI::createFromParts(nullptr, wide(asFolder ? name + L"/" : name));
    child->makeAbsolute(&folder);
    return child;
}

// The short way takes the bare name with its length; asFolder takes the place of the trailing
// slash that resolvedChild() adds.
P<CURI> composedChild(const CURI& folder, const std::wstring& name, bool asFolder) {
    return CURI::createChild(folder, name.data(), static_cast<int>(name.size()), asFolder);
}

// make builds a new URI on every call, so the checks on one name cannot leave state behind for the
// next.
struct Folder {
    const wchar_t* label;
    std::function<P<CURI>()> make;
};

P<CURI> parsed(const wchar_t* text) {
    return CURI::create(String(text));
}

// Copies the converted URI through the IURI interface, which yields the CURI that createChild()
// takes as its folder.
P<CURI> fromNativePath(const wchar_t* path) {
    return CURI::create(static_cast<const IURI*>(kivo::nativePathToUri(String(path)).get()));
}

// Used twice in one folder, this gives a path of more than 600 characters.
const std::wstring kLongSegment(300, L'l');

// Folders parsed from text, converted from native paths, composed from
// parts and copied field by field from another class of URI.
const std::vector<Folder>& folders() {
    // The list goes beyond proper folders: a path without its slash, an opaque URI, a host without
    // a path and an empty text serve as bases too, and both ways have to agree on them as well.
    static const std::vector<Folder> all = {
        {L"drive root", [] { return parsed(L"file:///C:/"); }},
        {L"nested folder", [] { return parsed(L"file:///C:/dir/sub/"); }},
        {L"folder without its slash", [] { return parsed(L"file:///C:/dir/sub"); }},
        {L"UNC folder", [] { return parsed(L"file://server/share/dir/"); }},
        {L"escaped folder name", [] { return parsed(L"file:///C:/a%20b/c%23d%25/e%3Ff/"); }},
        {L"non-ASCII folder name", [] { return parsed(L"file:///C:/Caf%C3%A9/\U0001F600/\u65E5/"); }},
        {L"dot segments", [] { return parsed(L"file:///C:/a/../b/./c/"); }},
        {L"dot segment last", [] { return parsed(L"file:///C:/a/b/.."); }},
        {L"dot-like names", [] { return parsed(L"file:///C:/.../.a/a./"); }},
        {L"user, host and port", [] { return parsed(L"file://ann%20b@host:8080/x/"); }},
        {L"bracketed host", [] { return parsed(L"file://[::1]:21/x/"); }},
        {L"query and fragment", [] { return parsed(L"file:///C:/dir/?q=1#frag"); }},
        {L"root path alone", [] { return parsed(L"file:///"); }},
        {L"scheme alone", [] { return parsed(L"file:"); }},
        {L"host without path", [] { return parsed(L"file://server"); }},
        {L"opaque", [] { return parsed(L"mailto:ann@example.com"); }},
        {L"relative folder", [] { return parsed(L"dir/sub/"); }},
        {L"absolute path without scheme", [] { return parsed(L"/abs/"); }},
        {L"authority without scheme", [] { return parsed(L"//host/only/"); }},
        {L"empty", [] { return parsed(L""); }},
        {L"long path", [] { return CURI::create(wide(L"file:///C:/" + kLongSegment + L"/" + kLongSegment + L"/")); }},
        {L"native drive root", [] { return fromNativePath(L"C:\\"); }},
        {L"native folder", [] { return fromNativePath(L"C:\\a b\\c#d\\"); }},
        {L"native UNC folder", [] { return fromNativePath(L"\\\\server\\share\\dir\\"); }},
        {L"native long-path form", [] { return fromNativePath(L"\\\\?\\C:\\long\\"); }},
        {L"native long UNC form", [] { return fromNativePath(L"\\\\?\\UNC\\server\\share\\"); }},
        {L"native server alone", [] { return fromNativePath(L"\\\\server"); }},
        {L"composed from parts", [] {
             // The arguments are scheme, path, host, port, user info, query and fragment, all as
             // unescaped text, so the % is a plain character. The empty host is present, while the
             // null parts are absent.
             return CURI::createFromParts(String(L"file"), String(L"/C:/a b/%/"), String(L""), String(nullptr),
                                          String(nullptr), String(nullptr), String(nullptr));
         }},
        {L"composed with user and port", [] {
             // The path has no leading slash although a host is given, so composing has to put one
             // between them.
             return CURI::createFromParts(String(L"x"), String(L"d/e/"), String(L"h"), String(L"81"),
                                          String(L"u v"), String(L"q"), String(L"f"));
         }},
        {L"copied from another class", [] {
             P<kivotest::CTestURI> other = kivo::make<kivotest::CTestURI>(String(L"file:///C:/dir/sub/"));
             return CURI::create(static_cast<const IURI*>(other.get()));
         }},
    };
    return all;
}

// Every class of character a name can hold, and the names that resolving
// treats apart (empty, dot segments, leading "/").
const std::vector<std::wstring>& names() {
    // Names are plain text and not escapes: the % of %41 has to be written as %25, and %2E%2E must
    // not turn into a dot segment. The last rows hold slashes and dot segments that resolving acts
    // on, such as a/../b, which shrinks to b.
    static const std::vector<std::wstring> all = {
        L"a.txt", L"a b#.txt", L"100%", L"%41", L"%2E%2E", L"?q", L"#", L"semi;colon", L"x:y", L"at@host",
        L"&=+$,", L"!~*'()-_.", L"[]{}^`|<>\"", L"back\\slash", L"tab\tand\x01\x7F", L"caf\u00E9",
        L"\u65E5\u672C\u8A9E.txt", L"\U0001F600.png", L"lone\xD800", L"\xDC00lone", L"\xFFFF",
        L"...", L".hidden", L"a.b.c", L"name.", L"noext", std::wstring(255, L'n') + L".ext",
        L".", L"..", L"", L"/abs", L"a/b", L"a/../b", L"./x", L"x/.", L"//server",
    };
    return all;
}

// Builds the child both ways, first as a file and then as a folder, and compares all answers. It
// then repeats the comparison on clones, on copies with a new query, and on the children made
// relative to the folder again.
void expectAgreement(const Folder& folder, const std::wstring& name) {
    P<CURI> base = folder.make();
    for (bool asFolder : {false, true}) {
        SCOPED_TRACE(testing::Message() << shown(base->toString()) << " + '" << shown(wide(name))
                                        << (asFolder ? "/'" : "'"));
        P<CURI> expected = resolvedChild(*base, name, asFolder);
        P<CURI> composed = composedChild(*base, name, asFolder);
        // A mismatch leaves this function, which skips the remaining checks for the name, but the
        // caller's loops go on with the next one.
        ASSERT_EQ(everyAnswer(*expected), everyAnswer(*composed));

        // What is done with a child afterwards sees the same state.
        EXPECT_EQ(everyAnswer(*expected->clone()), everyAnswer(*composed->clone()));
        // The query is set on copies, because the children themselves are still needed unchanged
        // for makeRelative().
        P<CURI> expectedCopy = CURI::create(*expected);
        P<CURI> composedCopy = CURI::create(*composed);
        expectedCopy->setQuery(String(L"k=v w"));
        composedCopy->setQuery(String(L"k=v w"));
        EXPECT_EQ(everyAnswer(*expectedCopy), everyAnswer(*composedCopy));
        // Comes last because it changes both children in place.
        expected->makeRelative(base);
        composed->makeRelative(base);
        EXPECT_EQ(everyAnswer(*expected), everyAnswer(*composed));
    }
}

TEST(CURICreateChild, AnswersAsTheResolvedNameForEveryKindOfFolderAndName) {
    for (const Folder& folder : folders()) {
        SCOPED_TRACE(folder.label);
        for (const std::wstring& name : names())
            expectAgreement(folder, name);
    }
}

// Names of 1 to 12 units drawn from ASCII, Latin-1, other planes' pairs,
// lone surrogates, dots and slashes.
std::vector<std::wstring> randomNames(int count) {
    // The fixed seed gives the same names on every run. Taking remainders of the engine's output
    // keeps them equal across standard libraries, which a distribution class would not guarantee.
    // An added or reordered draw changes the names that follow.
    std::mt19937 random(20570);
    // Dots, slashes and percent signs are repeated so that dot segments, empty segments and text
    // resembling an escape come up often.
    const std::wstring pool = L"....//%%%##??  ab09;:@&=+$,!~*'()-_[]{}<>\\|^`\"\x01\x7F\u00E9\u00FF\u0100\u65E5\uFFFD";
    std::vector<std::wstring> made;
    for (int i = 0; i < count; ++i) {
        std::wstring name;
        int length = 1 + static_cast<int>(random() % 12);
        // Counts units, not characters: the pair in case 0 adds two at once, so a name that is one
        // unit short ends one over its drawn length.
        while (static_cast<int>(name.size()) < length) {
            switch (random() % 8) {
            case 0:
                name += L"\xD83D\xDE00";
                break;
            case 1:
                // Yields 0xD800 to 0xDFFF, a high or a low surrogate. Two in a row may still
                // happen to form a valid pair.
                name += static_cast<wchar_t>(0xD800 + random() % 0x800);
                break;
            case 2:
                // Yields 0x20 to 0x7E, the printable ASCII characters.
                name += static_cast<wchar_t>(0x20 + random() % 0x5F);
                break;
            // Cases 3 to 7 end up here, so five draws in eight come from the pool.
            default:
                name += pool[random() % pool.size()];
            }
        }
        made.push_back(name);
    }
    return made;
}

TEST(CURICreateChild, AnswersAsTheResolvedNameForRandomNames) {
    // Drawn once and used for every folder, so a failing name can be compared from one folder to
    // the next.
    const std::vector<std::wstring> random = randomNames(150);
    for (const Folder& folder : folders()) {
        SCOPED_TRACE(folder.label);
        for (const std::wstring& name : random)
            expectAgreement(folder, name);
    }
}

TEST(CURICreateChild, ReadsANameUpToItsZeroWhenNoLengthIsGiven) {
    P<CURI> folder = parsed(L"file:///C:/dir/");
    EXPECT_EQ(L"file:///C:/dir/a%20b/", shown(CURI::createChild(*folder, L"a b", -1, true)->toString()));
    // A given length counts, not the terminator: 1 takes only the a of "a b". No slash follows,
    // because this child is not a folder.
    EXPECT_EQ(L"file:///C:/dir/a", shown(CURI::createChild(*folder, L"a b", 1, false)->toString()));
}

} // namespace
