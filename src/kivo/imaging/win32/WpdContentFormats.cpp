/*
 * Translates between file names and WPD format GUIDs through constant tables, keeping no state
 * between calls. For a new object, the lower-cased extension is looked up as a MIME type; the
 * start of that type selects a category, whose exact rows refine the category's fallback format.
 * When no category matches, the extension itself is searched in a second table. The way back from
 * a format to an extension has a table of its own, so the two directions are not inverses:
 * "image/jpeg" gives the EXIF format, which leads back to ".exif".
 */
#include "kivo/imaging/win32/WpdContentFormats.h"

#include "kivo/CStringFormat.h"
#include "kivo/MimeTypeTable.h"
#include "kivo/StdWString.h"
#include "kivo/win32/devices/PortableDeviceDeclarations.h"

#include <cstring>
#include <string>

namespace kivo {
namespace imaging {
namespace win32 {

namespace {

// One row of the way from format to extension. The GUID is held by address, so a search has to
// compare the values pointed to, not the pointers. The extension includes its dot.
struct FormatExtension {
    const GUID* format;
    const wchar_t* extension;
};

// ".dopf" and ".flacc" are what devices have been given so far; a changed
// spelling would name existing objects differently.
const FormatExtension kFormatExtensions[] = {
    {&WPD_OBJECT_FORMAT_JFIF, L".jpg"},
    {&WPD_OBJECT_FORMAT_3GP, L".3gp"},
    {&WPD_OBJECT_FORMAT_AAC, L".aac"},
    {&WPD_OBJECT_FORMAT_AIFF, L".aiff"},
    {&WPD_OBJECT_FORMAT_ASF, L".asf"},
    {&WPD_OBJECT_FORMAT_ASXPLAYLIST, L".asx"},
    {&WPD_OBJECT_FORMAT_AVI, L".avi"},
    {&WPD_OBJECT_FORMAT_BMP, L".bmp"},
    {&WPD_OBJECT_FORMAT_CIFF, L".ciff"},
    {&WPD_OBJECT_FORMAT_DPOF, L".dopf"},
    {&WPD_OBJECT_FORMAT_EXECUTABLE, L".exe"},
    {&WPD_OBJECT_FORMAT_EXIF, L".exif"},
    {&WPD_OBJECT_FORMAT_FLAC, L".flacc"},
    {&WPD_OBJECT_FORMAT_GIF, L".gif"},
    {&WPD_OBJECT_FORMAT_HTML, L".html"},
    {&WPD_OBJECT_FORMAT_ICON, L".ico"},
    {&WPD_OBJECT_FORMAT_JP2, L".jp2"},
    {&WPD_OBJECT_FORMAT_JPX, L".jpx"},
    {&WPD_OBJECT_FORMAT_M3UPLAYLIST, L".m3u"},
    {&WPD_OBJECT_FORMAT_MICROSOFT_EXCEL, L".xls"},
    {&WPD_OBJECT_FORMAT_MICROSOFT_POWERPOINT, L".ppt"},
    {&WPD_OBJECT_FORMAT_MICROSOFT_WFC, L".wfc"},
    {&WPD_OBJECT_FORMAT_MICROSOFT_WORD, L".doc"},
    {&WPD_OBJECT_FORMAT_MP2, L".mp2"},
    {&WPD_OBJECT_FORMAT_MP3, L".mp3"},
    {&WPD_OBJECT_FORMAT_M4A, L".m4a"},
    {&WPD_OBJECT_FORMAT_MP4, L".mp4"},
    {&WPD_OBJECT_FORMAT_MPEG, L".mpg"},
    {&WPD_OBJECT_FORMAT_MPLPLAYLIST, L".mpl"},
    {&WPD_OBJECT_FORMAT_OGG, L".ogg"},
    {&WPD_OBJECT_FORMAT_PCD, L".pcd"},
    {&WPD_OBJECT_FORMAT_PICT, L".pict"},
    {&WPD_OBJECT_FORMAT_PLSPLAYLIST, L".pls"},
    {&WPD_OBJECT_FORMAT_PNG, L".png"},
    {&WPD_OBJECT_FORMAT_TEXT, L".txt"},
    {&WPD_OBJECT_FORMAT_TIFF, L".tiff"},
    {&WPD_OBJECT_FORMAT_WAVE, L".wav"},
    {&WPD_OBJECT_FORMAT_WMA, L".wma"},
    {&WPD_OBJECT_FORMAT_WMV, L".wmv"},
    {&WPD_OBJECT_FORMAT_WPLPLAYLIST, L".wpl"},
    {&WPD_OBJECT_FORMAT_XML, L".xml"},
};

// An exact MIME type and its format. The comparison is case-sensitive, so the spelling here must
// be the one lookupMimeTable returns.
struct MimeFormat {
    const char* mimeType;
    const GUID* format;
};

// What the start of a MIME type implies for a new object. The content type may be null, but
// otherFormat is dereferenced unchecked and must be set.
struct Category {
    // Compared without regard to case and without asking for a slash after it. No prefix in
    // kCategories begins another, so the order of the rows does not affect the result.
    const char* prefix;
    const GUID* contentType;
    // The first of formatCount rows; KIVO_FORMATS writes both members together.
    const MimeFormat* formats;
    size_t formatCount;
    // Stands when no row of formats matches: "image/webp" has none and so gets
    // WPD_OBJECT_FORMAT_WINDOWSIMAGEFORMAT.
    const GUID* otherFormat;
};

const MimeFormat kApplicationFormats[] = {{"application/x-javascript", &WPD_OBJECT_FORMAT_SCRIPT}};
const MimeFormat kTextFormats[] = {{"text/calendar", &WPD_OBJECT_FORMAT_VCALENDAR1}};
// "audio/mpeg" is decided by the extension, below.
const MimeFormat kAudioFormats[] = {
    {"audio/x-aiff", &WPD_OBJECT_FORMAT_AIFF},
    {"audio/x-mpegurl", &WPD_OBJECT_FORMAT_M3UPLAYLIST},
    {"audio/x-wav", &WPD_OBJECT_FORMAT_WAVE},
    {"audio/x-ms-wma", &WPD_OBJECT_FORMAT_WMA},
};
const MimeFormat kVideoFormats[] = {
    {"video/x-msvideo", &WPD_OBJECT_FORMAT_AVI},
    {"video/mpeg", &WPD_OBJECT_FORMAT_MP4},
    {"video/mp4", &WPD_OBJECT_FORMAT_MP4},
    {"video/x-ms-asf", &WPD_OBJECT_FORMAT_ASF},
    {"video/x-ms-wmv", &WPD_OBJECT_FORMAT_WMV},
};
const MimeFormat kImageFormats[] = {
    {"image/bmp", &WPD_OBJECT_FORMAT_BMP},   {"image/gif", &WPD_OBJECT_FORMAT_GIF},
    {"image/jp2", &WPD_OBJECT_FORMAT_JP2},   {"image/jpeg", &WPD_OBJECT_FORMAT_EXIF},
    {"image/pict", &WPD_OBJECT_FORMAT_PICT}, {"image/png", &WPD_OBJECT_FORMAT_PNG},
    {"image/tiff", &WPD_OBJECT_FORMAT_TIFF},
};

// Expands to two initialisers, the table and its number of rows. The argument must be a true
// array, since sizeof a pointer would give a wrong count.
#define KIVO_FORMATS(table) table, sizeof(table) / sizeof(table[0])

// A null content type leaves the generic file's.
const Category kCategories[] = {
    {"application", &WPD_CONTENT_TYPE_PROGRAM, KIVO_FORMATS(kApplicationFormats), &WPD_OBJECT_FORMAT_EXECUTABLE},
    {"text", nullptr, KIVO_FORMATS(kTextFormats), &WPD_OBJECT_FORMAT_TEXT},
    {"audio", &WPD_CONTENT_TYPE_AUDIO, KIVO_FORMATS(kAudioFormats), &WPD_OBJECT_FORMAT_ABSTRACT_MEDIACAST},
    {"video", &WPD_CONTENT_TYPE_VIDEO, KIVO_FORMATS(kVideoFormats), &WPD_OBJECT_FORMAT_ABSTRACT_MEDIACAST},
    {"image", &WPD_CONTENT_TYPE_IMAGE, KIVO_FORMATS(kImageFormats), &WPD_OBJECT_FORMAT_WINDOWSIMAGEFORMAT},
};

#undef KIVO_FORMATS

// One row of the fallback search by extension, used only when the MIME type fits no category.
struct ExtensionFormat {
    // Has to be lower case with its dot, because it is compared exactly with an extension that has
    // been lower-cased.
    const wchar_t* extension;
    const GUID* format;
    // Null keeps the generic file type while the format is still taken from the row.
    const GUID* contentType;
};

// Extensions the MIME table has no category for.
const ExtensionFormat kExtensionFormats[] = {
    {L".vb", &WPD_OBJECT_FORMAT_SCRIPT, nullptr},
    {L".shtm", &WPD_OBJECT_FORMAT_HTML, &WPD_CONTENT_TYPE_DOCUMENT},
    {L".wpl", &WPD_OBJECT_FORMAT_WPLPLAYLIST, nullptr},
    {L".asx", &WPD_OBJECT_FORMAT_ASXPLAYLIST, &WPD_CONTENT_TYPE_PLAYLIST},
    {L".jpx", &WPD_OBJECT_FORMAT_JPX, &WPD_CONTENT_TYPE_IMAGE},
    {L".jpf", &WPD_OBJECT_FORMAT_JPX, &WPD_CONTENT_TYPE_IMAGE},
    {L".dpof", &WPD_OBJECT_FORMAT_DPOF, &WPD_CONTENT_TYPE_IMAGE},
    {L".docx", &WPD_OBJECT_FORMAT_MICROSOFT_WORD, &WPD_CONTENT_TYPE_DOCUMENT},
    {L".dot", &WPD_OBJECT_FORMAT_MICROSOFT_WORD, &WPD_CONTENT_TYPE_DOCUMENT},
    {L".dotx", &WPD_OBJECT_FORMAT_MICROSOFT_WORD, &WPD_CONTENT_TYPE_DOCUMENT},
    {L".xlsx", &WPD_OBJECT_FORMAT_MICROSOFT_EXCEL, &WPD_CONTENT_TYPE_DOCUMENT},
    {L".pptx", &WPD_OBJECT_FORMAT_MICROSOFT_POWERPOINT, &WPD_CONTENT_TYPE_DOCUMENT},
    {L".ppa", &WPD_OBJECT_FORMAT_MICROSOFT_POWERPOINT, &WPD_CONTENT_TYPE_DOCUMENT},
    {L".ppax", &WPD_OBJECT_FORMAT_MICROSOFT_POWERPOINT, &WPD_CONTENT_TYPE_DOCUMENT},
    {L".ppz", &WPD_OBJECT_FORMAT_MICROSOFT_POWERPOINT, &WPD_CONTENT_TYPE_DOCUMENT},
    {L".pot", &WPD_OBJECT_FORMAT_MICROSOFT_POWERPOINT, &WPD_CONTENT_TYPE_DOCUMENT},
    {L".potx", &WPD_OBJECT_FORMAT_MICROSOFT_POWERPOINT, &WPD_CONTENT_TYPE_DOCUMENT},
    {L".potm", &WPD_OBJECT_FORMAT_MICROSOFT_POWERPOINT, &WPD_CONTENT_TYPE_DOCUMENT},
    {L".pptm", &WPD_OBJECT_FORMAT_MICROSOFT_POWERPOINT, &WPD_CONTENT_TYPE_DOCUMENT},
    {L".ciff", &WPD_OBJECT_FORMAT_CIFF, &WPD_CONTENT_TYPE_IMAGE},
    {L".pcd", &WPD_OBJECT_FORMAT_PCD, &WPD_CONTENT_TYPE_IMAGE},
    {L".flacc", &WPD_OBJECT_FORMAT_FLAC, &WPD_CONTENT_TYPE_AUDIO},
    {L".fp", &WPD_OBJECT_FORMAT_TIFFIT, &WPD_CONTENT_TYPE_IMAGE},
    {L".ct", &WPD_OBJECT_FORMAT_TIFFIT, &WPD_CONTENT_TYPE_IMAGE},
    {L".lw", &WPD_OBJECT_FORMAT_TIFFIT, &WPD_CONTENT_TYPE_IMAGE},
    {L".hc", &WPD_OBJECT_FORMAT_TIFFIT, &WPD_CONTENT_TYPE_IMAGE},
    {L".mp", &WPD_OBJECT_FORMAT_TIFFIT, &WPD_CONTENT_TYPE_IMAGE},
    {L".bp", &WPD_OBJECT_FORMAT_TIFFIT, &WPD_CONTENT_TYPE_IMAGE},
    {L".bl", &WPD_OBJECT_FORMAT_TIFFIT, &WPD_CONTENT_TYPE_IMAGE},
    {L".sd", &WPD_OBJECT_FORMAT_TIFFIT, &WPD_CONTENT_TYPE_IMAGE},
};

// The length test comes first, so a text shorter than the prefix never matches. An empty MIME type
// therefore fits no category and sends the caller to the extension table.
bool startsWithIgnoringCase(const std::string& text, const char* prefix) {
    size_t length = std::strlen(prefix);
    return text.size() >= length && _strnicmp(text.c_str(), prefix, length) == 0;
}

} // namespace

// Expects a bare name: the search for the dot does not stop at a folder separator. "photo.JPG"
// gives ".JPG", "a.tar.gz" gives ".gz", "a.b." gives ".b" and "a." gives an empty text.
String getExtension(const String& name) {
    std::wstring text = wideOf(name);
    if (text.empty())
        return String::fromWChar(L".");
    // A final "." ends the name without a piece after it.
    if (text.back() == L'.')
        text.pop_back();
    size_t lastDot = text.rfind(L'.');
    if (lastDot == std::wstring::npos)
        return String::fromWChar(L"");
    CStringFormat extension(String(".%s"));
    extension.doString(stringOf(text.substr(lastDot + 1)));
    return extension.toString();
}

// Searches the rows in order and returns the first whose GUID has the same value, so a second row
// for the same format would have no effect.
String getExtensionForFormat(const GUID& format) {
    for (const FormatExtension& entry : kFormatExtensions)
        if (IsEqualGUID(*entry.format, format))
            return String(entry.extension);
    return String::fromWChar(L"");
}

// Lower-cases the extension once, then decides in two stages: category by MIME type, or exact
// extension when there is no category. The two stages never mix, so a row in kExtensionFormats has
// no effect once the MIME type has matched a category.
GUID getFormatAndContentType(const String& fileName, GUID* contentType) {
    std::wstring extension = wideOf(getExtension(fileName).toLowerCase());
    // A name without an extension becomes "." here, so the lookup key starts with a dot in every
    // case. Testing for empty first also keeps extension[0] from being read on an empty text.
    if (extension.empty() || extension[0] != L'.')
        extension.insert(extension.begin(), L'.');
    // Kept in a variable so that its bytes are still there while the key for the lookup is built
    // from pointer and length.
    String utf8 = String::toUTF8(stringOf(extension));
    std::string mimeType =
        lookupMimeTable(std::string(static_cast<const char*>(utf8->getData()), static_cast<size_t>(utf8->getByteLength())));

    // These two values are the answer for an extension that neither the categories nor the
    // extension table know.
    GUID format = WPD_OBJECT_FORMAT_UNSPECIFIED;
    GUID type = WPD_CONTENT_TYPE_GENERIC_FILE;
    const Category* category = nullptr;
    for (const Category& candidate : kCategories)
        if (startsWithIgnoringCase(mimeType, candidate.prefix)) {
            category = &candidate;
            break;
        }
    if (category) {
        if (category->contentType)
            type = *category->contentType;
        // Set before the rows are searched, so that a matching row simply overwrites it.
        format = *category->otherFormat;
        for (size_t index = 0; index < category->formatCount; ++index)
            if (mimeType == category->formats[index].mimeType) {
                format = *category->formats[index].format;
                break;
            }
        // This MIME type has no row, so the category's fallback is replaced here: ".mp3" becomes
        // MP3, and another extension with the same MIME type becomes MPEG.
        if (mimeType == "audio/mpeg")
            format = extension == L".mp3" ? WPD_OBJECT_FORMAT_MP3 : WPD_OBJECT_FORMAT_MPEG;
    } else {
        for (const ExtensionFormat& entry : kExtensionFormats)
            if (extension == entry.extension) {
                format = *entry.format;
                if (entry.contentType)
                    type = *entry.contentType;
                break;
            }
    }
    if (contentType)
        *contentType = type;
    return format;
}

} // namespace win32
} // namespace imaging
} // namespace kivo
