/*
 * Checks the message, type and URI that the two stream errors carry, with and without a URI given,
 * and the base classes they can be caught as.
 */
#include "kivo/CEndOfStreamError.h"
#include "kivo/CStreamClosedError.h"

#include "kivo/String.h"

#include "kivo/CTestURI.h"
#include "kivo/TestText.h"

#include <gtest/gtest.h>

#include <string>

using namespace kivo;
using kivo::test::wideText;

TEST(CStreamErrorTest, ClosedStreamErrorHasItsFixedText) {
    CStreamClosedError error;
    EXPECT_EQ(wideText(error.getMessage()), L"The stream has been closed.");
    EXPECT_EQ(wideText(error.getType()), L"Error");
    EXPECT_EQ(error.getURI().get(), nullptr);
}

TEST(CStreamErrorTest, EndOfStreamErrorNamesItsURIWhenGivenOne) {
    CEndOfStreamError plain;
    EXPECT_EQ(wideText(plain.getMessage()), L"Unexpected end of data stream.");
    EXPECT_EQ(wideText(plain.getType()), L"Error");
    EXPECT_EQ(plain.getURI().get(), nullptr);

    P<kivotest::CTestURI> uri = make<kivotest::CTestURI>(String(L"file:///C:/data.bin"));
    CEndOfStreamError named(uri);
    EXPECT_EQ(wideText(named.getMessage()),
              L"Unexpected end of data stream (uri: 'file:///C:/data.bin').");
    ASSERT_NE(named.getURI().get(), nullptr);
    // The error must hold a URI object other than the caller's. The cast brings both sides to the
    // same interface pointer, so that the addresses can be compared.
    EXPECT_NE(named.getURI().get(), static_cast<IURI*>(uri.get()));
}

TEST(CStreamErrorTest, StreamErrorsAreCaughtAsLibraryExceptions) {
    // EXPECT_THROW also accepts types derived from the named one, so naming the base class here
    // tests the inheritance.
    EXPECT_THROW(throw CStreamClosedError(), CException);
    EXPECT_THROW(throw CEndOfStreamError(), CStreamError);
}
