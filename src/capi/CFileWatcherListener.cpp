/*
 * Passes file watcher events to the host as wide texts. Every event asks m_calls for admission,
 * copying its callback in the first lambda and calling the host in the second. clearCallbacks
 * nulls the callbacks through the same m_calls, which keeps the two from crossing.
 */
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

// The pointer is good only while text lives, so callers hold the String in a local across the
// host's call.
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
    if (!item)
        return;
    KIVO_FILE_EVENT_CALLBACK call = nullptr;
    // A null callback refuses the call, so no text is made for an event that nobody hears.
    m_calls.callIfAdmitted(this, [&] { return (call = m_event) != nullptr; }, [&] {
        String text = wideTextOf(item);
        call(dataOf(text), kind);
    });
}

void CFileWatcherListener::onFileRenamed(const IURI* oldItem, const IURI* newItem) {
    // The host gets both texts in one call, so a rename lacking either URI is dropped whole.
    if (!oldItem || !newItem)
        return;
    KIVO_FILE_RENAMED_CALLBACK call = nullptr;
    m_calls.callIfAdmitted(this, [&] { return (call = m_renamed) != nullptr; }, [&] {
        String oldText = wideTextOf(oldItem);
        String newText = wideTextOf(newItem);
        call(dataOf(oldText), dataOf(newText));
    });
}

void CFileWatcherListener::clearCallbacks() {
    m_calls.withdraw(this, [&] {
        m_event = nullptr;
        m_renamed = nullptr;
        return true;
    });
}

} // namespace capi
} // namespace kivo
