// The stream manager: its try forms ask the registered factories, first
// registered first, and hand out the first stream one of them opens; its
// open forms turn a null into CFileNotFoundError. The mutex is held for the
// whole search, so a factory may call back into the manager on its thread.
#pragma once

#include "kivo/CMutexHolder.h"
#include "kivo/CObject.h"
#include "kivo/IStreamManager.h"
#include "kivo/TCleaningSimpleArray.h"

namespace kivo {

class CStreamManager : public CObject, public virtual IStreamManager {
public:
    CStreamManager();
    ~CStreamManager() override;

    CStreamManager(const CStreamManager&) = delete;
    CStreamManager& operator=(const CStreamManager&) = delete;

    P<IInStream> tryOpenInStream(const IURI& uri, int32_t shareMode) override;
    P<IInStream> openInStream(const IURI& uri, int32_t shareMode) override;
    P<IResetableInStream> tryOpenResetableInStream(const IURI& uri, int32_t shareMode) override;
    P<IResetableInStream> openResetableInStream(const IURI& uri, int32_t shareMode) override;
    P<ISeekableInStream> tryOpenSeekableInStream(const IURI& uri, int32_t shareMode) override;
    P<ISeekableInStream> openSeekableInStream(const IURI& uri, int32_t shareMode) override;

    P<IOutStream> tryOpenOutStream(const IURI& uri, int32_t shareMode, int32_t creation,
                                   bool deleteOnClose) override;
    P<IOutStream> openOutStream(const IURI& uri, int32_t shareMode, int32_t creation,
                                bool deleteOnClose) override;
    P<IResetableOutStream> tryOpenResetableOutStream(const IURI& uri, int32_t shareMode, int32_t creation,
                                                     bool deleteOnClose) override;
    P<IResetableOutStream> openResetableOutStream(const IURI& uri, int32_t shareMode, int32_t creation,
                                                  bool deleteOnClose) override;
    P<ISeekableOutStream> tryOpenSeekableOutStream(const IURI& uri, int32_t shareMode, int32_t creation,
                                                   bool deleteOnClose) override;
    P<ISeekableOutStream> openSeekableOutStream(const IURI& uri, int32_t shareMode, int32_t creation,
                                                bool deleteOnClose) override;

    P<IIOStream> tryOpenIOStream(const IURI& uri, int32_t shareMode, int32_t creation,
                                 bool deleteOnClose) override;
    P<IIOStream> openIOStream(const IURI& uri, int32_t shareMode, int32_t creation,
                              bool deleteOnClose) override;
    P<IResetableIOStream> tryOpenResetableIOStream(const IURI& uri, int32_t shareMode, int32_t creation,
                                                   bool deleteOnClose) override;
    P<IResetableIOStream> openResetableIOStream(const IURI& uri, int32_t shareMode, int32_t creation,
                                                bool deleteOnClose) override;
    P<ISeekableIOStream> tryOpenSeekableIOStream(const IURI& uri, int32_t shareMode, int32_t creation,
                                                 bool deleteOnClose) override;
    P<ISeekableIOStream> openSeekableIOStream(const IURI& uri, int32_t shareMode, int32_t creation,
                                              bool deleteOnClose) override;

    void addStreamFactory(IStreamFactory* factory) override;
    void removeStreamFactory(IStreamFactory* factory) override;

private:
    // The same try form of each factory in turn; the first stream ends the
    // search, and so does the first exception.
    template <class S, class... Params, class... Args>
    P<S> askFactories(P<S> (IStreamFactory::*tryForm)(const IURI&, Params...), const IURI& uri,
                      Args... args);

    CMutexHolder m_mutex;
    P<TCleaningSimpleArray<P<IStreamFactory>>> m_factories;
};

} // namespace kivo
