/*
 * Describes file types by asking the shell and caching what it answers. A lookup by extension goes
 * through queryExtensionType; a lookup by URI joins it, except for programs, shortcuts and
 * folders, which are asked for by path. Enumerating scans the extension keys, groups them by
 * perceived type and appends the categories; once a scan has run to its end, later enumerations
 * replay the stored list. Cache and list are separate: a scan does not fill the cache, and lookups
 * do not read the list.
 */
#include "kivo/win32/CFileTypesManager.h"

#include "kivo/CException.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CLock.h"
#include "kivo/CURI.h"
#include "kivo/IFileTypeVisitor.h"
#include "kivo/IIconFactory.h"
#include "kivo/IPathes.h"
#include "kivo/IStringLocalizer.h"
#include "kivo/IURI.h"
#include "kivo/NextString.h"
#include "kivo/StdWString.h"
#include "kivo/win32/CFileType.h"
#include "kivo/win32/PerceivedTypeFunction.h"

#include <windows.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <string>
#include <utility>

namespace kivo {
namespace win32 {

namespace {

// Both lengths count characters, not bytes.
constexpr DWORD kAssociationLength = 1024;
constexpr DWORD kKeyNameLength = 512;
// The shell answers from the name and the attributes, without the file.
constexpr UINT kFileInfoFlags = SHGFI_SYSICONINDEX | SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES | SHGFI_SMALLICON;

struct Category {
    int32_t perceivedType;
    const char* key;
    const char* englishName;
};

// In the order the enumeration lists them.
const Category kCategories[] = {
    {PERCEIVED_TYPE_IMAGE, "kivo.CFileTypesManager.ImageFiles", "Image Files"},
    {PERCEIVED_TYPE_AUDIO, "kivo.CFileTypesManager.AudioFiles", "Audio Files"},
    {PERCEIVED_TYPE_VIDEO, "kivo.CFileTypesManager.VideoFiles", "Video Files"},
    {PERCEIVED_TYPE_TEXT, "kivo.CFileTypesManager.TextFiles", "Text Files"},
    {PERCEIVED_TYPE_COMPRESSED, "kivo.CFileTypesManager.CompressedFiles", "Compressed Files"},
    {PERCEIVED_TYPE_SYSTEM, "kivo.CFileTypesManager.SystemFiles", "System Files"},
};

// Only S_OK counts: the shell also reports truncated answers as success.
bool queryAssociation(ASSOCF flags, ASSOCSTR what, const std::wstring& extension, String& answer) {
    std::wstring buffer(kAssociationLength, L'\0');
    DWORD length = kAssociationLength;
    // A failure leaves answer as it was, perhaps still holding the previous query's text, so
    // callers read it only after true.
    if (AssocQueryStringW(flags, what, extension.c_str(), nullptr, &buffer[0], &length) != S_OK)
        return false;
    answer = String::fromWChar(buffer.c_str());
    return true;
}

bool shellFileInfo(const std::wstring& name, DWORD attributes, SHFILEINFOW& info) {
    // Cleared first, so a caller that ignores the result, as scanFileTypes does, sees an empty
    // type name and icon index 0.
    info = SHFILEINFOW();
    return SHGetFileInfoW(name.c_str(), attributes, &info, sizeof(info), kFileInfoFlags) != 0;
}

String stockIconLocation(int32_t index) {
    return getGlobalInstance<IIconFactory>()->getStockIconURI(index)->getPath();
}

bool hasExtensions(IFileType& type) {
    return type.getExtensions()->hasMore();
}

// A null uri means no usable executable was found; the setter takes a reference, so it is skipped
// then.
void describeApplication(CFileType& type, const String& name, const P<IURI>& uri) {
    type.setAssociatedApplicationName(name);
    if (uri)
        type.setAssociatedApplicationURI(*uri);
}

// The shell's answer for an extension, spelled as the caller gave it; null
// when the shell knows no name or no icon for it.
P<IFileType> queryExtensionType(const String& extension, const String& key) {
    const std::wstring spelled = wideOf(extension);
    String documentName;
    String applicationName;
    String iconLocation;
    P<IURI> applicationURI;
    String answer;
    // Everything else depends on this name: without it both texts stay empty and the result is
    // null.
    if (queryAssociation(ASSOCF_INIT_DEFAULTTOSTAR, ASSOCSTR_FRIENDLYDOCNAME, spelled, answer)) {
        documentName = answer;
        if (queryAssociation(ASSOCF_NONE, ASSOCSTR_EXECUTABLE, spelled, answer)) {
            try {
                applicationURI = nativePathToUri(answer);
            } catch (const CException&) {
                // An executable path that is no path leaves the type without one.
            }
        }
        if (queryAssociation(ASSOCF_NONE, ASSOCSTR_FRIENDLYAPPNAME, spelled, answer))
            applicationName = answer;
        // Reached for a direct getFileTypeFromExtension(".exe"); getFileTypeFromURI handles
        // programs by path and does not come here.
        if (extension->compareIgnoreCase(L".exe") == 0) {
            iconLocation = stockIconLocation(2);
        } else if (queryAssociation(ASSOCF_INIT_IGNOREUNKNOWN | ASSOCF_INIT_DEFAULTTOSTAR, ASSOCSTR_DEFAULTICON,
                                    spelled, answer)) {
            // Quotes would not survive as part of a path: "C:\a\b.dll",-3 becomes C:\a\b.dll,-3,
            // with the icon number kept.
            iconLocation = answer.replace(L"\"", L"").replace(L"'", L"");
        } else {
            // The shell is asked about a file name, so .txt becomes *.txt, while a key that
            // already starts with a star is used as it is.
            String pattern = extension->startsWith(L"*") ? key : String(L"*") + key;
            SHFILEINFOW info;
            // Index 0 is taken as no icon here and falls through to the stock icon. On success the
            // display name is the shell's type name, not documentName.
            if (shellFileInfo(wideOf(pattern), FILE_ATTRIBUTE_NORMAL, info) && info.iIcon > 0) {
                P<CFileType> type = make<CFileType>(info);
                type->addExtension(extension.get());
                describeApplication(*type, applicationName, applicationURI);
                return type;
            }
            iconLocation = stockIconLocation(1);
        }
    }
    if (documentName->isEmpty() || iconLocation->isEmpty())
        return nullptr;
    P<CFileType> type = make<CFileType>();
    type->addExtension(extension.get());
    type->setDisplayName(documentName);
    describeApplication(*type, applicationName, applicationURI);
    String none(nullptr);
    type->setIconURI(*CURI::createFromParts(String(L"winresicon"), nativePathToUri(iconLocation)->getPath(), none,
                                            none, none, none, none));
    return type;
}

} // namespace

CFileTypesManager::CFileTypesManager() {}

CFileTypesManager::~CFileTypesManager() {}

// Perceived types outside the table, such as PERCEIVED_TYPE_UNSPECIFIED, give an empty name.
String CFileTypesManager::getCategoryName(int32_t perceivedType) {
    for (const Category& category : kCategories) {
        if (category.perceivedType == perceivedType)
            return localize(String(category.key), String(category.englishName));
    }
    return String();
}

P<IFileType> CFileTypesManager::cachedType(const String& key) {
    CLock lock(m_mutex);
    auto entry = m_cache.find(key);
    return entry == m_cache.end() ? nullptr : entry->second;
}

P<IFileType> CFileTypesManager::cacheType(const String& key, const P<IFileType>& type) {
    CLock lock(m_mutex);
    return m_cache.emplace(key, type).first->second;
}

P<IFileType> CFileTypesManager::getFileTypeFromExtension(const String& extension) {
    // .TXT and .txt share one entry, so the extension inside the cached type keeps the spelling of
    // whoever asked first.
    String key = extension->toLowerCase();
    if (P<IFileType> cached = cachedType(key))
        return cached;
    // Asked without the lock: threads asking for one new extension at once
    // each ask the shell, and the first answer cached is everyone's.
    P<IFileType> type = queryExtensionType(extension, key);
    // A null answer is not cached; the next request for that extension asks the shell again.
    return type ? cacheType(key, type) : nullptr;
}

P<IFileType> CFileTypesManager::getFileTypeFromURI(IURI* uri) {
    if (!uri)
        return nullptr;
    String extension = uri->getFileExtension();
    // A URI without an extension may give the null string; an empty one replaces it so that the
    // comparisons and the cache key work on real text.
    extension = extension->isNull() ? String() : String(extension->toLowerCase());
    const bool folder = uri->isFolder();
    if (!folder && extension->compare(L".exe") != 0 && extension->compare(L".lnk") != 0)
        return getFileTypeFromExtension(extension);
    // Programs, shortcuts and folders each have a type of their own.
    const String path = uriToNativePath(uri, false);
    const String key = path->toLowerCase();
    // Path keys live in the same map as extension keys. An empty path is neither looked up nor
    // stored, since unrelated items would then share one entry.
    if (!key->isEmpty()) {
        if (P<IFileType> cached = cachedType(key))
            return cached;
    }
    SHFILEINFOW info;
    // The shell does not look at the disk with these flags, so the attribute is what tells it a
    // folder from a file.
    if (!shellFileInfo(wideOf(path), folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL, info))
        return nullptr;
    P<CFileType> type = make<CFileType>();
    type->addExtension(extension.get());
    type->setDisplayName(String::fromWChar(info.szTypeName));
    type->setSystemIconIndex(info.iIcon);
    return key->isEmpty() ? P<IFileType>(type) : cacheType(key, type);
}

bool CFileTypesManager::enumerateFileTypes(IFileTypeVisitor* visitor, void* context) {
    bool complete = false;
    std::vector<P<CFileType>> types;
    {
        CLock lock(m_mutex);
        // The flag and the list are read under one lock, so a true flag comes with the finished
        // list. The copy holds pointers: visitors get the same type objects each time.
        complete = m_listComplete;
        if (complete)
            types = m_listing.types;
    }
    if (!complete)
        return scanFileTypes(visitor, context);
    // The replay visits a copy, so the lock is free while visitors run.
    for (const P<CFileType>& type : types) {
        // A null visitor is allowed and stops nothing; in scanFileTypes it simply fills the list.
        if (visitor && !visitor->visitFileType(type.get(), context))
            return false;
    }
    return true;
}

bool CFileTypesManager::scanFileTypes(IFileTypeVisitor* visitor, void* context) {
    // Built apart from the manager's list and published only when complete,
    // so that visitors run unlocked and scans on other threads cannot mix in.
    Listing listing;
    // May be null, in which case the types stay unspecified and no category is listed.
    const PerceivedTypeFunction perceivedType = perceivedTypeFunction();
    for (DWORD index = 0;; ++index) {
        wchar_t name[kKeyNameLength + 1] = {};
        // Set again on each turn because RegEnumKeyExW overwrites it with the length of the name
        // found; a short name would otherwise leave too little room for the next.
        DWORD length = kKeyNameLength;
        if (RegEnumKeyExW(HKEY_CLASSES_ROOT, index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        // Skips the one-character key "*", which would otherwise fail the dot test below and end
        // the scan before the extensions.
        if (length <= 1)
            continue;
        // Counts on the extension keys standing together ahead of the other names: the first
        // longer name without a dot ends the loop.
        if (name[0] != L'.')
            break;
        SHFILEINFOW info;
        shellFileInfo(name, FILE_ATTRIBUTE_NORMAL, info);
        P<CFileType> type = make<CFileType>();
        type->addExtension(String::fromWChar(name, static_cast<int>(length)).get());
        type->setDisplayName(String::fromWChar(info.szTypeName));
        type->setSystemIconIndex(info.iIcon);
        PERCEIVED perceived = PERCEIVED_TYPE_UNSPECIFIED;
        PERCEIVEDFLAG flags = 0;
        if (perceivedType && perceivedType(name, &perceived, &flags, nullptr) == S_OK) {
            type->setPerceivedType(perceived);
            // Must come before the push_back below: with three types listed, size() is 3, the
            // position this type is about to take.
            listing.categoryMembers[perceived].push_back(static_cast<int32_t>(listing.types.size()));
        }
        listing.types.push_back(type);
        // Stopping drops the local listing, so the next enumeration scans from the beginning
        // again.
        if (visitor && !visitor->visitFileType(type.get(), context))
            return false;
    }
    // Categories wait until all extensions are known. Appending them at the end keeps the recorded
    // member positions valid.
    for (const Category& category : kCategories) {
        P<CFileType> type = buildCategoryType(listing, category.perceivedType);
        if (!hasExtensions(*type))
            continue;
        listing.types.push_back(type);
        if (visitor && !visitor->visitFileType(type.get(), context))
            return false;
    }
    CLock lock(m_mutex);
    // A scan on another thread may have finished first; its list stands.
    if (!m_listComplete) {
        m_listing = std::move(listing);
        m_listComplete = true;
    }
    return true;
}

// Merges the members of one perceived type into a single type. Without members the result has no
// extensions, which is how scanFileTypes knows to leave it out.
P<CFileType> CFileTypesManager::buildCategoryType(const Listing& listing, int32_t perceivedType) {
    P<CFileType> category = make<CFileType>();
    category->setDisplayName(getCategoryName(perceivedType));
    category->setPerceivedType(perceivedType);
    category->setCategory(true);
    auto members = listing.categoryMembers.find(perceivedType);
    if (members == listing.categoryMembers.end())
        return category;
    for (int32_t position : members->second) {
        const P<CFileType>& member = listing.types[static_cast<size_t>(position)];
        // Takes the first member icon above 0. From -1, members with 0, 0, 12 and 7 give 0, 0, 12
        // and then stay at 12.
        if (category->getSystemIconIndex() <= 0)
            category->setSystemIconIndex(member->getSystemIconIndex());
        P<IEnum> extensions = member->getExtensions();
        while (extensions->hasMore())
            category->addExtension(nextString(extensions).get());
    }
    return category;
}

} // namespace win32
} // namespace kivo
