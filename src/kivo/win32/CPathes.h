// The Windows side of IPathes: drive, UNC and long-prefixed paths as "file"
// URIs and back, file existence through CreateFileW, and environment strings
// through the system. Stateless; every instance behaves alike.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IPathes.h"

namespace kivo {
namespace win32 {

class CPathes : public CObject, public virtual IPathes {
public:
    // From this many characters on a native path needs the long-path prefix;
    // kept below the classic 260 so that callers may still append a file name.
    static const int kLongPathLength = 240;

    CPathes();

    String uriToNativePath(const IURI* uri, bool nonFileAsText) override;
    P<IURI> nativePathToUri(const String& path) override;
    String getPathSeparator() override;
    bool fileExists(const IURI* uri) override;
    bool isValidFileName(const String& name, String& invalidChars) override;
    bool isChildOf(const IURI* child, const IURI* parent) override;
    String expandEnvironmentStrings(const String& text) override;
    String unexpandEnvironmentStrings(const String& path) override;
};

} // namespace win32
} // namespace kivo
