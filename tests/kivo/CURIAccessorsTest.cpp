/*
 * Checks what a CURI answers about its text: folders and file names, extensions and schemes, query
 * parameters, escaped and plain forms, and copies. Most tests parse a literal through uri() and
 * compare texts passed through shown(), which writes a null string as <null> and so keeps it apart
 * from an empty one. The last tests collect the answers of one URI in a list, so that threads and
 * clones can be compared as a whole.
 */
#include "kivo/CURI.h"
#include "kivo/Cast.h"
#include "kivo/IEnum.h"
#include "kivo/IString.h"
#include "kivo/String.h"
#include "kivo/ICharEncoding.h"

#include "kivo/UriTestText.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using kivo::CURI;
using kivo::IURI;
using kivo::P;
using kivo::String;
using kivotest::shown;

namespace {

P<CURI> uri(const wchar_t* text) {
    return CURI::create(String(text));
}

// Gives a null URI a text of its own, so a missing result shows up as a plain mismatch and not as
// a null dereference.
std::wstring textOf(const P<IURI>& u) {
    return u ? shown(u->toString()) : std::wstring(L"<no URI>");
}

TEST(CURIParentFolderURI, KeepsSchemeAuthorityQueryAndFragment) {
    P<CURI> file = uri(L"x://u@h:1/a/b.txt?q=1#f");
    EXPECT_FALSE(file->isFolder());
    // Only the path is cut back, from /a/b.txt to /a/; user, host, port, query and fragment stay.
    EXPECT_EQ(textOf(file->getParentFolderURI()), L"x://u@h:1/a/?q=1#f");
    EXPECT_EQ(textOf(file->getFolderURI()), L"x://u@h:1/a/?q=1#f");
}

TEST(CURIParentFolderURI, IsComposedAgainFromTheUnescapedParentFolder) {
    // The dot segments go first: /a%20b/../c/d.txt becomes /c/d.txt, whose folder is /c/.
    P<CURI> file = uri(L"x://h/a%20b/../c/d.txt");
    P<IURI> parent = file->getParentFolderURI();
    EXPECT_EQ(textOf(parent), L"x://h/c/");
    EXPECT_EQ(shown(parent->getItemname()), L"c");
    // The unescaped folder is /a?b/, so its ? has to be escaped again. Left plain, it would end
    // the path at /a and start a query.
    EXPECT_EQ(textOf(uri(L"x://h/a%3Fb/c")->getParentFolderURI()), L"x://h/a%3Fb/");
}

TEST(CURIFolderURI, IsAnEqualCopyForAFolder) {
    P<CURI> folder = uri(L"x://h/a/");
    EXPECT_TRUE(folder->isFolder());
    P<IURI> copy = folder->getFolderURI();
    ASSERT_TRUE(copy);
    // The result is a new object even though the folder already is its own folder URI.
    EXPECT_NE(copy.get(), static_cast<IURI*>(folder.get()));
    EXPECT_EQ(textOf(copy), L"x://h/a/");
    // A folder's item name is its last segment without the slash, although it has no file name.
    EXPECT_EQ(shown(folder->getItemname()), L"a");
    EXPECT_FALSE(folder->hasFilename());
}

TEST(CURIRoot, IsItsOwnParentFolder) {
    P<CURI> root = uri(L"x://h/");
    EXPECT_TRUE(root->isRoot());
    EXPECT_TRUE(root->isRootFolder());
    EXPECT_TRUE(root->hasParentFolder());
    // The root answers itself as its parent, and hasParentFolder() stays true there, so a loop
    // that climbs from parent to parent has to stop at isRoot().
    EXPECT_EQ(shown(root->getParentFolderURI()->getPath()), L"/");
    // isRootFolder() also holds for a file directly inside the root, while isRoot() holds only for
    // the root path itself.
    EXPECT_TRUE(uri(L"x://h/a.txt")->isRootFolder());
    EXPECT_FALSE(uri(L"x://h/a.txt")->isRoot());
}

TEST(CURIFolderURI, IsNullWithoutAParentFolder) {
    P<CURI> name = uri(L"b.txt");
    EXPECT_FALSE(name->hasParentFolder());
    EXPECT_FALSE(name->getFolderURI());
    EXPECT_FALSE(name->getParentFolderURI());
    // A host with no path at all is not a root: it is neither a folder nor a file and has no
    // folder to answer.
    P<CURI> noPath = uri(L"x://h");
    EXPECT_FALSE(noPath->isFolder());
    EXPECT_FALSE(noPath->isRoot());
    EXPECT_FALSE(noPath->hasFilename());
    EXPECT_FALSE(noPath->getFolderURI());
}

TEST(CURIFileExtension, ComparesWithoutRegardToCase) {
    P<CURI> upper = uri(L"a.TXT");
    EXPECT_TRUE(upper->hasFileExtension(String(L".txt")));
    EXPECT_TRUE(upper->hasFileExtension(String(L".TXT")));
    // The dot belongs to the extension, so txt does not match .TXT. An empty string matches only a
    // URI that has no extension.
    EXPECT_FALSE(upper->hasFileExtension(String(L"txt")));
    EXPECT_FALSE(upper->hasFileExtension(String(L"")));
    EXPECT_TRUE(uri(L"x:///\u00C9.\u00C4")->hasFileExtension(String(L".\u00E4")));
    P<CURI> bare = uri(L"a");
    EXPECT_TRUE(bare->hasFileExtension(String(L"")));
    EXPECT_FALSE(bare->hasFileExtension(String(L".txt")));
    EXPECT_FALSE(bare->hasFileExtension());
}

TEST(CURIScheme, ComparesWithoutRegardToCaseAndKeepsItsOwn) {
    P<CURI> upper = uri(L"FILE:///x");
    EXPECT_TRUE(upper->hasScheme(String(L"file")));
    EXPECT_TRUE(upper->hasScheme(String::fromLatin1("File")));
    EXPECT_FALSE(upper->hasScheme(String(L"fil")));
    EXPECT_EQ(shown(upper->getScheme()), L"FILE");
    // A missing scheme is not the same as an empty one.
    EXPECT_FALSE(uri(L"/x")->hasScheme(String(L"")));
}

TEST(CURIIsEmpty, AsksForEveryComponentButTheAuthority) {
    EXPECT_TRUE(CURI::create()->isEmpty());
    EXPECT_TRUE(uri(L"")->isEmpty());
    EXPECT_FALSE(uri(L"x:")->isEmpty());
    EXPECT_FALSE(uri(L"#f")->isEmpty());
    // A lone ? is a query that is present but empty, which is enough to make the URI non-empty.
    EXPECT_FALSE(uri(L"?")->isEmpty());
    EXPECT_FALSE(uri(L"//h")->isEmpty());
    EXPECT_FALSE(uri(L"a")->isEmpty());
}

std::vector<std::wstring> names(const P<CURI>& u) {
    std::vector<std::wstring> result;
    P<kivo::IEnum> all = u->getQueryParameterNames();
    while (all->hasMore())
        result.push_back(shown(String(kivo::cast<kivo::IString>(all->next().get()))));
    return result;
}

TEST(CURIQueryParameters, NameThePairsInOrder) {
    P<CURI> query = uri(L"x://h/?a=1&B=2&c&&d=");
    // The empty piece between the two & counts as a parameter with an empty name, so five names
    // come back in the order and case of the text.
    EXPECT_EQ(names(query), (std::vector<std::wstring>{L"a", L"B", L"c", L"", L"d"}));
    // The lookup ignores case, so b finds B. Below, c has no = and reads as null just like the
    // absent x, while d= gives an empty value.
    EXPECT_EQ(shown(query->getQueryParameter(String(L"b"))), L"2");
    EXPECT_EQ(shown(query->getQueryParameter(String(L"c"))), L"<null>");
    EXPECT_EQ(shown(query->getQueryParameter(String(L"d"))), L"");
    EXPECT_EQ(shown(query->getQueryParameter(String(L"x"))), L"<null>");
    EXPECT_EQ(shown(query->getQueryParameter(String(L"a="))), L"<null>");
    EXPECT_TRUE(names(uri(L"x://h/")).empty());
}

TEST(CURIQueryParameters, AreDecodedExactlyOnce) {
    P<CURI> query = uri(L"x://h/?v=%2541");
    // %2541 decodes to %41. Decoding the result again would give A, so the parameter has to come
    // from the escaped query and not from this text.
    EXPECT_EQ(shown(query->getQuery()), L"v=%41");
    EXPECT_EQ(shown(query->getQueryParameter(String(L"v"))), L"%41");
}

TEST(CURIQueryParameters, AreSplitBeforeDecoding) {
    // The query is split at the plain & and = first, and only then are %26 and %3D decoded. So the
    // value of a is x&b=y, no parameter b arises, and the second name ends in a = of its own.
    P<CURI> query = uri(L"x://h/?a=x%26b%3Dy&k%20n%3D=v%20w");
    EXPECT_EQ(names(query), (std::vector<std::wstring>{L"a", L"k n="}));
    EXPECT_EQ(shown(query->getQueryParameter(String(L"a"))), L"x&b=y");
    EXPECT_EQ(shown(query->getQueryParameter(String(L"b"))), L"<null>");
    EXPECT_EQ(shown(query->getQueryParameter(String(L"K N="))), L"v w");
}

TEST(CURIQueryParameters, NamesAreIndependentCopies) {
    // The test's only handle on this URI is a temporary that ends with the statement, so the names
    // must be readable without the caller keeping the URI.
    P<kivo::IEnum> all = uri(L"x://h/?n=1")->getQueryParameterNames();
    kivo::PC<kivo::IBase> name = all->next();
    String text(kivo::cast<kivo::IString>(name.get()));
    EXPECT_EQ(shown(text), L"n");
    EXPECT_TRUE(text->isTerminated());
}

TEST(CURIText, ShowsNonASCIICharactersExceptInTheASCIIForm) {
    P<CURI> parsed = uri(L"file:///a%20b/\u00E9");
    EXPECT_EQ(shown(parsed->toString()), L"file:///a%20b/\u00E9");
    EXPECT_EQ(shown(parsed->toASCIIString()), L"file:///a%20b/%C3%A9");
    EXPECT_EQ(shown(parsed->getPath()), L"/a b/\u00E9");
    String utf8 = parsed->toUTF8String();
    EXPECT_TRUE(utf8->hasEncoding(kivo::ICharEncoding::kUTF8Id));
    EXPECT_EQ(std::string(static_cast<const char*>(utf8->getData()), utf8->getByteLength()),
              "file:///a%20b/\xC3\xA9");
}

TEST(CURIClone, IsAnIndependentCopy) {
    P<CURI> original = uri(L"x://u@h:9/a/b.c?q#f");
    P<IURI> copy = original->clone();
    // Changes the original after cloning; the copy must still show its old query.
    original->setQuery(String(L"changed"));
    EXPECT_EQ(textOf(copy), L"x://u@h:9/a/b.c?q#f");
    EXPECT_EQ(copy->getPortNumber(), 9);
    EXPECT_EQ(shown(copy->getFileExtension()), L".c");
}

// Answers its own path, as another implementation of the interface might.
class COtherPathURI : public CURI {
public:
    explicit COtherPathURI(const String& text) : CURI(text) {}
    String getPath() const override { return String(L"/elsewhere"); }
};

TEST(CURICopy, TakesOverWhatTheSourceAnswers) {
    P<COtherPathURI> source = kivo::make<COtherPathURI>(String(L"x://h/a"));
    P<CURI> copy = CURI::create(static_cast<const IURI*>(source.get()));
    // The path comes from the source's override, yet the escaped path is still the parsed /a. The
    // copy therefore asks the source for each of them and does not derive one from the other.
    EXPECT_EQ(shown(copy->getPath()), L"/elsewhere");
    EXPECT_EQ(shown(copy->getEscapedPath()), L"/a");
    CURI held;
    held.assign(static_cast<const IURI*>(source.get()));
    EXPECT_EQ(shown(held.getPath()), L"/elsewhere");
}

} // namespace

namespace {

// Every text the URI answers, in accessor order.
std::vector<std::wstring> answers(const IURI& u) {
    // Other tests pick entries by index, 9 for the path and 16 for the escaped file extension, so
    // an accessor inserted before them shifts those numbers.
    return {shown(u.getScheme()), shown(u.getSchemeSpecificPart()),
            shown(u.getEscapedSchemeSpecificPart()), shown(u.getAuthority()),
            shown(u.getEscapedAuthority()), shown(u.getUserInfo()), shown(u.getEscapedUserInfo()),
            shown(u.getHost()), shown(u.getPort()), shown(u.getPath()), shown(u.getEscapedPath()),
            shown(u.getFilename()), shown(u.getEscapedFilename()), shown(u.getItemname()),
            shown(u.getEscapedItemname()), shown(u.getFileExtension()),
            shown(u.getEscapedFileExtension()), shown(u.getParentFolder()),
            shown(u.getEscapedParentFolder()), shown(u.getQuery()), shown(u.getEscapedQuery()),
            shown(u.getFragment()), shown(u.getEscapedFragment()), shown(u.toString())};
}

// Fills every component and mixes in escapes and a dot segment: /a%20b/../c.d.e reads as the path
// /c.d.e with the extension .e.
const wchar_t* const kFullText = L"x://u%20v@h:8/a%20b/../c.d.e?q=%C3%A9&r#f%2F";

TEST(CURIAccessors, AnswerTheSameOnEveryThreadAtOnce) {
    std::vector<std::wstring> expected = answers(*uri(kFullText));
    for (int round = 0; round < 20; ++round) {
        // Each round parses a new URI, so the six readers are the first to call its accessors and
        // do so side by side.
        P<CURI> shared = uri(kFullText);
        // Sized before the threads start, because each reader writes to its own element by
        // reference and a growing vector would move the elements.
        std::vector<std::vector<std::wstring>> seen(6);
        std::vector<std::thread> readers;
        for (auto& answer : seen)
            readers.emplace_back([&shared, &answer] { answer = answers(*shared); });
        for (std::thread& reader : readers)
            reader.join();
        for (const auto& answer : seen)
            EXPECT_EQ(answer, expected);
    }
}

TEST(CURIClone, OfAnUnreadURIAnswersLikeTheOriginal) {
    P<CURI> original = uri(kFullText);
    // Cloned before any accessor has run on the original, and the clone is asked first, so it
    // cannot lean on answers worked out earlier.
    P<IURI> copy = original->clone();
    std::vector<std::wstring> fromCopy = answers(*copy);
    EXPECT_EQ(fromCopy, answers(*original));
    EXPECT_EQ(fromCopy[9], L"/c.d.e");
    EXPECT_EQ(fromCopy[16], L".e");
}

TEST(CURIClone, OfAChangedURIAnswersLikeTheOriginal) {
    P<CURI> original = uri(kFullText);
    // The clone has to carry the new query and the text that goes with it, not the text that was
    // parsed.
    original->setQuery(String(L"n=1"));
    EXPECT_EQ(answers(*original->clone()), answers(*original));
}

} // namespace
