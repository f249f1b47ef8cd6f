#include "kivo/gui/COpacityFactorTable.h"

namespace kivo {
namespace gui {

COpacityFactorTable::COpacityFactorTable() : m_factors(new uint32_t[256]) {
    for (uint32_t alpha = 0; alpha < 256; ++alpha)
        m_factors[alpha] = (alpha * 65536u) / 255u + 1u;
}

COpacityFactorTable::~COpacityFactorTable() {
    delete[] m_factors;
}

const COpacityFactorTable& COpacityFactorTable::getGlobal() {
    // A static object, never released through its count: it lives until the
    // process exits.
    static COpacityFactorTable table;
    return table;
}

namespace {
// Builds the table at load, before any drawing.
const COpacityFactorTable& g_tableAtLoad = COpacityFactorTable::getGlobal();
} // namespace

} // namespace gui
} // namespace kivo
