/*
 * Runs CPUID through a function passed in, cuts the returned registers into separate fields and
 * lets the getters return them. All the asking happens in read, which each constructor reaches
 * before it finishes, so the getters only return stored fields.
 */
#include "kivo/win32/CProcessorInformation.h"

#include <windows.h>

#include <cstring>

namespace kivo {
namespace win32 {

namespace {

constexpr uint32_t kHighestExtendedLeaf = 0x80000000u;
// The three brand leaves carry 16 characters each, 48 in all.
constexpr uint32_t kFirstBrandLeaf = 0x80000002u;
constexpr uint32_t kLastBrandLeaf = 0x80000004u;
constexpr uint32_t kL2CacheLeaf = 0x80000006u;

// Takes count bits upward from bit first, as a non-negative number: bits(0x000306A9, 4, 4) shifts
// to 0x306A, masks with 15 and gives 10. A count of 32 would overflow the shift that builds the
// mask.
int32_t bits(uint32_t value, int first, int count) {
    return int32_t((value >> first) & ((1u << count) - 1));
}

} // namespace

CProcessorInformation::CProcessorInformation() : CProcessorInformation(&executeCpuid) {}

CProcessorInformation::CProcessorInformation(CpuidFunction cpuid) {
    read(cpuid);
}

void CProcessorInformation::read(CpuidFunction cpuid) {
    CpuidRegisters leaf0 = cpuid(0, 0);
    // 12 characters and the NUL that ends them for fromCodePage.
    char vendor[13] = {};
    // CPUID spreads the vendor text over EBX, EDX, ECX in that order; copying them in register
    // order would swap the last two groups of four.
    std::memcpy(vendor, &leaf0.ebx, 4);
    std::memcpy(vendor + 4, &leaf0.edx, 4);
    std::memcpy(vendor + 8, &leaf0.ecx, 4);
    m_vendor = String::fromCodePage(vendor);

    if (leaf0.eax >= 1) {
        CpuidRegisters leaf1 = cpuid(1, 0);
        // Base and extended parts stay apart, as CPUID gives them: 0x000306A9 yields stepping 9,
        // model 10, family 6, type 0, extended model 3 and extended family 0.
        m_stepping = bits(leaf1.eax, 0, 4);
        m_model = bits(leaf1.eax, 4, 4);
        m_family = bits(leaf1.eax, 8, 4);
        m_processorType = bits(leaf1.eax, 12, 2);
        m_extendedModel = bits(leaf1.eax, 16, 4);
        m_extendedFamily = bits(leaf1.eax, 20, 8);
        m_brandIndex = bits(leaf1.ebx, 0, 8);
    }

    // A value below 0x80000000 means no extended leaves at all, and then
    // compares below every leaf asked for here.
    uint32_t highestExtended = cpuid(kHighestExtendedLeaf, 0).eax;
    // At most 48 bytes are filled, so the zeros behind them end the text.
    char brand[64] = {};
    for (uint32_t leaf = kFirstBrandLeaf; leaf <= kLastBrandLeaf && leaf <= highestExtended; ++leaf) {
        CpuidRegisters registers = cpuid(leaf, 0);
        std::memcpy(brand + 16 * (leaf - kFirstBrandLeaf), &registers, sizeof(registers));
    }
    if (highestExtended >= kL2CacheLeaf) {
        uint32_t ecx = cpuid(kL2CacheLeaf, 0).ecx;
        // The associativity is CPUID's code, not a number of ways, and the size is in KB:
        // 0x01006040 gives a 64-byte line, code 6 and 256 KB.
        m_cacheLineSize = bits(ecx, 0, 8);
        m_l2Associativity = bits(ecx, 12, 4);
        m_l2Size = bits(ecx, 16, 16);
    }
    // A brand with any of its three leaves missing is dropped whole; trimming removes the spaces
    // that pad it.
    m_brand = (highestExtended >= kLastBrandLeaf ? String::fromCodePage(brand) : String()).trim(' ');

    // The deterministic cache parameters: a cache type of 0 means the leaf
    // holds no data.
    uint32_t leaf4 = cpuid(4, 0).eax;
    if (bits(leaf4, 4, 4) != 0)
        m_coresPerPackage = bits(leaf4, 26, 6) + 1;

    // This count comes from Windows, so the CPUID function passed in has no influence on it.
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    m_logicalProcessorCount = int32_t(system.dwNumberOfProcessors);
}

String CProcessorInformation::getVendorString() {
    return m_vendor;
}

String CProcessorInformation::getBrandString() {
    return m_brand;
}

int CProcessorInformation::getSteppingId() {
    return m_stepping;
}

int CProcessorInformation::getModel() {
    return m_model;
}

int CProcessorInformation::getFamily() {
    return m_family;
}

int CProcessorInformation::getProcessorType() {
    return m_processorType;
}

int CProcessorInformation::getExtendedModel() {
    return m_extendedModel;
}

int CProcessorInformation::getExtendedFamily() {
    return m_extendedFamily;
}

int CProcessorInformation::getBrandIndex() {
    return m_brandIndex;
}

int CProcessorInformation::getCacheLineSize() {
    return m_cacheLineSize;
}

int CProcessorInformation::getL2CacheAssociativity() {
    return m_l2Associativity;
}

int CProcessorInformation::getL2CacheSize() {
    return m_l2Size;
}

int CProcessorInformation::getLogicalProcessorCount() {
    return m_logicalProcessorCount;
}

int CProcessorInformation::getCoresPerPackage() {
    return m_coresPerPackage;
}

} // namespace win32
} // namespace kivo
