/*
 * Builds the metadata object that describes a file to a player before it is stored. The name alone
 * decides the format code, by way of its extension and MIME type, while the dates come from the
 * source file when there is one. createStorageMetadata joins the two and hands the finished object
 * to its caller.
 */
#include "kivo/filesystem/wmd/win32/StorageMetadata.h"

#include "kivo/CDateTime.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/IFileObject.h"
#include "kivo/IFileSystemManager.h"
#include "kivo/IString.h"
#include "kivo/IURI.h"
#include "kivo/MimeTypeTable.h"
#include "kivo/filesystem/wmd/DevicePaths.h"

#include <objbase.h>

#include <cstring>
#include <string>

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

namespace {

struct Refinement {
    const char* text;
    uint32_t code;
};

// Only text is lowered, and only in A to Z, so the prefix must be given in lower case.
bool startsWithIgnoringCase(const std::string& text, const char* prefix) {
    size_t length = strlen(prefix);
    if (text.size() < length)
        return false;
    for (size_t at = 0; at < length; ++at) {
        char a = text[at];
        char b = prefix[at];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

// The code of the first entry whose text equals the key; fallback otherwise.
template <size_t N>
uint32_t refine(const std::string& key, const Refinement (&entries)[N], uint32_t fallback) {
    for (const Refinement& entry : entries)
        if (key == entry.text)
            return entry.code;
    return fallback;
}

// A null string becomes an empty one, so that callers need not test for it.
std::string utf8Of(const String& text) {
    String bytes = String::toUTF8(text);
    if (bytes->isNull())
        return std::string();
    return std::string(static_cast<const char*>(bytes->getData()), static_cast<size_t>(bytes->getByteLength()));
}

} // namespace

// The MIME family is tried first and its table then refines the code; a type the table lacks gets
// the family's general code, such as 0x3800 for images. The extension table at the end serves only
// names whose MIME type is in none of the five families.
uint32_t getFormatInfo(String name) {
    String lowered = getExtensionOf(name).toLowerCase();
    std::string extension = utf8Of(lowered);
    // The comparisons below expect a leading dot, so "mp3" becomes ".mp3" and a missing extension
    // becomes ".".
    if (extension.empty() || extension[0] != '.')
        extension.insert(extension.begin(), '.');
    std::string mime = lookupMimeTable(extension);

    if (startsWithIgnoringCase(mime, "application")) {
        if (extension == ".exe")
            return 0x3003;
        return mime == "application/x-javascript" ? 0x3002 : 0xBE80;
    }
    if (startsWithIgnoringCase(mime, "text")) {
        static const Refinement texts[] = {
            {"text/plain", 0x3004}, {"text/css", 0x3004}, {"text/html", 0x3004}, {"text/calendar", 0xBE00}};
        return refine(mime, texts, 0x3004);
    }
    if (startsWithIgnoringCase(mime, "audio")) {
        // One MIME type covers two codes here, so the extension decides: with audio/mpeg, ".mp3"
        // gives 0x3009 and any other extension 0x300B.
        if (mime == "audio/mpeg")
            return extension == ".mp3" ? 0x3009 : 0x300B;
        static const Refinement sounds[] = {
            {"audio/x-aiff", 0x3007}, {"audio/x-mpegurl", 0xBA11}, {"audio/x-wav", 0x3008}, {"audio/x-ms-wma", 0xB901}};
        return refine(mime, sounds, 0xB900);
    }
    if (startsWithIgnoringCase(mime, "video")) {
        static const Refinement videos[] = {{"video/x-msvideo", 0x300A},
                                            {"video/mpeg", 0x300B},
                                            {"video/mp4", 0x300B},
                                            {"video/x-ms-asf", 0x300C},
                                            {"video/x-ms-wmv", 0xB981}};
        return refine(mime, videos, 0xB980);
    }
    if (startsWithIgnoringCase(mime, "image")) {
        static const Refinement images[] = {{"image/bmp", 0x3804},  {"image/gif", 0x3807},  {"image/jp2", 0x380F},
                                            {"image/jpeg", 0x3801}, {"image/pict", 0x380A}, {"image/png", 0x380B},
                                            {"image/tiff", 0x380D}};
        return refine(mime, images, 0x3800);
    }
    // Reached also when the MIME lookup yields nothing; an extension not listed here ends as
    // 0x3000.
    static const Refinement byExtension[] = {
        {".vb", 0x3002},   {".html", 0x3005}, {".htm", 0x3005},  {".shtm", 0x3005}, {".wpl", 0xBA10},
        {".asx", 0xBA13},  {".jpx", 0x3810},  {".jpf", 0x3810},  {".xwd", 0x3800},  {".dpof", 0x3006},
        {".ciff", 0x3805}, {".pcd", 0x3809},  {".fp", 0x380E},   {".ct", 0x380E},   {".lw", 0x380E},
        {".hc", 0x380E},   {".mp", 0x380E},   {".bp", 0x380E},   {".bl", 0x380E},   {".sd", 0x380E}};
    return refine(extension, byExtension, 0x3000);
}

// Adds one date under the given tag, which also selects the time to read from the source. A null
// argument or another tag adds nothing and still returns 0, which counts as success.
HRESULT addDateToMetadata(IWMDMMetaData* metadata, const wchar_t* tag, IFileObject* source) {
    if (!metadata || !source || !tag)
        return 0;
    int64_t micros;
    if (wcscmp(tag, g_wszWMDMFileCreationDate) == 0)
        micros = source->getCreatedTimeMicros();
    else if (wcscmp(tag, g_wszWMDMLastModifiedDate) == 0)
        micros = source->getModifiedTimeMicros();
    else
        return 0;
    int64_t millis = micros / 1000;
    // A negative time is replaced by the current one: -5000 microseconds become -5 milliseconds
    // and so give now, while 5000 give 5 milliseconds after the epoch.
    CDateTime time = millis < 0 ? CDateTime::now() : CDateTime::fromMillis(millis);
    WMDMDATETIME* date = static_cast<WMDMDATETIME*>(CoTaskMemAlloc(sizeof(WMDMDATETIME)));
    if (!date)
        return E_OUTOFMEMORY;
    date->wYear = static_cast<WORD>(time.getYear());
    date->wMonth = static_cast<WORD>(time.getMonth());
    date->wDay = static_cast<WORD>(time.getDay());
    date->wHour = static_cast<WORD>(time.getHour());
    date->wMinute = static_cast<WORD>(time.getMinute());
    date->wSecond = static_cast<WORD>(time.getSecond());
    HRESULT result = metadata->AddItem(WMDM_TYPE_DATE, tag, reinterpret_cast<BYTE*>(date), sizeof(WMDMDATETIME));
    // The buffer stays this function's own and is freed whether or not AddItem succeeded.
    CoTaskMemFree(date);
    return result;
}

// The caller owns the returned reference and must release it. The name need not match the source:
// it gives only the format code, and the source only the dates.
IWMDMMetaData* createStorageMetadata(IWMDMStorage3* storage, IURI* source, String name) {
    if (!storage)
        return nullptr;
    IWMDMMetaData* metadata = nullptr;
    // Any result but S_OK counts as failure, even another success code, so an object that came
    // with it has to be released here.
    if (storage->CreateEmptyMetadataObject(&metadata) != S_OK || !metadata) {
        if (metadata)
            metadata->Release();
        return nullptr;
    }
    DWORD code = getFormatInfo(name);
    // The results of adding items are not looked at: an item that is refused does not keep the
    // object from being returned.
    metadata->AddItem(WMDM_TYPE_DWORD, g_wszWMDMFormatCode, reinterpret_cast<BYTE*>(&code), sizeof(code));
    // Without a source, or when no file object can be made for it, the metadata holds the format
    // code alone.
    if (source && !source->isEmpty()) {
        P<IFileObject> file = getGlobalInstance<IFileSystemManager>()->createFileObject(source);
        if (file) {
            addDateToMetadata(metadata, g_wszWMDMFileCreationDate, file.get());
            addDateToMetadata(metadata, g_wszWMDMLastModifiedDate, file.get());
        }
    }
    return metadata;
}

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
