// The global value-store manager: keeps the value-store factories in the
// order of registration and asks them in that order. The whole open, the
// store's construction included, runs under the manager's mutex.
#pragma once

#include "kivo/CMutexHolder.h"
#include "kivo/CObject.h"
#include "kivo/IArray.h"
#include "kivo/IValueStoreManager.h"

#include <vector>

namespace kivo {

class CValueStoreManager : public CObject, public virtual IValueStoreManager {
public:
    CValueStoreManager();
    ~CValueStoreManager() override;

    CValueStoreManager(const CValueStoreManager&) = delete;
    CValueStoreManager& operator=(const CValueStoreManager&) = delete;

    // The first store a factory opens ends the search, and so does the
    // first exception; later factories are not asked.
    P<IValueStore> open(const IURI& uri, uint32_t mode) override;
    void addFactory(IValueStoreFactory* factory) override;
    void removeFactory(IValueStoreFactory* factory) override;

    // The registered factories, first registered first.
    std::vector<P<IValueStoreFactory>> getFactories() const;

private:
    P<IArray> m_factories;
    CMutexHolder m_mutex;
};

} // namespace kivo
