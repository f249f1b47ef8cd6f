/*
 * Converts device URIs between a readable form, whose path holds names, and a system form, whose
 * path holds object ids, against a simulated phone. The helpers turn text into a URI, run one
 * conversion and turn the result back into text, so that a case is a pair of strings. The lenient
 * flag matters when a conversion fails: strict answers null where lenient normally still gives a
 * URI. Other tests cover the display name behind the readable form, the same conversions through
 * the imaging instance, and the question whether an object is known to be absent.
 */
#include "kivo/imaging/win32/DeviceURIConversions.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/CURI.h"
#include "kivo/StdWString.h"
#include "kivo/TestText.h"
#include "kivo/imaging/IImaging.h"
#include "kivo/imaging/win32/SimulatedWpdTest.h"
#include "kivo/imaging/win32/WpdDeviceAccess.h"
#include "kivo/imaging/win32/WpdPhoneTree.h"
#include "kivo/win32/TComPointer.h"

#include <string>

namespace kivo {
namespace imaging {
namespace win32 {
namespace {

using test::kPhone;
using test::wideText;

// The marker keeps a null URI apart from an empty one, whose text is empty; the tests of the
// lenient flag depend on that difference.
std::wstring textOf(const P<IURI>& uri) {
    return uri ? wideText(uri->toASCIIString()) : L"(null)";
}

// Expected values pass through the same textOf as the results, so the device id in the fragment is
// escaped alike on both sides.
std::wstring onPhone(const wchar_t* path) {
    return textOf(makeDeviceURI(String(path), String(kPhone)));
}

P<IURI> uriOf(const std::wstring& text) {
    return CURI::create(stringOf(text));
}

class DeviceURIConversionsTest : public test::SimulatedWpdTest {
protected:
    DeviceURIConversionsTest() { test::addPhoneTree(m_wpd, kPhone); }
    ~DeviceURIConversionsTest() override { CGlobalObjFactory::getFactory().cleanup(); }

    static std::wstring toSystem(const std::wstring& uri, bool lenient) {
        return textOf(convertToSystemURI(uriOf(uri), lenient));
    }
    static std::wstring toReadable(const std::wstring& uri, bool lenient) {
        return textOf(convertToHumanReadableURI(uriOf(uri), lenient));
    }
};

// Each segment is looked up among the children of the object found before it:
// "/Card/Music/song.mp3" finds s2, then o6 below it, then o7 below that. Ids and names may be
// mixed in one path, and a trailing slash is kept.
TEST_F(DeviceURIConversionsTest, NamesBecomeIdsLevelByLevel) {
    struct Case {
        const wchar_t* path;
        const wchar_t* system;
    };
    const Case cases[] = {
        {L"/Phone/DCIM/IMG_0001.JPG", L"/s1/o1/o2"},
        // The original file name is the display name, not the name.
        {L"/Phone/DCIM/IMG_0002", L"/s1/o1/o3"},
        {L"/Phone/DCIM/", L"/s1/o1/"},
        {L"/Card/Music/song.mp3", L"/s2/o6/o7"},
        // Ids are tried first, so a system URI stays as it is.
        {L"/s1/o1/o2", L"/s1/o1/o2"},
        {L"/s1/DCIM/Empty/", L"/s1/o1/o4/"},
    };
    // When each segment resolves, the lenient flag must make no difference.
    for (const Case& c : cases) {
        EXPECT_EQ(toSystem(onPhone(c.path), false), onPhone(c.system)) << c.path;
        EXPECT_EQ(toSystem(onPhone(c.path), true), onPhone(c.system)) << c.path;
    }
}

TEST_F(DeviceURIConversionsTest, IdsBecomeDisplayNames) {
    struct Case {
        const wchar_t* path;
        const wchar_t* readable;
    };
    const Case cases[] = {
        {L"/s1/o1/o2", L"/Phone/DCIM/IMG_0001.JPG"},
        {L"/s1/o1/o3", L"/Phone/DCIM/IMG_0002"},
        {L"/s1/o1/", L"/Phone/DCIM/"},
        // Each id is looked up on its own, wherever it stands.
        {L"/o7/o1", L"/song.mp3/DCIM"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toReadable(onPhone(c.path), false), onPhone(c.readable)) << c.path;
        EXPECT_EQ(toReadable(onPhone(c.path), true), onPhone(c.readable)) << c.path;
    }
}

TEST_F(DeviceURIConversionsTest, WhatCannotBeConvertedIsACopyWhenLenientElseNull) {
    // One segment without a match spoils the whole conversion: in "/Phone/Nothing" the first
    // segment is known, yet the lenient result is the original and not "/s1/Nothing". "IMG_0001"
    // fails because the file's display name includes the extension.
    const std::wstring cases[] = {
        L"file:///C:/a.txt",
        L"wpd:///Phone/DCIM/",
        // Names compare with case; the empty segment of "//" matches nothing.
        onPhone(L"/phone/DCIM/"),
        onPhone(L"/Phone//DCIM/"),
        onPhone(L"/Phone/DCIM/IMG_0001"),
        onPhone(L"/Phone/Nothing"),
    };
    for (const std::wstring& uri : cases) {
        EXPECT_EQ(toSystem(uri, true), uri);
        EXPECT_EQ(toSystem(uri, false), L"(null)") << uri;
    }
    EXPECT_EQ(toReadable(L"file:///C:/a.txt", true), L"file:///C:/a.txt");
    EXPECT_EQ(toReadable(L"file:///C:/a.txt", false), L"(null)");
    // An empty fragment names no device, so there is nobody to ask for the names.
    EXPECT_EQ(toReadable(L"wpd:///s1/#", true), L"wpd:///s1/#");
    EXPECT_EQ(toReadable(L"wpd:///s1/#", false), L"(null)");
    // An id the device does not know has no name of its own.
    EXPECT_EQ(toReadable(onPhone(L"/s1/x9"), true), onPhone(L"/Phone/x9"));
    // The readable direction differs from the system one: lenient replaces the segments it can and
    // leaves the rest, while strict gives up as soon as one id has no name.
    EXPECT_EQ(toReadable(onPhone(L"/s1/x9"), false), L"(null)");
}

TEST_F(DeviceURIConversionsTest, TheRootIsTheSameInBothFormsAndAnEmptyURIIsReadableAsNothing) {
    // The root has no segment to look up, so both directions return it unchanged in either mode.
    for (bool lenient : {true, false}) {
        EXPECT_EQ(toSystem(onPhone(L"/"), lenient), onPhone(L"/"));
        EXPECT_EQ(toReadable(onPhone(L"/"), lenient), onPhone(L"/"));
        // Even lenient gives null for an empty URI in this direction, whereas the conversion to
        // the system form returns it as it came.
        EXPECT_EQ(toReadable(L"", lenient), L"(null)");
    }
    EXPECT_EQ(toSystem(L"", true), L"");
    EXPECT_EQ(toSystem(L"", false), L"(null)");
    EXPECT_EQ(textOf(convertToSystemURI(nullptr, true)), L"(null)");
    EXPECT_EQ(textOf(convertToHumanReadableURI(nullptr, true)), L"(null)");
    // None of the calls above had a reason to connect to the phone.
    EXPECT_EQ(m_wpd.callCount(L"IPortableDevice::Open"), 0);
}

// A device URI always has its empty host, which roots the path of the result.
TEST_F(DeviceURIConversionsTest, APathWithoutItsLeadingSlashIsConvertedToo) {
    P<IURI> relativeLooking = CURI::createFromParts(String("wpd"), String("Phone/DCIM"), String(nullptr),
                                                    String(nullptr), String(nullptr), String(nullptr), String(kPhone));
    // Guards the premise: the path must really lack its slash, or the conversion below would test
    // nothing new.
    ASSERT_EQ(wideText(relativeLooking->getPath()), L"Phone/DCIM");
    P<IURI> system = convertToSystemURI(relativeLooking, false);
    ASSERT_TRUE(system);
    EXPECT_EQ(wideText(system->getPath()), L"/s1/o1");
    P<IURI> readable = convertToHumanReadableURI(system, false);
    ASSERT_TRUE(readable);
    EXPECT_EQ(wideText(readable->getPath()), L"/Phone/DCIM");
}

TEST_F(DeviceURIConversionsTest, OfTwoChildrenOfOneNameTheFirstIsTaken) {
    // The new folder shares the name of o1 below the same parent and is added after it, so o1 is
    // met first.
    m_wpd.addFolder(kPhone, L"o8", L"s1", L"DCIM");
    EXPECT_EQ(toSystem(onPhone(L"/Phone/DCIM/"), false), onPhone(L"/s1/o1/"));
}

TEST_F(DeviceURIConversionsTest, DeviceFailuresEndInTheFallbackWithEveryConnectionClosed) {
    // These are the steps from creating the device object to listing children. Each one is failed
    // alone, so every stage at which the conversion can stop is covered.
    const wchar_t* const calls[] = {
        L"CoCreateInstance:PortableDeviceFTM", L"IPortableDevice::Open", L"IPortableDevice::Content",
        L"IPortableDeviceContent::Properties", L"IPortableDeviceContent::EnumObjects",
    };
    const std::wstring named = onPhone(L"/Phone/DCIM/");
    for (const wchar_t* call : calls) {
        m_wpd.clearFailures();
        m_wpd.failCall(call, E_FAIL);
        EXPECT_EQ(toSystem(named, true), named) << call;
        EXPECT_EQ(toSystem(named, false), L"(null)") << call;
        // Some of the calls fail after the connection was opened, and it has to be closed on those
        // paths too.
        EXPECT_EQ(m_wpd.openConnections(kPhone), 0) << call;
    }
    m_wpd.clearFailures();
    m_wpd.failCall(L"IPortableDevice::Open", E_FAIL);
    EXPECT_EQ(toReadable(onPhone(L"/s1/o1/"), true), onPhone(L"/s1/o1/"));
    EXPECT_EQ(toReadable(onPhone(L"/s1/o1/"), false), L"(null)");
    m_wpd.clearFailures();
    // Without names to read, each id stands for itself.
    m_wpd.failCall(L"CoCreateInstance:PortableDeviceKeyCollection", E_FAIL);
    EXPECT_EQ(toReadable(onPhone(L"/s1/o1/"), true), onPhone(L"/s1/o1/"));
    EXPECT_EQ(toReadable(onPhone(L"/s1/o1/"), false), L"(null)");
    // Beyond closed connections, no object handed out by the simulator may still be held after all
    // these failures.
    EXPECT_TRUE(allReleased());
}

TEST_F(DeviceURIConversionsTest, TheDisplayNameIsTheOriginalFileNameElseTheNameElseTheId) {
    // o9 gets no name at all and o10 only an original file name, which sets up the two ends of the
    // fallback.
    m_wpd.addObject(kPhone, L"o9", L"s1");
    m_wpd.addObject(kPhone, L"o10", L"s1");
    m_wpd.setText(kPhone, L"o10", WPD_OBJECT_ORIGINAL_FILE_NAME, L"only.txt");
    kivo::win32::TComPointer<IPortableDeviceContent> content(openDeviceContent(String(kPhone), String("create")));
    kivo::win32::TComPointer<IPortableDeviceProperties> properties;
    ASSERT_EQ(content->Properties(properties.receive()), S_OK);
    struct Case {
        const wchar_t* id;
        const wchar_t* name;
    };
    // An id that is unknown, the root's "/" and the empty id come back unchanged, so a caller gets
    // a text in each of these cases.
    const Case cases[] = {
        {L"o2", L"IMG_0001.JPG"}, {L"o3", L"IMG_0002"}, {L"o10", L"only.txt"}, {L"o9", L"o9"},
        {L"x9", L"x9"},           {L"/", L"/"},          {L"", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wideText(getObjectDisplayName(String(c.id), properties.get())), c.name) << c.id;
    // Null properties are accepted: o2 does have a file name, but with nothing to read it from the
    // id is returned.
    EXPECT_EQ(wideText(getObjectDisplayName(String(L"o2"), nullptr)), L"o2");
}

TEST_F(DeviceURIConversionsTest, TheImagingFileSystemConvertsTheSameWay) {
    IImaging* imaging = getGlobalInstance<IImaging>().get();
    EXPECT_EQ(textOf(imaging->convertToSystemURI(uriOf(onPhone(L"/Phone/DCIM/")), false)), onPhone(L"/s1/o1/"));
    EXPECT_EQ(textOf(imaging->convertToHumanReadableURI(uriOf(onPhone(L"/s1/o1/")), false)),
              onPhone(L"/Phone/DCIM/"));
}

// True requires a device that could be searched and did not hold the object. A URI of another
// scheme, an unknown device or a failed listing leaves the question open and gives false, so false
// does not mean that the object exists.
TEST_F(DeviceURIConversionsTest, AnObjectIsKnownAbsentOnlyWhenTheDeviceSaysSo) {
    EXPECT_TRUE(isObjectKnownAbsent(uriOf(onPhone(L"/Phone/Nothing"))));
    EXPECT_TRUE(isObjectKnownAbsent(uriOf(onPhone(L"/s1/o1/x9"))));
    EXPECT_FALSE(isObjectKnownAbsent(uriOf(onPhone(L"/s1/o1/o2"))));
    EXPECT_FALSE(isObjectKnownAbsent(uriOf(onPhone(L"/"))));
    EXPECT_FALSE(isObjectKnownAbsent(uriOf(L"file:///C:/x")));
    EXPECT_FALSE(isObjectKnownAbsent(uriOf(L"wpd:///s1/x9#unknown-device")));
    // The same path gave true above; with the listing failing, its absence can no longer be
    // confirmed.
    m_wpd.failCall(L"IPortableDeviceContent::EnumObjects", E_FAIL);
    EXPECT_FALSE(isObjectKnownAbsent(uriOf(onPhone(L"/Phone/Nothing"))));
}

} // namespace
} // namespace win32
} // namespace imaging
} // namespace kivo
