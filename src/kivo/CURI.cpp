#include "kivo/CURI.h"

#include "kivo/CArray.h"
#include "kivo/CCharacterTables.h"
#include "kivo/CParseError.h"
#include "kivo/CStringTokenizerEnum.h"
#include "kivo/CUTF8CharEncoding.h"
#include "kivo/CWCharString.h"
#include "kivo/ICharEncoding.h"

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace kivo {

namespace {

const wchar_t kUserInfoAllowed[] = L";:,&=+$";
const wchar_t kPathAllowed[] = L";:,/@&=+$";
const wchar_t kQueryAllowed[] = L";:,/?@&=+$";
const char kHexDigits[] = "0123456789ABCDEF";

bool isHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
bool isSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

int hexValue(uint32_t c) {
    if (c >= '0' && c <= '9')
        return static_cast<int>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<int>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return static_cast<int>(c - 'a' + 10);
    return -1;
}

// Characters as the string objects count them: a surrogate pair is one, a
// lone surrogate none (readers skip it).
int countChars(const wchar_t* data, int length) {
    int count = 0;
    for (int i = 0; i < length; ++i) {
        uint32_t unit = data[i];
        if (!isSurrogate(unit)) {
            ++count;
        } else if (isHighSurrogate(unit) && i + 1 < length && isLowSurrogate(data[i + 1])) {
            ++count;
            ++i;
        }
    }
    return count;
}

// The UTF-16 units of a string: its own buffer when it already is UTF-16,
// else a converted copy. Components are cut from it as slices.
class WideText {
public:
    explicit WideText(const String& text) {
        const IString& string = *text;
        if (string.hasEncoding(ICharEncoding::kUTF16Id)) {
            const void* data = string.getData();
            if ((reinterpret_cast<uintptr_t>(data) & 1) == 0) {
                m_string = text;
            } else {
                // UTF-16 bytes at an odd address (from a byte buffer): copy to aligned units.
                m_string = String::fromUTF16(data, string.getByteLength());
            }
        } else {
            m_string = String::toWChar(text);
        }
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

    StringPosition position(int unit) const {
        return StringPosition{countChars(m_data, unit), 2 * unit};
    }
    // The units [begin, end) as a slice; the whole text is the string itself.
    String slice(int begin, int end) const {
        if (begin == 0 && end == m_length)
            return m_string;
        return String(m_string->subString(position(begin), position(end)));
    }

private:
    String m_string;
    const wchar_t* m_data;
    int m_length;
};

// Builds one new wide string of a known maximum length.
class WideBuffer {
public:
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
            put(static_cast<wchar_t>(0xD800 + ((codePoint - 0x10000) >> 10)));
            put(static_cast<wchar_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF)));
        } else {
            put(static_cast<wchar_t>(codePoint));
        }
    }
    void putEscape(unsigned int byte) {
        put(L'%');
        put(static_cast<wchar_t>(kHexDigits[byte >> 4]));
        put(static_cast<wchar_t>(kHexDigits[byte & 0xF]));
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

int wideLength(const String& text) {
    if (text->hasEncoding(ICharEncoding::kUTF16Id))
        return text->getByteLength() / 2;
    return WideText(text).length();
}

// The byte of "%" and two hex digits at i, -1 otherwise.
int decodeByteAt(const WideText& text, int i) {
    if (text.at(i) != '%')
        return -1;
    int high = hexValue(text.at(i + 1));
    int low = hexValue(text.at(i + 2));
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
    WideBuffer buffer(wide.length());
    buffer.put(wide.data(), first);
    bool changed = false;
    for (int i = first; i < wide.length();) {
        int consumed = 0;
        int decoded = wide.data()[i] == L'%' ? decodeCharAt(wide, i, consumed) : -1;
        if (decoded >= minimum) {
            buffer.putCodePoint(static_cast<uint32_t>(decoded));
            i += consumed;
            changed = true;
        } else {
            buffer.put(wide.data()[i]);
            ++i;
        }
    }
    return changed ? buffer.take() : text;
}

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

bool keptByEscape(uint32_t c, const wchar_t* allowed) {
    if (c >= 0x80 || isUnreserved(c))
        return true;
    if (allowed)
        for (const wchar_t* a = allowed; *a; ++a)
            if (static_cast<uint32_t>(*a) == c)
                return true;
    return false;
}

// An ASCII character's upper- and lower-case forms compare equal; others
// through the case tables.
bool equalsIgnoreCase(const String& a, const String& b) {
    int length = a->getLength();
    if (length != b->getLength())
        return false;
    StringPosition pa{0, 0};
    StringPosition pb{0, 0};
    for (int i = 0; i < length; ++i) {
        uint32_t ca = a->nextChar(pa);
        uint32_t cb = b->nextChar(pb);
        if (ca != cb && CCharacterTables::toLower(ca) != CCharacterTables::toLower(cb))
            return false;
    }
    return true;
}

bool equalsText(const String& text, const wchar_t* expected) {
    return !text->isNull() && text->equals(expected);
}

bool endsWithSlash(const String& text) {
    return !text->isNull() && text->endsWith(L"/");
}

// The port as a number: decimal digits only, 0 to 65535. A larger port is
// refused rather than wrapped into another port.
int32_t parsePortNumber(const String& port) {
    WideText wide(port);
    bool valid = wide.length() > 0;
    uint32_t value = 0;
    for (int i = 0; valid && i < wide.length(); ++i) {
        uint32_t c = wide.data()[i];
        valid = c >= '0' && c <= '9';
        value = value * 10 + (c - '0');
        valid = valid && value <= 65535;
    }
    if (!valid)
        throw CParseError(String("Error parsing integer."));
    return static_cast<int32_t>(value);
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

void clear(String& field) {
    if (!field->isNull())
        field = String(nullptr);
}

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
    int unit = 0;
    for (int c = 0; c < charIndex && unit < text.length(); ++c) {
        uint32_t u = text.data()[unit];
        if (isHighSurrogate(u) && unit + 1 < text.length() && isLowSurrogate(text.data()[unit + 1]))
            unit += 2;
        else
            ++unit;
        // Lone surrogates are no characters: step over them as well.
        while (unit < text.length() && isSurrogate(text.data()[unit]) &&
               !(isHighSurrogate(text.data()[unit]) && unit + 1 < text.length() &&
                 isLowSurrogate(text.data()[unit + 1])))
            ++unit;
    }
    return unit;
}

} // namespace

// --- construction

CURI::CURI() : CURI(String(nullptr)) {}

CURI::CURI(const String& text)
    : CObject(),
      m_scheme(nullptr),
      m_portNumber(-1),
      m_relative(true),
      m_hierarchical(true) {
    // One lookup of the null string; every other field shares it.
    const String& null = m_scheme;
    m_escapedSchemeSpecificPart = m_schemeSpecificPart = m_escapedAuthority = m_authority = null;
    m_escapedUserInfo = m_userInfo = m_host = m_port = null;
    m_escapedPath = m_path = m_escapedFilename = m_filename = null;
    m_escapedItemname = m_itemname = m_escapedFileExtension = m_fileExtension = null;
    m_escapedParentFolder = m_parentFolder = m_escapedQuery = m_query = null;
    m_escapedFragment = m_fragment = null;
    if (text->isNull())
        return;
    parse(unescapeNonASCII(String::toWChar(text)));
}

CURI::CURI(const String& scheme, const String& path, const String& host, const String& port,
           const String& userInfo, const String& query, const String& fragment)
    : CURI(String(nullptr)) {
    m_scheme = scheme;
    m_relative = scheme->isNull();
    m_hierarchical = true;
    if (!userInfo->isNull())
        m_escapedUserInfo = escape(userInfo, kUserInfoAllowed);
    m_host = host;
    m_port = port;
    m_portNumber = port->isNull() ? -1 : parsePortNumber(port);

    if (!m_escapedUserInfo->isNull() || !m_host->isNull() || !m_port->isNull()) {
        int length = (m_escapedUserInfo->isNull() ? 0 : wideLength(m_escapedUserInfo) + 1) +
                     (m_host->isNull() ? 0 : wideLength(m_host)) +
                     (m_port->isNull() ? 0 : wideLength(m_port) + 1);
        WideBuffer authority(length);
        if (!m_escapedUserInfo->isNull()) {
            putText(authority, m_escapedUserInfo);
            authority.put(L'@');
        }
        if (!m_host->isNull())
            putText(authority, m_host);
        if (!m_port->isNull()) {
            authority.put(L':');
            putText(authority, m_port);
        }
        m_escapedAuthority = authority.take();
    }

    if (!path->isNull()) {
        String rooted = path;
        if (!host->isNull() && !path->startsWith(L"/"))
            rooted = String(path->prepend(L"/"));
        m_escapedPath = escape(rooted, kPathAllowed);
        removeDotSegments(m_escapedPath);
        deriveEscapedNameParts();
    }
    if (!query->isNull())
        m_escapedQuery = escape(query, kQueryAllowed);
    if (!fragment->isNull())
        m_escapedFragment = escape(fragment, kQueryAllowed);
    rebuildSchemeSpecificPart();
}

CURI::CURI(const IURI* source)
    : CObject(),
      m_scheme(source->getScheme()),
      m_escapedSchemeSpecificPart(source->getEscapedSchemeSpecificPart()),
      m_schemeSpecificPart(source->getSchemeSpecificPart()),
      m_escapedAuthority(source->getEscapedAuthority()),
      m_authority(source->getAuthority()),
      m_escapedUserInfo(source->getEscapedUserInfo()),
      m_userInfo(source->getUserInfo()),
      m_host(source->getHost()),
      m_port(source->getPort()),
      m_portNumber(source->getPortNumber()),
      m_escapedPath(source->getEscapedPath()),
      m_path(source->getPath()),
      m_escapedFilename(source->getEscapedFilename()),
      m_filename(source->getFilename()),
      m_escapedItemname(source->getEscapedItemname()),
      m_itemname(source->getItemname()),
      m_escapedFileExtension(source->getEscapedFileExtension()),
      m_fileExtension(source->getFileExtension()),
      m_escapedParentFolder(source->getEscapedParentFolder()),
      m_parentFolder(source->getParentFolder()),
      m_escapedQuery(source->getEscapedQuery()),
      m_query(source->getQuery()),
      m_escapedFragment(source->getEscapedFragment()),
      m_fragment(source->getFragment()),
      m_relative(source->isRelative()),
      m_hierarchical(source->isHierarchical()) {}

CURI::CURI(const CURI& other) : CURI(static_cast<const IURI*>(&other)) {}

CURI::CURI(const IURI* base, const IURI* uri) : CURI(uri) {
    makeAbsolute(base);
}

CURI::~CURI() {}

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
    String null(nullptr);
    return make<CURI>(null, path, null, null, null, null, null);
}

P<CURI> CURI::createFromParts(std::nullptr_t, const String& path, const String& fragment) {
    String null(nullptr);
    return make<CURI>(null, path, null, null, null, null, fragment);
}

void CURI::copyFrom(const IURI* source) {
    m_scheme = source->getScheme();
    m_escapedSchemeSpecificPart = source->getEscapedSchemeSpecificPart();
    m_schemeSpecificPart = source->getSchemeSpecificPart();
    m_escapedAuthority = source->getEscapedAuthority();
    m_authority = source->getAuthority();
    m_escapedUserInfo = source->getEscapedUserInfo();
    m_userInfo = source->getUserInfo();
    m_host = source->getHost();
    m_port = source->getPort();
    m_portNumber = source->getPortNumber();
    m_escapedPath = source->getEscapedPath();
    m_path = source->getPath();
    m_escapedFilename = source->getEscapedFilename();
    m_filename = source->getFilename();
    m_escapedItemname = source->getEscapedItemname();
    m_itemname = source->getItemname();
    m_escapedFileExtension = source->getEscapedFileExtension();
    m_fileExtension = source->getFileExtension();
    m_escapedParentFolder = source->getEscapedParentFolder();
    m_parentFolder = source->getParentFolder();
    m_escapedQuery = source->getEscapedQuery();
    m_query = source->getQuery();
    m_escapedFragment = source->getEscapedFragment();
    m_fragment = source->getFragment();
    m_relative = source->isRelative();
    m_hierarchical = source->isHierarchical();
}

CURI& CURI::operator=(const CURI& other) {
    if (this != &other)
        copyFrom(&other);
    return *this;
}

// --- parsing

void CURI::parse(const String& text) {
    WideText wide(text);
    int colon = wide.findFirstOf(L":/?#", 0);
    if (colon >= 0 && wide.at(colon) == L':') {
        m_scheme = wide.slice(0, colon);
        m_escapedSchemeSpecificPart = wide.slice(colon + 1, wide.length());
        m_relative = false;
    } else {
        m_escapedSchemeSpecificPart = wide.string();
        m_relative = true;
    }
    parseSchemeSpecificPart(m_escapedSchemeSpecificPart);
    deriveUnescapedParts();
    if (!m_path->isNull()) {
        removeDotSegments(m_path);
        deriveEscapedNameParts();
        deriveNameParts();
    }
}

void CURI::parseSchemeSpecificPart(const String& escapedSchemeSpecificPart) {
    WideText ssp(escapedSchemeSpecificPart);
    uint32_t first = ssp.at(0);
    if (first != L'/' && !m_relative) {
        // Opaque: no query or fragment is split off.
        m_hierarchical = false;
        m_escapedPath = ssp.string();
        return;
    }
    m_hierarchical = true;
    int pos = 0;
    bool relativePath = false;
    int end = ssp.length();
    if (first == L'/' && ssp.at(1) == L'/') {
        int authorityEnd = ssp.findFirstOf(L"/?#", 2);
        if (authorityEnd < 0)
            authorityEnd = end;
        m_escapedAuthority = ssp.slice(2, authorityEnd);
        parseAuthority(m_escapedAuthority);
        pos = authorityEnd;
    } else if (m_relative) {
        relativePath = first != L'/';
    }
    if (ssp.at(pos) == L'/' || relativePath) {
        int pathEnd = ssp.findFirstOf(L"?#", pos);
        if (pathEnd < 0)
            pathEnd = end;
        // An empty path stays absent.
        if (pathEnd > pos)
            m_escapedPath = ssp.slice(pos, pathEnd);
        pos = pathEnd;
    }
    if (pos < end && ssp.at(pos) == L'?') {
        int queryEnd = ssp.find(L'#', pos + 1);
        if (queryEnd < 0)
            queryEnd = end;
        m_escapedQuery = ssp.slice(pos + 1, queryEnd);
        pos = queryEnd;
    }
    if (pos < end && ssp.at(pos) == L'#')
        m_escapedFragment = ssp.slice(pos + 1, end);
}

void CURI::parseAuthority(const String& escapedAuthority) {
    WideText authority(escapedAuthority);
    int end = authority.length();
    int start = 0;
    int at = authority.find(L'@', 0);
    if (at >= 0) {
        m_escapedUserInfo = authority.slice(0, at);
        start = at + 1;
    }
    int separator = -1;
    for (int i = end - 1; i >= 0 && separator < 0; --i)
        if (authority.at(i) == L':' || authority.at(i) == L']')
            separator = i;
    // A ":" inside the user info or inside a bracketed address is no port separator.
    if (separator >= start && authority.at(separator) == L':') {
        m_host = authority.slice(start, separator);
        m_port = authority.slice(separator + 1, end);
    } else {
        m_host = authority.slice(start, end);
    }
    m_portNumber = m_port->isNull() ? -1 : parsePortNumber(m_port);
}

void CURI::deriveUnescapedParts() {
    m_schemeSpecificPart = unescape(m_escapedSchemeSpecificPart);
    m_authority = unescape(m_escapedAuthority);
    m_userInfo = unescape(m_escapedUserInfo);
    m_path = unescape(m_escapedPath);
    deriveNameParts();
    m_query = unescape(m_escapedQuery);
    m_fragment = unescape(m_escapedFragment);
}

void CURI::deriveEscapedNameParts() {
    clear(m_escapedFilename);
    clear(m_escapedItemname);
    clear(m_escapedFileExtension);
    clear(m_escapedParentFolder);
    if (m_escapedPath->isNull())
        return;
    WideText path(m_escapedPath);
    int length = path.length();
    int slash;
    if (length == 0 || path.at(length - 1) != L'/') {
        slash = path.findLast(L'/', length - 1);
        m_escapedFilename = path.slice(slash + 1, length);
        m_escapedItemname = m_escapedFilename;
        int dot = path.findLast(L'.', length - 1);
        if (dot > slash)
            m_escapedFileExtension = path.slice(dot, length);
        if (slash < 0)
            return;
    } else if (length > 1) {
        slash = path.findLast(L'/', length - 2);
        if (slash < 0)
            return;
        m_escapedItemname = path.slice(slash + 1, length - 1);
    } else {
        slash = 0;
    }
    m_escapedParentFolder = path.slice(0, slash + 1);
}

void CURI::deriveNameParts() {
    m_filename = unescape(m_escapedFilename);
    m_itemname = unescape(m_escapedItemname);
    m_fileExtension = unescape(m_escapedFileExtension);
    m_parentFolder = unescape(m_escapedParentFolder);
}

void CURI::rebuildSchemeSpecificPart() {
    int length = (m_escapedAuthority->isNull() ? 0 : wideLength(m_escapedAuthority) + 2) +
                 (m_escapedPath->isNull() ? 0 : wideLength(m_escapedPath)) +
                 (m_escapedQuery->isNull() ? 0 : wideLength(m_escapedQuery) + 1) +
                 (m_escapedFragment->isNull() ? 0 : wideLength(m_escapedFragment) + 1);
    WideBuffer ssp(length);
    if (!m_escapedAuthority->isNull()) {
        ssp.put(L"//", 2);
        putText(ssp, m_escapedAuthority);
    }
    if (!m_escapedPath->isNull())
        putText(ssp, m_escapedPath);
    if (!m_escapedQuery->isNull()) {
        ssp.put(L'?');
        putText(ssp, m_escapedQuery);
    }
    if (!m_escapedFragment->isNull()) {
        ssp.put(L'#');
        putText(ssp, m_escapedFragment);
    }
    m_escapedSchemeSpecificPart = ssp.take();
    deriveUnescapedParts();
    // As in a parsed URI, the decoded path holds no dot segments.
    removeDotSegments(m_path);
}

void CURI::splitAuthority() {
    clear(m_escapedUserInfo);
    clear(m_host);
    clear(m_port);
    m_portNumber = -1;
    if (!m_escapedAuthority->isNull())
        parseAuthority(m_escapedAuthority);
}

void CURI::setQuery(const String& query) {
    m_query = query;
    m_escapedQuery = escape(query, kQueryAllowed);
    // Keep the scheme-specific part in step with the new query.
    rebuildSchemeSpecificPart();
}

// --- escaping

String CURI::escape(const String& text, const wchar_t* allowed) {
    if (text->isNull())
        return text;
    WideText wide(text);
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
    return buffer.take();
}

String CURI::escapeNonASCII(const String& text) {
    if (text->isNull())
        return text;
    WideText wide(text);
    const wchar_t* data = wide.data();
    int length = wide.length();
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
            if (!isHighSurrogate(unit) || i + 1 >= length || !isLowSurrogate(data[i + 1]))
                continue;  // a lone surrogate is no character; readers skip it too
            codePoint = 0x10000 + ((unit & 0x3FF) << 10) + (data[i + 1] & 0x3FF);
            ++i;
        }
        unsigned char bytes[4];
        int size = utf8EncodeChar(codePoint, bytes, 4, 0);
        for (int k = 0; k < size; ++k)
            buffer.putEscape(bytes[k]);
    }
    return buffer.take();
}

String CURI::escapeCodePoint(char32_t codePoint) {
    unsigned char bytes[4];
    int size = utf8EncodeChar(static_cast<uint32_t>(codePoint), bytes, 4, 0);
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

String CURI::unescapeNonASCII(const String& text) {
    return unescapeFrom(text, 0x80);
}

int CURI::decodeEscapedByte(const String& text, StringPosition position) {
    WideText rest(String(text->subString(position, StringPosition::end())));
    return decodeByteAt(rest, 0);
}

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

    for (int p; (p = findSegmentIn(text, 0, L".", 1)) >= 0;)
        text.erase(p, p == static_cast<int>(text.size()) - 1 ? 1 : 2);

    // Everything before settled is final: ".." segments there had nothing to remove.
    int settled = 0;
    for (int p; (p = findSegmentIn(text, settled, L"..", 2)) >= 0;) {
        if (p == settled) {
            settled = p + 2;
        } else if (p == settled + 1 && text[settled] == L'/') {
            settled = p + 2;
        } else {
            int slash = -1;
            if (p > 1)
                slash = static_cast<int>(text.rfind(L'/', p - 2));
            int segmentStart = slash >= 0 && slash >= settled ? slash + 1 : settled;
            int segmentLength = p - segmentStart;
            bool slashFollows = p + 2 < static_cast<int>(text.size()) && text[p + 2] == L'/';
            text.erase(segmentStart, segmentLength + (slashFollows ? 3 : 2));
        }
    }
    WideBuffer buffer(static_cast<int>(text.size()));
    buffer.put(text.data(), static_cast<int>(text.size()));
    path = buffer.take();
}

StringPosition CURI::findSegment(StringPosition from, const String& path, const wchar_t* segment) {
    if (path->isNull() || from.isEnd())
        return StringPosition::end();
    WideText wide(path);
    std::wstring text(wide.data(), wide.length());
    int found = findSegmentIn(text, unitOfChar(wide, from.charIndex), segment,
                              static_cast<int>(std::wcslen(segment)));
    if (found < 0)
        return StringPosition::end();
    return path->getPosition(countChars(wide.data(), found));
}

String CURI::mergePaths(const String& basePath, const String& referencePath) {
    if (basePath->isNull())
        return referencePath;
    WideText base(basePath);
    int keep = base.findLast(L'/', base.length() - 1) + 1;
    WideBuffer merged(keep + (referencePath->isNull() ? 0 : wideLength(referencePath)));
    merged.put(base.data(), keep);
    if (!referencePath->isNull())
        putText(merged, referencePath);
    String result = merged.take();
    removeDotSegments(result);
    return result;
}

P<IArray> CURI::getPathSegments(const IURI* uri) {
    P<IArray> segments = createArray();
    for (const String& segment : segmentsOf(uri->getEscapedPath()))
        segments->add(segment.get());
    return segments;
}

// --- IBase

String CURI::toString() const {
    int length = (m_scheme->isNull() ? 0 : wideLength(m_scheme) + 1) +
                 (m_escapedAuthority->isNull() ? 0 : wideLength(m_escapedAuthority) + 2) +
                 (m_escapedPath->isNull() ? 0 : wideLength(m_escapedPath)) +
                 (m_escapedQuery->isNull() ? 0 : wideLength(m_escapedQuery) + 1) +
                 (m_escapedFragment->isNull() ? 0 : wideLength(m_escapedFragment) + 1);
    WideBuffer text(length);
    if (!m_scheme->isNull()) {
        putText(text, m_scheme);
        text.put(L':');
    }
    if (!m_escapedAuthority->isNull()) {
        text.put(L"//", 2);
        putText(text, m_escapedAuthority);
    }
    if (!m_escapedPath->isNull())
        putText(text, m_escapedPath);
    if (!m_escapedQuery->isNull()) {
        text.put(L'?');
        putText(text, m_escapedQuery);
    }
    if (!m_escapedFragment->isNull()) {
        text.put(L'#');
        putText(text, m_escapedFragment);
    }
    return text.take();
}

// --- IURI

bool CURI::isEmpty() const {
    return m_scheme->isNull() && m_userInfo->isNull() && m_host->isNull() && m_port->isNull() &&
           m_query->isNull() && m_fragment->isNull() && m_path->isEmpty();
}

bool CURI::isRelative() const { return m_relative; }
bool CURI::isHierarchical() const { return m_hierarchical; }
bool CURI::isFolder() const { return endsWithSlash(m_path); }
bool CURI::hasScheme() const { return !m_scheme->isNull(); }

bool CURI::hasScheme(const String& scheme) const {
    return !m_scheme->isNull() && equalsIgnoreCase(m_scheme, scheme);
}

String CURI::getScheme() const { return m_scheme; }
String CURI::getSchemeSpecificPart() const { return m_schemeSpecificPart; }
String CURI::getEscapedSchemeSpecificPart() const { return m_escapedSchemeSpecificPart; }
bool CURI::hasAuthority() const { return !m_authority->isNull(); }
String CURI::getAuthority() const { return m_authority; }
String CURI::getEscapedAuthority() const { return m_escapedAuthority; }
bool CURI::hasUserInfo() const { return !m_userInfo->isNull(); }
String CURI::getUserInfo() const { return m_userInfo; }
String CURI::getEscapedUserInfo() const { return m_escapedUserInfo; }
bool CURI::hasHost() const { return !m_host->isNull(); }
String CURI::getHost() const { return m_host; }
bool CURI::hasPort() const { return !m_port->isNull(); }
String CURI::getPort() const { return m_port; }
int32_t CURI::getPortNumber() const { return m_portNumber; }
bool CURI::hasPath() const { return !m_path->isNull(); }
String CURI::getPath() const { return m_path; }
String CURI::getEscapedPath() const { return m_escapedPath; }
bool CURI::hasFilename() const { return !m_filename->isNull(); }
String CURI::getFilename() const { return m_filename; }
String CURI::getEscapedFilename() const { return m_escapedFilename; }
bool CURI::hasItemname() const { return !m_itemname->isNull(); }
String CURI::getItemname() const { return m_itemname; }
String CURI::getEscapedItemname() const { return m_escapedItemname; }

bool CURI::hasFileExtension(const String& extension) const {
    if (m_fileExtension->isNull())
        return extension->isEmpty();
    return equalsIgnoreCase(m_fileExtension, extension);
}

bool CURI::hasFileExtension() const { return !m_fileExtension->isNull(); }
String CURI::getFileExtension() const { return m_fileExtension; }
String CURI::getEscapedFileExtension() const { return m_escapedFileExtension; }
bool CURI::hasParentFolder() const { return !m_parentFolder->isNull(); }
String CURI::getParentFolder() const { return m_parentFolder; }
String CURI::getEscapedParentFolder() const { return m_escapedParentFolder; }

P<IURI> CURI::getParentFolderURI() const {
    if (m_parentFolder->isNull())
        return P<IURI>();
    return createFromParts(m_scheme, m_parentFolder, m_host, m_port, m_userInfo, m_query,
                           m_fragment);
}

P<IURI> CURI::getFolderURI() const {
    if (isFolder())
        return create(*this);
    if (hasParentFolder())
        return getParentFolderURI();
    return P<IURI>();
}

bool CURI::hasQuery() const { return !m_query->isNull(); }
String CURI::getQuery() const { return m_query; }
String CURI::getEscapedQuery() const { return m_escapedQuery; }

// Names and values are cut from the escaped query and decoded once each, so
// an escaped "&" or "=" inside a value never splits it.
P<IEnum> CURI::getQueryParameterNames() const {
    P<IArray> names = createArray();
    if (!m_escapedQuery->isNull()) {
        CStringTokenizerEnum pairs(m_escapedQuery, L'&');
        while (pairs.hasMore()) {
            String pair = pairs.next();
            WideText wide(pair);
            int equals = wide.find(L'=', 0);
            String name = unescape(wide.slice(0, equals < 0 ? wide.length() : equals));
            WideText decoded(name);
            names->add(String::fromWChar(decoded.data(), decoded.length()).get());
        }
    }
    return enumerateArray(names);
}

String CURI::getQueryParameter(const String& name) const {
    if (!m_escapedQuery->isNull()) {
        CStringTokenizerEnum pairs(m_escapedQuery, L'&');
        while (pairs.hasMore()) {
            String pair = pairs.next();
            WideText wide(pair);
            int equals = wide.find(L'=', 0);
            if (equals < 0)
                continue;
            if (equalsIgnoreCase(unescape(wide.slice(0, equals)), name))
                return unescape(wide.slice(equals + 1, wide.length()));
        }
    }
    return String(nullptr);
}

bool CURI::hasFragment() const { return !m_fragment->isNull(); }
String CURI::getFragment() const { return m_fragment; }
String CURI::getEscapedFragment() const { return m_escapedFragment; }
bool CURI::isRoot() const { return equalsText(m_path, L"/"); }
bool CURI::isRootFolder() const { return equalsText(m_parentFolder, L"/"); }

void CURI::makeAbsolute(const IURI* base) {
    if (!m_relative)
        return;
    if (m_scheme->isNull() && m_escapedAuthority->isNull() && m_escapedPath->isNull() &&
        m_escapedQuery->isNull()) {
        // An empty reference or a fragment alone: the base with this fragment.
        String fragment = m_fragment;
        String escapedFragment = m_escapedFragment;
        copyFrom(base);
        m_fragment = fragment;
        m_escapedFragment = escapedFragment;
        return;
    }
    if (base->hasScheme())
        m_scheme = base->getScheme();
    if (m_escapedAuthority->isNull()) {
        if (base->hasAuthority())
            m_escapedAuthority = base->getEscapedAuthority();
        if (m_escapedPath->isNull() || !m_escapedPath->startsWith(L"/")) {
            m_escapedPath = mergePaths(base->getEscapedPath(), m_escapedPath);
            deriveEscapedNameParts();
        }
        splitAuthority();
        rebuildSchemeSpecificPart();
    }
    if (!m_scheme->isNull())
        m_relative = false;
}

void CURI::makeRelative(const IURI* base) {
    if (m_relative || !base->hasScheme() || !m_scheme->equals(*base->getScheme()))
        return;
    // Resolution gives the result the base's authority, so only a URI of the
    // same authority can be expressed relative to the base.
    String baseAuthority = base->getEscapedAuthority();
    if (m_escapedAuthority->isNull() != baseAuthority->isNull() ||
        (!m_escapedAuthority->isNull() && !m_escapedAuthority->equals(*baseAuthority)))
        return;
    String basePath = base->getEscapedPath();
    if (!m_hierarchical || !startsWithSlash(m_escapedPath) || !startsWithSlash(basePath))
        return;

    std::vector<String> own = segmentsOf(m_escapedPath);
    std::vector<String> of = segmentsOf(basePath);
    // Resolution replaces the base's last segment unless the base is a folder;
    // likewise only this URI's folders can be shared with it.
    bool ownFolder = endsWithSlash(m_escapedPath);
    int baseFolders = static_cast<int>(of.size()) - (endsWithSlash(basePath) ? 0 : 1);
    int ownFolders = static_cast<int>(own.size()) - (ownFolder ? 0 : 1);
    int last = -1;
    for (int i = 0; i < ownFolders && i < baseFolders && own[i]->equals(*of[i]); ++i)
        last = i;
    if (last == -1 && baseFolders > 0)
        return;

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
    m_escapedPath = path.take();
    clear(m_scheme);
    m_relative = true;
    clear(m_escapedAuthority);
    deriveEscapedNameParts();
    splitAuthority();
    rebuildSchemeSpecificPart();
}

P<IURI> CURI::clone() const {
    return create(*this);
}

String CURI::toASCIIString() const {
    return escapeNonASCII(toString());
}

String CURI::toUTF8String() const {
    return String::toUTF8(toString());
}

} // namespace kivo
