// Opens value stores kept in XML settings files: "file" URIs whose file
// extension is ".xml", scheme and extension compared without regard to case.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IValueStoreFactory.h"

namespace kivo {

class CXmlValueStoreFactory : public CObject, public virtual IValueStoreFactory {
public:
    CXmlValueStoreFactory();

    // A CXmlValueStore, which reads the file at once when it exists; null
    // for any other URI.
    P<IValueStore> open(const IURI& uri, uint32_t mode) override;
};

} // namespace kivo
