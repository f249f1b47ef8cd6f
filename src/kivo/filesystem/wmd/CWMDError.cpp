/*
 * Builds the message of an error that carries an HRESULT. The constructor passes message and type
 * to CError, then appends line, file, a description from getHResultText and the number itself. The
 * description comes from a fixed table, with a general sentence for codes not listed.
 */
#include "kivo/filesystem/wmd/CWMDError.h"

#include "kivo/CStringFormat.h"
#include "kivo/IString.h"

namespace kivo {
namespace filesystem {
namespace wmd {
namespace win32 {

namespace {

String nullWhenEmpty(const String& text) {
    return text->isEmpty() ? String(nullptr) : text;
}

const char* const kCorruptMediaFile =
    "The media file is corrupted. Try contacting the content provider to get a new file.";

struct ResultText {
    uint32_t result;
    const char* text;
};

const ResultText kResultTexts[] = {
    {0xC00D0018u, "Error writing to file."},
    {0xC00D001Du, "Failed to open a file."},
    {0xC00D0026u, "Unrecognized stream type."},
    {0xC00D002Fu, "Invalid or corrupt data was encountered."},
    {0xC00D0807u, "The specified media type does not work with this component."},
    {0xC00D2716u, kCorruptMediaFile},
    {0xC00D271Cu, kCorruptMediaFile},
    {0xC00D2723u, kCorruptMediaFile},
    {0xC00D273Du, kCorruptMediaFile},
    {0xC00D2761u, "Invalid or corrupt data was encountered."},
};

} // namespace

CWMDError::CWMDError(const String& message, const String& type, int32_t result, int32_t line, const String& file)
    : CError(nullWhenEmpty(message), nullWhenEmpty(type)), m_result(result) {
    // A result of 0 keeps the message without the suffix.
    if (result == 0)
        return;
    CStringFormat suffix(String("\nLine: %d (%s)\nHRESULT = %s (%d)\n"));
    // These calls follow the order of the placeholders in the format.
    suffix.doInt(line, true);
    suffix.doString(file);
    suffix.doString(getHResultText(result));
    suffix.doInt(result, true);
    setMessage(getMessage() + suffix.toString());
}

String getHResultText(int32_t result) {
    // The listed codes exceed the int32_t range, so the signed result is compared as unsigned:
    // -1072889832 matches 0xC00D0018.
    for (const ResultText& entry : kResultTexts)
        if (entry.result == static_cast<uint32_t>(result))
            return String(entry.text);
    return String("An error occurred.");
}

} // namespace win32
} // namespace wmd
} // namespace filesystem
} // namespace kivo
