// One entry of a Toolhelp process snapshot.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IProcessInformation.h"
#include "kivo/String.h"

#include <cstdint>

namespace kivo {
namespace win32 {

class CProcessInformation : public virtual IProcessInformation, public CObject {
public:
    CProcessInformation(uint32_t processId, uint32_t parentProcessId, const String& name);

    int getProcessId() override;
    int getParentProcessId() override;
    String getName() override;

private:
    uint32_t m_processId;
    uint32_t m_parentProcessId;
    String m_name;
};

} // namespace win32
} // namespace kivo
