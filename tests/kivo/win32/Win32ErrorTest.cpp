/*
 * Checks the exceptions that throwWin32Error raises and the system text that getWin32ErrorText
 * returns. Codes 2 and 3 must raise CFileNotFoundError, whose message may name the object's URI;
 * the other codes tried must raise a CError that is no CFileError. Expected system texts are
 * fetched at run time through systemText, since they depend on the machine's language, and both
 * sides are compared without their line break.
 */
#include "kivo/win32/Win32Error.h"

#include "kivo/CError.h"
#include "kivo/CFileError.h"
#include "kivo/CFileNotFoundError.h"

#include "kivo/CTestURI.h"
#include "kivo/TestText.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace kivotest {

class CNotAURI : public kivo::CObject {};

} // namespace kivotest

namespace {

using kivo::String;
using kivo::test::wideText;

// The system's own text for code on this machine, without its line break.
std::wstring systemText(DWORD code) {
    // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the call store a pointer to memory it allocates here,
    // hence the cast of the address and the LocalFree; it stays null when there is no text.
    wchar_t* buffer = nullptr;
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM,
                                  nullptr, code, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    std::wstring text = length ? std::wstring(buffer, length) : std::wstring();
    if (buffer)
        LocalFree(buffer);
    // System messages end in a carriage return and a line feed, so a single pop would leave the
    // first of them.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r'))
        text.pop_back();
    return text;
}

// A code with the customer bit set: the system has no text for it.
const uint32_t kCodeWithoutText = 0x20001234u;

enum class Object { None, URI, NotAURI };

kivo::P<kivo::IBase> objectOf(Object kind) {
    switch (kind) {
    case Object::URI:
        return kivo::make<kivotest::CTestURI>(String(L"wpd:///DCIM/a.jpg#device1"));
    case Object::NotAURI:
        return kivo::make<kivotest::CNotAURI>();
    case Object::None:
        break;
    }
    return nullptr;
}

struct NotFoundCase {
    const char* name;
    uint32_t code;
    String message;
    Object object;
    const wchar_t* expected;
};

// GoogleTest finds this through the argument's namespace; without it a failing parameter would be
// printed as raw bytes.
void PrintTo(const NotFoundCase& c, std::ostream* os) { *os << c.name; }

class ThrowWin32ErrorNotFound : public testing::TestWithParam<NotFoundCase> {};

TEST_P(ThrowWin32ErrorNotFound, RaisesFileNotFoundError) {
    const NotFoundCase& c = GetParam();
    kivo::P<kivo::IBase> object = objectOf(c.object);
    try {
        kivo::win32::throwWin32Error(c.code, c.message, object);
    } catch (const kivo::CFileNotFoundError& e) {
        EXPECT_EQ(wideText(e.getType()), L"FileNotFoundError");
        EXPECT_EQ(wideText(e.getMessage()), c.expected);
        return;
    } catch (...) {
    }
    // Reached when nothing was thrown and also when the catch-all took some other exception; only
    // the right type returns earlier.
    FAIL() << "no CFileNotFoundError";
}

// A URI object puts its own sentence in front and the message after it; without a message that
// sentence stands alone. With no URI the message is used by itself, %URI% becoming a text for the
// unknown URI, and an empty or null one falls back to the general sentence.
INSTANTIATE_TEST_SUITE_P(Codes2And3, ThrowWin32ErrorNotFound, testing::Values(
    NotFoundCase{"EmptyMessageNonURIObject", 3, String(), Object::NotAURI, L"The file was not found."},
    NotFoundCase{"NullMessageNoObject", 2, String(nullptr), Object::None, L"The file was not found."},
    NotFoundCase{"EmptyMessageURI", 2, String(), Object::URI,
                 L"The file 'wpd:///DCIM/a.jpg#device1' was not found."},
    NotFoundCase{"MessageURI", 3, String("while opening"), Object::URI,
                 L"The file 'wpd:///DCIM/a.jpg#device1' was not found. while opening"},
    NotFoundCase{"MessageNonURIObject", 2, String("Folder %URI% is gone"), Object::NotAURI,
                 L"Folder <uri unknown> is gone"}),
    [](const testing::TestParamInfo<NotFoundCase>& info) { return std::string(info.param.name); });

// The error that other codes raise; fails the test when none or another is thrown.
kivo::P<kivo::CException> otherCodeError(uint32_t code, const String& message) {
    // The file error handler stands first, so that a file error that is also a CError is reported
    // instead of returned.
    try {
        kivo::win32::throwWin32Error(code, message, nullptr);
    } catch (const kivo::CFileError&) {
        ADD_FAILURE() << "code " << code << " raised a file error";
    } catch (const kivo::CError& e) {
        // The caught error ends with this handler, so a clone is what the caller keeps.
        return e.clone();
    }
    ADD_FAILURE() << "code " << code << " raised no CError";
    // ADD_FAILURE does not stop the test, so callers assert the result before they use it.
    return nullptr;
}

TEST(ThrowWin32Error, NullMessageGivesTheSystemTextWithoutLineBreak) {
    std::wstring expected = systemText(ERROR_ACCESS_DENIED);
    // Without a text to expect, two empty strings would compare equal and prove nothing.
    ASSERT_FALSE(expected.empty());
    kivo::P<kivo::CException> e = otherCodeError(ERROR_ACCESS_DENIED, String(nullptr));
    ASSERT_TRUE(e);
    EXPECT_EQ(wideText(e->getType()), L"Error");
    EXPECT_EQ(wideText(e->getMessage()), expected);
}

TEST(ThrowWin32Error, MessageGetsTheSystemTextForEachErrorDesc) {
    std::wstring text = systemText(ERROR_ACCESS_DENIED);
    kivo::P<kivo::CException> e =
        otherCodeError(ERROR_ACCESS_DENIED, String("Error creating event (%ERRORDESC%; %ERRORDESC%)."));
    ASSERT_TRUE(e);
    EXPECT_EQ(wideText(e->getType()), L"Error");
    EXPECT_EQ(wideText(e->getMessage()), L"Error creating event (" + text + L"; " + text + L").");
}

// A message of its own keeps no placeholder for the not-found codes either.
TEST(ThrowWin32Error, NotFoundCodesFillEachErrorDescOfTheirMessage) {
    for (uint32_t code : {uint32_t(ERROR_FILE_NOT_FOUND), uint32_t(ERROR_PATH_NOT_FOUND)}) {
        const std::wstring text = systemText(code);
        ASSERT_FALSE(text.empty()) << code;
        for (Object kind : {Object::None, Object::URI}) {
            kivo::P<kivo::IBase> object = objectOf(kind);
            try {
                kivo::win32::throwWin32Error(code, String("Error creating unique file name. %ERRORDESC%"), object);
                ADD_FAILURE() << code << ": nothing thrown";
            } catch (const kivo::CFileNotFoundError& e) {
                std::wstring message = wideText(e.getMessage());
                std::wstring own = L"Error creating unique file name. " + text;
                EXPECT_EQ(kind == Object::URI ? L"The file 'wpd:///DCIM/a.jpg#device1' was not found. " + own : own,
                          message)
                    << code;
            }
        }
    }
}

TEST(ThrowWin32Error, CodeWithoutSystemTextGivesAnEmptyMessage) {
    // A null message asks for the system text; where there is none, the message must be an empty
    // string and not a null one, and a placeholder shrinks to nothing, as in ().
    kivo::P<kivo::CException> e = otherCodeError(kCodeWithoutText, String(nullptr));
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->getMessage()->isNull());
    EXPECT_EQ(wideText(e->getMessage()), L"");
    e = otherCodeError(kCodeWithoutText, String("Error creating thread (%ERRORDESC%)."));
    ASSERT_TRUE(e);
    EXPECT_EQ(wideText(e->getMessage()), L"Error creating thread ().");
}

TEST(GetWin32ErrorText, IsTheSystemTextWithoutTrailingLineBreak) {
    for (DWORD code : {DWORD(ERROR_ACCESS_DENIED), DWORD(ERROR_FILE_NOT_FOUND), DWORD(ERROR_INVALID_HANDLE)}) {
        std::wstring text = wideText(kivo::win32::getWin32ErrorText(code));
        ASSERT_FALSE(text.empty()) << code;
        EXPECT_EQ(text, systemText(code)) << code;
        // back() needs a non-empty string, which the assertion above ensures.
        EXPECT_NE(text.back(), L'\n') << code;
    }
}

TEST(GetWin32ErrorText, IsEmptyNotNullWithoutSystemText) {
    String text = kivo::win32::getWin32ErrorText(kCodeWithoutText);
    EXPECT_FALSE(text->isNull());
    EXPECT_TRUE(text->isEmpty());
}

} // namespace
