// The file-types manager against Wine's shell, with extension keys of the
// test's own under HKEY_CLASSES_ROOT. Wine has no perceived types, so the
// categories are shown with a stand-in for AssocGetPerceivedType.
#include "kivo/win32/CFileTypesManager.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/Cast.h"
#include "kivo/CURI.h"
#include "kivo/IEnum.h"
#include "kivo/IFileTypeVisitor.h"
#include "kivo/IIconFactory.h"
#include "kivo/IURI.h"
#include "kivo/IWin32FileType.h"
#include "kivo/NextString.h"
#include "kivo/TestText.h"
#include "kivo/win32/CFileType.h"
#include "kivo/win32/PerceivedTypeFunction.h"
#include "kivo/win32/ScratchFileTypes.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cwctype>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace kivo;
using kivo::test::ScratchFileTypes;
using kivo::test::wideText;

namespace {

// Path in quotes, then a comma and the index. The type's icon URI has neither quotes nor
// backslashes: winresicon:/C:/windows/system32/shell32.dll,-3.
const wchar_t kShell32Icon[] = L"\"C:\\windows\\system32\\shell32.dll\",-3";
const wchar_t kNotepad[] = L"\"C:\\windows\\notepad.exe\" \"%1\"";

std::wstring upper(std::wstring text) {
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towupper(c));
    return text;
}

// Fetches an enumerator per call, since the loop uses it up. A folder's type yields one empty text
// here, not an empty list.
std::vector<std::wstring> extensionsOf(IFileType& type) {
    std::vector<std::wstring> texts;
    P<IEnum> extensions = type.getExtensions();
    while (extensions->hasMore())
        texts.push_back(wideText(nextString(extensions)));
    return texts;
}

std::wstring iconOf(IFileType& type) {
    P<IURI> icon = type.getIconURI();
    return icon ? wideText(icon->toString()) : L"(none)";
}

// Asked of the icon factory, not written out, so the tests fix which stock index a type gets and
// not how its URI is spelled.
std::wstring stockIcon(int index) {
    return wideText(getGlobalInstance<IIconFactory>()->getStockIconURI(index)->toString());
}

// The shell's record for a name, as the manager asks for it.
SHFILEINFOW shellRecord(const std::wstring& name, DWORD attributes) {
    SHFILEINFOW info = {};
    // With SHGFI_USEFILEATTRIBUTES the shell goes by the name and the given attributes and does
    // not look at the disk, so paths such as C:\Tools\App.exe need not exist.
    SHGetFileInfoW(name.c_str(), attributes, &info, sizeof(info),
                   SHGFI_SYSICONINDEX | SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES | SHGFI_SMALLICON);
    return info;
}

// The extension keys of HKEY_CLASSES_ROOT in the registry's order.
std::vector<std::wstring> registeredExtensions() {
    std::vector<std::wstring> names;
    for (DWORD index = 0;; ++index) {
        wchar_t name[513] = {};
        // The length goes in as the buffer's size and comes out as the name's, so it has to be set
        // anew for each key.
        DWORD length = 512;
        if (RegEnumKeyExW(HKEY_CLASSES_ROOT, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        // Names of one character, such as "*", are passed over. The first longer name without a
        // dot ends the list, which relies on the keys coming sorted, with the dotted names
        // together.
        if (length > 1 && name[0] != L'.')
            break;
        if (length > 1)
            names.push_back(name);
    }
    return names;
}

// A stand-in for AssocGetPerceivedType: the perceived types of a table,
// E_FAIL for every other extension.
struct PerceivedTypes {
    // Remembers the function in force before replacing it; the destructor puts it back, so the
    // object has to outlive the enumerations it is meant for. The table is filled and the count
    // zeroed before the swap, so no call through the new pointer meets the entries of an earlier
    // test.
    explicit PerceivedTypes(const std::map<std::wstring, int>& types) : previous(win32::perceivedTypeFunction()) {
        table() = types;
        calls() = 0;
        win32::perceivedTypeFunction() = &answer;
    }
    ~PerceivedTypes() { win32::perceivedTypeFunction() = previous; }

    // Static because answer() is called through a plain function pointer and has no object to look
    // in. Two objects alive at once would therefore share one table and one count.
    static std::map<std::wstring, int>& table() {
        static std::map<std::wstring, int> types;
        return types;
    }
    static std::atomic<int>& calls() {
        static std::atomic<int> count{0};
        return count;
    }
    static HRESULT WINAPI answer(LPCWSTR extension, PERCEIVED* type, PERCEIVEDFLAG* flags, LPWSTR* text) {
        // Counts each question, whether the table knows the extension or not. A full scan thus
        // adds exactly one per registered extension, which is how the tests tell a scan from a
        // replay.
        ++calls();
        if (text)
            *text = nullptr;
        // The lookup is by exact spelling: an extension has to arrive as it was put in the table,
        // or it gets E_FAIL.
        auto entry = table().find(extension);
        if (entry == table().end())
            return E_FAIL;
        *type = static_cast<PERCEIVED>(entry->second);
        *flags = 0;
        return S_OK;
    }

    win32::PerceivedTypeFunction previous;
};

// Records each visit; answers false at the visit numbered stopAt (from 1).
class RecordingVisitor : public IFileTypeVisitor {
public:
    // With stopAt left at 0 no visit is refused, because the count compared with it is at least 1.
    explicit RecordingVisitor(size_t stopAt = 0, std::function<void(IFileType*)> during = nullptr)
        : m_stopAt(stopAt), m_during(std::move(during)) {}

    bool visitFileType(IFileType* type, void* context) override {
        contexts.push_back(context);
        // Recorded before the callback runs, so the visit in progress already counts. Holding the
        // types also lets tests compare them by pointer after the enumeration is over.
        visited.push_back(type);
        if (m_during)
            m_during(type);
        // Compared after the push: with stopAt 3 the first two visits answer true and the third
        // false.
        return visited.size() != m_stopAt;
    }

    std::vector<std::wstring> names() const {
        std::vector<std::wstring> texts;
        for (const P<IFileType>& type : visited)
            texts.push_back(wideText(type->getDisplayName()));
        return texts;
    }
    // The first extension of each visited type that is no category.
    std::vector<std::wstring> extensionTypes() const {
        std::vector<std::wstring> texts;
        for (const P<IFileType>& type : visited) {
            if (!cast<IWin32FileType>(type.get())->isCategory())
                texts.push_back(extensionsOf(*type).at(0));
        }
        return texts;
    }

    std::vector<P<IFileType>> visited;
    std::vector<void*> contexts;

private:
    size_t m_stopAt;
    std::function<void(IFileType*)> m_during;
};

// Each test gets a manager of its own, so nothing cached or listed by one test reaches another.
// The scratch types are declared first and so are made before the manager and destroyed after it.
class CFileTypesManagerTest : public ::testing::Test {
protected:
    P<IFileType> fromExtension(const std::wstring& extension) {
        return manager->getFileTypeFromExtension(String::fromWChar(extension.c_str()));
    }
    P<IFileType> fromURI(const std::wstring& uri) {
        return manager->getFileTypeFromURI(CURI::create(String::fromWChar(uri.c_str())).get());
    }
    // The reference is good only while the caller's pointer keeps the type alive.
    IWin32FileType& win32Of(const P<IFileType>& type) { return *cast<IWin32FileType>(type.get()); }

    ScratchFileTypes types;
    P<win32::CFileTypesManager> manager = make<win32::CFileTypesManager>();
};

// ---- by extension

TEST_F(CFileTypesManagerTest, SpellingsOfOneExtensionShareTheTypeOfTheFirst) {
    const std::wstring extension = ScratchFileTypes::extension(L"t");
    types.add(extension, L"Kivo Test Document", kShell32Icon, kNotepad);

    // The upper-case spelling asks first, so the shared type lists that one. The lower-case lookup
    // after it finds the same object and adds no second extension.
    P<IFileType> first = fromExtension(upper(extension));
    ASSERT_TRUE(first);
    EXPECT_EQ(fromExtension(extension).get(), first.get());
    EXPECT_EQ(fromExtension(upper(extension)).get(), first.get());
    EXPECT_EQ(extensionsOf(*first), std::vector<std::wstring>{upper(extension)});
    EXPECT_EQ(wideText(first->getDisplayName()), L"Kivo Test Document");
    EXPECT_EQ(iconOf(*first), L"winresicon:/C:/windows/system32/shell32.dll,-3");
    ASSERT_TRUE(first->getAssociatedApplicationURI());
    EXPECT_EQ(wideText(first->getAssociatedApplicationURI()->toString()), L"file:///C:/windows/notepad.exe");
    EXPECT_FALSE(first->getAssociatedApplicationName()->isEmpty());
    EXPECT_FALSE(win32Of(first).isCategory());
}

TEST_F(CFileTypesManagerTest, TheIconIsTheDefaultIconOrAStockIcon) {
    struct Row {
        const wchar_t* tag;
        const wchar_t* defaultIcon;
        std::wstring icon;
    };
    // Quotes and apostrophes are both stripped. Only the paths with a drive get a slash in front:
    // shell32.dll,-5 stays relative as winresicon:shell32.dll,-5.
    const Row rows[] = {
        {L"quoted", kShell32Icon, L"winresicon:/C:/windows/system32/shell32.dll,-3"},
        {L"apostrophes", L"'C:\\windows\\system32\\shell32.dll',-4", L"winresicon:/C:/windows/system32/shell32.dll,-4"},
        {L"relative", L"shell32.dll,-5", L"winresicon:shell32.dll,-5"},
        // Wine's shell gives such types the icon index 0: the generic stock icon stands in.
        {L"none", L"", stockIcon(1)},
    };
    for (const Row& row : rows) {
        const std::wstring extension = ScratchFileTypes::extension(row.tag);
        types.add(extension, L"Kivo Icon Document", row.defaultIcon);
        P<IFileType> type = fromExtension(extension);
        ASSERT_TRUE(type) << row.tag;
        EXPECT_EQ(iconOf(*type), row.icon) << row.tag;
        // No command was given for these types, so the application URI is null; the name is still
        // a string, only empty.
        EXPECT_FALSE(type->getAssociatedApplicationURI()) << row.tag;
        EXPECT_TRUE(type->getAssociatedApplicationName()->isEmpty()) << row.tag;
    }
}

TEST_F(CFileTypesManagerTest, ProgramsHaveTheStockProgramIcon) {
    P<IFileType> programs = fromExtension(L".EXE");
    ASSERT_TRUE(programs);
    // Asked for by extension, programs get stock icon 2. Asked for by URI, each program has a type
    // of its own with the shell's icon index.
    EXPECT_EQ(iconOf(*programs), stockIcon(2));
    EXPECT_EQ(fromExtension(L".exe").get(), programs.get());
    EXPECT_EQ(extensionsOf(*programs), std::vector<std::wstring>{L".EXE"});
}

TEST_F(CFileTypesManagerTest, ExtensionsWithoutANameAreAskedForAgain) {
    const std::wstring extension = ScratchFileTypes::extension(L"later");
    // A miss must not be remembered under either spelling, or the name added next would stay
    // hidden from this manager.
    EXPECT_FALSE(fromExtension(extension));
    EXPECT_FALSE(fromExtension(upper(extension)));
    types.add(extension, L"Kivo Late Document");
    P<IFileType> type = fromExtension(upper(extension));
    ASSERT_TRUE(type);
    EXPECT_EQ(wideText(type->getDisplayName()), L"Kivo Late Document");
}

// ---- by URI

TEST_F(CFileTypesManagerTest, FilesShareTheTypeOfTheirLowerCasedExtension) {
    const std::wstring extension = ScratchFileTypes::extension(L"u");
    types.add(extension, L"Kivo URI Document", kShell32Icon);
    // The file name is in upper case, yet the type lists the lower-case extension: a lookup by URI
    // lowers it first, while a lookup by extension keeps the spelling it was given. Both ways end
    // at the same cached type.
    P<IFileType> type = fromURI(L"file:///C:/data/Report" + upper(extension));
    ASSERT_TRUE(type);
    EXPECT_EQ(extensionsOf(*type), std::vector<std::wstring>{extension});
    EXPECT_EQ(fromExtension(upper(extension)).get(), type.get());
    EXPECT_EQ(fromURI(L"file:///C:/other/x" + extension).get(), type.get());
}

TEST_F(CFileTypesManagerTest, ProgramsShortcutsAndFoldersHaveATypeOfTheirOwnPerPath) {
    struct Row {
        const wchar_t* uri;
        const wchar_t* sameType;
        const wchar_t* path;
        DWORD attributes;
        const wchar_t* extension;
    };
    // The second URI differs from the first in case only and must find the same type. Two programs
    // and two shortcuts show that sharing an extension is not enough to share a type. The path is
    // the one the shell is asked about, with its case and the folder's last backslash kept,
    // whereas the extension is lowered: Editor.LNK lists .lnk, and a folder lists an empty text.
    const Row rows[] = {
        {L"file:///C:/Tools/App.exe", L"file:///c:/TOOLS/app.EXE", L"C:\\Tools\\App.exe", FILE_ATTRIBUTE_NORMAL, L".exe"},
        {L"file:///C:/Tools/Other.exe", L"file:///C:/Tools/other.exe", L"C:\\Tools\\Other.exe", FILE_ATTRIBUTE_NORMAL,
         L".exe"},
        {L"file:///C:/Links/Editor.LNK", L"file:///C:/links/editor.lnk", L"C:\\Links\\Editor.LNK",
         FILE_ATTRIBUTE_NORMAL, L".lnk"},
        {L"file:///C:/Links/Viewer.lnk", L"file:///C:/LINKS/VIEWER.lnk", L"C:\\Links\\Viewer.lnk",
         FILE_ATTRIBUTE_NORMAL, L".lnk"},
        {L"file:///C:/Archive/", L"file:///C:/ARCHIVE/", L"C:\\Archive\\", FILE_ATTRIBUTE_DIRECTORY, L""},
    };
    // Compared but not followed. The comparison tells types apart only while the earlier ones are
    // alive, since a freed address could be given out again.
    std::vector<IFileType*> seen;
    for (const Row& row : rows) {
        P<IFileType> type = fromURI(row.uri);
        ASSERT_TRUE(type) << row.uri;
        EXPECT_EQ(fromURI(row.sameType).get(), type.get()) << row.uri;
        EXPECT_EQ(std::find(seen.begin(), seen.end(), type.get()), seen.end()) << row.uri;
        seen.push_back(type.get());
        SHFILEINFOW record = shellRecord(row.path, row.attributes);
        EXPECT_EQ(wideText(type->getDisplayName()), record.szTypeName) << row.uri;
        // The shell's index is taken as it is, even 0; there is no fall-back to a stock icon as
        // there is for types found by extension.
        EXPECT_EQ(iconOf(*type), L"winsysicon:" + std::to_wstring(record.iIcon)) << row.uri;
        EXPECT_EQ(extensionsOf(*type), std::vector<std::wstring>{row.extension}) << row.uri;
        EXPECT_FALSE(type->getAssociatedApplicationURI()) << row.uri;
    }
    // The folder's type name must not depend on the last backslash: asking the shell without it
    // gives the same text.
    EXPECT_EQ(wideText(fromURI(L"file:///C:/Archive/")->getDisplayName()),
              shellRecord(L"C:\\Archive", FILE_ATTRIBUTE_DIRECTORY).szTypeName);
    EXPECT_NE(fromExtension(L".exe").get(), fromURI(L"file:///C:/Tools/App.exe").get());
}

// ---- enumeration

TEST_F(CFileTypesManagerTest, ExtensionsInRegistryOrderThenTheCategoriesWithMembers) {
    // The first and third extensions are both images with a text type between them, so a category
    // has to gather members that are not neighbours.
    const std::wstring image1 = ScratchFileTypes::extension(L"a");
    const std::wstring text = ScratchFileTypes::extension(L"b");
    const std::wstring image2 = ScratchFileTypes::extension(L"c");
    const std::wstring system = ScratchFileTypes::extension(L"d");
    const std::wstring document = ScratchFileTypes::extension(L"e");
    types.add(image1, L"Kivo Image A");
    types.add(text, L"Kivo Text B", kShell32Icon);
    types.add(image2, L"Kivo Image C", kShell32Icon);
    types.add(system, L"Kivo System D");
    types.add(document, L"Kivo Document E", kShell32Icon);
    PerceivedTypes perceived({{image1, PERCEIVED_TYPE_IMAGE},
                              {text, PERCEIVED_TYPE_TEXT},
                              {image2, PERCEIVED_TYPE_IMAGE},
                              {system, PERCEIVED_TYPE_SYSTEM},
                              {document, PERCEIVED_TYPE_DOCUMENT}});

    RecordingVisitor visitor;
    int context = 0;
    EXPECT_TRUE(manager->enumerateFileTypes(&visitor, &context));

    const std::vector<std::wstring> registered = registeredExtensions();
    EXPECT_EQ(visitor.extensionTypes(), registered);
    // Five extensions have a perceived type but only three categories follow: the two images share
    // one, and the document type gets none.
    ASSERT_EQ(visitor.visited.size(), registered.size() + 3);
    // The caller's context pointer has to arrive unchanged at each visit, those of the categories
    // included.
    EXPECT_EQ(std::count(visitor.contexts.begin(), visitor.contexts.end(), &context),
              static_cast<long>(visitor.contexts.size()));
    std::map<std::wstring, P<IFileType>> byExtension;
    // The extensions fill the first registered.size() places in registry order, so place i belongs
    // to registered[i] and the categories start right behind.
    for (size_t i = 0; i < registered.size(); ++i) {
        P<IFileType> type = visitor.visited[i];
        EXPECT_EQ(wideText(type->getDisplayName()), shellRecord(registered[i], FILE_ATTRIBUTE_NORMAL).szTypeName);
        EXPECT_FALSE(win32Of(type).isCategory());
        byExtension[registered[i]] = type;
    }
    // A single extension's type carries its perceived type too, so this value alone does not mark
    // a category; isCategory() does.
    EXPECT_EQ(win32Of(byExtension[image2]).getPerceivedType(), PERCEIVED_TYPE_IMAGE);

    struct Category {
        const wchar_t* name;
        int perceivedType;
        std::vector<std::wstring> extensions;
        std::wstring iconFrom;
    };
    // Members in registry order; the icon is the first member's with an index above 0.
    const Category categories[] = {
        {L"Image Files", PERCEIVED_TYPE_IMAGE, {image1, image2}, image2},
        {L"Text Files", PERCEIVED_TYPE_TEXT, {text}, text},
        {L"System Files", PERCEIVED_TYPE_SYSTEM, {system}, system},
    };
    for (size_t i = 0; i < 3; ++i) {
        const Category& expected = categories[i];
        P<IFileType> category = visitor.visited[registered.size() + i];
        EXPECT_EQ(wideText(category->getDisplayName()), expected.name);
        EXPECT_TRUE(win32Of(category).isCategory()) << expected.name;
        EXPECT_EQ(win32Of(category).getPerceivedType(), expected.perceivedType) << expected.name;
        EXPECT_EQ(extensionsOf(*category), expected.extensions) << expected.name;
        // Image Files skips its first member, which has no default icon and the index 0, and takes
        // the icon of image2. System Files has one member, also without a default icon, and still
        // shows that member's icon.
        EXPECT_EQ(iconOf(*category), iconOf(*byExtension[expected.iconFrom])) << expected.name;
        EXPECT_FALSE(category->getAssociatedApplicationURI()) << expected.name;
    }
    // Guards the premise of the icon check: were this index 0 as well, preferring image2 over
    // image1 would have no ground.
    EXPECT_GT(shellRecord(image2, FILE_ATTRIBUTE_NORMAL).iIcon, 0);
    // The cache is no part of the list.
    EXPECT_NE(fromExtension(text).get(), byExtension[text].get());
}

TEST_F(CFileTypesManagerTest, WithoutPerceivedTypesOnlyTheExtensionsAreListed) {
    struct Row {
        const char* name;
        bool missing;
    };
    // Wine's own AssocGetPerceivedType answers E_NOTIMPL; older shells have none.
    const Row rows[] = {{"system's", false}, {"missing", true}};
    for (const Row& row : rows) {
        win32::PerceivedTypeFunction system = win32::perceivedTypeFunction();
        if (row.missing)
            win32::perceivedTypeFunction() = nullptr;
        // A manager replays a complete list, so the second row needs a new one to scan with the
        // function missing.
        P<win32::CFileTypesManager> fresh = make<win32::CFileTypesManager>();
        RecordingVisitor visitor;
        EXPECT_TRUE(fresh->enumerateFileTypes(&visitor, nullptr)) << row.name;
        // Put back by hand, so nothing between the swap and this line may leave the loop. EXPECT
        // goes on after a failure, where ASSERT would return with the pointer still changed.
        win32::perceivedTypeFunction() = system;
        EXPECT_EQ(visitor.extensionTypes(), registeredExtensions()) << row.name;
        // As many extension types as visits means that no category was visited.
        EXPECT_EQ(visitor.extensionTypes().size(), visitor.visited.size()) << row.name;
    }
}

TEST_F(CFileTypesManagerTest, AVisitorsFalseEndsTheEnumerationAndTheNextScansAgain) {
    const std::wstring image = ScratchFileTypes::extension(L"img");
    const std::wstring audio = ScratchFileTypes::extension(L"snd");
    types.add(image, L"Kivo Image");
    types.add(audio, L"Kivo Sound");
    PerceivedTypes perceived({{image, PERCEIVED_TYPE_IMAGE}, {audio, PERCEIVED_TYPE_AUDIO}});
    const std::vector<std::wstring> registered = registeredExtensions();
    // The first visitor stops at its third visit, which has to fall among the extensions and not
    // among the categories.
    ASSERT_GE(registered.size(), 3u);

    RecordingVisitor third(3);
    EXPECT_FALSE(manager->enumerateFileTypes(&third, nullptr));
    EXPECT_EQ(third.visited.size(), 3u);
    // Three visits, three questions: the perceived type is asked for as each extension comes up,
    // not for the whole registry in advance.
    EXPECT_EQ(PerceivedTypes::calls().load(), 3);

    const std::wstring later = ScratchFileTypes::extension(L"new");
    types.add(later, L"Kivo Newcomer");
    // One past the extensions is the first category, so this visitor stops there. The extension
    // added after the first, broken-off run is counted in and has to be visited too.
    RecordingVisitor atImages(registeredExtensions().size() + 1);
    EXPECT_FALSE(manager->enumerateFileTypes(&atImages, nullptr));
    EXPECT_EQ(atImages.extensionTypes(), registeredExtensions());
    EXPECT_EQ(atImages.names().back(), L"Image Files");
    // The broken-off run asked 3 times and left nothing to build on, so the second asks for each
    // extension from the start: with 40 keys the count would be 43.
    EXPECT_EQ(PerceivedTypes::calls().load(), 3 + static_cast<int>(registeredExtensions().size()));

    // Stopping among the categories must not cut the list short for the next caller, who gets both
    // Image Files and Audio Files.
    RecordingVisitor all;
    EXPECT_TRUE(manager->enumerateFileTypes(&all, nullptr));
    EXPECT_EQ(all.names().back(), L"Audio Files");
    EXPECT_EQ(all.visited.size(), registeredExtensions().size() + 2);
}

TEST_F(CFileTypesManagerTest, ACompleteListIsReplayedWithoutAskingAgain) {
    const std::wstring video = ScratchFileTypes::extension(L"vid");
    types.add(video, L"Kivo Video");
    PerceivedTypes perceived({{video, PERCEIVED_TYPE_VIDEO}});
    // Without a visitor the list is still built in full and the answer is true.
    EXPECT_TRUE(manager->enumerateFileTypes(nullptr, nullptr));
    const int asked = PerceivedTypes::calls().load();
    // Taken before the next extension is added: the replays have to match this older list, not the
    // registry as it then stands.
    const std::vector<std::wstring> listed = registeredExtensions();
    EXPECT_EQ(asked, static_cast<int>(listed.size()));

    types.add(ScratchFileTypes::extension(L"late"), L"Kivo Late");
    RecordingVisitor first;
    RecordingVisitor second(2);
    EXPECT_TRUE(manager->enumerateFileTypes(&first, nullptr));
    // A replay obeys the visitor's false just as a scan does, and ends after the second visit.
    EXPECT_FALSE(manager->enumerateFileTypes(&second, nullptr));
    EXPECT_EQ(PerceivedTypes::calls().load(), asked);
    EXPECT_EQ(first.extensionTypes(), listed);
    EXPECT_EQ(first.names().back(), L"Video Files");
    ASSERT_EQ(second.visited.size(), 2u);
    // Replays hand out the same objects each time, not new types with equal contents.
    EXPECT_EQ(second.visited[1].get(), first.visited[1].get());
}

// ---- threads

TEST_F(CFileTypesManagerTest, ThreadsAskingForNewExtensionsAtOnceGetOneTypeEach) {
    std::vector<std::wstring> extensions;
    // Twelve extensions, every second one with a default icon, so the race covers both ways of
    // finding an icon.
    for (int i = 0; i < 12; ++i) {
        extensions.push_back(ScratchFileTypes::extension(L"race" + std::wstring(1, static_cast<wchar_t>(L'a' + i))));
        types.add(extensions.back(), L"Kivo Race Document", i % 2 ? kShell32Icon : L"");
    }
    const int threadCount = 8;
    // Sized before the threads start, and each thread appends to its own entry only, so the
    // answers need no lock.
    std::vector<std::vector<P<IFileType>>> answers(threadCount);
    std::atomic<int> waiting{threadCount};
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        // The thread's number is copied because the loop goes on changing it. Everything else is
        // taken by reference and has to stay in place until the joins below.
        threads.emplace_back([&, t] {
            --waiting;
            // Holds each thread back until all eight have arrived, so that their first lookups
            // really meet.
            while (waiting.load() > 0)
                std::this_thread::yield();
            for (size_t i = 0; i < extensions.size(); ++i) {
                // Half the threads walk the list backwards, half ask in upper case.
                size_t at = t % 2 ? extensions.size() - 1 - i : i;
                // Order goes by t % 2 and case by t % 4, so each of the four combinations is run
                // by two threads: 0 and 4 go forwards in lower case, 3 and 7 backwards in upper
                // case.
                std::wstring extension = t % 4 < 2 ? extensions[at] : upper(extensions[at]);
                answers[t].push_back(manager->getFileTypeFromExtension(String::fromWChar(extension.c_str())));
            }
            // Turned round again so that answers[t][i] belongs to extensions[i] for each thread.
            if (t % 2)
                std::reverse(answers[t].begin(), answers[t].end());
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (size_t i = 0; i < extensions.size(); ++i) {
        // Asked once more after all threads are done. Had two threads each made a type for one
        // extension, at least one of them would hold a pointer other than this one.
        P<IFileType> cached = fromExtension(extensions[i]);
        ASSERT_TRUE(cached) << i;
        for (int t = 0; t < threadCount; ++t)
            EXPECT_EQ(answers[t][i].get(), cached.get()) << "thread " << t << ", extension " << i;
    }
}

// Blocks the first visit until another thread has used the manager, or until
// the time-out shows that the other thread waited for the visitor.
class StallingVisitor : public IFileTypeVisitor {
public:
    bool visitFileType(IFileType*, void*) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Only the first visit waits; later ones return true at once, so the enumeration can run
        // to its end after the release.
        if (m_visits++ == 0) {
            m_inVisit = true;
            m_changed.notify_all();
            // The wait gives up the mutex, which lets release() take it. The result is the
            // condition's value: true once released, false if ten seconds pass without that.
            released = m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_release; });
        }
        return true;
    }
    // The flag stays set, so this also returns when the visit began before the call. There is no
    // time-out: it needs an enumeration that visits at least one type.
    void waitUntilInVisit() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_inVisit; });
    }
    void release() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_release = true;
        m_changed.notify_all();
    }

    // Written by the visiting thread without a lock for readers, so it may be read only after that
    // thread is joined.
    bool released = false;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_visits = 0;
    bool m_inVisit = false;
    bool m_release = false;
};

TEST_F(CFileTypesManagerTest, ASlowVisitorLeavesTheManagerFreeForOtherThreads) {
    const std::wstring extension = ScratchFileTypes::extension(L"free");
    types.add(extension, L"Kivo Free Document", kShell32Icon);
    // The first round scans, the second replays.
    for (int round = 0; round < 2; ++round) {
        StallingVisitor stalling;
        bool completed = false;
        std::thread enumerating([&] { completed = manager->enumerateFileTypes(&stalling, nullptr); });
        stalling.waitUntilInVisit();
        // The other thread now stands inside its visitor. A lookup and a whole second enumeration
        // have to finish in the meantime; a manager that kept a lock during visits would hold them
        // up until the time-out, and released would be false.
        P<IFileType> type = fromExtension(extension);
        RecordingVisitor other;
        manager->enumerateFileTypes(&other, nullptr);
        stalling.release();
        // After the join, completed and released can be read without a lock.
        enumerating.join();
        EXPECT_TRUE(stalling.released) << round;
        EXPECT_TRUE(completed) << round;
        EXPECT_TRUE(type) << round;
        // The second enumeration has to be whole, although the first had got no further than its
        // first visit.
        EXPECT_EQ(other.extensionTypes(), registeredExtensions()) << round;
    }
}

TEST_F(CFileTypesManagerTest, AVisitorMayCallBackIntoTheManager) {
    const std::wstring extension = ScratchFileTypes::extension(L"back");
    types.add(extension, L"Kivo Callback Document", kShell32Icon);
    std::vector<P<IFileType>> lookedUp;
    size_t nestedVisits = 0;
    // Runs inside each visit of the outer enumeration, on the same thread, so a plain lock held by
    // the manager during visits would block here for good.
    RecordingVisitor visitor(0, [&](IFileType*) {
        lookedUp.push_back(fromExtension(extension));
        // Nested only once: the count is no longer 0 after the first inner run, which visits at
        // least the extension added above. The inner visitor has no callback, so it goes no
        // deeper.
        if (nestedVisits == 0) {
            RecordingVisitor nested;
            manager->enumerateFileTypes(&nested, nullptr);
            nestedVisits = nested.visited.size();
        }
    });
    EXPECT_TRUE(manager->enumerateFileTypes(&visitor, nullptr));
    // The inner run started during the outer one's first visit, yet both have to see the full
    // list.
    EXPECT_EQ(nestedVisits, visitor.visited.size());
    ASSERT_FALSE(lookedUp.empty());
    EXPECT_TRUE(lookedUp.front());
    // One lookup was made per visit, and all of them have to give the same cached type.
    EXPECT_EQ(std::count(lookedUp.begin(), lookedUp.end(), lookedUp.front()), static_cast<long>(lookedUp.size()));
}

} // namespace
