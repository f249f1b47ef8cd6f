#include "capi/CFileWatcherListener.h"

#include "kivo/IString.h"
#include "kivo/IURI.h"
#include "kivo/String.h"

namespace kivo {
namespace capi {

namespace {

String wideTextOf(const IURI* uri) {
    return String::toWChar(uri->toString());
}

const wchar_t* dataOf(const String& text) {
    return static_cast<const wchar_t*>(text->getData());
}

} // namespace

CFileWatcherListener::CFileWatcherListener(KIVO_FILE_EVENT_CALLBACK event, KIVO_FILE_RENAMED_CALLBACK renamed)
    : m_event(event), m_renamed(renamed) {}

P<CFileWatcherListener> CFileWatcherListener::create(KIVO_FILE_EVENT_CALLBACK event,
                                                     KIVO_FILE_RENAMED_CALLBACK renamed) {
    return P<CFileWatcherListener>::takeOver(new CFileWatcherListener(event, renamed));
}

void CFileWatcherListener::onFileEvent(const IURI* item, int32_t kind) {
    KIVO_FILE_EVENT_CALLBACK call = m_event.load();
    if (!call || !item)
        return;
    String text = wideTextOf(item);
    call(dataOf(text), kind);
}

void CFileWatcherListener::onFileRenamed(const IURI* oldItem, const IURI* newItem) {
    KIVO_FILE_RENAMED_CALLBACK call = m_renamed.load();
    if (!call || !oldItem || !newItem)
        return;
    String oldText = wideTextOf(oldItem);
    String newText = wideTextOf(newItem);
    call(dataOf(oldText), dataOf(newText));
}

void CFileWatcherListener::clearCallbacks() {
    m_event = nullptr;
    m_renamed = nullptr;
}

} // namespace capi
} // namespace kivo
