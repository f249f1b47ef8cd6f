/*
 * Exercises the functions that build and read device URIs, ask the device manager about a device,
 * and read values from the device itself. The URI tests need no fixture; the others script the
 * simulator that the fixture inherits, call one function and compare the result. Failure tests
 * share a scheme: clear earlier failures, arm one named call to fail, run the code and match the
 * start of the message. Tests that look for leaks release their own objects first and then compare
 * the count of live simulated objects.
 */
#include "kivo/imaging/win32/WpdDeviceAccess.h"

#include "kivo/imaging/win32/SimulatedWpdTest.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CURI.h"
#include "kivo/IIconFactory.h"
#include "kivo/IPathes.h"
#include "kivo/IString.h"
#include "kivo/NextString.h"
#include "kivo/RaisedBy.h"
#include "kivo/TestText.h"
#include "kivo/win32/TComPointer.h"
#include "kivo/win32/devices/DeviceServices.h"

#include <string>
#include <vector>

namespace kivo {
namespace imaging {
namespace win32 {
namespace {

using kivo::win32::TComPointer;
using test::kCamera;
using test::kPhone;
using test::raisedBy;
using test::WpdDeviceText;
using test::wideText;

class WpdDeviceAccessTest : public test::SimulatedWpdTest {
protected:
    // The base class has already put the simulator behind the device seam when this body runs, so
    // the manager created here is a simulated one. The check is an EXPECT because gtest's fatal
    // assertions cannot be used in a constructor.
    WpdDeviceAccessTest() {
        EXPECT_EQ(S_OK, kivo::win32::createDeviceServiceObject(CLSID_PortableDeviceManager, IID_IPortableDeviceManager,
                                                               m_manager.receiveVoid()));
    }
    // Releases the manager before the global factory is cleaned up. Left to the member's own
    // destructor, the release would come after the cleanup, since members are destroyed once this
    // body has ended.
    ~WpdDeviceAccessTest() override {
        m_manager.reset();
        CGlobalObjFactory::getFactory().cleanup();
    }

    // Drains the enumeration into a vector, so that one expectation can compare both the ids and
    // their order. The manager is asked again on each call.
    std::vector<std::wstring> deviceIds() {
        std::vector<std::wstring> ids;
        P<IEnum> found = getDeviceIds(m_manager.get());
        while (found->hasMore())
            ids.push_back(wideText(String(nextString(found))));
        return ids;
    }

    // Created after the base class took its starting count of live objects, so a test has to reset
    // it before asking allReleased().
    TComPointer<IPortableDeviceManager> m_manager;
};

// An empty object path and "/" give the same URI, whose path reads back as "/".
TEST(WpdURIs, ADeviceURIHasAnEmptyHostTheObjectPathAndTheDeviceIdInTheFragment) {
    EXPECT_EQ(wideText(makeDeviceURI(String("/"), String("dev1"))->toString()), L"wpd:///#dev1");
    EXPECT_EQ(wideText(makeDeviceURI(String(""), String("dev1"))->toString()), L"wpd:///#dev1");
    EXPECT_EQ(wideText(makeDeviceURI(String(""), String("dev1"))->getPath()), L"/");
    // The phone's id itself holds '#', '?', backslashes and a space. It must come back from the
    // fragment unchanged, and the folder path must stay free of it.
    P<IURI> folder = makeDeviceURI(String("/o5/o9/"), String(kPhone));
    EXPECT_EQ(wideText(folder->getPath()), L"/o5/o9/");
    EXPECT_EQ(wideText(folder->getFragment()), kPhone);
}

// A trailing slash does not count as an empty last segment, and a URI with no segment gives an
// empty id. The segment is percent-decoded: o%2031 is "o", then %20 for a space, then "31".
TEST(WpdURIs, TheObjectIdIsTheLastSegmentOfThePath) {
    struct Case {
        const char* uri;
        const wchar_t* objectId;
    };
    const Case cases[] = {
        {"wpd:///o5/o9/#dev1", L"o9"}, {"wpd:///o5/o9#dev1", L"o9"}, {"wpd:///#dev1", L""},
        {"wpd://#dev1", L""},          {"wpd:///o%2031/#dev1", L"o 31"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wideText(getObjectIdFromURI(CURI::create(String(c.uri)))), c.objectId) << c.uri;
}

TEST_F(WpdDeviceAccessTest, TheClientInformationNamesKivoOneZeroZeroWithImpersonation) {
    TComPointer<IPortableDeviceValues> client(createClientInformation());
    LPWSTR name = nullptr;
    ASSERT_EQ(S_OK, client->GetStringValue(WPD_CLIENT_NAME, &name));
    // Not an ASSERT, because that would leave the test before the text is freed; GetStringValue
    // hands its string to the caller, who frees it with CoTaskMemFree.
    EXPECT_STREQ(name, L"Kivo");
    CoTaskMemFree(name);
    struct Number {
        const PROPERTYKEY& key;
        ULONG value;
    };
    // 0x20000 is the impersonation level, 2, shifted left by 16 bits, which is how Windows encodes
    // it in the quality-of-service flags.
    const Number numbers[] = {{WPD_CLIENT_MAJOR_VERSION, 1},
                              {WPD_CLIENT_MINOR_VERSION, 0},
                              {WPD_CLIENT_REVISION, 0},
                              {WPD_CLIENT_SECURITY_QUALITY_OF_SERVICE, 0x20000}};
    for (const Number& n : numbers) {
        // 99 is none of the expected values, so a call that leaves the variable unwritten is
        // noticed. Starting from 0 would let the minor version and the revision pass.
        ULONG value = 99;
        EXPECT_EQ(S_OK, client->GetUnsignedIntegerValue(n.key, &value));
        EXPECT_EQ(value, n.value);
    }
}

// All four numbers are set through the same method, so the skip count picks the one that fails:
// with 2, the major and minor versions succeed and the revision fails. The table therefore depends
// on the order in which createClientInformation sets its values.
TEST_F(WpdDeviceAccessTest, EachFailingStepOfTheClientInformationIsNamed) {
    struct Case {
        const wchar_t* call;
        int skip;
        const wchar_t* message;
    };
    const Case cases[] = {
        {L"CoCreateInstance:PortableDeviceValues", 0, L"could not create client information"},
        {L"IPortableDeviceValues::SetStringValue", 0, L"could not set the wpd client name"},
        {L"IPortableDeviceValues::SetUnsignedIntegerValue", 0, L"could not set the wpd client major version"},
        {L"IPortableDeviceValues::SetUnsignedIntegerValue", 1, L"could not set the wpd client minor version"},
        {L"IPortableDeviceValues::SetUnsignedIntegerValue", 2, L"could not set the wpd client revision"},
        {L"IPortableDeviceValues::SetUnsignedIntegerValue", 3, L"could not set the wpd client qos value"},
    };
    for (const Case& c : cases) {
        m_wpd.clearFailures();
        m_wpd.failCall(c.call, E_FAIL, c.skip, 1);
        test::Raised raised = raisedBy([] { createClientInformation(); });
        EXPECT_EQ(raised.type, L"CWpdImagingError");
        // Position 0 means that the message starts with this text; what follows is left open.
        EXPECT_EQ(raised.message.find(c.message), 0u) << raised.message;
    }
    // With the fixture's own manager gone, any object still alive would be one that a failed step
    // left behind.
    m_manager.reset();
    EXPECT_TRUE(allReleased());
}

TEST_F(WpdDeviceAccessTest, DeviceIdsComeInTheManagersOrder) {
    EXPECT_EQ(deviceIds(), std::vector<std::wstring>{});
    m_wpd.addDevice(kPhone);
    m_wpd.addDevice(kCamera);
    // The manager's list changes with a refresh, as Windows does it.
    EXPECT_EQ(deviceIds(), std::vector<std::wstring>{});
    m_manager->RefreshDeviceList();
    EXPECT_EQ(deviceIds(), (std::vector<std::wstring>{kPhone, kCamera}));

    const wchar_t* steps[] = {L"error fetching device count from device manager", L"error fetching device id data"};
    // The ids take two calls to GetDevices, first for the count and then for the data. Skip 0
    // fails the first and skip 1 the second, and each has its own message.
    for (int skip = 0; skip < 2; ++skip) {
        m_wpd.clearFailures();
        m_wpd.failCall(L"IPortableDeviceManager::GetDevices", E_FAIL, skip, 1);
        EXPECT_EQ(raisedBy([&] { getDeviceIds(m_manager.get()); }).message.find(steps[skip]), 0u);
    }
}

// A text that is missing and a call that fails both give empty text and no exception, so a caller
// cannot tell the two apart. This differs from getDeviceIds, which raises.
TEST_F(WpdDeviceAccessTest, TheManagersTextsAreEmptyWhereItHasNone) {
    m_wpd.addDevice(kPhone);
    m_wpd.setDeviceText(kPhone, WpdDeviceText::FriendlyName, L"My Phone");
    m_wpd.setDeviceText(kPhone, WpdDeviceText::Description, L"Phone");
    m_wpd.setDeviceText(kPhone, WpdDeviceText::Manufacturer, L"Maker");
    EXPECT_EQ(wideText(getDeviceFriendlyName(m_manager.get(), String(kPhone))), L"My Phone");
    EXPECT_EQ(wideText(getDeviceDescription(m_manager.get(), String(kPhone))), L"Phone");
    EXPECT_EQ(wideText(getDeviceManufacturer(m_manager.get(), String(kPhone))), L"Maker");

    m_wpd.setDeviceText(kPhone, WpdDeviceText::FriendlyName, nullptr);
    EXPECT_EQ(wideText(getDeviceFriendlyName(m_manager.get(), String(kPhone))), L"");
    // Either of the two calls may fail.
    for (int skip = 0; skip < 2; ++skip) {
        m_wpd.clearFailures();
        // The description is still set to "Phone" here, so the empty result comes from the failed
        // call and not from a missing text.
        m_wpd.failCall(L"IPortableDeviceManager::GetDeviceDescription", E_FAIL, skip, 1);
        EXPECT_EQ(wideText(getDeviceDescription(m_manager.get(), String(kPhone))), L"");
    }
}

TEST_F(WpdDeviceAccessTest, TheDeviceTypeFollowsThePortableDeviceType) {
    m_wpd.addDevice(kPhone);
    EXPECT_EQ(getDeviceType(m_manager.get(), String(kPhone)), 0);
    // A reported type of 0 gives 6, whereas a device that reports no type gives 0 above, so the
    // two cases must stay apart. Types without a mapping of their own, such as 77, also give 0.
    const std::pair<DWORD, int32_t> types[] = {{0, 6}, {1, 1}, {2, 5}, {3, 4}, {4, 3}, {5, 0}, {6, 0}, {77, 0}};
    for (const auto& type : types) {
        m_wpd.setDeviceType(kPhone, type.first);
        EXPECT_EQ(getDeviceType(m_manager.get(), String(kPhone)), type.second) << type.first;
    }
}

TEST_F(WpdDeviceAccessTest, TheIconsPropertyBecomesAResourceIconURI) {
    m_wpd.addDevice(kPhone);
    // Without an Icons value the result is the factory's stock icon 6. The URIs are compared as
    // text, so they need not be the same object.
    P<IURI> stock = getGlobalInstance<IIconFactory>()->getStockIconURI(6);
    EXPECT_EQ(wideText(getDeviceIconURI(m_manager.get(), String(kPhone))->toString()), wideText(stock->toString()));

    m_wpd.setDeviceIcons(kPhone, L"module.dll,-3");
    EXPECT_EQ(wideText(getDeviceIconURI(m_manager.get(), String(kPhone))->toString()), L"winresicon:module.dll,-3");

    m_wpd.setDeviceIcons(kPhone, L"%SystemRoot%\\system32\\module.dll,-705");
    P<IURI> icon = getDeviceIconURI(m_manager.get(), String(kPhone));
    // The expected path is computed with the same expansion, because %SystemRoot% depends on the
    // machine that runs the test.
    String expanded = getGlobalInstance<IPathes>()->expandEnvironmentStrings(String(L"%SystemRoot%\\system32\\module.dll,-705"));
    EXPECT_EQ(wideText(icon->getScheme()), L"winresicon");
    EXPECT_EQ(wideText(icon->getPath()), wideText(nativePathToUri(expanded)->getPath()));
}

TEST_F(WpdDeviceAccessTest, AnIconsValueWithoutItsNulIsReadNoFurtherThanItsSize) {
    m_wpd.addDevice(kPhone);
    // The size passed below covers only a, b and c. X and Y lie directly behind them, so a read
    // that ran on to the NUL would show up as abcXY.
    const wchar_t unterminated[] = {L'a', L'b', L'c', L'X', L'Y', 0};
    m_wpd.setDeviceProperty(kPhone, L"Icons", REG_MULTI_SZ, unterminated, 3 * sizeof(wchar_t));
    EXPECT_EQ(wideText(getDeviceIconURI(m_manager.get(), String(kPhone))->getPath()), L"abc");
}

TEST_F(WpdDeviceAccessTest, DeviceValuesAreReadFromTheRootObjectOfAFreshConnection) {
    m_wpd.addDevice(kPhone);
    m_wpd.setText(kPhone, WPD_DEVICE_OBJECT_ID, WPD_DEVICE_SERIAL_NUMBER, L"SN-1");
    TComPointer<IPortableDeviceKeyCollection> keys;
    ASSERT_EQ(S_OK, kivo::win32::createDeviceServiceObject(CLSID_PortableDeviceKeyCollection,
                                                           IID_IPortableDeviceKeyCollection, keys.receiveVoid()));
    keys->Add(WPD_DEVICE_SERIAL_NUMBER);
    {
        // Lives in its own block so that the values are released before the open connections are
        // counted.
        TComPointer<IPortableDeviceValues> values(getDeviceValues(String(kPhone), keys.get()));
        LPWSTR serial = nullptr;
        ASSERT_EQ(S_OK, values->GetStringValue(WPD_DEVICE_SERIAL_NUMBER, &serial));
        EXPECT_STREQ(serial, L"SN-1");
        CoTaskMemFree(serial);
    }
    EXPECT_EQ(m_wpd.openConnections(kPhone), 0);

    // Both calls that follow must finish before a device object is created, which the unchanged
    // count proves. Null keys give a null result, but an empty device id raises even though its
    // keys are null too, so the id is checked first. Its message carries S_OK because no COM call
    // has failed.
    int created = m_wpd.callCount(L"CoCreateInstance:PortableDeviceFTM");
    EXPECT_EQ(getDeviceValues(String(kPhone), nullptr), nullptr);
    test::Raised unknown = raisedBy([] { getDeviceValues(String(""), nullptr); });
    EXPECT_EQ(unknown.type, L"CWpdImagingError");
    EXPECT_EQ(unknown.message, L"Unknown Device.Line: 0 (unknown file)\nHRESULT = S_OK (0)");
    EXPECT_EQ(m_wpd.callCount(L"CoCreateInstance:PortableDeviceFTM"), created);

    struct Case {
        const wchar_t* call;
        const wchar_t* message;
    };
    // The rows follow the order of the connection steps, and each is reached only if the steps
    // before it succeed. The last two share a message, so the text alone does not tell which of
    // them failed.
    const Case failures[] = {
        {L"CoCreateInstance:PortableDeviceFTM", L"Error createding device"},
        {L"IPortableDevice::Open", L"could not open device"},
        {L"IPortableDevice::Content", L"could not get content from device"},
        {L"IPortableDeviceContent::Properties", L"could not get device properties"},
        {L"IPortableDeviceProperties::GetValues", L"could not get device properties"},
    };
    for (const Case& c : failures) {
        m_wpd.clearFailures();
        m_wpd.failCall(c.call, E_POINTER, 0, 1);
        test::Raised raised = raisedBy([&] { getDeviceValues(String(kPhone), keys.get()); });
        EXPECT_EQ(raised.message.find(c.message), 0u) << raised.message;
        EXPECT_NE(raised.message.find(L"E_POINTER"), std::wstring::npos);
    }
    // The key collection came from the simulated service as well, so it has to go before the live
    // objects are compared.
    keys.reset();
    m_manager.reset();
    EXPECT_EQ(m_wpd.openConnections(kPhone), 0);
    EXPECT_TRUE(allReleased());
}

} // namespace
} // namespace win32
} // namespace imaging
} // namespace kivo
