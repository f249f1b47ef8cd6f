/*
 * Checks which type title and message the exceptions of the CException family report, and what
 * else they promise. Most cases are rows of one table: each row throws an exception from a lambda,
 * reportOf catches it as a CException and copies its texts, and ExceptionTexts compares them with
 * the row. The remaining tests cover checkedCast, the URI an error holds, clone, and the narrow
 * text from what, including its buffer when two threads ask at once.
 */
#include "kivo/CCastError.h"
#include "kivo/CError.h"
#include "kivo/CException.h"
#include "kivo/CFileAccessDeniedError.h"
#include "kivo/CFileError.h"
#include "kivo/CFileNotFoundError.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CInvalidObjectStateError.h"
#include "kivo/CInvalidVolumeIDError.h"
#include "kivo/CMethodNotImplementedError.h"
#include "kivo/CObjectError.h"
#include "kivo/CParseError.h"
#include "kivo/CReadOnlyError.h"
#include "kivo/CURIError.h"
#include "kivo/CURITypeNotSupportedError.h"
#include "kivo/Cast.h"

#include "kivo/CTestURI.h"
#include "kivo/TestText.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace kivotest {

// Lives in the named namespace kivotest because the expected messages spell out its qualified
// name; moving or renaming it changes those texts.
class CPlainThing : public kivo::CObject {};

// An interface that CPlainThing does not implement, so casting a CPlainThing to it has to fail.
// Its qualified name also appears in the expected cast messages.
class ITestStream : public virtual kivo::IBase {
public:
    virtual void flush() = 0;
};

} // namespace kivotest

namespace {

using kivo::String;
using kivotest::CPlainThing;
using kivotest::CTestURI;
using kivo::test::wideText;

// What a caught exception reports; nullText stands for a null string.
const wchar_t* const nullText = nullptr;

// Copies of the texts, so they outlive the caught exception. The null flags are kept apart from
// the texts because a null string and an empty one are different results here: String(nullptr)
// must stay null in a CException, while String() must stay empty.
struct Reported {
    bool typeIsNull;
    std::wstring type;
    bool messageIsNull;
    std::wstring message;
};

// Runs raise and catches by reference to the base class, so one handler serves the whole family
// without slicing. An exception outside the family passes through and fails the test. If nothing
// is thrown, the failure is recorded and an empty record comes back, so the caller's comparisons
// still run.
Reported reportOf(const std::function<void()>& raise) {
    try {
        raise();
    } catch (const kivo::CException& e) {
        return {e.getType()->isNull(), wideText(e.getType()), e.getMessage()->isNull(),
                wideText(e.getMessage())};
    }
    ADD_FAILURE() << "nothing was thrown";
    return {};
}

// The native path of a URI that is not a "file" URI is the URI text.
const wchar_t* const kURIText = L"wpd:///DCIM/a.jpg#device1";

// One row of the table. The throw is wrapped in a function so that the exception and its objects
// are made while the test runs, not when the table is set up.
struct TextCase {
    const char* name;
    std::function<void()> raise;
    // A null pointer here or in message expects a null string; L"" expects a string that is empty
    // but not null.
    const wchar_t* type;
    const wchar_t* message;
};

// Found by GoogleTest through argument-dependent lookup, so a failing case is shown by its name
// instead of a dump of the struct's bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class ExceptionTexts : public testing::TestWithParam<TextCase> {};

TEST_P(ExceptionTexts, ReportTypeTitleAndMessage) {
    const TextCase& c = GetParam();
    Reported got = reportOf(c.raise);
    // Compared in both directions: a row with L"" fails if the exception reports null, and a row
    // with nullText fails if it reports any text.
    EXPECT_EQ(got.typeIsNull, c.type == nullText);
    EXPECT_EQ(got.messageIsNull, c.message == nullText);
    // The guard is needed because comparing a std::wstring with a null pointer is undefined. For a
    // null row the flag check above is the whole test.
    if (c.type)
        EXPECT_EQ(got.type, c.type);
    if (c.message)
        EXPECT_EQ(got.message, c.message);
}

// Fresh objects per case, so nothing counted outlives the tests.
kivo::P<CPlainThing> thing() { return kivo::make<CPlainThing>(); }
kivo::P<CTestURI> uri() { return kivo::make<CTestURI>(String(kURIText)); }
// A type_info object lives until the program ends, so the pointer can be kept here and used by the
// lambdas without capturing anything.
const std::type_info* const thingType = &typeid(CPlainThing);

// The lambda at the end turns each row's name into the test's suffix. GoogleTest requires these
// names to be unique and made of letters and digits, so a new row needs a name that follows this.
INSTANTIATE_TEST_SUITE_P(Family, ExceptionTexts, testing::Values(
    TextCase{"ExceptionKeepsNullTexts",
             [] { throw kivo::CException(String(nullptr), String(nullptr)); }, nullText, nullText},
    TextCase{"ExceptionKeepsEmptyTexts",
             [] { throw kivo::CException(String(), String()); }, L"", L""},
    TextCase{"ErrorDefaultsNullTexts",
             [] { throw kivo::CError(String(nullptr), String(nullptr)); }, L"Error", L"Unspecified error"},
    TextCase{"ErrorKeepsEmptyTexts",
             [] { throw kivo::CError(String(), String()); }, L"", L""},
    TextCase{"ErrorKeepsGivenTexts",
             [] { throw kivo::CError(String("disk full"), String("Custom")); }, L"Custom", L"disk full"},
    TextCase{"ObjectErrorWithoutAnythingIsUnknownObject",
             [] { throw kivo::CObjectError(nullptr, nullptr, String(nullptr)); },
             L"Object error", L"unknown object"},
    TextCase{"ObjectErrorDescribesObjectByItsText",
             [] { throw kivo::CObjectError(thing(), nullptr, String(nullptr)); },
             L"Object error", L"object: kivotest::CPlainThing object"},
    TextCase{"ObjectErrorReplacesEveryObjectDescPlaceholder",
             [] { throw kivo::CObjectError(nullptr, thingType, String("%OBJECTDESC% and %OBJECTDESC%")); },
             L"Object error", L"object class: kivotest::CPlainThing and object class: kivotest::CPlainThing"},
    TextCase{"ObjectErrorPlaceholderWithoutObjectIsUnknownObject",
             [] { throw kivo::CObjectError(nullptr, nullptr, String("bad %OBJECTDESC%")); },
             L"Object error", L"bad unknown object"},
    TextCase{"InvalidArgWithNullMethodAndNoObject",
             [] { throw kivo::CInvalidArgError(String("count < 0"), String(nullptr)); },
             L"Object error",
             L"An invalid argument was passed to method 'unspecified method' of '': count < 0"},
    TextCase{"InvalidArgWithEmptyArgumentAndObject",
             [] { throw kivo::CInvalidArgError(String(), String("CFoo::bar"), thing()); },
             L"Object error",
             L"An invalid argument was passed to method 'CFoo::bar' of "
             L"'object: kivotest::CPlainThing object': unspecified argument"},
    TextCase{"InvalidArgWithNullArgumentEmptyMethodAndType",
             [] { throw kivo::CInvalidArgError(String(nullptr), String(), nullptr, thingType); },
             L"Object error",
             L"An invalid argument was passed to method 'unspecified method' of "
             L"'object class: kivotest::CPlainThing': unspecified argument"},
    TextCase{"MethodNotImplementedWithoutObject",
             [] { throw kivo::CMethodNotImplementedError(String("IFileSystem::copyFile")); },
             L"Object error", L"Method not implemented (): IFileSystem::copyFile."},
    TextCase{"MethodNotImplementedWithNullMethod",
             [] { throw kivo::CMethodNotImplementedError(String(nullptr)); },
             L"Object error", L"Method not implemented (): unspecified method."},
    TextCase{"MethodNotImplementedWithEmptyMethodAndObject",
             [] { throw kivo::CMethodNotImplementedError(String(), thing()); },
             L"Object error",
             L"Method not implemented (object: kivotest::CPlainThing object): unspecified method."},
    TextCase{"InvalidObjectStateNamesObjectAndDetail",
             [] { throw kivo::CInvalidObjectStateError(String("closed"), nullptr, thingType); },
             L"Object error",
             L"The object is in an invalid state (object class: kivotest::CPlainThing): closed."},
    TextCase{"CastErrorNamesCompleteClassAndTarget",
             [] {
                 // Passed through its IURI interface on purpose: the message must name the
                 // object's complete class, CTestURI, and not the static type of the pointer.
                 kivo::P<kivo::IURI> asInterface = uri();
                 throw kivo::CCastError(asInterface, typeid(kivotest::ITestStream));
             },
             L"Cast error",
             L"Error casting a 'kivotest::CTestURI' object to 'kivotest::ITestStream'."},
    TextCase{"InvalidVolumeIDNamesTheID",
             [] { throw kivo::CInvalidVolumeIDError(String("osfs:Q")); },
             L"Invalid Volume ID Error", L"Invalid volume id: osfs:Q"},
    TextCase{"ParseErrorDefaultsNullMessage",
             [] { throw kivo::CParseError(String(nullptr)); }, L"Parse error", L"Unspecified error"},
    TextCase{"ParseErrorKeepsMessage",
             [] { throw kivo::CParseError(String("port is no number")); },
             L"Parse error", L"port is no number"},
    TextCase{"ReadOnlyNamesDescription",
             [] { throw kivo::CReadOnlyError(String("settings")); },
             L"Error", L"The object (settings) is read-only and cannot be changed."},
    TextCase{"URIErrorPutsURITextForEveryPlaceholder",
             [] { throw kivo::CURIError(String("Cannot open %URI% (%URI%)."), uri()); },
             L"Error", L"Cannot open wpd:///DCIM/a.jpg#device1 (wpd:///DCIM/a.jpg#device1)."},
    TextCase{"URIErrorWithoutURIIsUnknown",
             [] { throw kivo::CURIError(String("Cannot open %URI%."), nullptr); },
             L"Error", L"Cannot open <uri unknown>."},
    TextCase{"URIErrorWithNullMessageIsUnspecified",
             [] { throw kivo::CURIError(String(nullptr), uri()); }, L"Error", L"Unspecified error"},
    TextCase{"FileErrorComposesAsURIError",
             [] { throw kivo::CFileError(String("Cannot read %URI%"), uri()); },
             L"FileError", L"Cannot read wpd:///DCIM/a.jpg#device1"},
    TextCase{"FileNotFoundNamesNativePath",
             [] { throw kivo::CFileNotFoundError(uri()); },
             L"FileNotFoundError", L"The file 'wpd:///DCIM/a.jpg#device1' was not found."},
    TextCase{"FileNotFoundAppendsExtraText",
             [] { throw kivo::CFileNotFoundError(String("while opening"), uri()); },
             L"FileNotFoundError",
             L"The file 'wpd:///DCIM/a.jpg#device1' was not found. while opening"},
    TextCase{"FileNotFoundNamesWindowsPathOfLocalFile",
             [] { throw kivo::CFileNotFoundError(kivo::make<kivo::CURI>(String("file:///C:/missing/a%20b.txt"))); },
             L"FileNotFoundError", L"The file 'C:\\missing\\a b.txt' was not found."},
    TextCase{"FileNotFoundNamesUNCPathOfShareFile",
             [] { throw kivo::CFileNotFoundError(kivo::make<kivo::CURI>(String("file://server/share/gone.txt"))); },
             L"FileNotFoundError", L"The file '\\\\server\\share\\gone.txt' was not found."},
    TextCase{"FileAccessDeniedNamesWindowsPathOfLocalFile",
             [] { throw kivo::CFileAccessDeniedError(kivo::make<kivo::CURI>(String("file:///D:/locked.db"))); },
             L"FileAccessDeniedError", L"The access of the file 'D:\\locked.db' was denied."},
    TextCase{"FileNotFoundMessageHasNoURI",
             [] { throw kivo::CFileNotFoundError(String("Missing %URI%")); },
             L"FileNotFoundError", L"Missing <uri unknown>"},
    TextCase{"FileNotFoundGeneral",
             [] { throw kivo::CFileNotFoundError(); }, L"FileNotFoundError", L"The file was not found."},
    TextCase{"FileAccessDeniedNamesNativePath",
             [] { throw kivo::CFileAccessDeniedError(uri()); },
             L"FileAccessDeniedError", L"The access of the file 'wpd:///DCIM/a.jpg#device1' was denied."},
    TextCase{"FileAccessDeniedMessageWithoutURI",
             [] { throw kivo::CFileAccessDeniedError(String("No access to %URI%"), nullptr); },
             L"FileAccessDeniedError", L"No access to <uri unknown>"},
    TextCase{"URITypeNotSupportedNamesURI",
             [] { throw kivo::CURITypeNotSupportedError(uri()); },
             L"Error", L"This type of URI ('wpd:///DCIM/a.jpg#device1') is not supported."},
    TextCase{"URITypeNotSupportedGeneral",
             [] { throw kivo::CURITypeNotSupportedError(nullptr); },
             L"Error", L"This type URI is not supported."}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(CCastError, CheckedCastRaisesItForAnObjectWithoutTheInterface) {
    try {
        kivo::P<CPlainThing> object = thing();
        // Must throw. If it returns, FAIL reports that and leaves the test, so the null check at
        // the end is not reached.
        kivo::checkedCast<kivotest::ITestStream>(object);
        FAIL() << "no CCastError";
    } catch (const kivo::CCastError& e) {
        EXPECT_EQ(wideText(e.getMessage()),
                  L"Error casting a 'kivotest::CPlainThing' object to 'kivotest::ITestStream'.");
    }
    // Null is no cast error: it passes through as null without an exception.
    EXPECT_EQ(kivo::checkedCast<kivotest::ITestStream>(nullptr), nullptr);
}

TEST(CURIError, HoldsItsOwnCopyOfTheURI) {
    kivo::P<CTestURI> given = uri();
    kivo::CURIError error(String("Cannot open %URI%."), given);
    kivo::P<kivo::IURI> held = error.getURI();
    ASSERT_TRUE(held);
    // Both sides are compared as IURI pointers, since a CTestURI and its IURI base may have
    // different addresses. Different pointers with equal text, checked next, show that the error
    // holds a copy and not the given object.
    EXPECT_NE(held.get(), static_cast<kivo::IURI*>(given.get()));
    EXPECT_EQ(wideText(held->toString()), kURIText);
}

TEST(CURIError, HoldsNoURIWhenNoneWasGiven) {
    // Composing "<uri unknown>" into the message must not make up a URI object: getURI stays null,
    // both for an explicit null and for the constructor without arguments.
    EXPECT_FALSE(kivo::CURIError(String("Cannot open %URI%."), nullptr).getURI());
    EXPECT_FALSE(kivo::CFileNotFoundError().getURI());
}

TEST(CException, CloneIsAPlainExceptionWithTheSameTexts) {
    kivo::CFileNotFoundError original(String("while opening"), uri());
    kivo::P<kivo::CException> copy = original.clone();
    ASSERT_TRUE(copy);
    // typeid of the dereferenced pointer gives the dynamic type. The clone of a CFileNotFoundError
    // is a plain CException, so a handler for CFileNotFoundError would not match it; only the type
    // text still tells where it came from.
    EXPECT_EQ(typeid(*copy), typeid(kivo::CException));
    EXPECT_EQ(wideText(copy->getType()), L"FileNotFoundError");
    EXPECT_EQ(wideText(copy->getMessage()), wideText(original.getMessage()));
}

TEST(CException, WhatGivesTheMessageAsNarrowText) {
    // The slice covers the first four characters of a longer text, so no terminator follows "wide"
    // in the source; what must end the text itself. A null message has to give an empty string,
    // not a null pointer.
    struct { const char* name; String message; const char* expected; } cases[] = {
        {"code-page literal", String("plain text"), "plain text"},
        {"wide text", String(L"wide text"), "wide text"},
        {"unterminated slice", String(L"wide text").subString(0, 4), "wide"},
        {"null message", String(nullptr), ""},
    };
    for (const auto& c : cases) {
        kivo::CException e(c.message, String("Error"));
        const char* narrow = e.what();
        ASSERT_NE(narrow, nullptr) << c.name;
        EXPECT_STREQ(narrow, c.expected) << c.name;
    }
}

// Each thread must keep its own buffer. The stages force this order: a calls what and moves to
// stage 1; b, waiting for 1, calls what and moves to stage 2; only then does a read its pointer.
// With one shared buffer, a would find the text of b or freed memory.
TEST(CException, WhatBuffersOfTwoThreadsAreIndependent) {
    const kivo::CError first(String(L"text of the first thread"));
    // Longer than the first text, 37 characters against 24, so a shared buffer would be
    // overwritten completely or have to grow.
    const kivo::CError second(String(L"second thread's text, a little longer"));
    std::mutex lock;
    std::condition_variable changed;
    int stage = 0;
    std::string firstSeenLater;
    std::string secondSeen;
    auto waitFor = [&](int wanted) {
        std::unique_lock<std::mutex> guard(lock);
        // The predicate covers wakeups without cause and a stage reached before the wait began.
        // Testing for equality misses nothing, because the stage that a thread waits for stays
        // until that thread moves on or ends.
        changed.wait(guard, [&] { return stage == wanted; });
    };
    auto advance = [&] {
        std::lock_guard<std::mutex> guard(lock);
        ++stage;
        changed.notify_all();
    };
    std::thread a([&] {
        // Keeps the raw pointer and makes no copy yet; copying at this point would hide a buffer
        // that the other thread overwrites later.
        const char* text = first.what();
        advance();
        waitFor(2);
        firstSeenLater = text;
    });
    std::thread b([&] {
        waitFor(1);
        secondSeen = second.what();
        advance();
    });
    // Both joins come before the comparisons, as the strings are written by the threads without
    // the lock; join makes those writes visible here.
    a.join();
    b.join();
    EXPECT_EQ(firstSeenLater, "text of the first thread");
    EXPECT_EQ(secondSeen, "second thread's text, a little longer");
}

} // namespace
