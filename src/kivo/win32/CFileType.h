// A file type as the shell describes it: its friendly name, its icon (an
// index into the system image list, or an icon URI when it has none), the
// associated application and the extensions it covers. Filled in by the
// file-types manager and not changed once handed out.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IArray.h"
#include "kivo/IURI.h"
#include "kivo/IWin32FileType.h"
#include "kivo/P.h"
#include "kivo/String.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdint>

namespace kivo {
namespace win32 {

class CFileType : public CObject, public virtual IWin32FileType {
public:
    CFileType();
    // The record's type name as display name, its icon as system icon index.
    explicit CFileType(SHFILEINFOW info);
    ~CFileType() override;

    // Each setter of a URI keeps a copy of it.
    virtual void setIconURI(const IURI& uri);
    virtual void setDisplayName(const String& name);
    virtual void setPerceivedType(int32_t type);
    // Keeps the text object itself.
    virtual void addExtension(IString* extension);

    // -1: none.
    int32_t getSystemIconIndex() const { return m_systemIconIndex; }
    void setSystemIconIndex(int32_t index) { m_systemIconIndex = index; }
    void setCategory(bool category) { m_category = category; }
    void setAssociatedApplicationName(String name) { m_applicationName = name; }
    void setAssociatedApplicationURI(const IURI& uri);

    // IFileType. The icon is the system image list's when the type has an
    // index there, else the icon URI that was set.
    P<IURI> getIconURI() override;
    String getDisplayName() override;
    P<IEnum> getExtensions() override;
    String getAssociatedApplicationName() override;
    P<IURI> getAssociatedApplicationURI() override;

    // IWin32FileType
    bool isCategory() override;
    int32_t getPerceivedType() override;

private:
    String m_displayName;
    String m_applicationName;
    P<IURI> m_applicationURI;
    int32_t m_perceivedType;
    P<IArray> m_extensions;
    bool m_category = false;
    P<IURI> m_iconURI;
    int32_t m_systemIconIndex = -1;
};

} // namespace win32
} // namespace kivo
