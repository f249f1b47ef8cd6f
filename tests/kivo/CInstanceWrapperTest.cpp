/*
 * Checks the reference counting and null handling of the object handle, and the text copy kept by
 * the string handle. Handles made with new are ended through destroy(), the others by leaving
 * their scope.
 */
#include "kivo/CInstanceWrapper.h"

#include "kivo/CObject.h"
#include "kivo/CStringInstanceWrapper.h"
#include "kivo/IConstEnum.h"
#include "kivo/String.h"

#include <gtest/gtest.h>

#include <string>

using namespace kivo;

TEST(CInstanceWrapperTest, HoldsOneReferenceUntilDestroyed) {
    P<CObject> object = make<CObject>();
    IInstanceWrapper* handle = new CInstanceWrapper(object.get());
    // One reference is held by object and one by the handle; destroy() must give the second back.
    EXPECT_EQ(object->getReferenceCount(), 2);
    handle->destroy();
    EXPECT_EQ(object->getReferenceCount(), 1);
}

TEST(CInstanceWrapperTest, GetObjectAnswersOnlyTheInterfacesOfTheObject) {
    P<CObject> object = make<CObject>();
    CInstanceWrapper handle(object.get());
    P<IBase> asBase = handle.getObject<IBase>();
    EXPECT_EQ(asBase.get(), static_cast<IBase*>(object.get()));
    // The third reference is asBase.
    EXPECT_EQ(object->getReferenceCount(), 3);
    EXPECT_FALSE(handle.getObject<IConstEnum>());
}

TEST(CInstanceWrapperTest, HandleWithoutObjectGivesNull) {
    CInstanceWrapper handle(nullptr);
    EXPECT_FALSE(handle.hasObject());
    EXPECT_FALSE(handle.getObject<IBase>());
}

TEST(CStringInstanceWrapperTest, KeepsItsOwnCopyUpToTheFirstNul) {
    std::wstring source = L"abc";
    source.push_back(0);
    source += L"hidden";
    CStringInstanceWrapper* handle;
    {
        String string = String::fromWChar(source.c_str(), static_cast<int>(source.size()));
        handle = new CStringInstanceWrapper(string);
    }
    // The overwritten characters would show in getText() if the handle still pointed into this
    // buffer.
    source.assign(source.size(), L'x');
    EXPECT_EQ(std::wstring(handle->getText()), L"abc");
    handle->destroy();
}

TEST(CStringInstanceWrapperTest, EmptyStringGivesAnEmptyTextNotNull) {
    // The extra parentheses keep this from being parsed as a function declaration.
    CStringInstanceWrapper handle((String()));
    ASSERT_NE(handle.getText(), nullptr);
    EXPECT_EQ(handle.getText()[0], 0);
}
