// A four-part version number (major, minor, build, revision), printed as
// "major.minor.build.revision". Base of the operating-system and file versions.
#pragma once

#include "kivo/CObject.h"

#include <cstdint>

namespace kivo {

class CVersion : public CObject {
public:
    CVersion(int32_t major, int32_t minor, int32_t build, int32_t revision)
        : m_major(major), m_minor(minor), m_build(build), m_revision(revision) {}
    // A copy is a new object with a count of its own.
    CVersion(const CVersion& other)
        : CObject(), m_major(other.m_major), m_minor(other.m_minor), m_build(other.m_build),
          m_revision(other.m_revision) {}
    CVersion& operator=(const CVersion&) = delete;

    int32_t getMajor() const { return m_major; }
    int32_t getMinor() const { return m_minor; }
    int32_t getBuild() const { return m_build; }
    int32_t getRevision() const { return m_revision; }

    // Negative parts print with their minus sign: "1.-1.0.0".
    String toString() const override;

private:
    int32_t m_major;
    int32_t m_minor;
    int32_t m_build;
    int32_t m_revision;
};

} // namespace kivo
