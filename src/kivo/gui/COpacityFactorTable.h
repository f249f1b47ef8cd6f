// The alpha factors of software blending: for each alpha a, a / 255 in 16.16
// fixed point, one unit high. One global table, built when the library loads.
#pragma once

#include "kivo/CObject.h"

#include <cstdint>

namespace kivo {
namespace gui {

class COpacityFactorTable : public CObject {
public:
    COpacityFactorTable();
    ~COpacityFactorTable() override;

    COpacityFactorTable(const COpacityFactorTable&) = delete;
    COpacityFactorTable& operator=(const COpacityFactorTable&) = delete;

    // 256 factors, indexed by alpha.
    const uint32_t* getFactors() const { return m_factors; }

    // The global table.
    static const COpacityFactorTable& getGlobal();

private:
    uint32_t* m_factors;
};

} // namespace gui
} // namespace kivo
