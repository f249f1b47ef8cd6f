#include "kivo/CLogManager.h"

#include "kivo/CException.h"
#include "kivo/CLock.h"
#include "kivo/win32/OsUtilities.h"

namespace kivo {

namespace {

const wchar_t* levelName(int32_t level) {
    switch (level) {
    case 0: return L"DEBUG";
    case 1: return L"INFO";
    case 2: return L"WARNING";
    case 3: return L"ERROR";
    default: return L"UNKNOWN";
    }
}

} // namespace

CLogManager::CLogManager() {}

CLogManager::~CLogManager() {}

void CLogManager::logException(const String& component, const CException& exception) {
    // The exported frame logs from inside its catch handlers: nothing may escape.
    try {
        write(kLevelError, component, exception.getMessage());
    } catch (...) {
    }
}

void CLogManager::logError(const String& component, const String& text) {
    try {
        write(kLevelError, component, text);
    } catch (...) {
    }
}

std::vector<CLogManager::Entry> CLogManager::getEntries() const {
    CLock lock(m_mutex);
    return m_entries;
}

void CLogManager::write(int32_t level, const String& component, const String& text) {
    {
        CLock lock(m_mutex);
        m_entries.push_back(Entry{level, component, text});
    }
    String line = String(L"[") + levelName(level) + L"] " + component + L": " + text + L"\n";
    win32::outputDebugText(static_cast<const wchar_t*>(String::toWChar(line)->getData()));
}

} // namespace kivo
