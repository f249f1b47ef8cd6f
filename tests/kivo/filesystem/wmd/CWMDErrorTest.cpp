/*
 * Checks how a CWMDError puts its message together from a text, a result code and the place it was
 * raised, and which wording belongs to which code. A result of 0 means there is nothing to add to
 * the text.
 */
#include "kivo/filesystem/wmd/CWMDError.h"

#include "kivo/TestText.h"

#include <gtest/gtest.h>

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {
namespace {

using test::wideText;

TEST(CWMDErrorTest, WithoutAResultTheMessageStandsAlone) {
    CWMDError error(String("Cannot enum storages"), String("CWMDevice::enumStorages"), 0, 12, String("a.cpp"));
    EXPECT_EQ(wideText(error.getMessage()), L"Cannot enum storages");
    EXPECT_EQ(wideText(error.getType()), L"CWMDevice::enumStorages");
}

TEST(CWMDErrorTest, AResultIsSpeltOutWithWhereItWasRaised) {
    // The code is kept as a signed number: 0xC00D001D is 3222077469, and less 2^32 that is the
    // -1072889827 shown in the message.
    CWMDError error(String("Cannot open."), String("T"), static_cast<int32_t>(0xC00D001Du), 7,
                    String("unknown file"));
    EXPECT_EQ(wideText(error.getMessage()),
              L"Cannot open.\nLine: 7 (unknown file)\nHRESULT = Failed to open a file. (-1072889827)\n");
    CWMDError copy(error);
    EXPECT_EQ(wideText(copy.getMessage()), wideText(error.getMessage()));
}

// An empty type or message is replaced by a default wording, so neither getter answers with an
// empty text here.
TEST(CWMDErrorTest, EmptyTextsReadAsMissingOnes) {
    CWMDError error(String(""), String(""), 0, 0, String("unknown file"));
    EXPECT_EQ(wideText(error.getType()), L"Error");
    EXPECT_EQ(wideText(error.getMessage()), L"Unspecified error");
}

TEST(CWMDErrorTest, ResultTexts) {
    const wchar_t* const corrupt =
        L"The media file is corrupted. Try contacting the content provider to get a new file.";
    // Codes are matched one by one, not by range: 0xC00D2717 lies between two codes for corrupt
    // files and still gets the general text, as do 0 and 0x80004005.
    struct Case {
        uint32_t result;
        const wchar_t* text;
    } cases[] = {
        {0xC00D0018u, L"Error writing to file."},
        {0xC00D001Du, L"Failed to open a file."},
        {0xC00D0026u, L"Unrecognized stream type."},
        {0xC00D002Fu, L"Invalid or corrupt data was encountered."},
        {0xC00D0807u, L"The specified media type does not work with this component."},
        {0xC00D2716u, corrupt},
        {0xC00D271Cu, corrupt},
        {0xC00D2723u, corrupt},
        {0xC00D273Du, corrupt},
        {0xC00D2761u, L"Invalid or corrupt data was encountered."},
        {0x80004005u, L"An error occurred."},
        {0u, L"An error occurred."},
        {0xC00D2717u, L"An error occurred."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wideText(getHResultText(static_cast<int32_t>(c.result))), c.text) << std::hex << c.result;
}

} // namespace
} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
