/*
 * Adds a text description to the version numbers held by the base class; it is set at construction
 * and has no setter here.
 */
#include "kivo/COSVersionInfo.h"

namespace kivo {

COSVersionInfo::COSVersionInfo(String description, int32_t major, int32_t minor, int32_t build,
                               int32_t revision)
    : CVersion(major, minor, build, revision), m_description(description) {}

COSVersionInfo::COSVersionInfo(const COSVersionInfo& other)
    : CVersion(other), m_description(other.m_description) {}

String COSVersionInfo::getDescription() const {
    return m_description;
}

} // namespace kivo
