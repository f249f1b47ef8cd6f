// The processor read through a played CPUID: a table of leaves, where a
// leaf missing from the table answers zeros as a processor does for a
// leaf it lacks.
#include "kivo/win32/CProcessorInformation.h"

#include "kivo/TestText.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>

using namespace kivo;
using namespace kivo::win32;
using kivo::test::wideText;

namespace {

using Leaves = std::map<std::pair<uint32_t, uint32_t>, CpuidRegisters>;

// A plain function can carry no state of its own, so the table reaches playedCpuid through this
// pointer. It is set only while processorOf constructs a processor; a leaf asked at another time
// would dereference null.
const Leaves* playedLeaves = nullptr;
// Leaves asked since the last processorOf call, whether the table holds them or not. It shows that
// a leaf was left alone, which zeros in the fields could not.
std::set<std::pair<uint32_t, uint32_t>> askedLeaves;

CpuidRegisters playedCpuid(uint32_t leaf, uint32_t subLeaf) {
    askedLeaves.insert({leaf, subLeaf});
    auto found = playedLeaves->find({leaf, subLeaf});
    return found == playedLeaves->end() ? CpuidRegisters{0, 0, 0, 0} : found->second;
}

P<CProcessorInformation> processorOf(const Leaves& leaves) {
    playedLeaves = &leaves;
    askedLeaves.clear();
    // The constructor must read every leaf the getters answer from, since the table is detached
    // right after it. This also lets callers pass a temporary table.
    P<CProcessorInformation> processor = make<CProcessorInformation>(&playedCpuid);
    playedLeaves = nullptr;
    return processor;
}

// Copies four characters in memory order, as CPUID packs text into a register: on little-endian
// x86 "Genu" becomes 0x756E6547.
uint32_t word(const char* four) {
    uint32_t value;
    std::memcpy(&value, four, 4);
    return value;
}

// The three brand leaves holding text, 16 bytes each.
void addBrand(Leaves& leaves, const char (&text)[49]) {
    // The parameter type admits only literals of 48 characters plus the NUL, so the last copy,
    // bytes 32 to 47, stays inside the text and leaves the NUL out.
    for (uint32_t i = 0; i < 3; ++i) {
        CpuidRegisters registers;
        std::memcpy(&registers, text + 16 * i, 16);
        leaves[{0x80000002u + i, 0}] = registers;
    }
}

// A processor with every leaf this class reads.
Leaves fullProcessor(uint32_t highestExtended) {
    Leaves leaves;
    // The vendor text runs through ebx, edx, ecx, so the registers listed in the order ebx, ecx,
    // edx show its last two parts swapped.
    leaves[{0, 0}] = {0x16, word("Genu"), word("ntel"), word("ineI")};
    // stepping 3, model 14, family 6, type 2, extended model 9, extended family 0x12
    leaves[{1, 0}] = {0x3 | 0xE << 4 | 0x6 << 8 | 0x2 << 12 | 0x9 << 16 | 0x12u << 20, 0x00100005, 0, 0};
    // The top six bits hold the core count less one: 0x1C004121 >> 26 is 7, hence 8 cores. The low
    // five bits, the cache type, are 1; with type zero the count would be ignored.
    leaves[{4, 0}] = {0x1C004121, 0, 0, 0};
    leaves[{0x80000000u, 0}] = {highestExtended, 0, 0, 0};
    addBrand(leaves, "   Example(R) Core(TM) i7 CPU @ 3.40GHz         ");
    // line 64 bytes, associativity 6, L2 256 KB
    leaves[{0x80000006u, 0}] = {0, 0, 64 | 6 << 12 | 256u << 16, 0};
    return leaves;
}

TEST(CProcessorInformationTest, ReadsEveryFieldOfAFullProcessor) {
    P<CProcessorInformation> processor = processorOf(fullProcessor(0x80000008u));
    EXPECT_EQ(L"GenuineIntel", wideText(processor->getVendorString()));
    EXPECT_EQ(L"Example(R) Core(TM) i7 CPU @ 3.40GHz", wideText(processor->getBrandString()));
    EXPECT_EQ(3, processor->getSteppingId());
    EXPECT_EQ(14, processor->getModel());
    EXPECT_EQ(6, processor->getFamily());
    EXPECT_EQ(2, processor->getProcessorType());
    EXPECT_EQ(9, processor->getExtendedModel());
    EXPECT_EQ(0x12, processor->getExtendedFamily());
    // The low byte of leaf 1's ebx, 0x00100005.
    EXPECT_EQ(5, processor->getBrandIndex());
    EXPECT_EQ(64, processor->getCacheLineSize());
    EXPECT_EQ(6, processor->getL2CacheAssociativity());
    EXPECT_EQ(256, processor->getL2CacheSize());
    EXPECT_EQ(8, processor->getCoresPerPackage());
    // Not the 16 of leaf 1: the count is the one Windows gives.
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    EXPECT_EQ(int(system.dwNumberOfProcessors), processor->getLogicalProcessorCount());
}

TEST(CProcessorInformationTest, ExtendedLeavesCountOnlyUpToTheHighestOffered) {
    struct Case {
        const char* name;
        uint32_t highestExtended;
        bool brand;
        bool cache;
    };
    // The table keeps its extended leaves whatever limit is given, so reading past the limit would
    // bring real values and fail. The brand needs all three leaves, up to 0x80000004; 0x20 lies
    // below 0x80000000 and so offers none.
    const Case cases[] = {
        {"NoExtendedLeaves", 0, false, false},
        {"GarbageBelowTheExtendedRange", 0x00000020u, false, false},
        {"TwoBrandLeavesAreNoBrand", 0x80000003u, false, false},
        {"BrandWithoutCache", 0x80000004u, true, false},
        {"OneBelowTheCacheLeaf", 0x80000005u, true, false},
        {"CacheLeafReached", 0x80000006u, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        P<CProcessorInformation> processor = processorOf(fullProcessor(c.highestExtended));
        EXPECT_EQ(c.brand ? L"Example(R) Core(TM) i7 CPU @ 3.40GHz" : L"", wideText(processor->getBrandString()));
        EXPECT_EQ(c.cache ? 64 : 0, processor->getCacheLineSize());
        EXPECT_EQ(c.cache ? 6 : 0, processor->getL2CacheAssociativity());
        EXPECT_EQ(c.cache ? 256 : 0, processor->getL2CacheSize());
        EXPECT_EQ(c.cache, askedLeaves.count({0x80000006u, 0}) == 1);
    }
}

// The usual CPUID display values would be family 15 + 8 = 23 and model 0x21 = 33. The getters
// leave the fields uncombined, so a caller who wants those values has to combine them.
TEST(CProcessorInformationTest, FamilyAndModelStayTheRawFields) {
    Leaves leaves = fullProcessor(0x80000008u);
    // family 15 with extended family 8, model 1 with extended model 2
    leaves[{1, 0}].eax = 0x1 << 4 | 0xF << 8 | 0x2 << 16 | 0x8 << 20;
    P<CProcessorInformation> processor = processorOf(leaves);
    EXPECT_EQ(15, processor->getFamily());
    EXPECT_EQ(8, processor->getExtendedFamily());
    EXPECT_EQ(1, processor->getModel());
    EXPECT_EQ(2, processor->getExtendedModel());
}

TEST(CProcessorInformationTest, WithoutLeafOneItsFieldsStayZero) {
    Leaves leaves = fullProcessor(0x80000008u);
    // With zero as the highest basic leaf, leaf 1 is not even asked; the vendor text still comes,
    // as leaf 0 itself holds it.
    leaves[{0, 0}].eax = 0;
    P<CProcessorInformation> processor = processorOf(leaves);
    EXPECT_EQ(0u, askedLeaves.count({1, 0}));
    EXPECT_EQ(L"GenuineIntel", wideText(processor->getVendorString()));
    for (int field : {processor->getSteppingId(), processor->getModel(), processor->getFamily(),
                      processor->getProcessorType(), processor->getExtendedModel(), processor->getExtendedFamily(),
                      processor->getBrandIndex()})
        EXPECT_EQ(0, field);
    // Leaf 4 is asked whatever the highest basic leaf.
    EXPECT_EQ(8, processor->getCoresPerPackage());
}

TEST(CProcessorInformationTest, CoresPerPackageFromLeafFour) {
    // The count is (eax >> 26) + 1, given only when the low five bits are not zero; bit 4 alone is
    // enough for that.
    const struct {
        const char* name;
        uint32_t eax;
        int cores;
    } cases[] = {
        {"EmptyLeaf", 0, 0},
        {"NoCacheTypeMeansNoData", 63u << 26, 0},
        {"SixtyThreeMeansSixtyFour", 63u << 26 | 0x1 << 4, 64},
        {"ZeroMeansOne", 0x3 << 4, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Leaves leaves = fullProcessor(0x80000008u);
        leaves[{4, 0}] = {c.eax, 0, 0, 0};
        EXPECT_EQ(c.cores, processorOf(leaves)->getCoresPerPackage());
    }
}

TEST(CProcessorInformationTest, BrandTextIsTrimmedOfSpacesAlone) {
    // 0x80000004 is the lowest limit at which the brand is read. Each addBrand below replaces all
    // 48 bytes, so nothing of the earlier text remains.
    Leaves leaves = fullProcessor(0x80000004u);
    addBrand(leaves, "        \tVendor CPU 2.0 GHz\t                    ");
    EXPECT_EQ(L"\tVendor CPU 2.0 GHz\t", wideText(processorOf(leaves)->getBrandString()));
    // A brand of spaces alone is empty, and text ends at its first NUL.
    addBrand(leaves, "                                                ");
    EXPECT_EQ(L"", wideText(processorOf(leaves)->getBrandString()));
    addBrand(leaves, "Short\0 after the end                            ");
    EXPECT_EQ(L"Short", wideText(processorOf(leaves)->getBrandString()));
}

TEST(CProcessorInformationTest, RealProcessorIsRead) {
    P<CProcessorInformation> processor = make<CProcessorInformation>();
    EXPECT_EQ(12u, wideText(processor->getVendorString()).size());
    EXPECT_GT(processor->getFamily(), 0);
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    EXPECT_EQ(int(system.dwNumberOfProcessors), processor->getLogicalProcessorCount());
    std::wstring brand = wideText(processor->getBrandString());
    // An empty brand is accepted here, and front() and back() of an empty string are undefined.
    if (!brand.empty()) {
        EXPECT_NE(L' ', brand.front());
        EXPECT_NE(L' ', brand.back());
    }
}

} // namespace
