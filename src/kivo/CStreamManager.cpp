/*
 * Opens streams for a URI by asking the registered factories in list order until one returns a
 * stream. Each try form names the matching IStreamFactory method to askFactories and returns null
 * when no factory delivers; the open form beside it runs the try form and passes the result, with
 * the URI, to openedOrNotFound. One mutex guards the list during searches, additions and removals,
 * so factories do their opening while it is held.
 */
#include "kivo/CStreamManager.h"

#include "kivo/CLock.h"
#include "kivo/IIOStream.h"
#include "kivo/IInStream.h"
#include "kivo/IOutStream.h"
#include "kivo/ISeekableIOStream.h"
#include "kivo/ISeekableInStream.h"
#include "kivo/ISeekableOutStream.h"

namespace kivo {

// The list holds its factories through P, which keeps a registered factory alive until it is
// removed.
CStreamManager::CStreamManager() : m_factories(TCleaningSimpleArray<P<IStreamFactory>>::create()) {}

CStreamManager::~CStreamManager() {}

// S is the stream interface asked for and follows from the method pointer. Params come from the
// factory method and Args from the values passed; as two separate packs they are deduced
// independently, so a parameter type need not equal the type of its argument.
template <class S, class... Params, class... Args>
P<S> CStreamManager::askFactories(P<S> (IStreamFactory::*tryForm)(const IURI&, Params...), const IURI& uri,
                                  Args... args) {
    // Held for the whole walk, the factories' own work included: a slow open makes other threads'
    // searches and registrations wait.
    CLock lock(m_mutex);
    // Taken once, so a list that grows during the search is walked no further than its length at
    // the start.
    int32_t count = m_factories->getCount();
    // A factory that unregisters one during the search must not make the
    // walk run past the list.
    for (int32_t i = 0; i < count && i < m_factories->getCount(); ++i) {
        // This reference keeps the factory alive through its own call, even if it unregisters
        // itself there.
        P<IStreamFactory> factory = (*m_factories)[i];
        // The first stream wins and later factories are not asked, so list order decides between
        // two that accept the same URI. An exception from a factory is not caught here: it ends
        // the search, and the lock goes with it.
        if (P<S> stream = (factory.get()->*tryForm)(uri, args...))
            return stream;
    }
    return nullptr;
}

P<IInStream> CStreamManager::tryOpenInStream(const IURI& uri, int32_t shareMode) {
    return askFactories(&IStreamFactory::tryOpenInStream, uri, shareMode);
}

P<IInStream> CStreamManager::openInStream(const IURI& uri, int32_t shareMode) {
    return openedOrNotFound(tryOpenInStream(uri, shareMode), uri);
}

P<IResetableInStream> CStreamManager::tryOpenResetableInStream(const IURI& uri, int32_t shareMode) {
    // Only this one method is tried: when no factory offers a resetable stream, the search does
    // not fall back to the plain form. The same holds for the other kinds.
    return askFactories(&IStreamFactory::tryOpenResetableInStream, uri, shareMode);
}

P<IResetableInStream> CStreamManager::openResetableInStream(const IURI& uri, int32_t shareMode) {
    return openedOrNotFound(tryOpenResetableInStream(uri, shareMode), uri);
}

P<ISeekableInStream> CStreamManager::tryOpenSeekableInStream(const IURI& uri, int32_t shareMode) {
    return askFactories(&IStreamFactory::tryOpenSeekableInStream, uri, shareMode);
}

P<ISeekableInStream> CStreamManager::openSeekableInStream(const IURI& uri, int32_t shareMode) {
    return openedOrNotFound(tryOpenSeekableInStream(uri, shareMode), uri);
}

P<IOutStream> CStreamManager::tryOpenOutStream(const IURI& uri, int32_t shareMode, int32_t creation,
                                               bool deleteOnClose) {
    // The creation mode and deleteOnClose reach each factory asked exactly as the caller gave
    // them; nothing here interprets or checks them.
    return askFactories(&IStreamFactory::tryOpenOutStream, uri, shareMode, creation, deleteOnClose);
}

P<IOutStream> CStreamManager::openOutStream(const IURI& uri, int32_t shareMode, int32_t creation,
                                            bool deleteOnClose) {
    return openedOrNotFound(tryOpenOutStream(uri, shareMode, creation, deleteOnClose), uri);
}

P<IResetableOutStream> CStreamManager::tryOpenResetableOutStream(const IURI& uri, int32_t shareMode,
                                                                 int32_t creation, bool deleteOnClose) {
    return askFactories(&IStreamFactory::tryOpenResetableOutStream, uri, shareMode, creation, deleteOnClose);
}

P<IResetableOutStream> CStreamManager::openResetableOutStream(const IURI& uri, int32_t shareMode,
                                                              int32_t creation, bool deleteOnClose) {
    return openedOrNotFound(tryOpenResetableOutStream(uri, shareMode, creation, deleteOnClose), uri);
}

P<ISeekableOutStream> CStreamManager::tryOpenSeekableOutStream(const IURI& uri, int32_t shareMode,
                                                               int32_t creation, bool deleteOnClose) {
    return askFactories(&IStreamFactory::tryOpenSeekableOutStream, uri, shareMode, creation, deleteOnClose);
}

P<ISeekableOutStream> CStreamManager::openSeekableOutStream(const IURI& uri, int32_t shareMode,
                                                            int32_t creation, bool deleteOnClose) {
    // The try form has released the mutex by the time its result is judged here, as in the other
    // open forms.
    return openedOrNotFound(tryOpenSeekableOutStream(uri, shareMode, creation, deleteOnClose), uri);
}

P<IIOStream> CStreamManager::tryOpenIOStream(const IURI& uri, int32_t shareMode, int32_t creation,
                                             bool deleteOnClose) {
    return askFactories(&IStreamFactory::tryOpenIOStream, uri, shareMode, creation, deleteOnClose);
}

P<IIOStream> CStreamManager::openIOStream(const IURI& uri, int32_t shareMode, int32_t creation,
                                          bool deleteOnClose) {
    return openedOrNotFound(tryOpenIOStream(uri, shareMode, creation, deleteOnClose), uri);
}

P<IResetableIOStream> CStreamManager::tryOpenResetableIOStream(const IURI& uri, int32_t shareMode,
                                                               int32_t creation, bool deleteOnClose) {
    return askFactories(&IStreamFactory::tryOpenResetableIOStream, uri, shareMode, creation, deleteOnClose);
}

P<IResetableIOStream> CStreamManager::openResetableIOStream(const IURI& uri, int32_t shareMode,
                                                            int32_t creation, bool deleteOnClose) {
    return openedOrNotFound(tryOpenResetableIOStream(uri, shareMode, creation, deleteOnClose), uri);
}

P<ISeekableIOStream> CStreamManager::tryOpenSeekableIOStream(const IURI& uri, int32_t shareMode,
                                                             int32_t creation, bool deleteOnClose) {
    return askFactories(&IStreamFactory::tryOpenSeekableIOStream, uri, shareMode, creation, deleteOnClose);
}

P<ISeekableIOStream> CStreamManager::openSeekableIOStream(const IURI& uri, int32_t shareMode,
                                                          int32_t creation, bool deleteOnClose) {
    return openedOrNotFound(tryOpenSeekableIOStream(uri, shareMode, creation, deleteOnClose), uri);
}

void CStreamManager::addStreamFactory(IStreamFactory* factory) {
    // Null must stay out of the list, since askFactories calls through each entry without a check.
    if (!factory)
        return;
    CLock lock(m_mutex);
    m_factories->add(factory);
}

void CStreamManager::removeStreamFactory(IStreamFactory* factory) {
    // Waits for a search on another thread to finish, so once this returns no such search is still
    // using the factory through the list.
    CLock lock(m_mutex);
    m_factories->removeElement(factory);
}

} // namespace kivo
