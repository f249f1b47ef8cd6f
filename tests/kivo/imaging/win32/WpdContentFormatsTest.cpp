/*
 * Checks three free functions that work on file names and format GUIDs: one cuts the extension
 * from a name, one turns a format into an extension, and one turns a name into a format and a
 * content type. Each test walks a local table and uses non-fatal expectations, so one bad row does
 * not hide the rows after it. The two directions are pinned separately because they are not
 * inverses: JFIF gives .jpg, but a new x.jpg is given EXIF. No device or simulator is needed here.
 */
#include "kivo/imaging/win32/WpdContentFormats.h"

#include "kivo/TestText.h"
#include "kivo/win32/devices/PortableDeviceDeclarations.h"

#include <gtest/gtest.h>

#include <string>

namespace kivo {
namespace imaging {
namespace win32 {
namespace {

using test::wideText;

// The result keeps its leading dot, so a.tar.gz gives .gz and a..b gives .b. A name without a dot
// and a name that ends in its dot both give empty text, whereas an empty name gives a lone dot.
TEST(WpdContentFormats, TheExtensionIsTheTextAfterTheLastDotWithItsCaseKept) {
    struct Case {
        const wchar_t* name;
        const wchar_t* extension;
    };
    const Case cases[] = {
        {L"photo.jpg", L".jpg"}, {L"a.tar.gz", L".gz"}, {L".hidden", L".hidden"}, {L"photo", L""},
        {L"photo.", L""},        {L"", L"."},           {L"IMG.JPG", L".JPG"},    {L"a..b", L".b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wideText(getExtension(String(c.name))), c.extension) << c.name;
    // A null pointer gives the same lone dot as the empty name in the table.
    EXPECT_EQ(wideText(getExtension(String(nullptr))), L".");
}

// The last four rows pin the fallback: a format without an extension, and even a GUID that is a
// content type and not a format, gives empty text here, never the lone dot that getExtension can
// return.
TEST(WpdContentFormats, FormatsGiveTheirExtensionsAndOthersNone) {
    struct Case {
        const GUID* format;
        const wchar_t* extension;
    };
    // Every format that has an extension (".dopf" and ".flacc" are as they stand).
    const Case cases[] = {
        {&WPD_OBJECT_FORMAT_JFIF, L".jpg"},
        {&WPD_OBJECT_FORMAT_MICROSOFT_POWERPOINT, L".ppt"},
        {&WPD_OBJECT_FORMAT_3GP, L".3gp"},
        {&WPD_OBJECT_FORMAT_MICROSOFT_WFC, L".wfc"},
        {&WPD_OBJECT_FORMAT_AAC, L".aac"},
        {&WPD_OBJECT_FORMAT_MICROSOFT_WORD, L".doc"},
        {&WPD_OBJECT_FORMAT_AIFF, L".aiff"},
        {&WPD_OBJECT_FORMAT_MP2, L".mp2"},
        {&WPD_OBJECT_FORMAT_ASF, L".asf"},
        {&WPD_OBJECT_FORMAT_MP3, L".mp3"},
        {&WPD_OBJECT_FORMAT_ASXPLAYLIST, L".asx"},
        {&WPD_OBJECT_FORMAT_M4A, L".m4a"},
        {&WPD_OBJECT_FORMAT_AVI, L".avi"},
        {&WPD_OBJECT_FORMAT_MP4, L".mp4"},
        {&WPD_OBJECT_FORMAT_BMP, L".bmp"},
        {&WPD_OBJECT_FORMAT_MPEG, L".mpg"},
        {&WPD_OBJECT_FORMAT_CIFF, L".ciff"},
        {&WPD_OBJECT_FORMAT_MPLPLAYLIST, L".mpl"},
        {&WPD_OBJECT_FORMAT_DPOF, L".dopf"},
        {&WPD_OBJECT_FORMAT_OGG, L".ogg"},
        {&WPD_OBJECT_FORMAT_EXECUTABLE, L".exe"},
        {&WPD_OBJECT_FORMAT_PCD, L".pcd"},
        {&WPD_OBJECT_FORMAT_EXIF, L".exif"},
        {&WPD_OBJECT_FORMAT_PICT, L".pict"},
        {&WPD_OBJECT_FORMAT_FLAC, L".flacc"},
        {&WPD_OBJECT_FORMAT_PLSPLAYLIST, L".pls"},
        {&WPD_OBJECT_FORMAT_GIF, L".gif"},
        {&WPD_OBJECT_FORMAT_PNG, L".png"},
        {&WPD_OBJECT_FORMAT_HTML, L".html"},
        {&WPD_OBJECT_FORMAT_TEXT, L".txt"},
        {&WPD_OBJECT_FORMAT_ICON, L".ico"},
        {&WPD_OBJECT_FORMAT_TIFF, L".tiff"},
        {&WPD_OBJECT_FORMAT_JP2, L".jp2"},
        {&WPD_OBJECT_FORMAT_WAVE, L".wav"},
        {&WPD_OBJECT_FORMAT_JPX, L".jpx"},
        {&WPD_OBJECT_FORMAT_WMA, L".wma"},
        {&WPD_OBJECT_FORMAT_M3UPLAYLIST, L".m3u"},
        {&WPD_OBJECT_FORMAT_WMV, L".wmv"},
        {&WPD_OBJECT_FORMAT_MICROSOFT_EXCEL, L".xls"},
        {&WPD_OBJECT_FORMAT_WPLPLAYLIST, L".wpl"},
        {&WPD_OBJECT_FORMAT_XML, L".xml"},
        {&WPD_OBJECT_FORMAT_PROPERTIES_ONLY, L""},
        {&WPD_OBJECT_FORMAT_UNSPECIFIED, L""},
        {&WPD_OBJECT_FORMAT_SCRIPT, L""},
        {&WPD_CONTENT_TYPE_FOLDER, L""},
    };
    // The message shows the expected extension to identify the row. For the fallback rows that
    // text is empty, so a failure among them has to be found from the value that was returned.
    for (const Case& c : cases)
        EXPECT_EQ(wideText(getExtensionForFormat(*c.format)), c.extension) << c.extension;
}

// The lookup ignores case, although getExtension keeps it: IMG.JPG gives the same pair as x.jpg,
// and x.JPF finds JPX. Similar extensions can still end far apart: x.doc is a program with the
// executable format, while x.docx is a Word document.
TEST(WpdContentFormats, NewObjectsGetTheFormatAndContentTypeOfTheirExtension) {
    struct Case {
        const wchar_t* name;
        const GUID* format;
        const GUID* contentType;
    };
    // Several rows pin pairs that the extension alone would not suggest: x.mp2 gets MPEG, x.mpg
    // gets MP4, and x.flac gets the mediacast format, while x.flacc, the extension that FLAC
    // itself gives, leads back to FLAC. A name without an extension, such as README, ends as an
    // unspecified generic file.
    const Case cases[] = {
        {L"x.jpg", &WPD_OBJECT_FORMAT_EXIF, &WPD_CONTENT_TYPE_IMAGE},
        {L"IMG.JPG", &WPD_OBJECT_FORMAT_EXIF, &WPD_CONTENT_TYPE_IMAGE},
        {L"x.mp3", &WPD_OBJECT_FORMAT_MP3, &WPD_CONTENT_TYPE_AUDIO},
        {L"x.mp2", &WPD_OBJECT_FORMAT_MPEG, &WPD_CONTENT_TYPE_AUDIO},
        {L"x.wav", &WPD_OBJECT_FORMAT_WAVE, &WPD_CONTENT_TYPE_AUDIO},
        {L"x.aiff", &WPD_OBJECT_FORMAT_AIFF, &WPD_CONTENT_TYPE_AUDIO},
        {L"x.m3u", &WPD_OBJECT_FORMAT_M3UPLAYLIST, &WPD_CONTENT_TYPE_AUDIO},
        {L"x.wma", &WPD_OBJECT_FORMAT_WMA, &WPD_CONTENT_TYPE_AUDIO},
        {L"x.ogg", &WPD_OBJECT_FORMAT_ABSTRACT_MEDIACAST, &WPD_CONTENT_TYPE_AUDIO},
        {L"x.flac", &WPD_OBJECT_FORMAT_ABSTRACT_MEDIACAST, &WPD_CONTENT_TYPE_AUDIO},
        {L"x.flacc", &WPD_OBJECT_FORMAT_FLAC, &WPD_CONTENT_TYPE_AUDIO},
        {L"x.doc", &WPD_OBJECT_FORMAT_EXECUTABLE, &WPD_CONTENT_TYPE_PROGRAM},
        {L"x.js", &WPD_OBJECT_FORMAT_SCRIPT, &WPD_CONTENT_TYPE_PROGRAM},
        {L"x.html", &WPD_OBJECT_FORMAT_TEXT, &WPD_CONTENT_TYPE_GENERIC_FILE},
        {L"x.ics", &WPD_OBJECT_FORMAT_VCALENDAR1, &WPD_CONTENT_TYPE_GENERIC_FILE},
        {L"x.ico", &WPD_OBJECT_FORMAT_WINDOWSIMAGEFORMAT, &WPD_CONTENT_TYPE_IMAGE},
        {L"x.png", &WPD_OBJECT_FORMAT_PNG, &WPD_CONTENT_TYPE_IMAGE},
        {L"x.avi", &WPD_OBJECT_FORMAT_AVI, &WPD_CONTENT_TYPE_VIDEO},
        {L"x.mpg", &WPD_OBJECT_FORMAT_MP4, &WPD_CONTENT_TYPE_VIDEO},
        {L"x.mp4", &WPD_OBJECT_FORMAT_MP4, &WPD_CONTENT_TYPE_VIDEO},
        {L"x.wmv", &WPD_OBJECT_FORMAT_WMV, &WPD_CONTENT_TYPE_VIDEO},
        {L"x.asf", &WPD_OBJECT_FORMAT_ASF, &WPD_CONTENT_TYPE_VIDEO},
        {L"x.mkv", &WPD_OBJECT_FORMAT_ABSTRACT_MEDIACAST, &WPD_CONTENT_TYPE_VIDEO},
        // No category in the MIME table: the extension decides.
        {L"x.wrl", &WPD_OBJECT_FORMAT_UNSPECIFIED, &WPD_CONTENT_TYPE_GENERIC_FILE},
        {L"x.vb", &WPD_OBJECT_FORMAT_SCRIPT, &WPD_CONTENT_TYPE_GENERIC_FILE},
        {L"x.shtm", &WPD_OBJECT_FORMAT_HTML, &WPD_CONTENT_TYPE_DOCUMENT},
        {L"x.wpl", &WPD_OBJECT_FORMAT_WPLPLAYLIST, &WPD_CONTENT_TYPE_GENERIC_FILE},
        {L"x.asx", &WPD_OBJECT_FORMAT_ASXPLAYLIST, &WPD_CONTENT_TYPE_PLAYLIST},
        {L"x.JPF", &WPD_OBJECT_FORMAT_JPX, &WPD_CONTENT_TYPE_IMAGE},
        {L"x.dpof", &WPD_OBJECT_FORMAT_DPOF, &WPD_CONTENT_TYPE_IMAGE},
        {L"x.docx", &WPD_OBJECT_FORMAT_MICROSOFT_WORD, &WPD_CONTENT_TYPE_DOCUMENT},
        {L"x.xlsx", &WPD_OBJECT_FORMAT_MICROSOFT_EXCEL, &WPD_CONTENT_TYPE_DOCUMENT},
        {L"x.potm", &WPD_OBJECT_FORMAT_MICROSOFT_POWERPOINT, &WPD_CONTENT_TYPE_DOCUMENT},
        {L"x.ciff", &WPD_OBJECT_FORMAT_CIFF, &WPD_CONTENT_TYPE_IMAGE},
        {L"x.pcd", &WPD_OBJECT_FORMAT_PCD, &WPD_CONTENT_TYPE_IMAGE},
        {L"x.sd", &WPD_OBJECT_FORMAT_TIFFIT, &WPD_CONTENT_TYPE_IMAGE},
        {L"README", &WPD_OBJECT_FORMAT_UNSPECIFIED, &WPD_CONTENT_TYPE_GENERIC_FILE},
        {L"", &WPD_OBJECT_FORMAT_UNSPECIFIED, &WPD_CONTENT_TYPE_GENERIC_FILE},
    };
    for (const Case& c : cases) {
        // Starts as the null GUID, so a call that writes no content type fails the comparison
        // below instead of comparing whatever was in memory.
        GUID contentType = {};
        GUID format = getFormatAndContentType(String(c.name), &contentType);
        EXPECT_TRUE(IsEqualGUID(format, *c.format)) << c.name;
        EXPECT_TRUE(IsEqualGUID(contentType, *c.contentType)) << c.name;
        // The content type is an optional output: a null pointer must be accepted and must not
        // change the format returned.
        EXPECT_TRUE(IsEqualGUID(getFormatAndContentType(String(c.name), nullptr), *c.format)) << c.name;
    }
}

} // namespace
} // namespace win32
} // namespace imaging
} // namespace kivo
