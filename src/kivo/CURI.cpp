/*
 * Parses, builds, resolves and relativizes URIs kept as a table of component strings. Parsing a
 * text only records spans, ranges of UTF-16 units in m_text; field() makes a component's string on
 * first use and publishes it in m_fields atomically, so that const accessors may run in several
 * threads. A decoded component that was not set directly is computed from the escaped field
 * kPartner names for it. setQuery(), makeAbsolute() and makeRelative() call settle() before they
 * set fields, because the text and its spans no longer describe the URI afterwards.
 */
#include "kivo/CURI.h"

#include "kivo/CArray.h"
#include "kivo/CParseError.h"
#include "kivo/CStringTokenizerEnum.h"
#include "kivo/CWCharString.h"
#include "kivo/HexText.h"
#include "kivo/ICharEncoding.h"
#include "kivo/Unicode.h"

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace kivo {

namespace {

// The reserved characters that each component keeps, on top of the unreserved ones. What is
// missing matters: a "/" or "@" would end the user info when the text is parsed again, a "?" would
// end the path, and a "#" would end either of them or the query.
const wchar_t kUserInfoAllowed[] = L";:,&=+$";
const wchar_t kPathAllowed[] = L";:,/@&=+$";
const wchar_t kQueryAllowed[] = L";:,/?@&=+$";
const char kHexDigits[] = "0123456789ABCDEF";

// The UTF-16 units of a string: its own buffer when it already is UTF-16,
// else a converted copy. Components are cut from it as slices.
class WideText {
public:
    // Pointer and length come from m_string, not from text, since m_string may be a converted
    // copy; holding it keeps m_data valid. The arithmetic here and in the slices takes a wchar_t
    // to be two bytes.
    explicit WideText(const String& text) : m_string(unitsOf(text)) {
        m_data = static_cast<const wchar_t*>(m_string->getData());
        m_length = m_string->getByteLength() / 2;
    }

    const String& string() const { return m_string; }
    const wchar_t* data() const { return m_data; }
    int length() const { return m_length; }
    // 0 beyond the end.
    uint32_t at(int i) const { return i >= 0 && i < m_length ? m_data[i] : 0; }

    int find(wchar_t c, int from) const {
        for (int i = from; i < m_length; ++i)
            if (m_data[i] == c)
                return i;
        return -1;
    }
    // The search includes last itself. A last of -1, which callers get from an empty text, finds
    // nothing.
    int findLast(wchar_t c, int last) const {
        for (int i = last; i >= 0; --i)
            if (m_data[i] == c)
                return i;
        return -1;
    }
    int findFirstOf(const wchar_t* set, int from) const {
        for (int i = from; i < m_length; ++i)
            for (const wchar_t* s = set; *s; ++s)
                if (m_data[i] == *s)
                    return i;
        return -1;
    }

    // A position pairs the characters before a unit with the bytes before it. In "a", a surrogate
    // pair and "b", the "b" is unit 3 but character 2, at byte 6.
    StringPosition position(int unit) const {
        return StringPosition{utf16CharCount(m_data, unit), 2 * unit};
    }
    // The units [begin, end) as a slice; the whole text is the string itself.
    String slice(int begin, int end) const {
        if (begin == 0 && end == m_length)
            return m_string;
        return String(m_string->subString(position(begin), position(end)));
    }

private:
    static String unitsOf(const String& text) {
        const IString& string = *text;
        if (!string.hasEncoding(ICharEncoding::kUTF16Id))
            return String::toWChar(text);
        const void* data = string.getData();
        // Two-byte units must not be read through a pointer to an odd address, so only an even one
        // lets the string's own buffer be used in place.
        if ((reinterpret_cast<uintptr_t>(data) & 1) == 0)
            return text;
        // UTF-16 bytes at an odd address (from a byte buffer): copy to aligned units.
        return String::fromUTF16(data, string.getByteLength());
    }

    String m_string;
    const wchar_t* m_data;
    int m_length;
};

// Builds one new wide string of a known maximum length.
class WideBuffer {
public:
    // The put methods rely on this capacity, so a caller counts its units before it writes any.
    // The one extra unit is for the zero that take() appends.
    explicit WideBuffer(int capacity) : m_data(new wchar_t[capacity + 1]), m_length(0) {}
    ~WideBuffer() { delete[] m_data; }
    WideBuffer(const WideBuffer&) = delete;
    WideBuffer& operator=(const WideBuffer&) = delete;

    void put(wchar_t unit) { m_data[m_length++] = unit; }
    void put(const wchar_t* units, int count) {
        std::memcpy(m_data + m_length, units, count * sizeof(wchar_t));
        m_length += count;
    }
    void putCodePoint(uint32_t codePoint) {
        if (codePoint > 0xFFFF) {
            put(static_cast<wchar_t>(highSurrogateOf(codePoint)));
            put(static_cast<wchar_t>(lowSurrogateOf(codePoint)));
        } else {
            put(static_cast<wchar_t>(codePoint));
        }
    }
    // Takes values below 256 only, as the upper four bits index the sixteen digits. A space, 0x20,
    // gives "%20".
    void putEscape(unsigned int byte) {
        put(L'%');
        put(static_cast<wchar_t>(kHexDigits[byte >> 4]));
        put(static_cast<wchar_t>(kHexDigits[byte & 0xF]));
    }

    // A new string in the UTF-16 encoding of like, which it shares.
    String take(const WideText& like) {
        m_data[m_length] = 0;
        wchar_t* data = m_data;
        // The new string takes the array over, so the destructor must find null here. The buffer
        // is used up after this call.
        m_data = nullptr;
        P<ICharEncoding> encoding = like.string()->getEncoding();
        return String(P<IString>::takeOver(
            new CString(data, 2 * m_length, -1, true, encoding.get(), CString::kAdopt)));
    }

    String take() {
        m_data[m_length] = 0;
        bool hasZero = false;
        for (int i = 0; i < m_length && !hasZero; ++i)
            hasZero = m_data[i] == 0;
        wchar_t* data = m_data;
        m_data = nullptr;
        // A zero unit inside the text would end a measured length early.
        return String(CWCharString::create(data, hasZero ? 2 * m_length : -1, -1, CString::kAdopt));
    }

private:
    wchar_t* m_data;
    int m_length;
};

// Appends a component's units to a buffer.
void putText(WideBuffer& buffer, const String& text) {
    WideText wide(text);
    buffer.put(wide.data(), wide.length());
}

// Must count exactly the units that putText() writes for the same text, because buffers are sized
// with it. Text that is already UTF-16 is measured without building a WideText.
int wideLength(const String& text) {
    if (text->hasEncoding(ICharEncoding::kUTF16Id))
        return text->getByteLength() / 2;
    return WideText(text).length();
}

// The byte of "%" and two hex digits at i, -1 otherwise.
int decodeByteAt(const WideText& text, int i) {
    // No length test is needed: at() answers 0 beyond the end, which is no hex digit, so a cut-off
    // "%4" gives -1. "%2F" gives 2 * 16 + 15 = 47.
    if (text.at(i) != '%')
        return -1;
    int high = hexDigitValue(text.at(i + 1));
    int low = hexDigitValue(text.at(i + 2));
    if (high < 0 || low < 0)
        return -1;
    return high * 16 + low;
}

// The character of the escaped UTF-8 sequence at i, -1 (consumed 0) when no
// escape stands there.
int decodeCharAt(const WideText& text, int i, int& consumed) {
    int lead = decodeByteAt(text, i);
    if (lead == -1) {
        consumed = 0;
        return -1;
    }
    // Set early for the fallbacks below, where a lead byte without a complete, valid sequence
    // stands for itself. "%C3%A9" decodes to U+00E9 with 6 consumed; "%E9x" finds no second escape
    // and gives 0xE9, the same character, with 3 consumed.
    consumed = 3;
    if (lead < 0x80)
        return lead;
    int size = utf8SequenceLength(static_cast<unsigned char>(lead));
    if (size < 2)
        return lead;
    unsigned char bytes[4] = {static_cast<unsigned char>(lead), 0, 0, 0};
    for (int k = 1; k < size; ++k) {
        int next = decodeByteAt(text, i + 3 * k);
        if (next == -1)
            return lead;
        bytes[k] = static_cast<unsigned char>(next);
    }
    uint32_t codePoint;
    // Surrogate values are no characters (RFC 3629); UTF-16 text cannot hold them alone.
    if (utf8DecodeChar(codePoint, bytes, size, 0) != size || isSurrogate(codePoint))
        return lead;
    consumed = 3 * size;
    return static_cast<int>(codePoint);
}

// Every escape that decodes to a character of at least minimum, decoded once.
String unescapeFrom(const String& text, int minimum) {
    if (text->isNull())
        return text;
    WideText wide(text);
    int first = wide.find(L'%', 0);
    if (first < 0)
        return text;
    // Decoding never lengthens the text: three units of an escape become one, and the twelve units
    // of a four-byte sequence become a surrogate pair.
    WideBuffer buffer(wide.length());
    buffer.put(wide.data(), first);
    bool changed = false;
    for (int i = first; i < wide.length();) {
        int consumed = 0;
        int decoded = wide.data()[i] == L'%' ? decodeCharAt(wide, i, consumed) : -1;
        // The -1 for "no escape" lies below both minimums in use, 0 and 0x80, so such a unit is
        // copied as it is. A stray "%" is copied alone and the scan goes on behind it: "%%41"
        // gives "%A". Decoded output is not read again, so "%2541" gives "%41".
        if (decoded >= minimum) {
            buffer.putCodePoint(static_cast<uint32_t>(decoded));
            i += consumed;
            changed = true;
        } else {
            buffer.put(wide.data()[i]);
            ++i;
        }
    }
    return changed ? buffer.take(wide) : text;
}

// The marks are the unreserved ones of RFC 2396, so "!", "*", "'" and the parentheses are never
// escaped, in whichever component they stand.
bool isUnreserved(uint32_t c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '-': case '_': case '.': case '!': case '~': case '*': case '\'': case '(': case ')':
        return true;
    default:
        return false;
    }
}

// Units from 0x80 on are kept, so whatever gets escaped fits putEscape()'s single byte. A "%" is
// in none of the sets, so callers must pass unescaped text: "%20" would become "%2520".
bool keptByEscape(uint32_t c, const wchar_t* allowed) {
    if (c >= 0x80 || isUnreserved(c))
        return true;
    if (allowed)
        for (const wchar_t* a = allowed; *a; ++a)
            if (static_cast<uint32_t>(*a) == c)
                return true;
    return false;
}

// Whole-text equality through the lower-case table.
bool equalsIgnoreCase(const String& a, const String& b) {
    return a->getLength() == b->getLength() && a->equalsIgnoreCase(*b);
}

bool equalsText(const String& text, const wchar_t* expected) {
    return !text->isNull() && text->equals(expected);
}

bool endsWithSlash(const String& text) {
    return !text->isNull() && text->endsWith(L"/");
}

// The port as a number: decimal digits only, 0 to 65535. A larger port is
// refused rather than wrapped into another port.
int32_t parsePortNumber(const wchar_t* units, int length) {
    bool valid = length > 0;
    uint32_t value = 0;
    for (int i = 0; valid && i < length; ++i) {
        uint32_t c = units[i];
        valid = c >= '0' && c <= '9';
        // For a non-digit the subtraction may wrap, but valid is already false by then. The limit
        // is tested in each round, so value is at most 65535 before it is multiplied and cannot
        // overflow.
        value = value * 10 + (c - '0');
        valid = valid && value <= 65535;
    }
    if (!valid)
        throw CParseError(String("Error parsing integer."));
    return static_cast<int32_t>(value);
}

int32_t parsePortNumber(const String& port) {
    WideText wide(port);
    return parsePortNumber(wide.data(), wide.length());
}

bool startsWithSlash(const String& text) {
    return !text->isNull() && text->startsWith(L"/");
}

// The segments of an escaped path without its leading "/"; a final "/" adds
// none. Empty segments ("a//b") are empty texts, so that they compare equal.
std::vector<String> segmentsOf(const String& path) {
    std::vector<String> segments;
    if (path->isNull())
        return segments;
    CStringTokenizerEnum tokens(startsWithSlash(path) ? String(path->subString(1, -1)) : path, L'/');
    while (tokens.hasMore()) {
        String segment = tokens.next();
        segments.push_back(segment->isNull() ? String::fromWChar(L"") : segment);
    }
    return segments;
}

// Finds whole segments only: a hit begins at the start or after a "/" and ends at the end or
// before a "/". Looking for "." in "a.b/./c" passes over the dot at 1 and answers 4. A negative
// from counts as 0.
int findSegmentIn(const std::wstring& path, int from, const wchar_t* segment, int segmentLength) {
    int length = static_cast<int>(path.size());
    for (int i = from < 0 ? 0 : from; i + segmentLength <= length; ++i) {
        if ((i == 0 || path[i - 1] == L'/') &&
            path.compare(i, segmentLength, segment, segmentLength) == 0 &&
            (i + segmentLength == length || path[i + segmentLength] == L'/'))
            return i;
    }
    return -1;
}

// The unit index of a character index of wide text.
int unitOfChar(const WideText& text, int charIndex) {
    // A surrogate pair is one character of two units: in a pair followed by "b", character 1 is
    // unit 2. An index beyond the last character gives the length of the text.
    int unit = 0;
    const wchar_t* units = text.data();
    const int length = text.length();
    for (int c = 0; c < charIndex && unit < length; ++c) {
        unit += isSurrogatePairAt(units, length, unit) ? 2 : 1;
        // Lone surrogates are no characters: step over them as well.
        while (unit < length && isSurrogate(units[unit]) && !isSurrogatePairAt(units, length, unit))
            ++unit;
    }
    return unit;
}

// Where the user info, host and port lie in the units of an authority.
struct AuthorityParts {
    int userInfoEnd;  // -1: no user info
    int hostBegin;
    int hostEnd;
    int portBegin;  // -1: no port; the port runs to the end
};

// All results count from the start of the authority. The first "@" ends the user info, and the
// last ":" starts the port unless a "]" follows it. "u:p@[::1]:80" gives userInfoEnd 3, hostBegin
// 4, hostEnd 9 and portBegin 10. In "u:p@h" the only ":" lies before the host, so there is no
// port.
AuthorityParts splitAuthorityUnits(const wchar_t* units, int length) {
    AuthorityParts parts{-1, 0, length, -1};
    for (int i = 0; i < length; ++i) {
        if (units[i] == L'@') {
            parts.userInfoEnd = i;
            parts.hostBegin = i + 1;
            break;
        }
    }
    int separator = -1;
    for (int i = length - 1; i >= 0 && separator < 0; --i)
        if (units[i] == L':' || units[i] == L']')
            separator = i;
    // A ":" inside the user info or inside a bracketed address is no port separator.
    if (separator >= parts.hostBegin && units[separator] == L':') {
        parts.hostEnd = separator;
        parts.portBegin = separator + 1;
    }
    return parts;
}

// Where the name parts lie in the units of a path; -1 for an absent part.
// The file name and the extension run to the end, the parent folder from the start.
struct NameParts {
    int filenameBegin;
    int itemBegin;
    int itemEnd;
    int extensionBegin;
    int parentEnd;
};

// Distinguishes a path that ends in a name, one that ends in "/", and "/" itself. "/a/b.txt" gives
// a file name and item from 3, an extension from 4 and a parent of 3 units, "/a/". "/a/b/" gives
// the item "b" and the same parent, but neither file name nor extension. "/" gives only a parent
// folder, which is "/" again.
NameParts splitPathUnits(const wchar_t* units, int length) {
    NameParts parts{-1, -1, -1, -1, -1};
    auto lastSlashAtOrBefore = [units](int last) {
        for (int i = last; i >= 0; --i)
            if (units[i] == L'/')
                return i;
        return -1;
    };
    if (length == 0 || units[length - 1] != L'/') {
        int slash = lastSlashAtOrBefore(length - 1);
        parts.filenameBegin = parts.itemBegin = slash + 1;
        parts.itemEnd = length;
        // The extension starts at the last "." and includes it: "a.tar.gz" has ".gz", and a name
        // such as ".conf" is all extension. Stopping at slash keeps dots in folder names out of
        // it.
        for (int i = length - 1; i > slash; --i) {
            if (units[i] == L'.') {
                parts.extensionBegin = i;
                break;
            }
        }
        if (slash >= 0)
            parts.parentEnd = slash + 1;
    } else if (length > 1) {
        int slash = lastSlashAtOrBefore(length - 2);
        // A folder path without any other "/", such as "a/", gets neither an item nor a parent
        // folder.
        if (slash >= 0) {
            parts.itemBegin = slash + 1;
            parts.itemEnd = length - 1;
            parts.parentEnd = slash + 1;
        }
    } else {
        parts.parentEnd = 1;
    }
    return parts;
}

// Whether a "." or ".." segment stands in the units: resolving removes those.
bool hasDotSegment(const wchar_t* units, int length) {
    int begin = 0;
    // Runs one step beyond the last unit, so that the final segment is closed and tested like the
    // others.
    for (int i = 0; i <= length; ++i) {
        if (i < length && units[i] != L'/')
            continue;
        int size = i - begin;
        // The size is tested first, since an empty segment has no units of its own to look at. For
        // size 1 both comparisons read the same unit.
        if ((size == 1 || size == 2) && units[begin] == L'.' && units[i - 1] == L'.')
            return true;
        begin = i + 1;
    }
    return false;
}

} // namespace

// In the order of Field.
const CURI::Field CURI::kPartner[] = {
    kNoField,                   // kScheme
    kNoField,                   // kEscapedSchemeSpecificPart
    kEscapedSchemeSpecificPart, // kSchemeSpecificPart
    kNoField,                   // kEscapedAuthority
    kEscapedAuthority,          // kAuthority
    kNoField,                   // kEscapedUserInfo
    kEscapedUserInfo,           // kUserInfo
    kNoField,                   // kHost
    kNoField,                   // kPort
    kNoField,                   // kEscapedPath
    kEscapedPath,               // kPath
    kNoField,                   // kEscapedFilename
    kEscapedFilename,           // kFilename
    kNoField,                   // kEscapedItemname
    kEscapedItemname,           // kItemname
    kNoField,                   // kEscapedFileExtension
    kEscapedFileExtension,      // kFileExtension
    kNoField,                   // kEscapedParentFolder
    kEscapedParentFolder,       // kParentFolder
    kNoField,                   // kEscapedQuery
    kEscapedQuery,              // kQuery
    kNoField,                   // kEscapedFragment
    kEscapedFragment,           // kFragment
};

// --- construction

namespace {

// The source as a CURI when it is one, not a subclass: then its accessors
// answer exactly its state.
const CURI* exactCURI(const IURI* uri) {
    return typeid(*uri) == typeid(CURI) ? dynamic_cast<const CURI*>(uri) : nullptr;
}

} // namespace

// A null pointer in m_fields means "not made yet" and a span that begins at -1 means "nothing in
// m_text". An escaped field with both is an absent component, which is how a new URI starts.
CURI::CURI() : CObject(), m_text(nullptr), m_textIsCurrent(false), m_portNumber(-1),
               m_relative(true), m_hierarchical(true) {
    for (int f = 0; f < kFieldCount; ++f) {
        m_fields[f] = nullptr;
        m_spans[f] = Span{-1, -1};
    }
}

CURI::CURI(const String& text)
    : CObject(), m_text(text), m_textIsCurrent(false), m_portNumber(-1), m_relative(true),
      m_hierarchical(true) {
    for (int f = 0; f < kFieldCount; ++f) {
        m_fields[f] = nullptr;
        m_spans[f] = Span{-1, -1};
    }
    // A null text leaves every component absent. Otherwise parse() replaces m_text with the
    // decoded UTF-16 text, since that is the one the spans count in.
    if (!text->isNull())
        parse(unescapeNonASCII(String::toWChar(text)));
}

// User info, path, query and fragment come unescaped and are escaped here; scheme, host and port
// are stored as given. The order counts: the authority is joined from the escaped user info, the
// name parts are cut from the finished path, and the scheme-specific part is built last from all
// of them.
CURI::CURI(const String& scheme, const String& path, const String& host, const String& port,
           const String& userInfo, const String& query, const String& fragment)
    : CURI() {
    m_relative = scheme->isNull();
    if (!scheme->isNull())
        set(kScheme, scheme);
    if (!userInfo->isNull())
        set(kEscapedUserInfo, escape(userInfo, kUserInfoAllowed));
    if (!host->isNull())
        set(kHost, host);
    if (!port->isNull()) {
        set(kPort, port);
        // A malformed port raises CParseError. The delegated constructor has completed by then, so
        // the destructor still runs and releases the fields set so far.
        m_portNumber = parsePortNumber(port);
    }

    if (!userInfo->isNull() || !host->isNull() || !port->isNull()) {
        // User info and port each bring one unit more, for "@" and ":". "u", "h" and "80" need 2 +
        // 1 + 3 = 6 units, the length of "u@h:80".
        int length = (userInfo->isNull() ? 0 : wideLength(field(kEscapedUserInfo)) + 1) +
                     (host->isNull() ? 0 : wideLength(host)) +
                     (port->isNull() ? 0 : wideLength(port) + 1);
        WideBuffer authority(length);
        if (!userInfo->isNull()) {
            putText(authority, field(kEscapedUserInfo));
            authority.put(L'@');
        }
        if (!host->isNull())
            putText(authority, host);
        if (!port->isNull()) {
            authority.put(L':');
            putText(authority, port);
        }
        set(kEscapedAuthority, authority.take());
    }

    if (!path->isNull()) {
        String rooted = path;
        // Without the added "/", host "h" and path "a" would be joined to "//ha", which names
        // another host.
        if (!host->isNull() && !path->startsWith(L"/"))
            rooted = String(path->prepend(L"/"));
        String escapedPath = escape(rooted, kPathAllowed);
        removeDotSegments(escapedPath);
        set(kEscapedPath, escapedPath);
        deriveEscapedNameParts();
    }
    if (!query->isNull())
        set(kEscapedQuery, escape(query, kQueryAllowed));
    if (!fragment->isNull())
        set(kEscapedFragment, escape(fragment, kQueryAllowed));
    rebuildSchemeSpecificPart();
}

CURI::CURI(const IURI* source) : CURI() {
    copyFrom(source);
}

CURI::CURI(const CURI& other) : CURI(static_cast<const IURI*>(&other)) {}

CURI::CURI(const IURI* base, const IURI* uri) : CURI(uri) {
    makeAbsolute(base);
}

// Each pointer in m_fields owns one reference, taken in set(), makeField() or copyState() and
// given back here.
CURI::~CURI() {
    for (IString* made : m_fields)
        if (made)
            made->release();
}

P<CURI> CURI::create() {
    return make<CURI>();
}

P<CURI> CURI::create(const String& text) {
    return make<CURI>(text);
}

P<CURI> CURI::create(const CURI& other) {
    return make<CURI>(other);
}

P<CURI> CURI::create(const IURI* source) {
    return make<CURI>(source);
}

P<CURI> CURI::create(IURI* base, IURI* uri) {
    return P<CURI>::takeOver(new CURI(static_cast<const IURI*>(base), static_cast<const IURI*>(uri)));
}

P<CURI> CURI::createFromParts(const String& scheme, const String& path, const String& host,
                              const String& port, const String& userInfo, const String& query,
                              const String& fragment) {
    return make<CURI>(scheme, path, host, port, userInfo, query, fragment);
}

P<CURI> CURI::createFromParts(std::nullptr_t, const String& path) {
    // The null scheme makes the result a relative URI, which makeAbsolute() can then resolve
    // against a base.
    String null(nullptr);
    return make<CURI>(null, path, null, null, null, null, null);
}

P<CURI> CURI::createFromParts(std::nullptr_t, const String& path, const String& fragment) {
    String null(nullptr);
    return make<CURI>(null, path, null, null, null, null, fragment);
}

// Tries composeChild() first, which writes the finished text directly when nothing has to be
// resolved. If it declines, the name is turned into a relative URI and resolved against folder,
// with the same result at more cost. A negative length means that name ends with a zero.
P<CURI> CURI::createChild(const CURI& folder, const wchar_t* name, int length, bool asFolder) {
    if (length < 0)
        length = static_cast<int>(std::wcslen(name));
    P<CURI> child = make<CURI>();
    if (child->composeChild(folder, name, length, asFolder))
        return child;
    WideBuffer path(length + 1);
    path.put(name, length);
    if (asFolder)
        path.put(L'/');
    child = createFromParts(nullptr, path.take());
    child->makeAbsolute(&folder);
    return child;
}

void CURI::copyFrom(const IURI* source) {
    if (const CURI* exact = exactCURI(source)) {
        // Its accessors answer exactly its state: take the state over, pending fields included.
        copyState(*exact);
        return;
    }
    set(kScheme, source->getScheme());
    set(kEscapedSchemeSpecificPart, source->getEscapedSchemeSpecificPart());
    set(kSchemeSpecificPart, source->getSchemeSpecificPart());
    set(kEscapedAuthority, source->getEscapedAuthority());
    set(kAuthority, source->getAuthority());
    set(kEscapedUserInfo, source->getEscapedUserInfo());
    set(kUserInfo, source->getUserInfo());
    set(kHost, source->getHost());
    set(kPort, source->getPort());
    m_portNumber = source->getPortNumber();
    set(kEscapedPath, source->getEscapedPath());
    set(kPath, source->getPath());
    set(kEscapedFilename, source->getEscapedFilename());
    set(kFilename, source->getFilename());
    set(kEscapedItemname, source->getEscapedItemname());
    set(kItemname, source->getItemname());
    set(kEscapedFileExtension, source->getEscapedFileExtension());
    set(kFileExtension, source->getFileExtension());
    set(kEscapedParentFolder, source->getEscapedParentFolder());
    set(kParentFolder, source->getParentFolder());
    set(kEscapedQuery, source->getEscapedQuery());
    set(kQuery, source->getQuery());
    set(kEscapedFragment, source->getEscapedFragment());
    set(kFragment, source->getFragment());
    m_relative = source->isRelative();
    m_hierarchical = source->isHierarchical();
    for (Span& span : m_spans)
        span = Span{-1, -1};
    // m_text still holds what this object was before, so toString() has to join the copied fields
    // from now on.
    m_textIsCurrent = false;
}

void CURI::copyState(const CURI& source) {
    if (&source == this)
        return;
    for (int f = 0; f < kFieldCount; ++f) {
        // Other threads may be filling the source's fields at this moment, hence the acquire load.
        // A pointer that is still null loses nothing: makeField() leaves the span standing, so
        // this object can make the string itself from the copied span and text, or from the
        // partner field.
        IString* taken = __atomic_load_n(&source.m_fields[f], __ATOMIC_ACQUIRE);
        if (taken)
            taken->addRef();
        IString* old = m_fields[f];
        m_fields[f] = taken;
        if (old)
            old->release();
        m_spans[f] = source.m_spans[f];
    }
    m_text = source.m_text;
    m_textIsCurrent = source.m_textIsCurrent;
    m_portNumber = source.m_portNumber;
    m_relative = source.m_relative;
    m_hierarchical = source.m_hierarchical;
}

CURI& CURI::operator=(const CURI& other) {
    copyFrom(&other);
    return *this;
}

// --- field storage

String CURI::field(Field which) const {
    // The result carries its own reference, so it stays valid when the field is replaced later.
    IString* made = __atomic_load_n(&m_fields[which], __ATOMIC_ACQUIRE);
    if (!made)
        made = makeField(which);
    return String(P<IString>(made));
}

// Answers without making any string: a decoded field is present exactly when its escaped partner
// is, and a pending one when it has a span. Empty is not absent: "a?" has a query, with the span
// from 2 to 2.
bool CURI::isPresent(Field which) const {
    IString* made = __atomic_load_n(&m_fields[which], __ATOMIC_ACQUIRE);
    if (made)
        return !made->isNull();
    if (kPartner[which] != kNoField)
        return isPresent(kPartner[which]);
    return m_spans[which].begin >= 0;
}

IString* CURI::makeField(Field which) const {
    static_assert(sizeof(kPartner) / sizeof(kPartner[0]) == kFieldCount, "one partner per field");
    String value = computeField(which);
    IString* fresh = value.get();
    // The reference for m_fields must be taken before the exchange, because another thread can
    // read the pointer as soon as it is stored. When the exchange fails, it has written the
    // winner's pointer into expected, and the reference taken here is given back.
    fresh->addRef();
    IString* expected = nullptr;
    if (__atomic_compare_exchange_n(&m_fields[which], &expected, fresh, false, __ATOMIC_ACQ_REL,
                                    __ATOMIC_ACQUIRE))
        return fresh;
    // Another thread made it first; both are equal, keep theirs.
    fresh->release();
    return expected;
}

String CURI::computeField(Field which) const {
    if (kPartner[which] != kNoField) {
        // Goes through field(), so the escaped string is made and kept as well. This is one step
        // deep, since no escaped field has a partner. For the text "/a/../b" the escaped path
        // stays as written, while the decoded path becomes "/b".
        String decoded = unescape(field(kPartner[which]));
        // As parsed: the decoded path holds no dot segments.
        if (which == kPath)
            removeDotSegments(decoded);
        return decoded;
    }
    Span span = m_spans[which];
    if (span.begin < 0)
        return String(nullptr);
    // A span exists only together with an m_text from parse() or composeChild(), which is UTF-16
    // at an even address, so it can be read in units. A span over the whole text shares m_text
    // instead of cutting a copy.
    const wchar_t* units = static_cast<const wchar_t*>(m_text->getData());
    if (span.begin == 0 && span.end == m_text->getByteLength() / 2)
        return m_text;
    return String(m_text->subString(StringPosition{utf16CharCount(units, span.begin), 2 * span.begin},
                                    StringPosition{utf16CharCount(units, span.end), 2 * span.end}));
}

// A null String is still an object here, whose isNull() is true; storing it records that the
// component is absent, unlike a null pointer. Only this one field changes: the caller sets or
// forgets those that depend on it. The pointer is written without atomics, so no other thread may
// use the URI meanwhile.
void CURI::set(Field which, const String& value) {
    IString* fresh = value.get();
    fresh->addRef();
    IString* old = m_fields[which];
    m_fields[which] = fresh;
    m_spans[which] = Span{-1, -1};
    if (old)
        old->release();
}

// For a decoded field this means "derive it again from the partner"; an escaped field has no other
// source left and becomes absent.
void CURI::forget(Field which) {
    IString* old = m_fields[which];
    m_fields[which] = nullptr;
    m_spans[which] = Span{-1, -1};
    if (old)
        old->release();
}

// Must run before a parsed URI is changed, or toString() would go on answering the old m_text.
// Pending escaped fields get their strings while the spans still hold. Decoded ones need none, as
// they can be derived from those strings later.
void CURI::settle() {
    if (!m_textIsCurrent)
        return;
    for (int f = 0; f < kFieldCount; ++f)
        if (kPartner[f] == kNoField && !m_fields[f] && m_spans[f].begin >= 0)
            makeField(static_cast<Field>(f));
    for (Span& span : m_spans)
        span = Span{-1, -1};
    m_textIsCurrent = false;
}

// --- parsing

void CURI::parse(const String& text) {
    WideText wide(text);
    m_text = wide.string();
    m_textIsCurrent = true;
    // A ":" marks a scheme only if it comes before any "/", "?" or "#". In "a/b:c" the "/" is
    // found first, so the text is relative and the ":" belongs to the path.
    int colon = wide.findFirstOf(L":/?#", 0);
    int sspBegin = 0;
    if (colon >= 0 && wide.at(colon) == L':') {
        m_spans[kScheme] = Span{0, colon};
        sspBegin = colon + 1;
        m_relative = false;
    } else {
        m_relative = true;
    }
    m_spans[kEscapedSchemeSpecificPart] = Span{sspBegin, wide.length()};
    // Reads m_relative, so that must be set by now: it decides whether a rest without a leading
    // "/" is a relative path or opaque.
    parseSchemeSpecificPart(sspBegin);
    if (m_spans[kEscapedPath].begin >= 0)
        spanNameParts();
}

void CURI::parseSchemeSpecificPart(int begin) {
    WideText text(m_text);
    int end = text.length();
    uint32_t first = text.at(begin);
    // at() gives 0 for an empty rest, so "x:" is opaque as well, with a path that is present but
    // empty.
    if (first != L'/' && !m_relative) {
        // Opaque: no query or fragment is split off.
        m_hierarchical = false;
        m_spans[kEscapedPath] = Span{begin, end};
        return;
    }
    m_hierarchical = true;
    // pos moves from the end of one component to the start of the next. In "//h/p?q#f" it stands
    // at 3 after the authority, at 5 after the path and at 7 after the query, which leaves the
    // fragment from 8 to 9.
    int pos = begin;
    bool relativePath = false;
    if (first == L'/' && text.at(begin + 1) == L'/') {
        int authorityEnd = text.findFirstOf(L"/?#", begin + 2);
        if (authorityEnd < 0)
            authorityEnd = end;
        m_spans[kEscapedAuthority] = Span{begin + 2, authorityEnd};
        parseAuthority(begin + 2, authorityEnd);
        pos = authorityEnd;
    } else if (m_relative) {
        // Only without an authority can a path begin with something other than "/", because an
        // authority runs up to the next "/", "?" or "#".
        relativePath = first != L'/';
    }
    if (text.at(pos) == L'/' || relativePath) {
        int pathEnd = text.findFirstOf(L"?#", pos);
        if (pathEnd < 0)
            pathEnd = end;
        // An empty path stays absent.
        if (pathEnd > pos)
            m_spans[kEscapedPath] = Span{pos, pathEnd};
        pos = pathEnd;
    }
    if (pos < end && text.at(pos) == L'?') {
        int queryEnd = text.find(L'#', pos + 1);
        if (queryEnd < 0)
            queryEnd = end;
        m_spans[kEscapedQuery] = Span{pos + 1, queryEnd};
        pos = queryEnd;
    }
    if (pos < end && text.at(pos) == L'#')
        m_spans[kEscapedFragment] = Span{pos + 1, end};
}

void CURI::parseAuthority(int begin, int end) {
    const wchar_t* units = static_cast<const wchar_t*>(m_text->getData());
    // The parts count from the start of the authority, so begin is added to turn them into spans
    // of m_text.
    AuthorityParts parts = splitAuthorityUnits(units + begin, end - begin);
    if (parts.userInfoEnd >= 0)
        m_spans[kEscapedUserInfo] = Span{begin, begin + parts.userInfoEnd};
    m_spans[kHost] = Span{begin + parts.hostBegin, begin + parts.hostEnd};
    if (parts.portBegin >= 0) {
        m_spans[kPort] = Span{begin + parts.portBegin, end};
        m_portNumber = parsePortNumber(units + begin + parts.portBegin, end - begin - parts.portBegin);
    }
}

// Needs the span of the escaped path, which parse() and composeChild() set first; the offsets
// found inside the path are shifted by its begin.
void CURI::spanNameParts() {
    const wchar_t* units = static_cast<const wchar_t*>(m_text->getData());
    Span path = m_spans[kEscapedPath];
    NameParts parts = splitPathUnits(units + path.begin, path.end - path.begin);
    if (parts.filenameBegin >= 0)
        m_spans[kEscapedFilename] = Span{path.begin + parts.filenameBegin, path.end};
    if (parts.itemBegin >= 0)
        m_spans[kEscapedItemname] = Span{path.begin + parts.itemBegin, path.begin + parts.itemEnd};
    if (parts.extensionBegin >= 0)
        m_spans[kEscapedFileExtension] = Span{path.begin + parts.extensionBegin, path.end};
    if (parts.parentEnd >= 0)
        m_spans[kEscapedParentFolder] = Span{path.begin, path.begin + parts.parentEnd};
}

bool CURI::composeChild(const CURI& folder, const wchar_t* name, int length, bool asFolder) {
    // Resolving keeps a path whose first character is "/" instead of merging
    // it (an empty name with asFolder is "/"); as that test steps over lone
    // surrogates, names that start with a surrogate take the general way too.
    if (length == 0 || name[0] == L'/' || isSurrogate(name[0]) || hasDotSegment(name, length))
        return false;
    // Only scheme, authority and path are read. The folder's query and fragment do not pass to the
    // child, just as they would not when a name is resolved.
    String scheme = folder.field(kScheme);
    String authority = folder.field(kEscapedAuthority);
    String folderPath = folder.field(kEscapedPath);
    // A null field gives no units.
    WideText schemeUnits(scheme);
    WideText authorityUnits(authority);
    WideText pathUnits(folderPath);
    // Resolving keeps the folder's path up to its last "/"; below an
    // authority without a path it roots the name, which the general way does.
    if (!authority->isNull() && pathUnits.length() == 0)
        return false;
    // One past the last "/", or 0 when there is none. The folder path "/a/b" keeps "/a/", so the
    // child "c" becomes "/a/c" and not "/a/b/c"; the path must end in "/" for the child to lie
    // below it.
    int prefix = pathUnits.findLast(L'/', pathUnits.length() - 1) + 1;
    // Dot segments in the kept part would have to be removed, which is left to the general way.
    if (hasDotSegment(pathUnits.data(), prefix))
        return false;

    int escapes = 0;
    for (int i = 0; i < length; ++i)
        if (!keptByEscape(name[i], kPathAllowed))
            ++escapes;
    const int sspBegin = scheme->isNull() ? 0 : schemeUnits.length() + 1;
    const int pathBegin = sspBegin + (authority->isNull() ? 0 : authorityUnits.length() + 2);
    const int end = pathBegin + prefix + length + 2 * escapes + (asFolder ? 1 : 0);
    WideBuffer text(end);
    if (!scheme->isNull()) {
        text.put(schemeUnits.data(), schemeUnits.length());
        text.put(L':');
    }
    if (!authority->isNull()) {
        text.put(L"//", 2);
        text.put(authorityUnits.data(), authorityUnits.length());
    }
    text.put(pathUnits.data(), prefix);
    for (int i = 0; i < length; ++i) {
        if (keptByEscape(name[i], kPathAllowed))
            text.put(name[i]);
        else
            text.putEscape(name[i]);
    }
    if (asFolder)
        text.put(L'/');

    // Sharing the folder text's encoding spares a registry look-up per child.
    m_text = text.take(pathUnits);
    // From here on the object is put into the state that parsing the same text would leave.
    // parseAuthority() and spanNameParts() read m_text, so it has to be in place before them.
    m_textIsCurrent = true;
    m_relative = scheme->isNull();
    m_hierarchical = true;
    if (!scheme->isNull())
        m_spans[kScheme] = Span{0, schemeUnits.length()};
    m_spans[kEscapedSchemeSpecificPart] = Span{sspBegin, end};
    if (!authority->isNull()) {
        m_spans[kEscapedAuthority] = Span{sspBegin + 2, pathBegin};
        parseAuthority(sspBegin + 2, pathBegin);
    }
    m_spans[kEscapedPath] = Span{pathBegin, end};
    spanNameParts();
    return true;
}

// --- the same steps on made fields

void CURI::parseAuthority(const String& escapedAuthority) {
    // Sets only the parts it finds. splitAuthority() forgets the old ones beforehand, so that a
    // former user info or port does not survive.
    WideText authority(escapedAuthority);
    AuthorityParts parts = splitAuthorityUnits(authority.data(), authority.length());
    if (parts.userInfoEnd >= 0)
        set(kEscapedUserInfo, authority.slice(0, parts.userInfoEnd));
    set(kHost, authority.slice(parts.hostBegin, parts.hostEnd));
    if (parts.portBegin >= 0) {
        set(kPort, authority.slice(parts.portBegin, authority.length()));
        m_portNumber = parsePortNumber(authority.data() + parts.portBegin,
                                       authority.length() - parts.portBegin);
    }
}

// Forgets all eight fields before it sets any, since a part that the new path lacks is not touched
// below: a change from "/a.txt" to "/a/" has to lose the file name and the extension. The decoded
// four follow from the escaped ones at their next use.
void CURI::deriveEscapedNameParts() {
    forget(kEscapedFilename);
    forget(kEscapedItemname);
    forget(kEscapedFileExtension);
    forget(kEscapedParentFolder);
    forget(kFilename);
    forget(kItemname);
    forget(kFileExtension);
    forget(kParentFolder);
    if (!isPresent(kEscapedPath))
        return;
    WideText path(field(kEscapedPath));
    NameParts parts = splitPathUnits(path.data(), path.length());
    if (parts.filenameBegin >= 0)
        set(kEscapedFilename, path.slice(parts.filenameBegin, path.length()));
    if (parts.itemBegin >= 0)
        set(kEscapedItemname, path.slice(parts.itemBegin, parts.itemEnd));
    if (parts.extensionBegin >= 0)
        set(kEscapedFileExtension, path.slice(parts.extensionBegin, path.length()));
    if (parts.parentEnd >= 0)
        set(kEscapedParentFolder, path.slice(0, parts.parentEnd));
}

// Nothing is decoded here. A forgotten decoded field is computed from its partner when it is next
// asked for, so this is cheap and must follow a change of escaped fields.
void CURI::deriveUnescapedParts() {
    for (int f = 0; f < kFieldCount; ++f)
        if (kPartner[f] != kNoField)
            forget(static_cast<Field>(f));
}

namespace {

// "//" authority, path, "?" query, "#" fragment, each only when present.
String joinComponents(const String* scheme, const String& authority, const String& path,
                      const String& query, const String& fragment) {
    // The pointer is null when only the scheme-specific part is wanted, and it may also point to a
    // null String; neither writes a ":".
    bool hasScheme = scheme && !(*scheme)->isNull();
    // This sum has to agree with the puts below, part by part. Null and empty differ: an empty
    // query still takes one unit for its "?", so that "a?" keeps its mark.
    int length = (hasScheme ? wideLength(*scheme) + 1 : 0) +
                 (authority->isNull() ? 0 : wideLength(authority) + 2) +
                 (path->isNull() ? 0 : wideLength(path)) +
                 (query->isNull() ? 0 : wideLength(query) + 1) +
                 (fragment->isNull() ? 0 : wideLength(fragment) + 1);
    WideBuffer text(length);
    if (hasScheme) {
        putText(text, *scheme);
        text.put(L':');
    }
    if (!authority->isNull()) {
        text.put(L"//", 2);
        putText(text, authority);
    }
    if (!path->isNull())
        putText(text, path);
    if (!query->isNull()) {
        text.put(L'?');
        putText(text, query);
    }
    if (!fragment->isNull()) {
        text.put(L'#');
        putText(text, fragment);
    }
    return text.take();
}

} // namespace

// Call it after the escaped fields are final. It also drops the decoded fields, so that none keeps
// a value from before the change.
void CURI::rebuildSchemeSpecificPart() {
    set(kEscapedSchemeSpecificPart,
        joinComponents(nullptr, field(kEscapedAuthority), field(kEscapedPath), field(kEscapedQuery),
                       field(kEscapedFragment)));
    deriveUnescapedParts();
}

// Call it whenever the escaped authority has been replaced or forgotten. Without one, user info,
// host and port stay absent and the port number is -1.
void CURI::splitAuthority() {
    forget(kEscapedUserInfo);
    forget(kUserInfo);
    forget(kHost);
    forget(kPort);
    m_portNumber = -1;
    if (isPresent(kEscapedAuthority))
        parseAuthority(field(kEscapedAuthority));
}

void CURI::setQuery(const String& query) {
    // Takes the unescaped query and stores both forms. A null query removes the component:
    // escape() passes null through and joinComponents() then writes no "?".
    settle();
    set(kQuery, query);
    set(kEscapedQuery, escape(query, kQueryAllowed));
    // The scheme-specific part follows the new query; no other field changes.
    String ssp = joinComponents(nullptr, field(kEscapedAuthority), field(kEscapedPath),
                                field(kEscapedQuery), field(kEscapedFragment));
    set(kEscapedSchemeSpecificPart, ssp);
    set(kSchemeSpecificPart, unescape(ssp));
}

// --- escaping

String CURI::escape(const String& text, const wchar_t* allowed) {
    if (text->isNull())
        return text;
    WideText wide(text);
    // The first pass only counts, so a text with nothing to escape is returned as the same string.
    // Each escape adds two units.
    int escapes = 0;
    for (int i = 0; i < wide.length(); ++i)
        if (!keptByEscape(wide.data()[i], allowed))
            ++escapes;
    if (escapes == 0)
        return text;
    WideBuffer buffer(wide.length() + 2 * escapes);
    for (int i = 0; i < wide.length(); ++i) {
        wchar_t unit = wide.data()[i];
        if (keptByEscape(unit, allowed))
            buffer.put(unit);
        else
            buffer.putEscape(unit);
    }
    return buffer.take(wide);
}

String CURI::escapeNonASCII(const String& text) {
    if (text->isNull())
        return text;
    WideText wide(text);
    const wchar_t* data = wide.data();
    int length = wide.length();
    // Nine more for each non-ASCII unit is an upper bound. A single unit encodes to at most three
    // bytes, thus nine units in its place, and a surrogate pair to four bytes, thus twelve in
    // place of two.
    int extra = 0;
    for (int i = 0; i < length; ++i)
        if (data[i] >= 0x80)
            extra += 3 * 3;
    if (extra == 0)
        return text;
    WideBuffer buffer(length + extra);
    for (int i = 0; i < length; ++i) {
        uint32_t unit = data[i];
        if (unit < 0x80) {
            buffer.put(static_cast<wchar_t>(unit));
            continue;
        }
        uint32_t codePoint = unit;
        if (isSurrogate(unit)) {
            if (!isSurrogatePairAt(data, length, i))
                continue;  // a lone surrogate is no character; readers skip it too
            codePoint = combineSurrogates(unit, data[i + 1]);
            // Steps over the low half, which is already part of codePoint; the loop then moves on
            // to the next character.
            ++i;
        }
        unsigned char bytes[4];
        int size = utf8EncodeChar(codePoint, bytes, 4, 0);
        for (int k = 0; k < size; ++k)
            buffer.putEscape(bytes[k]);
    }
    return buffer.take(wide);
}

String CURI::escapeCodePoint(char32_t codePoint) {
    unsigned char bytes[4];
    int size = utf8EncodeChar(static_cast<uint32_t>(codePoint), bytes, 4, 0);
    // Four bytes at three characters each are the most that can come. U+20AC is encoded as E2 82
    // AC and gives "%E2%82%AC".
    char text[12];
    for (int k = 0; k < size; ++k) {
        text[3 * k] = '%';
        text[3 * k + 1] = kHexDigits[bytes[k] >> 4];
        text[3 * k + 2] = kHexDigits[bytes[k] & 0xF];
    }
    return String::fromLatin1(text, 3 * size);
}

String CURI::unescape(const String& text) {
    return unescapeFrom(text, 0);
}

// Escapes of ASCII characters stay. The constructor applies this to a text before parsing it, so
// "%2F" or "%3F" cannot turn into a separator there.
String CURI::unescapeNonASCII(const String& text) {
    return unescapeFrom(text, 0x80);
}

int CURI::decodeEscapedByte(const String& text, StringPosition position) {
    // Cutting the text at position makes index 0 the place to look at. The answer is -1 when no
    // complete escape begins there.
    WideText rest(String(text->subString(position, StringPosition::end())));
    return decodeByteAt(rest, 0);
}

// consumed is counted in UTF-16 units, which are also characters here, as an escape consists of
// ASCII only.
int CURI::decodeEscapedChar(const String& text, StringPosition position, int& consumed) {
    WideText rest(String(text->subString(position, StringPosition::end())));
    return decodeCharAt(rest, 0, consumed);
}

// --- paths

void CURI::removeDotSegments(String& path) {
    if (path->isNull())
        return;
    WideText wide(path);
    std::wstring text(wide.data(), wide.length());
    if (findSegmentIn(text, 0, L".", 1) < 0 && findSegmentIn(text, 0, L"..", 2) < 0)
        return;

    // The "/" behind the dot goes with it, except at the end where none follows: "/a/./b" becomes
    // "/a/b" and "/a/." becomes "/a/". This must come before the ".." pass, which would otherwise
    // take a "." for the folder to remove in "a/./..".
    for (int p; (p = findSegmentIn(text, 0, L".", 1)) >= 0;)
        text.erase(p, p == static_cast<int>(text.size()) - 1 ? 1 : 2);

    // Everything before settled is final: ".." segments there had nothing to remove.
    int settled = 0;
    for (int p; (p = findSegmentIn(text, settled, L"..", 2)) >= 0;) {
        // A ".." with no segment before it is kept and moves settled behind it. In "../../a" the
        // first sets settled to 2 and the second, at 3, sets it to 5. The path "/.." likewise
        // stays as it is.
        if (p == settled) {
            settled = p + 2;
        } else if (p == settled + 1 && text[settled] == L'/') {
            settled = p + 2;
        } else {
            int slash = -1;
            // p - 1 is the "/" before the "..", so the search starts at p - 2, inside the segment
            // to remove. When rfind() finds nothing, its result turns into -1 in the cast.
            if (p > 1)
                slash = static_cast<int>(text.rfind(L'/', p - 2));
            // The erased range runs from the start of the segment over the ".." and a "/" behind
            // it. In "/a/b/../c" p is 5 and slash is 2, so 2 + 3 = 5 units from 3 on go, which
            // leaves "/a/c". Without a usable slash the range starts at settled, so "a/../b"
            // becomes "b".
            int segmentStart = slash >= 0 && slash >= settled ? slash + 1 : settled;
            int segmentLength = p - segmentStart;
            bool slashFollows = p + 2 < static_cast<int>(text.size()) && text[p + 2] == L'/';
            text.erase(segmentStart, segmentLength + (slashFollows ? 3 : 2));
        }
    }
    WideBuffer buffer(static_cast<int>(text.size()));
    buffer.put(text.data(), static_cast<int>(text.size()));
    path = buffer.take(wide);
}

StringPosition CURI::findSegment(StringPosition from, const String& path, const wchar_t* segment) {
    if (path->isNull() || from.isEnd())
        return StringPosition::end();
    WideText wide(path);
    std::wstring text(wide.data(), wide.length());
    // The search works in UTF-16 units, but from and the result are positions in path, whose
    // encoding may be another. The character index is common to both, so it is converted to a unit
    // here and back again below.
    int found = findSegmentIn(text, unitOfChar(wide, from.charIndex), segment,
                              static_cast<int>(std::wcslen(segment)));
    if (found < 0)
        return StringPosition::end();
    return path->getPosition(utf16CharCount(wide.data(), found));
}

String CURI::mergePaths(const String& basePath, const String& referencePath) {
    if (basePath->isNull())
        return referencePath;
    WideText base(basePath);
    // Keeps the base up to and including its last "/": "/a/b" and "c" give "/a/c". A base without
    // a "/" contributes nothing, and a null reference path leaves the base's folder, "/a/".
    int keep = base.findLast(L'/', base.length() - 1) + 1;
    WideBuffer merged(keep + (referencePath->isNull() ? 0 : wideLength(referencePath)));
    merged.put(base.data(), keep);
    if (!referencePath->isNull())
        putText(merged, referencePath);
    String result = merged.take();
    removeDotSegments(result);
    return result;
}

// The segments are cut from the escaped path and stay escaped, so an escaped "/" within a name
// does not split it.
P<IArray> CURI::getPathSegments(const IURI* uri) {
    P<IArray> segments = createArray();
    for (const String& segment : segmentsOf(uri->getEscapedPath()))
        segments->add(segment.get());
    return segments;
}

// --- IBase

String CURI::toString() const {
    // While the flag is set, no field has been changed since parsing, so the text itself is the
    // answer and keeps its dot segments.
    if (m_textIsCurrent)
        return m_text;
    String scheme = field(kScheme);
    return joinComponents(&scheme, field(kEscapedAuthority), field(kEscapedPath),
                          field(kEscapedQuery), field(kEscapedFragment));
}

// --- IURI

bool CURI::isEmpty() const {
    // The authority needs no test of its own: splitting one always sets a host, even an empty one,
    // so "//" does not count as empty. A path that is present but has no characters does.
    return !isPresent(kScheme) && !isPresent(kUserInfo) && !isPresent(kHost) &&
           !isPresent(kPort) && !isPresent(kQuery) && !isPresent(kFragment) &&
           (!isPresent(kPath) || field(kPath)->isEmpty());
}

bool CURI::isRelative() const { return m_relative; }
bool CURI::isHierarchical() const { return m_hierarchical; }
bool CURI::isFolder() const { return isPresent(kPath) && endsWithSlash(field(kPath)); }
bool CURI::hasScheme() const { return isPresent(kScheme); }

bool CURI::hasScheme(const String& scheme) const {
    return isPresent(kScheme) && equalsIgnoreCase(field(kScheme), scheme);
}

String CURI::getScheme() const { return field(kScheme); }
String CURI::getSchemeSpecificPart() const { return field(kSchemeSpecificPart); }
String CURI::getEscapedSchemeSpecificPart() const { return field(kEscapedSchemeSpecificPart); }
bool CURI::hasAuthority() const { return isPresent(kAuthority); }
String CURI::getAuthority() const { return field(kAuthority); }
String CURI::getEscapedAuthority() const { return field(kEscapedAuthority); }
bool CURI::hasUserInfo() const { return isPresent(kUserInfo); }
String CURI::getUserInfo() const { return field(kUserInfo); }
String CURI::getEscapedUserInfo() const { return field(kEscapedUserInfo); }
bool CURI::hasHost() const { return isPresent(kHost); }
String CURI::getHost() const { return field(kHost); }
bool CURI::hasPort() const { return isPresent(kPort); }
String CURI::getPort() const { return field(kPort); }
int32_t CURI::getPortNumber() const { return m_portNumber; }
bool CURI::hasPath() const { return isPresent(kPath); }
String CURI::getPath() const { return field(kPath); }
String CURI::getEscapedPath() const { return field(kEscapedPath); }
bool CURI::hasFilename() const { return isPresent(kFilename); }
String CURI::getFilename() const { return field(kFilename); }
String CURI::getEscapedFilename() const { return field(kEscapedFilename); }
bool CURI::hasItemname() const { return isPresent(kItemname); }
String CURI::getItemname() const { return field(kItemname); }
String CURI::getEscapedItemname() const { return field(kEscapedItemname); }

bool CURI::hasFileExtension(const String& extension) const {
    // The comparison includes the ".", so ".txt" matches where "txt" does not. Asking for an empty
    // extension asks whether there is none.
    if (!isPresent(kFileExtension))
        return extension->isEmpty();
    return equalsIgnoreCase(field(kFileExtension), extension);
}

bool CURI::hasFileExtension() const { return isPresent(kFileExtension); }
String CURI::getFileExtension() const { return field(kFileExtension); }
String CURI::getEscapedFileExtension() const { return field(kEscapedFileExtension); }
bool CURI::hasParentFolder() const { return isPresent(kParentFolder); }
String CURI::getParentFolder() const { return field(kParentFolder); }
String CURI::getEscapedParentFolder() const { return field(kEscapedParentFolder); }

// Passes the decoded parts, because createFromParts() escapes them itself and would escape the
// escaped ones twice. Query and fragment are carried over to the folder. The root "/" is its own
// parent, so a loop that climbs upwards has to stop at isRoot() and not wait for null.
P<IURI> CURI::getParentFolderURI() const {
    if (!isPresent(kParentFolder))
        return P<IURI>();
    return createFromParts(field(kScheme), field(kParentFolder), field(kHost), field(kPort),
                           field(kUserInfo), field(kQuery), field(kFragment));
}

P<IURI> CURI::getFolderURI() const {
    if (isFolder())
        return create(*this);
    if (hasParentFolder())
        return getParentFolderURI();
    return P<IURI>();
}

bool CURI::hasQuery() const { return isPresent(kQuery); }
String CURI::getQuery() const { return field(kQuery); }
String CURI::getEscapedQuery() const { return field(kEscapedQuery); }

// Names and values are cut from the escaped query and decoded once each, so
// an escaped "&" or "=" inside a value never splits it.
P<IEnum> CURI::getQueryParameterNames() const {
    P<IArray> names = createArray();
    if (isPresent(kEscapedQuery)) {
        CStringTokenizerEnum pairs(field(kEscapedQuery), L'&');
        while (pairs.hasMore()) {
            String pair = pairs.next();
            WideText wide(pair);
            // A pair without "=" is all name. getQueryParameter() skips such pairs, so a name
            // listed here can still have a null value there. A repeated name is listed each time
            // it occurs.
            int equals = wide.find(L'=', 0);
            String name = unescape(wide.slice(0, equals < 0 ? wide.length() : equals));
            WideText decoded(name);
            names->add(String::fromWChar(decoded.data(), decoded.length()).get());
        }
    }
    return enumerateArray(names);
}

String CURI::getQueryParameter(const String& name) const {
    if (isPresent(kEscapedQuery)) {
        CStringTokenizerEnum pairs(field(kEscapedQuery), L'&');
        while (pairs.hasMore()) {
            String pair = pairs.next();
            WideText wide(pair);
            int equals = wide.find(L'=', 0);
            if (equals < 0)
                continue;
            // The first match wins and case is ignored: in "a=1&A=2" the name "A" gives "1". Only
            // the first "=" separates, so "a=b=c" gives "b=c".
            if (equalsIgnoreCase(unescape(wide.slice(0, equals)), name))
                return unescape(wide.slice(equals + 1, wide.length()));
        }
    }
    return String(nullptr);
}

bool CURI::hasFragment() const { return isPresent(kFragment); }
String CURI::getFragment() const { return field(kFragment); }
String CURI::getEscapedFragment() const { return field(kEscapedFragment); }
bool CURI::isRoot() const { return isPresent(kPath) && equalsText(field(kPath), L"/"); }

// Also true for what lies directly below the root: "/a", "/a/" and "/" all have the parent folder
// "/". isRoot() tells the root itself from the others.
bool CURI::isRootFolder() const {
    return isPresent(kParentFolder) && equalsText(field(kParentFolder), L"/");
}

void CURI::makeAbsolute(const IURI* base) {
    if (!m_relative)
        return;
    if (!isPresent(kScheme) && !isPresent(kEscapedAuthority) && !isPresent(kEscapedPath) &&
        !isPresent(kEscapedQuery)) {
        // An empty reference or a fragment alone: the base with this fragment.
        String fragment = field(kFragment);
        String escapedFragment = field(kEscapedFragment);
        copyFrom(base);
        settle();
        set(kFragment, fragment);
        set(kEscapedFragment, escapedFragment);
        String ssp = joinComponents(nullptr, field(kEscapedAuthority), field(kEscapedPath),
                                    field(kEscapedQuery), escapedFragment);
        set(kEscapedSchemeSpecificPart, ssp);
        set(kSchemeSpecificPart, unescape(ssp));
        return;
    }
    settle();
    if (base->hasScheme())
        set(kScheme, base->getScheme());
    // A reference with an authority of its own takes only the scheme from the base; its path,
    // query and scheme-specific part stay as they are.
    if (!isPresent(kEscapedAuthority)) {
        if (base->hasAuthority())
            set(kEscapedAuthority, base->getEscapedAuthority());
        String path = field(kEscapedPath);
        if (path->isNull() || !path->startsWith(L"/")) {
            String basePath = base->getEscapedPath();
            // Below an authority a path is rooted: against a base without
            // one, a reference path of its own begins at "/" (RFC 3986,
            // 5.2.3), or it would run on into the host.
            if (base->hasAuthority() && basePath->isEmpty() && !path->isEmpty())
                basePath = String(L"/");
            set(kEscapedPath, mergePaths(basePath, path));
            deriveEscapedNameParts();
        }
        // The authority may now be the base's, so user info, host and port number are split from
        // it again.
        splitAuthority();
        rebuildSchemeSpecificPart();
    }
    // Against a base without a scheme the result stays relative and can be resolved again later.
    if (isPresent(kScheme))
        m_relative = false;
}

void CURI::makeRelative(const IURI* base) {
    if (m_relative || !base->hasScheme() || !field(kScheme)->equals(*base->getScheme()))
        return;
    // Resolution gives the result the base's authority, so only a URI of the
    // same authority can be expressed relative to the base.
    String authority = field(kEscapedAuthority);
    String baseAuthority = base->getEscapedAuthority();
    if (authority->isNull() != baseAuthority->isNull() ||
        (!authority->isNull() && !authority->equals(*baseAuthority)))
        return;
    String ownPath = field(kEscapedPath);
    String basePath = base->getEscapedPath();
    if (!m_hierarchical || !startsWithSlash(ownPath) || !startsWithSlash(basePath))
        return;

    std::vector<String> own = segmentsOf(ownPath);
    std::vector<String> of = segmentsOf(basePath);
    // Resolution replaces the base's last segment unless the base is a folder;
    // likewise only this URI's folders can be shared with it.
    bool ownFolder = endsWithSlash(ownPath);
    // Counts folders only: "/a/b/c" and "/a/b/" both have two, because a last segment without a
    // "/" behind it is a file name.
    int baseFolders = static_cast<int>(of.size()) - (endsWithSlash(basePath) ? 0 : 1);
    int ownFolders = static_cast<int>(own.size()) - (ownFolder ? 0 : 1);
    // last ends up as the index of the deepest folder that both paths share from the start, or -1
    // when even the first differs.
    int last = -1;
    for (int i = 0; i < ownFolders && i < baseFolders && own[i]->equals(*of[i]); ++i)
        last = i;
    // With folders in the base but none in common the URI stays absolute.
    if (last == -1 && baseFolders > 0)
        return;

    // One "../" for each base folder below the shared ones. For the base "/a/b/c" and this path
    // "/a/d/e", last is 0 and up is 2 - 0 - 1 = 1, which gives "../d/e". The 2 in the length is
    // room for a leading "./".
    int up = baseFolders - last - 1;
    int length = 3 * up + 2;
    for (size_t i = last + 1; i < own.size(); ++i)
        length += wideLength(own[i]) + 1;
    WideBuffer path(length);
    for (int i = 0; i < up; ++i)
        path.put(L"../", 3);
    // A first segment that is empty or holds a ":" would read as an absolute
    // path or a scheme.
    if (up == 0 && last + 1 < static_cast<int>(own.size()) &&
        (own[last + 1]->isEmpty() || WideText(own[last + 1]).find(L':', 0) >= 0))
        path.put(L"./", 2);
    for (size_t i = last + 1; i < own.size(); ++i) {
        putText(path, own[i]);
        if (i + 1 < own.size() || ownFolder)
            path.put(L'/');
    }
    // Nothing has been changed up to here, so each return above leaves the URI as it was. The path
    // was assembled from strings that hold their own references, so replacing the fields does not
    // affect it.
    settle();
    set(kEscapedPath, path.take());
    forget(kScheme);
    m_relative = true;
    // Has to be forgotten before splitAuthority(), which then clears user info, host and port
    // instead of reading them again. Query and fragment remain part of the relative URI.
    forget(kEscapedAuthority);
    deriveEscapedNameParts();
    splitAuthority();
    rebuildSchemeSpecificPart();
}

P<IURI> CURI::clone() const {
    return create(*this);
}

// Escapes that are already in the text are not escaped twice, since escapeNonASCII() leaves "%"
// and all other ASCII characters alone.
String CURI::toASCIIString() const {
    return escapeNonASCII(toString());
}

String CURI::toUTF8String() const {
    return String::toUTF8(toString());
}

} // namespace kivo
