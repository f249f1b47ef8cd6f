// Opens value stores kept in JSON settings files, chosen by the file's extension.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IValueStoreFactory.h"

namespace kivo {

class CJsonValueStoreFactory : public CObject, public virtual IValueStoreFactory {
public:
    CJsonValueStoreFactory();
};

} // namespace kivo
