// Where URIs and native Windows paths meet: conversion between paths and
// "file" URIs, file existence, file-name validity, whether one URI lies inside
// another, and environment-variable references in paths.
#pragma once

#include "kivo/IBase.h"
#include "kivo/P.h"
#include "kivo/String.h"

namespace kivo {

class IURI;

class IPathes : public virtual IBase {
public:
    // The native path of a "file" URI or of a URI without scheme, with the
    // long-path prefix from 240 characters on; for any other scheme the URI
    // text when nonFileAsText is true, else the empty string. An empty URI
    // gives the empty string. A long path that cannot take the prefix raises CError.
    virtual String uriToNativePath(const IURI* uri, bool nonFileAsText) = 0;
    // The "file" URI of a drive or UNC path (long-path prefix dropped), or a
    // relative URI of any other path. Nothing is tested.
    virtual P<IURI> nativePathToUri(const String& path) = 0;
    // "\".
    virtual String getPathSeparator() = 0;
    // A file (not a folder) of a file URI exists and can be opened.
    virtual bool fileExists(const IURI* uri) = 0;
    // No character of name is one of \ / : * ? " < > |; each one found is
    // appended to invalidChars, ", " between them.
    virtual bool isValidFileName(const String& name, String& invalidChars) = 0;
    // child is parent itself, or lies inside parent when parent is a folder
    // URI: same scheme and authority, and the paths, read as Windows paths,
    // agree segment by segment without regard to case. Queries and fragments
    // play no part.
    virtual bool isChildOf(const IURI* child, const IURI* parent) = 0;
    // References such as %WINDIR% replaced by the variables' values.
    virtual String expandEnvironmentStrings(const String& text) = 0;
    // Folder prefixes of path replaced by references, as the system chooses them.
    virtual String unexpandEnvironmentStrings(const String& path) = 0;
};

template <class I> P<I> createGlobalInstance();
template <> P<IPathes> createGlobalInstance<IPathes>();

// The global IPathes's conversions.
P<IURI> nativePathToUri(const String& path);
String uriToNativePath(const IURI* uri, bool nonFileAsText);

} // namespace kivo
