/*
 * Checks the text and type that a device error carries, and the checks that raise it from an
 * HRESULT. The message is the given text followed directly by the line and file, then a second
 * line with the result by name and as a signed decimal. The later tests raise through
 * throwIfFailed and KIVO_WPD_CHECK and read the error back with raisedBy.
 */
#include "kivo/imaging/CWpdImagingError.h"

#include "kivo/RaisedBy.h"
#include "kivo/TestText.h"
#include "kivo/imaging/win32/ThrowIfFailed.h"

#include <gtest/gtest.h>

namespace kivo {
namespace imaging {
namespace {

using test::raisedBy;
using test::wideText;

TEST(CWpdImagingError, TheMessageEndsWithTheLineTheFileAndTheResultByName) {
    struct Case {
        int32_t result;
        const wchar_t* ending;
    };
    // The decimals are the same 32 bits read as signed: 0x80004003 - 0x100000000 = -2147467261. A
    // result without a known name, here 1 and 0x8007000E, reads as unknown but keeps its number.
    const Case cases[] = {
        {static_cast<int32_t>(0x80004003), L"HRESULT = E_POINTER (-2147467261)"},
        {static_cast<int32_t>(0x80004002), L"HRESULT = E_NOINTERFACE (-2147467262)"},
        {static_cast<int32_t>(0x80040110), L"HRESULT = CLASS_E_NOAGGREGATION (-2147221232)"},
        {static_cast<int32_t>(0x80040154), L"HRESULT = REGDB_E_CLASSNOTREG (-2147221164)"},
        {0, L"HRESULT = S_OK (0)"},
        {1, L"HRESULT = unknown (1)"},
        {static_cast<int32_t>(0x8007000E), L"HRESULT = unknown (-2147024882)"},
    };
    for (const Case& c : cases) {
        CWpdImagingError error(String("could not open device"), String("CWpdImagingError"), c.result, 120, String("x"));
        EXPECT_EQ(wideText(error.getMessage()), std::wstring(L"could not open deviceLine: 120 (x)\n") + c.ending);
        EXPECT_EQ(wideText(error.getType()), L"CWpdImagingError");
    }
}

TEST(CWpdImagingError, MissingTextsReadAsTheGeneralError) {
    // Null and empty count as missing alike, for the message as well as for the type.
    const String missing[] = {String(nullptr), String("")};
    for (const String& text : missing) {
        CWpdImagingError error(text, text, 0, 0, String("unknown file"));
        EXPECT_EQ(wideText(error.getMessage()), L"Unspecified errorLine: 0 (unknown file)\nHRESULT = S_OK (0)");
        EXPECT_EQ(wideText(error.getType()), L"Error");
    }
}

TEST(CWpdImagingError, IsCaughtAsTheImagingErrorAndAsTheGeneralError) {
    auto raise = [] { throw CWpdImagingError(String("gone"), String("T"), 0, 0, String("f")); };
    EXPECT_THROW(raise(), CImagingError);
    EXPECT_THROW(raise(), CError);
}

TEST(ThrowIfFailed, OnlySOKPasses) {
    EXPECT_NO_THROW(win32::throwIfFailed(7, "module.cpp", S_OK, String("step")));
    // S_FALSE passes the SUCCEEDED macro but must raise here, as the check compares with S_OK
    // alone.
    const HRESULT failing[] = {S_FALSE, E_FAIL, REGDB_E_CLASSNOTREG};
    for (HRESULT result : failing)
        EXPECT_THROW(win32::throwIfFailed(7, "module.cpp", result, String("step")), CWpdImagingError) << result;

    test::Raised raised = raisedBy([] { win32::throwIfFailed(7, "module.cpp", S_FALSE, String("step")); });
    EXPECT_EQ(raised.type, L"CWpdImagingError");
    EXPECT_EQ(raised.message, L"stepLine: 7 (module.cpp)\nHRESULT = unknown (1)");
}

TEST(ThrowIfFailed, TheCheckNamesItsOwnLineAndSourceFile) {
    // The macro has to stay on the line directly below, because its number is counted from this
    // one.
    const int line = __LINE__ + 1;
    test::Raised raised = raisedBy([] { KIVO_WPD_CHECK(E_POINTER, "could not open device"); });
    EXPECT_EQ(raised.message, L"could not open deviceLine: " + std::to_wstring(line) +
                                  L" (CWpdImagingErrorTest.cpp)\nHRESULT = E_POINTER (-2147467261)");
}

} // namespace
} // namespace imaging
} // namespace kivo
