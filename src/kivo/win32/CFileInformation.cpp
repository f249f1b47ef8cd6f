/*
 * Reads a file's version resource, size and times in the constructor; the getters only return what
 * was stored then. The version block is loaded whole into a buffer and queried in stages: the
 * fixed version, the first translation, then the strings filed under that translation. A stage
 * that fails ends the read, so the fields of later stages keep their defaults. Size and times come
 * from the global ISystem and do not depend on the resource.
 */
#include "kivo/win32/CFileInformation.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/IPathes.h"
#include "kivo/ISystem.h"
#include "kivo/StdWString.h"
#include "kivo/win32/CFileVersion.h"

#include <windows.h>

#include <cwchar>
#include <memory>
#include <new>
#include <string>

namespace kivo {
namespace win32 {

namespace {

// Matches one entry of the Translation table byte for byte, language first, so the block can be
// read through a cast.
struct Translation {
    WORD language;
    WORD codePage;
};

} // namespace

CFileInformation::CFileInformation(const IURI* uri) : m_fileSize(0) {
    readVersionResource(uri);
    P<ISystem> system = getGlobalInstance<ISystem>();
    // Asked whatever the version read gave, since that returns early without raising when there is
    // no resource.
    m_fileSize = system->getFileSize(uri);
    m_fileTimes = system->getFileTimes(uri);
}

CFileInformation::~CFileInformation() {}

P<CFileInformation> CFileInformation::create(const IURI* uri) {
    return make<CFileInformation>(uri);
}

// Every step that fails leaves what was read so far: a file without a
// resource is no error.
void CFileInformation::readVersionResource(const IURI* uri) {
    std::wstring path = wideOf(uriToNativePath(uri, false));
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    if (size == 0)
        return;
    // A resource too large to hold is as good as none.
    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[size]);
    if (!buffer || !GetFileVersionInfoW(path.c_str(), handle, size, buffer.get()))
        return;

    void* fixed = nullptr;
    UINT fixedLength = 0;
    if (!VerQueryValueW(buffer.get(), L"\\", &fixed, &fixedLength) || !fixed ||
        fixedLength < sizeof(VS_FIXEDFILEINFO))
        return;
    m_fileVersion = CFileVersion::create(static_cast<const VS_FIXEDFILEINFO*>(fixed));

    void* table = nullptr;
    UINT tableLength = 0;
    if (!VerQueryValueW(buffer.get(), L"\\VarFileInfo\\Translation", &table, &tableLength) || !table ||
        tableLength < sizeof(Translation))
        return;
    // Only the first language and code page pair is used; strings filed under other pairs are not
    // looked up.
    const Translation first = *static_cast<const Translation*>(table);

    struct Field {
        const wchar_t* name;
        String* value;
    };
    const Field fields[] = {
        {L"CompanyName", &m_companyName},         {L"LegalCopyright", &m_legalCopyright},
        {L"LegalTrademarks", &m_legalTrademarks}, {L"OriginalFilename", &m_originalFilename},
        {L"ProductName", &m_productName},         {L"ProductVersion", &m_productVersion},
        {L"FileDescription", &m_fileDescription}, {L"InternalName", &m_internalName},
    };
    for (const Field& field : fields) {
        wchar_t subBlock[96];
        // Language 0x0409 with code page 0x04b0 gives \StringFileInfo\040904b0\CompanyName. The
        // longest name, OriginalFilename, makes 41 characters, well within the 96.
        wsprintfW(subBlock, L"\\StringFileInfo\\%04x%04x\\%s", first.language, first.codePage, field.name);
        void* value = nullptr;
        UINT length = 0;
        if (VerQueryValueW(buffer.get(), subBlock, &value, &length) && value) {
            // The length counts characters for strings; wcsnlen stops at the first null within it,
            // so the terminator is not kept and a value lacking one is not overrun.
            const wchar_t* text = static_cast<const wchar_t*>(value);
            *field.value = String::fromWChar(text, static_cast<int>(wcsnlen(text, length)));
        }
    }
}

String CFileInformation::getCompanyName() {
    return m_companyName;
}

String CFileInformation::getLegalCopyright() {
    return m_legalCopyright;
}

String CFileInformation::getLegalTrademarks() {
    return m_legalTrademarks;
}

String CFileInformation::getOriginalFilename() {
    return m_originalFilename;
}

String CFileInformation::getProductName() {
    return m_productName;
}

String CFileInformation::getProductVersion() {
    return m_productVersion;
}

String CFileInformation::getFileDescription() {
    return m_fileDescription;
}

String CFileInformation::getInternalName() {
    return m_internalName;
}

bool CFileInformation::hasFileVersion() {
    return m_fileVersion.get() != nullptr;
}

P<CVersion> CFileInformation::getFileVersion() {
    return m_fileVersion;
}

uint64_t CFileInformation::getFileSize() {
    return m_fileSize;
}

P<IFileTimes> CFileInformation::getFileTimes() {
    return m_fileTimes;
}

} // namespace win32
} // namespace kivo
