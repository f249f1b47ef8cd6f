/*
 * Checks how the converter manager picks a factory, how it reports a failed conversion, and what
 * the global manager can convert. Recording factories stand in for real ones where only the order
 * of the calls matters, while the message tests use the real RGBA factory and a format it refuses.
 * The localization test changes texts in a global localizer, so it has to clear them before other
 * tests compare the English messages.
 */
#include "kivo/gui/CImageScanConverterManager.h"

#include "kivo/RaisedBy.h"
#include "TestPixelFormats.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/IStringLocalizer.h"
#include "kivo/gui/CImageConversionError.h"
#include "kivo/gui/CRGBAImage.h"
#include "kivo/gui/CRGBAImageScan.h"
#include "kivo/gui/CRGBAImageScanConverter.h"
#include "kivo/gui/CRGBAImageScanConverterFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kivo;
using namespace kivo::gui;
using kivo::test::raisedBy;

namespace {

// A format that is not RGBA, so the RGBA factory refuses it; its text is what the messages show as
// the target.
class COtherPixelFormat : public CObject, public virtual IPixelFormat {
public:
    String toString() const override { return String("other format"); }
};

// Answers with its own scan, or with null, and records that it was asked.
class CNamedFactory : public CObject, public virtual IImageScanConverterFactory {
public:
    CNamedFactory(std::string name, std::vector<std::string>* asked, IImageScan* answer)
        : m_name(std::move(name)), m_asked(asked), m_answer(answer) {}
    P<IImageScan> tryCreateConverter(IImageScan*, IPixelFormat*) override {
        // Written before the answer is returned, so a factory that refuses is recorded too. The
        // vector belongs to the test and must outlive the factory's calls.
        m_asked->push_back(m_name);
        return m_answer;
    }
    P<IImageScan> createConverter(IImageScan* source, IPixelFormat* target) override {
        // Returns null on refusal instead of throwing, unlike the real RGBA factory.
        return tryCreateConverter(source, target);
    }

private:
    std::string m_name;
    std::vector<std::string>* m_asked;
    P<IImageScan> m_answer;
};

P<IImageScan> dibScan() {
    P<CRGBAImage> image = make<CRGBAImage>(nullptr, CSize{2, 2}, test::dibFormat(), 0, false);
    return CRGBAImageScan::create(image, nullptr);
}

// The text of the scan's format as the messages quote it. They are compared whole, so a change to
// the wording or spacing of the format's text breaks these tests.
const wchar_t* const kDibText =
    L"RGBA pixel format (bpp: 32, r: 8 bits at 16, g:8 bits at 8, b:8 bits at 0, a:8 bits at 24)";

} // namespace

TEST(CImageScanConverterManagerTest, AsksTheFactoryAddedLastFirstAndStopsAtTheFirstAnswer) {
    std::vector<std::string> asked;
    P<IImageScan> source = dibScan();
    P<CImageScanConverterManager> manager = make<CImageScanConverterManager>();
    P<CNamedFactory> answering = make<CNamedFactory>("answering", &asked, source);
    // Added last, so it is asked first; its null answer sends the manager on to the factory added
    // before it.
    P<CNamedFactory> refusing = make<CNamedFactory>("refusing", &asked, nullptr);
    manager->addFactory(answering);
    manager->addFactory(refusing);
    // The answering factory hands back the source itself, so comparing pointers shows that the
    // manager passes the answer on unchanged.
    EXPECT_EQ(manager->tryCreateConverter(source, test::rgb24Format()).get(), source.get());
    EXPECT_EQ(asked, (std::vector<std::string>{"refusing", "answering"}));

    asked.clear();
    // The same factory now stands in the list twice, with the refusing one between. Only one call
    // is recorded, because the newest entry answers at once.
    manager->addFactory(answering);
    manager->tryCreateConverter(source, test::rgb24Format());
    EXPECT_EQ(asked, (std::vector<std::string>{"answering"}));
}

TEST(CImageScanConverterManagerTest, RemoveFactoryDropsTheFirstEntryOnly) {
    std::vector<std::string> asked;
    P<CImageScanConverterManager> manager = make<CImageScanConverterManager>();
    P<CNamedFactory> factory = make<CNamedFactory>("f", &asked, nullptr);
    manager->addFactory(factory);
    manager->addFactory(factory);
    // One reference is held by the test and one by each of the two entries, since adding a factory
    // twice does not merge them.
    EXPECT_EQ(factory->getReferenceCount(), 3);
    EXPECT_TRUE(manager->removeFactory(factory));
    EXPECT_EQ(manager->getFactories().size(), 1u);
    EXPECT_TRUE(manager->removeFactory(factory));
    // Both entries are gone by now, so removing again reports false and the count falls back to
    // the test's own reference.
    EXPECT_FALSE(manager->removeFactory(factory));
    EXPECT_EQ(factory->getReferenceCount(), 1);
    // With no factories left the try variant gives null instead of raising an error.
    EXPECT_EQ(manager->tryCreateConverter(dibScan(), test::rgb24Format()).get(), nullptr);
    EXPECT_TRUE(asked.empty());
}

TEST(CImageScanConverterManagerTest, FailedConversionsNameBothFormats) {
    P<IImageScan> source = dibScan();
    P<COtherPixelFormat> other = make<COtherPixelFormat>();
    P<CImageScanConverterManager> manager = make<CImageScanConverterManager>();
    // This manager has no factories, so createConverter raises where tryCreateConverter would
    // return null. The specific reason is set in parentheses inside the general conversion
    // message.
    test::Raised none = raisedBy([&] { manager->createConverter(source, other); });
    EXPECT_EQ(none.type, L"Error");
    EXPECT_EQ(none.message, std::wstring(L"Error converting image data (No suitable converter could be created from '") +
                                kDibText + L"' to 'other format'.).");

    P<CRGBAImageScanConverterFactory> factory = make<CRGBAImageScanConverterFactory>();
    // Called directly, the factory gives its own reason, which differs from the manager's even
    // though both name the same two formats.
    test::Raised refused = raisedBy([&] { factory->createConverter(source, other); });
    EXPECT_EQ(refused.message,
              std::wstring(L"Error converting image data (Cannot convert from '") + kDibText + L"' to 'other format'.).");
}

TEST(CImageScanConverterManagerTest, ConversionMessagesAreLocalizedUnderTheirKeys) {
    P<IStringLocalizer> localizer = getGlobalInstance<IStringLocalizer>();
    localizer->setText(String("kivo.gui.CImageConversionError.Desc"), String("Umwandlung: %DETAILS%"));
    localizer->setText(String("kivo.gui.CImageConversionError.Desc.NoDetails"), String("Umwandlung"));
    localizer->setText(String("kivo.gui.CImageScanConverterManager.CreateConverterFailed"),
                       String("kein Wandler %SOURCE%/%DEST%"));
    // Leaves out %SOURCE%, so the source format must not appear in the message expected from the
    // factory below.
    localizer->setText(String("kivo.gui.CRGBAImageScanConverter.CannotConvert"), String("nicht %DEST%"));
    P<COtherPixelFormat> other = make<COtherPixelFormat>();
    P<IImageScan> source = dibScan();

    // Two texts are combined: the manager's reason is filled in first, and the result replaces
    // %DETAILS% in the general text.
    EXPECT_EQ(raisedBy([&] { make<CImageScanConverterManager>()->createConverter(source, other); }).message,
              std::wstring(L"Umwandlung: kein Wandler ") + kDibText + L"/other format");
    EXPECT_EQ(raisedBy([&] { make<CRGBAImageScanConverterFactory>()->createConverter(source, other); }).message,
              L"Umwandlung: nicht other format");
    // A null detail selects the separate NoDetails text, so no colon or empty parentheses are left
    // over.
    EXPECT_EQ(raisedBy([] { throw CImageConversionError(String(nullptr)); }).message, L"Umwandlung");
    // Drops the replaced texts, after which the built-in English message appears again.
    localizer->clear();
    EXPECT_EQ(raisedBy([] { throw CImageConversionError(String(nullptr)); }).message,
              L"Error converting image data.");
}

TEST(CImageScanConverterManagerTest, TheGlobalManagerConvertsBetweenRGBAFormatsOnly) {
    P<IImageScan> source = dibScan();
    // No factory is added here, so the global manager must already come with one that handles RGBA
    // formats.
    P<IImageScan> converter = tryCreateConverterWithGlobalManager(source, test::rgb565Format());
    EXPECT_NE(dynamic_cast<CRGBAImageScanConverter*>(converter.get()), nullptr);
    // The target equals the format the image was made with, and a converter is still created
    // rather than the source being returned.
    EXPECT_NE(dynamic_cast<CRGBAImageScanConverter*>(
                  createConverterWithGlobalManager(source, test::dibFormat()).get()),
              nullptr);

    P<COtherPixelFormat> other = make<COtherPixelFormat>();
    // The same unsupported pair gives null from the try function and an error from the other one,
    // as with a manager of one's own.
    EXPECT_EQ(tryCreateConverterWithGlobalManager(source, other).get(), nullptr);
    EXPECT_EQ(raisedBy([&] { createConverterWithGlobalManager(source, other); }).message,
              std::wstring(L"Error converting image data (No suitable converter could be created from '") +
                  kDibText + L"' to 'other format'.).");
}
