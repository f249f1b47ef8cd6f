// The global stream manager: keeps the stream factories in the order of
// registration and asks them in that order.
#pragma once

#include "kivo/CMutexHolder.h"
#include "kivo/CObject.h"
#include "kivo/IStreamManager.h"

#include <vector>

namespace kivo {

class CStreamManager : public CObject, public virtual IStreamManager {
public:
    CStreamManager();
    ~CStreamManager() override;

    void addStreamFactory(IStreamFactory* factory) override;

    // The registered factories, first registered first.
    std::vector<P<IStreamFactory>> getStreamFactories() const;

private:
    CMutexHolder m_mutex;
    std::vector<P<IStreamFactory>> m_factories;
};

} // namespace kivo
