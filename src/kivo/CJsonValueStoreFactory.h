// Opens value stores kept in JSON settings files: "file" URIs whose file
// extension is ".json", scheme and extension compared without regard to case.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IValueStoreFactory.h"

namespace kivo {

class CJsonValueStoreFactory : public CObject, public virtual IValueStoreFactory {
public:
    CJsonValueStoreFactory();

    // A CJsonValueStore, which reads the file at once when it exists; null
    // for any other URI.
    P<IValueStore> open(const IURI& uri, uint32_t mode) override;
};

} // namespace kivo
