// The processor as CPUID describes it, read once by the constructor, with
// the logical processor count that GetSystemInfo reports.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IProcessorInformation.h"
#include "kivo/String.h"
#include "kivo/win32/CpuidFunction.h"

#include <cstdint>

namespace kivo {
namespace win32 {

// Everything is filled in during construction and then only returned, so an instance keeps
// describing what the constructor read.
class CProcessorInformation : public CObject, public virtual IProcessorInformation {
public:
    CProcessorInformation();
    // Decodes whatever registers the given function returns, so made-up values go through the same
    // code as the processor's own.
    explicit CProcessorInformation(CpuidFunction cpuid);

    String getVendorString() override;
    String getBrandString() override;
    int getSteppingId() override;
    int getModel() override;
    int getFamily() override;
    int getProcessorType() override;
    int getExtendedModel() override;
    int getExtendedFamily() override;
    int getBrandIndex() override;
    int getCacheLineSize() override;
    int getL2CacheAssociativity() override;
    int getL2CacheSize() override;
    int getLogicalProcessorCount() override;
    int getCoresPerPackage() override;

private:
    void read(CpuidFunction cpuid);

    String m_vendor;
    String m_brand;
    // This and the fields down to the brand index stay 0 when leaf 0 reports no leaf 1.
    int32_t m_stepping = 0;
    int32_t m_model = 0;
    int32_t m_family = 0;
    int32_t m_processorType = 0;
    int32_t m_extendedModel = 0;
    int32_t m_extendedFamily = 0;
    int32_t m_brandIndex = 0;
    // The line size and both L2 fields stay 0 when the extended leaf that holds them is not
    // reported.
    int32_t m_cacheLineSize = 0;
    int32_t m_l2Associativity = 0;
    int32_t m_l2Size = 0;
    int32_t m_logicalProcessorCount = 0;
    int32_t m_coresPerPackage = 0;
};

} // namespace win32
} // namespace kivo
