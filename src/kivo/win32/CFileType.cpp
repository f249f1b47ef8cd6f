/*
 * Holds the description of one file type: the manager fills it through the constructor and the
 * setters, and callers read it through the interface getters. The two icon sources sit side by
 * side and are resolved when the icon is asked for.
 */
#include "kivo/win32/CFileType.h"

#include "kivo/CArray.h"
#include "kivo/IString.h"
#include "kivo/win32/IconURIs.h"

#include <shlwapi.h>

namespace kivo {
namespace win32 {

CFileType::CFileType() : m_perceivedType(PERCEIVED_TYPE_UNSPECIFIED), m_extensions(createArray()) {}

// Delegates first so that the extension array exists; the list itself starts empty and the caller
// adds the extension.
CFileType::CFileType(SHFILEINFOW info) : CFileType() {
    m_displayName = String::fromWChar(info.szTypeName);
    m_systemIconIndex = info.iIcon;
}

CFileType::~CFileType() {}

void CFileType::setIconURI(const IURI& uri) {
    m_iconURI = uri.clone();
}

void CFileType::setDisplayName(const String& name) {
    m_displayName = name;
}

void CFileType::setPerceivedType(int32_t type) {
    m_perceivedType = type;
}

void CFileType::addExtension(IString* extension) {
    m_extensions->add(extension);
}

void CFileType::setAssociatedApplicationURI(const IURI& uri) {
    m_applicationURI = uri.clone();
}

P<IURI> CFileType::getIconURI() {
    // Index 0 counts as an icon here, so a type made from a shell record hides any URI given to
    // setIconURI.
    if (m_systemIconIndex >= 0)
        return createSystemIconURI(m_systemIconIndex);
    return m_iconURI;
}

String CFileType::getDisplayName() {
    return m_displayName;
}

P<IEnum> CFileType::getExtensions() {
    return enumerateArray(m_extensions);
}

String CFileType::getAssociatedApplicationName() {
    return m_applicationName;
}

P<IURI> CFileType::getAssociatedApplicationURI() {
    return m_applicationURI;
}

bool CFileType::isCategory() {
    return m_category;
}

int32_t CFileType::getPerceivedType() {
    return m_perceivedType;
}

} // namespace win32
} // namespace kivo
