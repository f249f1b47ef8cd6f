/*
 * Loads icons through the factory from the kinds of URI it knows: stock, embedded pixels, module
 * resources, system image list, files and existing handles. For these the tests check the
 * resulting size, who owns the handle, and which error a bad URI raises. Ownership is tested by
 * releasing the icon object and asking Windows whether its handle still exists. Helpers build the
 * inputs in memory, from an icon file to a raw payload, and two tests change the conditions, by
 * replacing a GDI call or choosing the older stock table.
 */
#include "kivo/win32/CIconFactory.h"

#include "kivo/Base64.h"
#include "kivo/CEndOfStreamError.h"
#include "kivo/CError.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CInt64.h"
#include "kivo/CInvalidArgError.h"
#include "kivo/CParseError.h"
#include "kivo/Cast.h"
#include "kivo/CURI.h"
#include "kivo/IMemoryBlock.h"
#include "kivo/IURI.h"
#include "kivo/MakeURI.h"
#include "kivo/NativePath.h"
#include "kivo/TestText.h"
#include "kivo/win32/ComApartment.h"
#include "kivo/win32/CreateIconIndirectFunction.h"
#include "kivo/win32/IWin32Icon.h"
#include "kivo/win32/IconURIs.h"
#include "kivo/win32/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace kivo;
using kivo::test::wideText;

namespace {

std::wstring textOf(const P<IURI>& uri) {
    return wideText(uri->toString());
}

P<IURI> uriOf(const std::wstring& text) {
    return P<IURI>(CURI::create(String::fromWChar(text.c_str(), -1)));
}

// Windows refuses to describe a destroyed icon, which makes this a test for life. On success it
// hands out fresh copies of the bitmaps that the caller must delete. The colour bitmap is null for
// a monochrome icon.
bool isLiveIcon(HICON icon) {
    ICONINFO info = {};
    if (!GetIconInfo(icon, &info))
        return false;
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    return true;
}

// The handle is borrowed. If the icon owns it, it goes when the icon does, so tests that check
// this fetch it before they release the icon.
HICON handleOf(const P<IIcon>& icon) {
    return cast<win32::IWin32Icon>(icon.get(), false)->getHICON();
}

bool ownsHandle(const P<IIcon>& icon) {
    return cast<win32::IWin32Icon>(icon.get(), false)->ownsHandle();
}

// The colour pixels of an icon, blue, green, red, alpha, top row first.
std::vector<uint8_t> pixelsOf(HICON icon, int width, int height) {
    // Rows of 32-bit pixels already fill whole 4-byte units, so they need no padding.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    ICONINFO info = {};
    if (!GetIconInfo(icon, &info))
        return {};
    BITMAPINFO header = {};
    header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    header.bmiHeader.biWidth = width;
    // A negative height asks for the top row first. With a positive one GDI would give the rows
    // bottom up.
    header.bmiHeader.biHeight = -height;
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 32;
    header.bmiHeader.biCompression = BI_RGB;
    HDC dc = CreateCompatibleDC(nullptr);
    int rows = GetDIBits(dc, info.hbmColor, 0, height, pixels.data(), &header, DIB_RGB_COLORS);
    DeleteDC(dc);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    // A partial read gives an empty vector, which cannot pass for the expected pixels.
    return rows == height ? pixels : std::vector<uint8_t>();
}

// An .ico file holding one 32-bit image of size x size pixels of one colour.
std::vector<uint8_t> icoFile(int size, uint32_t bgra) {
    std::vector<uint8_t> bytes;
    // The format is little-endian, so the low byte goes first and put32 writes its low half first.
    // The colour 0xFF2040C0 becomes C0 40 20 FF: blue, green, red, alpha.
    auto put16 = [&](uint32_t v) { bytes.insert(bytes.end(), {uint8_t(v), uint8_t(v >> 8)}); };
    auto put32 = [&](uint32_t v) { put16(v & 0xFFFF); put16(v >> 16); };
    // One mask bit per pixel, with rows rounded up to 4 bytes. For size 32 that is 63 / 32 = 1
    // unit, so 4 bytes a row, and the image takes 40 + 4096 + 128 = 4264 bytes.
    const uint32_t maskRow = (size + 31) / 32 * 4;
    const uint32_t imageBytes = 40 + size * size * 4 + maskRow * size;
    put16(0); put16(1); put16(1);
    bytes.push_back(uint8_t(size)); bytes.push_back(uint8_t(size)); bytes.push_back(0); bytes.push_back(0);
    // The image starts at byte 22, after the 6-byte file header and one directory entry of 16
    // bytes.
    put16(1); put16(32); put32(imageBytes); put32(22);
    // The bitmap header gives twice the height, because the colour rows and the mask rows count
    // together.
    put32(40); put32(size); put32(size * 2); put16(1); put16(32); put32(0); put32(size * size * 4 + maskRow * size);
    put32(0); put32(0); put32(0); put32(0);
    for (int i = 0; i < size * size; ++i)
        put32(bgra);
    bytes.insert(bytes.end(), maskRow * size, 0);
    return bytes;
}

// An "embeddedresourceicon" URI over raw payload bytes.
P<IURI> embeddedURIOf(const std::vector<uint8_t>& payload) {
    String text = encodeBase64(payload.data(), static_cast<int32_t>(payload.size()));
    return makeURI("embeddedresourceicon", text.trim('='));
}

// The start of an embedded payload, width and then height in 4 bytes each. The pixels would
// follow, so a test can state a size that its data does not have.
std::vector<uint8_t> payloadHeader(int32_t width, int32_t height) {
    std::vector<uint8_t> bytes(8);
    std::memcpy(bytes.data(), &width, 4);
    std::memcpy(bytes.data() + 4, &height, 4);
    return bytes;
}

// Gives the message only for an error of type E. The two bracketed texts match no expected
// message, so a single comparison checks both the type and the text.
template <class E>
std::wstring messageOfFailedLoad(IIconFactory& factory, const P<IURI>& uri, CSize size) {
    try {
        factory.loadIcon(uri.get(), size);
    } catch (const E& e) {
        return wideText(e.getMessage());
    } catch (...) {
        return L"<another error>";
    }
    return L"<no error>";
}

std::wstring loadErrorOf(const P<IURI>& uri) {
    return L"Error loading icon '" + textOf(uri) + L"'.";
}

class CIconFactoryTest : public ::testing::Test {
protected:
    test::ComApartment m_com;
    P<win32::CIconFactory> m_factory = make<win32::CIconFactory>();
    const CSize m_small{16, 16};
    const CSize m_large{32, 32};
};

// Chooses the older table by hand, as the running system would lead the factory to the later one.
class PreVistaIconFactory : public win32::CIconFactory {
public:
    PreVistaIconFactory() : CIconFactory(false) {}
};

TEST_F(CIconFactoryTest, StockIconsFollowTheTableOfTheirWindowsGeneration) {
    struct Case {
        int32_t index;
        const wchar_t* beforeVista;
        const wchar_t* fromVista;
    };
    // 0 to 12 are the known indexes. 13 and -1 lie just outside on either side and get the same
    // fallback, whose module name has no extension.
    const Case cases[] = {
        {0, L"winresicon:shell32.dll,-1", L"winresicon:shell32.dll,-1"},
        {1, L"winresicon:shell32.dll,-2", L"winresicon:imageres.dll,-2"},
        {2, L"winresicon:shell32.dll,-3", L"winresicon:imageres.dll,-15"},
        {3, L"winresicon:shell32.dll,-4", L"winresicon:imageres.dll,-5"},
        {4, L"winresicon:shell32.dll,-5", L"winresicon:imageres.dll,-4"},
        {5, L"winresicon:shell32.dll,-18", L"winresicon:imageres.dll,-25"},
        {6, L"winresicon:shell32.dll,-236", L"winresicon:imageres.dll,-113"},
        {7, L"winresicon:shell32.dll,-44", L"winresicon:imageres.dll,-1024"},
        {8, L"winresicon:shell32.dll,-242", L"winresicon:shell32.dll,-242"},
        {9, L"winresicon:shell32.dll,-299", L"winresicon:shell32.dll,-299"},
        {10, L"winresicon:shell32.dll,-302", L"winresicon:imageres.dll,-61"},
        {11, L"winresicon:shell32.dll,-319", L"winresicon:shell32.dll,-319"},
        {12, L"winresicon:explorer.exe,-101", L"winresicon:explorer.exe,-101"},
        {13, L"winresicon:shell32,-1", L"winresicon:shell32,-1"},
        {-1, L"winresicon:shell32,-1", L"winresicon:shell32,-1"},
    };
    // Wine reports Windows 7, so the running system has the later table.
    P<PreVistaIconFactory> old = make<PreVistaIconFactory>();
    for (const Case& c : cases) {
        EXPECT_EQ(textOf(m_factory->getStockIconURI(c.index)), c.fromVista) << c.index;
        EXPECT_EQ(textOf(old->getStockIconURI(c.index)), c.beforeVista) << c.index;
    }
}

TEST_F(CIconFactoryTest, EmbeddedIconsCarryTheSizeAndEveryRow) {
    // 16 rows of 64 bytes, 1024 in all. The factory is given the row length and the height, and
    // has to work out the width as 64 / 4 = 16.
    std::vector<uint8_t> pixels(16 * 64);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i * 7);
    P<IURI> uri = m_factory->createEmbeddedIconURI(pixels.data(), 64, 16);
    EXPECT_TRUE(uri->hasScheme(String(L"embeddedresourceicon")));

    std::string path;
    for (wchar_t c : wideText(uri->getPath()))
        path.push_back(static_cast<char>(c));
    // 8 bytes of header and 1024 of pixels make 1032. Base64 turns each 3 bytes into 4 characters,
    // 344 x 4 = 1376, with no padding left over.
    EXPECT_EQ(path.size(), 1376u);
    P<IMemoryBlock> payload = decodeBase64(path.data(), static_cast<int32_t>(path.size()), nullptr);
    ASSERT_EQ(payload->getSize(), 8 + 1024);
    const uint8_t* bytes = static_cast<const uint8_t*>(payload->getData());
    int32_t width = 0, height = 0;
    std::memcpy(&width, bytes, 4);
    std::memcpy(&height, bytes + 4, 4);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 16);
    EXPECT_EQ(std::memcmp(bytes + 8, pixels.data(), pixels.size()), 0);
}

TEST_F(CIconFactoryTest, EmbeddedIconsLoadBackWithTheirPixelsAndOwnTheirHandle) {
    std::vector<uint8_t> pixels(16 * 64);
    // Green numbers the 256 pixels from 0 to 255 and red runs the other way, so a misplaced pixel
    // or a swapped channel is seen. Pixel 100, at i = 400, is blue 144, green 100, red 155.
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = static_cast<uint8_t>(i);
        pixels[i + 1] = static_cast<uint8_t>(i / 4);
        pixels[i + 2] = static_cast<uint8_t>(255 - i / 4);
        pixels[i + 3] = 0xFF;
    }
    P<IURI> uri = m_factory->createEmbeddedIconURI(pixels.data(), 64, 16);
    // Neither the requested size nor the small-icon metrics matter.
    P<IIcon> icon = m_factory->loadIcon(uri.get(), CSize{48, 48});
    EXPECT_EQ(icon->getSize().width, 16);
    EXPECT_EQ(icon->getSize().height, 16);
    EXPECT_EQ(pixelsOf(handleOf(icon), 16, 16), pixels);
    EXPECT_TRUE(ownsHandle(icon));

    HICON handle = handleOf(icon);
    icon = nullptr;
    EXPECT_FALSE(isLiveIcon(handle));
}

TEST_F(CIconFactoryTest, EmbeddedPayloadsThatHoldNoIconFail) {
    std::vector<uint8_t> row(64, 0x7F);
    // 65536 x 65536 x 4 is 2 to the power 34, which leaves 0 in 32 bits. A size computed that way
    // would find the single byte below to be enough.
    std::vector<uint8_t> huge = payloadHeader(0x10000, 0x10000);
    huge.push_back(0);
    const P<IURI> loadErrors[] = {
        m_factory->createEmbeddedIconURI(row.data(), 64, 0),
        m_factory->createEmbeddedIconURI(row.data(), 64, -1),
        m_factory->createEmbeddedIconURI(row.data(), 0, 1),
        // 16 GB of pixels cannot be counted in 32 bits, let alone read.
        embeddedURIOf(huge),
    };
    for (const P<IURI>& uri : loadErrors)
        EXPECT_EQ(messageOfFailedLoad<CError>(*m_factory, uri, m_small), loadErrorOf(uri)) << textOf(uri);

    // Fewer pixel bytes than width x height x 4, and a header cut short.
    std::vector<uint8_t> pixels(16 * 64, 0x40);
    std::wstring whole = wideText(m_factory->createEmbeddedIconURI(pixels.data(), 64, 16)->getPath());
    // 1000 characters decode to 750 bytes, 742 of them pixels where 1024 are needed. 8 characters
    // decode to 6 bytes, less than the 8-byte header. Both lengths are multiples of 4, so the text
    // itself still decodes.
    for (size_t length : {size_t(1000), size_t(8)}) {
        P<IURI> cut = makeURI("embeddedresourceicon", String::fromWChar(whole.substr(0, length).c_str(), -1));
        EXPECT_THROW(m_factory->loadIcon(cut.get(), m_small), CEndOfStreamError) << length;
    }
}

HICON WINAPI failingCreateIconIndirect(PICONINFO) {
    return nullptr;
}

TEST_F(CIconFactoryTest, AnEmbeddedIconThatGdiCannotMakeFailsWithTheLoadError) {
    std::vector<uint8_t> pixels(16 * 64, 0x40);
    P<IURI> uri = m_factory->createEmbeddedIconURI(pixels.data(), 64, 16);
    win32::CreateIconIndirectFunction real = win32::createIconIndirectFunction();
    win32::createIconIndirectFunction() = &failingCreateIconIndirect;
    // The helper catches whatever the load throws, so the next line is reached and the real
    // function is put back before anything is checked.
    std::wstring message = messageOfFailedLoad<CError>(*m_factory, uri, m_small);
    win32::createIconIndirectFunction() = real;
    EXPECT_EQ(message, loadErrorOf(uri));
}

TEST_F(CIconFactoryTest, ResourceIconsAreTheSmallIconWhenEitherSideIs16) {
    struct Case {
        const wchar_t* uri;
        CSize requested;
        int32_t side;
    };
    // Wine's shell32 has the icon resource 1 and more than one icon.
    const Case cases[] = {
        {L"winresicon:shell32.dll,-1", {16, 32}, 16},
        {L"winresicon:shell32.dll,-1", {32, 16}, 16},
        {L"winresicon:shell32.dll,-1", {32, 32}, 32},
        {L"winresicon:shell32.dll,-1", {48, 48}, 32},
        {L"winresicon:shell32.dll,0", {16, 16}, 16},
        {L"winresicon:shell32.dll,3", {32, 32}, 32},
        {L"winresicon:shell32,-1", {16, 16}, 16},
    };
    for (const Case& c : cases) {
        P<IIcon> icon = m_factory->loadIcon(uriOf(c.uri).get(), c.requested);
        EXPECT_EQ(icon->getSize().width, c.side) << c.uri << " " << c.requested.width << "x" << c.requested.height;
        EXPECT_EQ(icon->getSize().height, c.side) << c.uri;
        EXPECT_TRUE(ownsHandle(icon)) << c.uri;
        HICON handle = handleOf(icon);
        icon = nullptr;
        EXPECT_FALSE(isLiveIcon(handle)) << c.uri;
    }
    // The stock icon 0 and the entry for every unknown index.
    for (int32_t index : {0, 13})
        EXPECT_EQ(m_factory->loadIcon(m_factory->getStockIconURI(index).get(), m_small)->getSize().width, 16);
}

TEST_F(CIconFactoryTest, ResourceIconsThatCannotBeLoadedSayWhichURIFailed) {
    // The first three name a module that does not exist, by id, by position and with no index. The
    // last two name a real one: 65536 does not fit a 16-bit resource id, and 100000 is past the
    // last icon.
    for (const wchar_t* text : {L"winresicon:kivo-no-such-module.dll,-1", L"winresicon:kivo-no-such-module.dll,2",
                                L"winresicon:kivo-no-such-module.dll", L"winresicon:shell32.dll,-65536",
                                L"winresicon:shell32.dll,100000"}) {
        P<IURI> uri = uriOf(text);
        EXPECT_EQ(messageOfFailedLoad<CError>(*m_factory, uri, m_small),
                  L"CIconFactory::loadIcon: ResourceIcon with URI: " + std::wstring(text) + L" could not be loaded");
    }
    // The index is everything after the first comma.
    EXPECT_THROW(m_factory->loadIcon(uriOf(L"winresicon:a.dll,2,3").get(), m_small), CParseError);
}

TEST_F(CIconFactoryTest, SystemIconsComeFromTheSmallImageListAtItsSize) {
    // The requested 48 x 48 has no influence, as the result has the size of the system's small
    // icons.
    P<IIcon> icon = m_factory->loadIcon(win32::createSystemIconURI(0).get(), CSize{48, 48});
    EXPECT_EQ(icon->getSize().width, GetSystemMetrics(SM_CXSMICON));
    EXPECT_EQ(icon->getSize().height, GetSystemMetrics(SM_CYSMICON));
    EXPECT_TRUE(ownsHandle(icon));
    HICON handle = handleOf(icon);
    icon = nullptr;
    EXPECT_FALSE(isLiveIcon(handle));

    // An index far past the end of the image list. It is well formed, so it ends in the load
    // error, unlike the text index below, which fails to parse.
    P<IURI> missing = win32::createSystemIconURI(1000000);
    EXPECT_EQ(messageOfFailedLoad<CError>(*m_factory, missing, m_small), loadErrorOf(missing));
    EXPECT_THROW(m_factory->loadIcon(uriOf(L"winsysicon:first").get(), m_small), CParseError);
}

TEST_F(CIconFactoryTest, IconFilesLoadAtTheSmallIconSizeAsTheIconsOwn) {
    test::ScratchFolder folder;
    // The image in the file is 32 x 32 and 48 x 48 is requested, so a result at the small metric
    // shows that neither decides the size.
    std::wstring path = folder.write(L"big.ico", icoFile(32, 0xFF2040C0));
    String native = String::fromWChar(path.c_str(), -1);
    // An index of -1 has to behave like the plain file URI. Index 0, further down, picks an icon
    // by its position.
    const P<IURI> files[] = {
        toUri(native),
        win32::createIconFileURI(native, -1),
    };
    for (const P<IURI>& uri : files) {
        P<IIcon> icon = m_factory->loadIcon(uri.get(), CSize{48, 48});
        EXPECT_EQ(icon->getSize().width, GetSystemMetrics(SM_CXSMICON)) << textOf(uri);
        EXPECT_EQ(icon->getSize().height, GetSystemMetrics(SM_CYSMICON)) << textOf(uri);
        EXPECT_TRUE(ownsHandle(icon)) << textOf(uri);
        HICON handle = handleOf(icon);
        icon = nullptr;
        EXPECT_FALSE(isLiveIcon(handle)) << textOf(uri);
    }

    // An icon by position is extracted from the file and is the object's own.
    P<IIcon> first = m_factory->loadIcon(win32::createIconFileURI(native, 0).get(), m_large);
    EXPECT_EQ(first->getSize().width, GetSystemMetrics(SM_CXSMICON));
    EXPECT_TRUE(ownsHandle(first));

    String absent = String::fromWChar(folder.file(L"absent.ico").c_str(), -1);
    // A missing file gives the same load error whichever way it is named, and so does a URI that
    // is not a local file.
    for (const P<IURI>& uri : {toUri(absent), win32::createIconFileURI(absent, -1), win32::createIconFileURI(absent, 0),
                               uriOf(L"http://example.com/a.ico")})
        EXPECT_EQ(messageOfFailedLoad<CError>(*m_factory, uri, m_small), loadErrorOf(uri)) << textOf(uri);
}

TEST_F(CIconFactoryTest, ModuleResourcesLoadSharedFromTheNamedModule) {
    HMODULE shell = GetModuleHandleW(L"shell32.dll");
    ASSERT_NE(shell, nullptr);
    // The module handle is written into the URI as a decimal number, in the place of the host. A
    // module name there is a parse error, as the last check shows.
    std::wstring module = wideText(CInt64::toString(static_cast<int64_t>(reinterpret_cast<intptr_t>(shell))));
    P<IIcon> icon = m_factory->loadIcon(uriOf(L"winModRes://" + module + L"/*1").get(), m_large);
    EXPECT_EQ(icon->getSize().width, GetSystemMetrics(SM_CXSMICON));
    // The icon is shared with the module it came from, so the object must not destroy it.
    EXPECT_FALSE(ownsHandle(icon));

    // The test program has no icon resources; the last URI has no path.
    for (const wchar_t* text : {L"winModRes:/*101", L"winModRes:"}) {
        P<IURI> uri = uriOf(text);
        EXPECT_EQ(messageOfFailedLoad<CError>(*m_factory, uri, m_small), loadErrorOf(uri)) << text;
    }
    EXPECT_THROW(m_factory->loadIcon(uriOf(L"winModRes://shell32/*1").get(), m_small), CParseError);
}

TEST_F(CIconFactoryTest, HandleURIsLoadAsTheirOwnHandleWhichTheURIKeeps) {
    std::vector<uint8_t> pixels(16 * 64, 0x40);
    P<IIcon> made = m_factory->loadIcon(m_factory->createEmbeddedIconURI(pixels.data(), 64, 16).get(), m_small);
    HICON handle = handleOf(made);
    // Without this, releasing the object would destroy the handle before the URI below can take it
    // over.
    cast<win32::IWin32Icon>(made.get(), false)->setOwnsHandle(false);
    made = nullptr;

    P<IURI> uri = win32::createIconHandleURI(handle);
    P<IIcon> icon = m_factory->loadIcon(uri.get(), m_large);
    EXPECT_EQ(handleOf(icon), handle);
    EXPECT_FALSE(ownsHandle(icon));
    EXPECT_EQ(icon->getSize().width, 16);
    // Releasing the loaded icon leaves the handle alive, since the URI owns it. Dropping the last
    // reference to the URI then destroys it.
    icon = nullptr;
    EXPECT_TRUE(isLiveIcon(handle));
    uri = nullptr;
    EXPECT_FALSE(isLiveIcon(handle));

    // Zero parses as a number but is no icon, so the load fails. A word in its place fails
    // earlier, as a parse error.
    P<IURI> none = uriOf(L"winHandle:/0");
    EXPECT_EQ(messageOfFailedLoad<CError>(*m_factory, none, m_small), loadErrorOf(none));
    EXPECT_THROW(m_factory->loadIcon(uriOf(L"winHandle:/twelve").get(), m_small), CParseError);
}

TEST_F(CIconFactoryTest, TheGlobalFactoryLoadsIconsAndRefusesANullURI) {
    IIconFactory* factory = getGlobalInstance<IIconFactory>();
    EXPECT_EQ(factory->loadIcon(uriOf(L"winresicon:shell32.dll,-1").get(), m_small)->getSize().width, 16);
    // A null URI is refused as a bad argument, not reported as a load error, whose message would
    // need the URI's text.
    EXPECT_THROW(factory->loadIcon(nullptr, m_small), CInvalidArgError);
}

} // namespace
