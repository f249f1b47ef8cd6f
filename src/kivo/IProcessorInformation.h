// Identification and cache data of the processor as CPUID reports them,
// read once when the object is made; 0 or empty where the processor offers
// no such leaf.
#pragma once

#include "kivo/IBase.h"
#include "kivo/String.h"

namespace kivo {

class IProcessorInformation : public virtual IBase {
public:
    // The twelve-character vendor identification.
    virtual String getVendorString() = 0;
    virtual String getBrandString() = 0;
    virtual int getSteppingId() = 0;
    // The raw 4-bit base fields; the extended fields are not added in.
    virtual int getModel() = 0;
    virtual int getFamily() = 0;
    virtual int getProcessorType() = 0;
    virtual int getExtendedModel() = 0;
    virtual int getExtendedFamily() = 0;
    virtual int getBrandIndex() = 0;
    // Bytes.
    virtual int getCacheLineSize() = 0;
    // The encoded 4-bit field.
    virtual int getL2CacheAssociativity() = 0;
    // Kilobytes.
    virtual int getL2CacheSize() = 0;
    // As Windows counts them.
    virtual int getLogicalProcessorCount() = 0;
    virtual int getCoresPerPackage() = 0;
};

} // namespace kivo
