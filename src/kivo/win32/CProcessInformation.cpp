/*
 * Holds the ids and name given at construction and hands them back as they are, the unsigned
 * 32-bit ids converted to the int that callers receive.
 */
#include "kivo/win32/CProcessInformation.h"

namespace kivo {
namespace win32 {

CProcessInformation::CProcessInformation(uint32_t processId, uint32_t parentProcessId, const String& name)
    : m_processId(processId), m_parentProcessId(parentProcessId), m_name(name) {}

int CProcessInformation::getProcessId() {
    return int(m_processId);
}

int CProcessInformation::getParentProcessId() {
    return int(m_parentProcessId);
}

String CProcessInformation::getName() {
    return m_name;
}

} // namespace win32
} // namespace kivo
