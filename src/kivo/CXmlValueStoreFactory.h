// Opens value stores kept in XML settings files, chosen by the file's extension.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IValueStoreFactory.h"

namespace kivo {

class CXmlValueStoreFactory : public CObject, public virtual IValueStoreFactory {
public:
    CXmlValueStoreFactory();

    // Null for now: no XML store is opened yet.
    P<IValueStore> open(const IURI& uri, uint32_t mode) override;
};

} // namespace kivo
