// Opens value stores kept in JSON settings files, chosen by the file's extension.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IValueStoreFactory.h"

namespace kivo {

class CJsonValueStoreFactory : public CObject, public virtual IValueStoreFactory {
public:
    CJsonValueStoreFactory();

    // Null for now: no JSON store is opened yet.
    P<IValueStore> open(const IURI& uri, uint32_t mode) override;
};

} // namespace kivo
