/*
 * Prints the four parts by filling one "%d" each, so the doInt calls must run from major to
 * revision.
 */
#include "kivo/CVersion.h"

#include "kivo/CStringFormat.h"

namespace kivo {

String CVersion::toString() const {
    CStringFormat format{String("%d.%d.%d.%d")};
    format.doInt(m_major, true);
    format.doInt(m_minor, true);
    format.doInt(m_build, true);
    format.doInt(m_revision, true);
    return format.toString();
}

} // namespace kivo
