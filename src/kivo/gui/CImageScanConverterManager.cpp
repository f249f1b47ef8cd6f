/*
 * Turns a source scan into one of another pixel format by asking the registered factories in turn.
 * The list is touched only under the mutex, while the factories are called on the copy that
 * getFactories takes, whose references keep a factory alive even if it is removed meanwhile.
 * createConverter adds only the error to what tryCreateConverter finds.
 */
#include "kivo/gui/CImageScanConverterManager.h"

#include "kivo/CArray.h"
#include "kivo/CLock.h"
#include "kivo/Cast.h"
#include "kivo/IStringLocalizer.h"
#include "kivo/gui/CImageConversionError.h"

namespace kivo {
namespace gui {

String formatText(const IBase* format) {
    return format ? format->toString() : String();
}

CImageScanConverterManager::CImageScanConverterManager() : m_factories(createArray()) {}

CImageScanConverterManager::~CImageScanConverterManager() {}

void CImageScanConverterManager::addFactory(IImageScanConverterFactory* factory) {
    CLock lock(m_mutex);
    m_factories->add(factory);
}

bool CImageScanConverterManager::removeFactory(IImageScanConverterFactory* factory) {
    CLock lock(m_mutex);
    return m_factories->remove(factory);
}

P<IImageScan> CImageScanConverterManager::tryCreateConverter(IImageScan* source, IPixelFormat* target) {
    // Asked outside the lock: a factory may itself consult the manager.
    std::vector<P<IImageScanConverterFactory>> factories = getFactories();
    // With factories A, B and C added in that order, C is asked first and A only when both others
    // return null.
    for (auto factory = factories.rbegin(); factory != factories.rend(); ++factory) {
        if (*factory) {
            if (P<IImageScan> converter = (*factory)->tryCreateConverter(source, target))
                return converter;
        }
    }
    return nullptr;
}

P<IImageScan> CImageScanConverterManager::createConverter(IImageScan* source, IPixelFormat* target) {
    if (P<IImageScan> converter = tryCreateConverter(source, target))
        return converter;
    // The source is asked for its format here, so it must not be null; formatText accepts a null
    // target.
    throw CImageConversionError(
        localize(String("kivo.gui.CImageScanConverterManager.CreateConverterFailed"),
                 String("No suitable converter could be created from '%SOURCE%' to '%DEST%'."))
            .replace(String("%SOURCE%"), formatText(source->getPixelFormat()))
            .replace(String("%DEST%"), formatText(target)));
}

std::vector<P<IImageScanConverterFactory>> CImageScanConverterManager::getFactories() const {
    CLock lock(m_mutex);
    std::vector<P<IImageScanConverterFactory>> factories;
    for (int32_t i = 0; i < m_factories->getCount(); ++i)
        factories.push_back(cast<IImageScanConverterFactory>(m_factories->get(i)));
    return factories;
}

} // namespace gui
} // namespace kivo
