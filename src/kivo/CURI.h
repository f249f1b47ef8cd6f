// The URI of the library in the generic syntax: scheme, authority (user info,
// host, port), path, query and fragment, each kept escaped and unescaped,
// with the file name, item name, extension and parent folder derived from
// the path. A parsed URI's components share the buffer of its wide text.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IURI.h"
#include "kivo/P.h"
#include "kivo/String.h"
#include "kivo/StringPosition.h"

#include <cstddef>
#include <cstdint>

namespace kivo {

class IArray;

class CURI : public CObject, public virtual IURI {
public:
    // Every component absent; relative and hierarchical.
    CURI();
    // Parses URI text; never refuses text, but a port that is not a decimal
    // number from 0 to 65535 raises CParseError.
    explicit CURI(const String& text);
    // Composes from unescaped parts (null string: absent part), escaping each
    // for its component and freeing the path of dot segments.
    CURI(const String& scheme, const String& path, const String& host, const String& port,
         const String& userInfo, const String& query, const String& fragment);
    // Copies what source answers, field by field; source is never null.
    explicit CURI(const IURI* source);
    CURI(const CURI& other);
    // A copy of uri resolved against base.
    CURI(const IURI* base, const IURI* uri);
    ~CURI() override;

    static P<CURI> create();
    static P<CURI> create(const String& text);
    static P<CURI> create(const CURI& other);
    static P<CURI> create(const IURI* source);
    static P<CURI> create(IURI* base, IURI* uri);
    static P<CURI> createFromParts(const String& scheme, const String& path, const String& host,
                                   const String& port, const String& userInfo,
                                   const String& query, const String& fragment);
    // A relative URI of a path, and of a path with a fragment.
    static P<CURI> createFromParts(std::nullptr_t, const String& path);
    static P<CURI> createFromParts(std::nullptr_t, const String& path, const String& fragment);

    // Replaces every field by what source answers; nothing is parsed again.
    void copyFrom(const IURI* source);
    void assign(const CURI* source) { copyFrom(source); }
    void assign(const IURI* source) { copyFrom(source); }
    CURI& operator=(const CURI& other);

    // Replaces the query (the null string removes it); the scheme-specific
    // part follows.
    void setQuery(const String& query);

    // --- escaping. Each returns the given string object when nothing changes.

    // Every ASCII character that is no letter, digit, mark (-_.!~*'()) or
    // one of allowed (null: none) written as "%" and two upper-case hex
    // digits; characters from U+0080 up stay.
    static String escape(const String& text, const wchar_t* allowed);
    // Every character above U+007F written as the escapes of its UTF-8 bytes.
    static String escapeNonASCII(const String& text);
    // The escapes of the code point's UTF-8 bytes as Latin-1 text; empty
    // from 0x110000 up.
    static String escapeCodePoint(char32_t codePoint);
    // Every valid escape decoded once: "%2541" gives "%41".
    static String unescape(const String& text);
    // Only the escapes that decode to a character from U+0080 up.
    static String unescapeNonASCII(const String& text);
    // The byte of "%" and two hex digits at position, -1 when there is none.
    static int decodeEscapedByte(const String& text, StringPosition position);
    // The character of the escaped UTF-8 sequence at position, with the
    // number of text characters it takes in consumed; -1 (consumed 0) when no
    // escape stands there. An incomplete or malformed sequence decodes its
    // first byte alone, as a Latin-1 character.
    static int decodeEscapedChar(const String& text, StringPosition position, int& consumed);

    // --- paths

    // Removes "." and ".." segments in place; surplus ".." segments stay.
    static void removeDotSegments(String& path);
    // The first occurrence at or after from of segment as a whole segment of
    // path; the end marker when none.
    static StringPosition findSegment(StringPosition from, const String& path,
                                      const wchar_t* segment);
    // basePath with its last segment replaced by referencePath, freed of dot segments.
    static String mergePaths(const String& basePath, const String& referencePath);
    // The segments of the URI's escaped path, without its leading "/", as
    // wide Strings; a final "/" adds none.
    static P<IArray> getPathSegments(const IURI* uri);

    // --- IBase: the URI text
    String toString() const override;

    // --- IURI
    bool isEmpty() const override;
    bool isRelative() const override;
    bool isHierarchical() const override;
    bool isFolder() const override;
    bool hasScheme() const override;
    bool hasScheme(const String& scheme) const override;
    String getScheme() const override;
    String getSchemeSpecificPart() const override;
    String getEscapedSchemeSpecificPart() const override;
    bool hasAuthority() const override;
    String getAuthority() const override;
    String getEscapedAuthority() const override;
    bool hasUserInfo() const override;
    String getUserInfo() const override;
    String getEscapedUserInfo() const override;
    bool hasHost() const override;
    String getHost() const override;
    bool hasPort() const override;
    String getPort() const override;
    int32_t getPortNumber() const override;
    bool hasPath() const override;
    String getPath() const override;
    String getEscapedPath() const override;
    bool hasFilename() const override;
    String getFilename() const override;
    String getEscapedFilename() const override;
    bool hasItemname() const override;
    String getItemname() const override;
    String getEscapedItemname() const override;
    bool hasFileExtension(const String& extension) const override;
    bool hasFileExtension() const override;
    String getFileExtension() const override;
    String getEscapedFileExtension() const override;
    bool hasParentFolder() const override;
    String getParentFolder() const override;
    String getEscapedParentFolder() const override;
    P<IURI> getParentFolderURI() const override;
    P<IURI> getFolderURI() const override;
    bool hasQuery() const override;
    String getQuery() const override;
    String getEscapedQuery() const override;
    P<IEnum> getQueryParameterNames() const override;
    String getQueryParameter(const String& name) const override;
    bool hasFragment() const override;
    String getFragment() const override;
    String getEscapedFragment() const override;
    bool isRoot() const override;
    bool isRootFolder() const override;
    void makeAbsolute(const IURI* base) override;
    void makeRelative(const IURI* base) override;
    P<IURI> clone() const override;
    String toASCIIString() const override;
    String toUTF8String() const override;

protected:
    // Fills every field from wide URI text.
    void parse(const String& text);
    // Sets the hierarchical flag and the escaped authority, path, query and fragment.
    void parseSchemeSpecificPart(const String& escapedSchemeSpecificPart);
    // Sets the escaped user info, host, port text and port number.
    void parseAuthority(const String& escapedAuthority);
    // Every unescaped field from its escaped partner; host and port stay.
    void deriveUnescapedParts();
    // File name, item name, extension and parent folder from the escaped path.
    void deriveEscapedNameParts();
    void deriveNameParts();

private:
    // The escaped scheme-specific part rebuilt from the escaped components,
    // then every unescaped field derived.
    void rebuildSchemeSpecificPart();
    // The user info, host and port split again from the escaped authority.
    void splitAuthority();

    String m_scheme;
    String m_escapedSchemeSpecificPart;
    String m_schemeSpecificPart;
    String m_escapedAuthority;
    String m_authority;
    String m_escapedUserInfo;
    String m_userInfo;
    String m_host;
    String m_port;
    int32_t m_portNumber;
    String m_escapedPath;
    String m_path;
    String m_escapedFilename;
    String m_filename;
    String m_escapedItemname;
    String m_itemname;
    String m_escapedFileExtension;
    String m_fileExtension;
    String m_escapedParentFolder;
    String m_parentFolder;
    String m_escapedQuery;
    String m_query;
    String m_escapedFragment;
    String m_fragment;
    bool m_relative;
    bool m_hierarchical;
};

} // namespace kivo
