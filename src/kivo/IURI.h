// A URI as the library reads it: every file, folder, device and stream is
// addressed by one. The URI text itself is IBase::toString.
//
// A component is absent when its getter answers the null string and present
// otherwise, also when empty; the has-operations ask whether it is present.
// The escaped getters answer the component as it stands in URI text, the
// others with every escape sequence decoded. The host and the port text are
// never escaped.
#pragma once

#include "kivo/IBase.h"
#include "kivo/IEnum.h"
#include "kivo/P.h"
#include "kivo/String.h"

#include <cstdint>

namespace kivo {

class IURI : public virtual IBase {
public:
    // No scheme, user info, host, port, query or fragment, and no or an empty path.
    virtual bool isEmpty() const = 0;
    // No scheme.
    virtual bool isRelative() const = 0;
    // False only for an opaque URI: a scheme followed by text not beginning with "/".
    virtual bool isHierarchical() const = 0;
    // The path ends with "/".
    virtual bool isFolder() const = 0;
    virtual bool hasScheme() const = 0;
    // Compared without regard to case; false without a scheme.
    virtual bool hasScheme(const String& scheme) const = 0;
    virtual String getScheme() const = 0;
    virtual String getSchemeSpecificPart() const = 0;
    virtual String getEscapedSchemeSpecificPart() const = 0;
    virtual bool hasAuthority() const = 0;
    virtual String getAuthority() const = 0;
    virtual String getEscapedAuthority() const = 0;
    virtual bool hasUserInfo() const = 0;
    virtual String getUserInfo() const = 0;
    virtual String getEscapedUserInfo() const = 0;
    virtual bool hasHost() const = 0;
    virtual String getHost() const = 0;
    virtual bool hasPort() const = 0;
    // The port text as written.
    virtual String getPort() const = 0;
    // -1 without a port.
    virtual int32_t getPortNumber() const = 0;
    virtual bool hasPath() const = 0;
    virtual String getPath() const = 0;
    virtual String getEscapedPath() const = 0;
    // The last segment of a path that does not end with "/".
    virtual bool hasFilename() const = 0;
    virtual String getFilename() const = 0;
    virtual String getEscapedFilename() const = 0;
    // The file name, or the last folder's name for a path ending with "/".
    virtual bool hasItemname() const = 0;
    virtual String getItemname() const = 0;
    virtual String getEscapedItemname() const = 0;
    // extension with its "." (".xml"), without regard to case; without an
    // extension true only for the empty text.
    virtual bool hasFileExtension(const String& extension) const = 0;
    virtual bool hasFileExtension() const = 0;
    // The file name from its last "." on, the "." included.
    virtual String getFileExtension() const = 0;
    virtual String getEscapedFileExtension() const = 0;
    // The path up to and including the "/" before its last item.
    virtual bool hasParentFolder() const = 0;
    virtual String getParentFolder() const = 0;
    virtual String getEscapedParentFolder() const = 0;
    // A new URI of the parent folder (scheme, authority, query and fragment
    // kept); null without a parent folder.
    virtual P<IURI> getParentFolderURI() const = 0;
    // A copy of this URI when it is a folder, else the parent-folder URI, else null.
    virtual P<IURI> getFolderURI() const = 0;
    virtual bool hasQuery() const = 0;
    virtual String getQuery() const = 0;
    virtual String getEscapedQuery() const = 0;
    // The names of the query's "&"-separated pairs, in order, as Strings.
    virtual P<IEnum> getQueryParameterNames() const = 0;
    // The value of the first pair of that name (without regard to case) that
    // has an "="; the null string when there is none.
    virtual String getQueryParameter(const String& name) const = 0;
    virtual bool hasFragment() const = 0;
    virtual String getFragment() const = 0;
    virtual String getEscapedFragment() const = 0;
    // The path is "/".
    virtual bool isRoot() const = 0;
    // The parent-folder path is "/".
    virtual bool isRootFolder() const = 0;
    // Resolves this URI against base, in place; an absolute URI stays as it is.
    virtual void makeAbsolute(const IURI* base) = 0;
    // Rewrites this URI relative to the folder base, in place; a URI that
    // cannot be expressed so stays as it is.
    virtual void makeRelative(const IURI* base) = 0;
    // A new, independent copy of this URI.
    virtual P<IURI> clone() const = 0;
    // The URI text with every character above U+007F escaped as UTF-8 bytes.
    virtual String toASCIIString() const = 0;
    virtual String toUTF8String() const = 0;
};

} // namespace kivo
