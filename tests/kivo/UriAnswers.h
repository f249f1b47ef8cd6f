// Every answer of a URI as "accessor=value" lines, so that two URIs can be
// compared part by part with a readable difference.
#pragma once

#include "kivo/IURI.h"
#include "kivo/P.h"

#include "kivo/UriTestText.h"

#include <string>
#include <vector>

namespace kivotest {

// Asks the URI for each answer and returns the lines in a fixed order, so that equal positions in
// two results belong to the same accessor. The list is kept by hand: an accessor that is not
// listed here cannot make two URIs differ.
inline std::vector<std::wstring> everyAnswer(const kivo::IURI& u) {
    auto flag = [](bool value) { return std::wstring(value ? L"yes" : L"no"); };
    // A null URI becomes a marker of its own, distinct from a URI whose text is empty. Related
    // URIs are compared by their text alone; asking them for all their answers would recurse from
    // folder to folder.
    auto text = [](const kivo::P<kivo::IURI>& uri) { return uri ? shown(uri->toString()) : std::wstring(L"<none>"); };
    // The getters are called even where the matching has-accessor says no, so a URI has to answer
    // for parts it lacks. Listing both tells an absent part from one that is present but empty,
    // for example a missing query from a bare question mark. The plain and escaped forms stand
    // side by side so that a difference in escaping alone also shows.
    return {
        L"toString=" + shown(u.toString()),
        L"isEmpty=" + flag(u.isEmpty()),
        L"isRelative=" + flag(u.isRelative()),
        L"isHierarchical=" + flag(u.isHierarchical()),
        L"isFolder=" + flag(u.isFolder()),
        L"hasScheme=" + flag(u.hasScheme()),
        L"scheme=" + shown(u.getScheme()),
        L"schemeSpecificPart=" + shown(u.getSchemeSpecificPart()),
        L"escapedSchemeSpecificPart=" + shown(u.getEscapedSchemeSpecificPart()),
        L"hasAuthority=" + flag(u.hasAuthority()),
        L"authority=" + shown(u.getAuthority()),
        L"escapedAuthority=" + shown(u.getEscapedAuthority()),
        L"hasUserInfo=" + flag(u.hasUserInfo()),
        L"userInfo=" + shown(u.getUserInfo()),
        L"escapedUserInfo=" + shown(u.getEscapedUserInfo()),
        L"hasHost=" + flag(u.hasHost()),
        L"host=" + shown(u.getHost()),
        L"hasPort=" + flag(u.hasPort()),
        L"port=" + shown(u.getPort()),
        L"portNumber=" + std::to_wstring(u.getPortNumber()),
        L"hasPath=" + flag(u.hasPath()),
        L"path=" + shown(u.getPath()),
        L"escapedPath=" + shown(u.getEscapedPath()),
        L"hasFilename=" + flag(u.hasFilename()),
        L"filename=" + shown(u.getFilename()),
        L"escapedFilename=" + shown(u.getEscapedFilename()),
        L"hasItemname=" + flag(u.hasItemname()),
        L"itemname=" + shown(u.getItemname()),
        L"escapedItemname=" + shown(u.getEscapedItemname()),
        L"hasFileExtension=" + flag(u.hasFileExtension()),
        L"fileExtension=" + shown(u.getFileExtension()),
        L"escapedFileExtension=" + shown(u.getEscapedFileExtension()),
        L"hasParentFolder=" + flag(u.hasParentFolder()),
        L"parentFolder=" + shown(u.getParentFolder()),
        L"escapedParentFolder=" + shown(u.getEscapedParentFolder()),
        L"parentFolderURI=" + text(u.getParentFolderURI()),
        L"folderURI=" + text(u.getFolderURI()),
        L"hasQuery=" + flag(u.hasQuery()),
        L"query=" + shown(u.getQuery()),
        L"escapedQuery=" + shown(u.getEscapedQuery()),
        L"hasFragment=" + flag(u.hasFragment()),
        L"fragment=" + shown(u.getFragment()),
        L"escapedFragment=" + shown(u.getEscapedFragment()),
        L"isRoot=" + flag(u.isRoot()),
        L"isRootFolder=" + flag(u.isRootFolder()),
        L"asciiString=" + shown(u.toASCIIString()),
        L"utf8String=" + shown(kivo::String::toWChar(u.toUTF8String())),
    };
}

} // namespace kivotest
