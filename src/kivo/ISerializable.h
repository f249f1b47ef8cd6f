// An object that writes itself to a data stream and reads itself back.
#pragma once

#include "kivo/IBase.h"

namespace kivo {

class IDataInStream;
class IDataOutStream;

class ISerializable : public virtual IBase {
public:
    virtual void serialize(IDataOutStream* stream) const = 0;
    // True when the object was read.
    virtual bool deserialize(IDataInStream* stream) = 0;
};

} // namespace kivo
