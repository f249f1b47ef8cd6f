/*
 * Checks the message, type and URI of the format error, raised with a URI and built without one.
 */
#include "kivo/CURI.h"
#include "kivo/CURIFormatError.h"
#include "kivo/String.h"

#include "kivo/UriTestText.h"

#include <gtest/gtest.h>

using kivo::CURIFormatError;
using kivo::String;
using kivotest::shown;

namespace {

TEST(CURIFormatError, NamesTheURIItWasRaisedFor) {
    kivo::P<kivo::CURI> uri = kivo::CURI::create(String(L"x:y"));
    try {
        throw CURIFormatError(uri);
    } catch (const kivo::CURIError& e) {
        EXPECT_EQ(shown(e.getMessage()), L"The URI ('x:y') has an invalid format.");
        EXPECT_EQ(shown(e.getType()), L"Error");
        ASSERT_TRUE(e.getURI());
        // The error hands out another object than the one passed in, with the same text x:y.
        EXPECT_NE(e.getURI().get(), static_cast<kivo::IURI*>(uri.get()));
        EXPECT_EQ(shown(e.getURI()->toString()), L"x:y");
    }
}

TEST(CURIFormatError, HasAGeneralMessageWithoutAURI) {
    CURIFormatError error;
    EXPECT_EQ(shown(error.getMessage()), L"The URI has an invalid format.");
    EXPECT_FALSE(error.getURI());
    // A copy made without a URI must keep the general message.
    CURIFormatError copy(error);
    EXPECT_EQ(shown(copy.getMessage()), L"The URI has an invalid format.");
}

} // namespace
