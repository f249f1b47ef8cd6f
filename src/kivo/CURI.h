// The URI of the library in the generic syntax: scheme, authority (user info,
// host, port), path, query and fragment, each kept escaped and unescaped,
// with the file name, item name, extension and parent folder derived from
// the path. A parsed URI's components share the buffer of its wide text and
// are cut from it when first asked for, so parsing allocates no text of its own.
//
// Any number of threads may read one URI at once; setQuery, makeAbsolute,
// makeRelative and assignment need the URI to themselves.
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
    // The URI of the item name (length units, -1: up to its terminating zero)
    // in folder: exactly what resolving createFromParts(nullptr, name, with
    // "/" appended when asFolder) against folder gives.
    static P<CURI> createChild(const CURI& folder, const wchar_t* name, int length, bool asFolder);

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

private:
    // The 23 text fields in their order; escaped forms before unescaped ones.
    enum Field : int {
        kNoField = -1,
        kScheme,
        kEscapedSchemeSpecificPart,
        kSchemeSpecificPart,
        kEscapedAuthority,
        kAuthority,
        kEscapedUserInfo,
        kUserInfo,
        kHost,
        kPort,
        kEscapedPath,
        kPath,
        kEscapedFilename,
        kFilename,
        kEscapedItemname,
        kItemname,
        kEscapedFileExtension,
        kFileExtension,
        kEscapedParentFolder,
        kParentFolder,
        kEscapedQuery,
        kQuery,
        kEscapedFragment,
        kFragment,
        kFieldCount
    };
    // The escaped field each unescaped field is decoded from; kNoField for
    // the fields that stand in the URI text themselves.
    static const Field kPartner[];
    // Units [begin, end) of the parsed text; begin -1: absent.
    struct Span {
        int32_t begin;
        int32_t end;
    };

    // --- field storage. A field is made (it holds a string, possibly the
    // null string) or pending: a pending field of the text is cut from the
    // parsed text by its span, a pending unescaped field is its escaped
    // partner unescaped (the path also freed of dot segments). Pending fields are made on first use and published
    // with a compare-and-swap, so readers on several threads need no lock.

    String field(Field which) const;
    bool isPresent(Field which) const;
    IString* makeField(Field which) const;
    String computeField(Field which) const;
    // Only on a URI its caller owns alone.
    void set(Field which, const String& value);
    // Pending and, with no span, absent (or derived from its partner).
    void forget(Field which);
    // Before a change: every field of the text made, the text let go.
    void settle();

    // --- parsing: spans of the text
    void parse(const String& text);
    void parseSchemeSpecificPart(int begin);
    void parseAuthority(int begin, int end);
    void spanNameParts();
    // createChild without resolving: the child's text written at once and
    // spanned as parsing would span it. False, with nothing changed, where
    // resolving would also remove dot segments or not merge the paths.
    bool composeChild(const CURI& folder, const wchar_t* name, int length, bool asFolder);

    // --- the same steps on made fields
    void parseAuthority(const String& escapedAuthority);
    void deriveEscapedNameParts();
    // The unescaped fields follow their escaped partners again.
    void deriveUnescapedParts();
    // The escaped scheme-specific part rebuilt from the escaped components.
    void rebuildSchemeSpecificPart();
    // The user info, host and port split again from the escaped authority.
    void splitAuthority();
    void copyState(const CURI& source);

    mutable IString* m_fields[kFieldCount];
    Span m_spans[kFieldCount];
    // The parsed wide text that the spans locate.
    String m_text;
    // The URI text is m_text: nothing has changed since parsing.
    bool m_textIsCurrent;
    int32_t m_portNumber;
    bool m_relative;
    bool m_hierarchical;
};

} // namespace kivo
