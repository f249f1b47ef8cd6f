// The global value-store manager: keeps the value-store factories in the
// order of registration and asks them in that order.
#pragma once

#include "kivo/CMutexHolder.h"
#include "kivo/CObject.h"
#include "kivo/IValueStoreManager.h"

#include <vector>

namespace kivo {

class CValueStoreManager : public CObject, public virtual IValueStoreManager {
public:
    CValueStoreManager();
    ~CValueStoreManager() override;

    void addFactory(IValueStoreFactory* factory) override;

    // The registered factories, first registered first.
    std::vector<P<IValueStoreFactory>> getFactories() const;

private:
    CMutexHolder m_mutex;
    std::vector<P<IValueStoreFactory>> m_factories;
};

} // namespace kivo
