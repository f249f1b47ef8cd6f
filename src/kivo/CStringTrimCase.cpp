// CString: trimming characters off either end, and case conversion.
#include "kivo/CString.h"

#include "kivo/CCharReader.h"
#include "kivo/CCharacterTables.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CLatin1CharEncoding.h"
#include "kivo/StringArgument.h"
#include "kivo/StringHelpers.h"

#include <cstring>

namespace kivo {

using stringhelpers::allocateTerminated;
using stringhelpers::listIndexOf;

// --- trimming

namespace {

// Static, so the borrowed pointer stays valid as long as the string that holds it.
const char kNoText[1] = {0};

} // namespace

// Looks for the first and the last character to keep in separate scans, then cuts between them.
// For "  ab " with spaces trimmed, begin becomes 2, last becomes 3 and finish 4, which gives "ab".
P<IString> CString::trimWith(CCharReader& characters, bool start, bool end,
                             bool caseSensitive) const {
    // Nothing left: an empty Latin-1 string over static text, whatever this encoding.
    auto nothingLeft = [] {
        return P<IString>::takeOver(new CString(kNoText, 0, 0, false,
                                                getGlobalInstance<CLatin1CharEncoding>().get(),
                                                kBorrow));
    };
    StringPosition begin{0, 0};
    // Without an end trim this stays the end position, and the result runs to the end of the text.
    StringPosition finish = StringPosition::end();
    uint32_t codePoint;
    if (start) {
        CCharReader reader(*this);
        // A flag is needed because begin is {0, 0} both before the scan and when the first
        // character is kept.
        bool found = false;
        while (reader.next(codePoint)) {
            if (listIndexOf(characters, codePoint, caseSensitive) == -1) {
                begin = reader.getPosition();
                found = true;
                break;
            }
        }
        // Reached for an empty text as well as for one made of listed characters alone.
        if (!found)
            return nothingLeft();
    }
    if (end) {
        // A reader of its own, since the start scan stopped midway. After a start trim this scan
        // cannot end before begin, because the character at begin is one to keep.
        CCharReader reader(*this);
        StringPosition last = StringPosition::end();
        // Backwards the scan stops at the first character to keep and reads just the tail;
        // otherwise the whole text has to be read.
        if (m_encoding->canDecodeBackwards()) {
            reader.setForward(false);
            reader.seek(StringPosition::end());
            while (reader.next(codePoint)) {
                if (listIndexOf(characters, codePoint, caseSensitive) == -1) {
                    last = reader.getPosition();
                    break;
                }
            }
        } else {
            // Each kept character overwrites last, so the final one remains: in "a-b-" with "-"
            // trimmed, last is 0 and then 2.
            while (reader.next(codePoint)) {
                if (listIndexOf(characters, codePoint, caseSensitive) == -1)
                    last = reader.getPosition();
            }
        }
        if (last.isEnd())
            return nothingLeft();
        // subString() leaves out the character at its end position, so finish must stand one past
        // the last kept character.
        finish = movePosition(last, 1);
    }
    return subString(begin, finish);
}

// The three flags are start, end and case sensitivity; a single code point acts as a list of one.
P<IString> CString::trim(uint32_t codePoint) const {
    return trimWith(StringArgument(codePoint), true, true, true);
}

// Without regard to case, x also trims X: "Xaxx" becomes "a".
P<IString> CString::trimIgnoreCase(uint32_t codePoint) const {
    return trimWith(StringArgument(codePoint), true, true, false);
}

// With the end flag off, the scan stops at the first character to keep.
P<IString> CString::trimStart(uint32_t codePoint) const {
    return trimWith(StringArgument(codePoint), true, false, true);
}

P<IString> CString::trimStartIgnoreCase(uint32_t codePoint) const {
    return trimWith(StringArgument(codePoint), true, false, false);
}

// With the start flag off, begin stays {0, 0}, so listed characters at the front survive.
P<IString> CString::trimEnd(uint32_t codePoint) const {
    return trimWith(StringArgument(codePoint), false, true, true);
}

P<IString> CString::trimEndIgnoreCase(uint32_t codePoint) const {
    return trimWith(StringArgument(codePoint), false, true, false);
}

// Listed characters go in whatever order and number they occur: "-" and "=" turn "=-=a-" into "a".
P<IString> CString::trim(TCharList<wchar_t>& characters) const {
    return trimWith(StringArgument(characters), true, true, true);
}

P<IString> CString::trim(TCharList<char>& characters) const {
    return trimWith(StringArgument(characters), true, true, true);
}

P<IString> CString::trim(TCharList<unsigned int>& characters) const {
    return trimWith(StringArgument(characters), true, true, true);
}

P<IString> CString::trimIgnoreCase(TCharList<wchar_t>& characters) const {
    return trimWith(StringArgument(characters), true, true, false);
}

P<IString> CString::trimIgnoreCase(TCharList<char>& characters) const {
    return trimWith(StringArgument(characters), true, true, false);
}

P<IString> CString::trimIgnoreCase(TCharList<unsigned int>& characters) const {
    return trimWith(StringArgument(characters), true, true, false);
}

P<IString> CString::trimStart(TCharList<wchar_t>& characters) const {
    return trimWith(StringArgument(characters), true, false, true);
}

P<IString> CString::trimStart(TCharList<char>& characters) const {
    return trimWith(StringArgument(characters), true, false, true);
}

P<IString> CString::trimStart(TCharList<unsigned int>& characters) const {
    return trimWith(StringArgument(characters), true, false, true);
}

P<IString> CString::trimStartIgnoreCase(TCharList<wchar_t>& characters) const {
    return trimWith(StringArgument(characters), true, false, false);
}

P<IString> CString::trimStartIgnoreCase(TCharList<char>& characters) const {
    return trimWith(StringArgument(characters), true, false, false);
}

P<IString> CString::trimStartIgnoreCase(TCharList<unsigned int>& characters) const {
    return trimWith(StringArgument(characters), true, false, false);
}

P<IString> CString::trimEnd(TCharList<wchar_t>& characters) const {
    return trimWith(StringArgument(characters), false, true, true);
}

P<IString> CString::trimEnd(TCharList<char>& characters) const {
    return trimWith(StringArgument(characters), false, true, true);
}

P<IString> CString::trimEnd(TCharList<unsigned int>& characters) const {
    return trimWith(StringArgument(characters), false, true, true);
}

// The case rule matters for the comparison alone; what remains keeps its own case.
P<IString> CString::trimEndIgnoreCase(TCharList<wchar_t>& characters) const {
    return trimWith(StringArgument(characters), false, true, false);
}

P<IString> CString::trimEndIgnoreCase(TCharList<char>& characters) const {
    return trimWith(StringArgument(characters), false, true, false);
}

P<IString> CString::trimEndIgnoreCase(TCharList<unsigned int>& characters) const {
    return trimWith(StringArgument(characters), false, true, false);
}

// --- case conversion

P<IString> CString::changeCase(bool upper) const {
    // Returns this very object, as is done below when no character changes, so callers must not
    // expect a separate copy.
    if (m_charCount == 0)
        return P<IString>(const_cast<CString*>(this));
    const ICharEncoding* encoding = m_encoding.get();
    // What a character becomes: its mapped form where this encoding holds it,
    // else the character itself; 0 bytes when not even that can be encoded,
    // and then its own bytes are copied.
    auto target = [&](uint32_t c, int& size) {
        uint32_t mapped = upper ? CCharacterTables::toUpper(c) : CCharacterTables::toLower(c);
        if (mapped != c) {
            // In Latin-1, for example, U+0178 has no byte, so U+00FF is kept if that is its mapped
            // form.
            size = encoding->getEncodedSize(mapped);
            if (size > 0)
                return mapped;
        }
        size = encoding->getEncodedSize(c);
        return c;
    };
    // The bytes of the character the reader stands on; a reader's position may
    // include bytes skipped before the character, which are left out.
    auto ownBytes = [&](const CCharReader& at, int& start) {
        start = encoding->findCharStart(m_data, m_byteLength, at.getPosition().byteOffset);
        int size = start < 0 ? -1 : encoding->getCharSize(m_data, m_byteLength, start);
        // Bytes that cannot be located or measured count as 0, and the character is then left out
        // of the result.
        return size < 0 ? 0 : size;
    };
    CCharReader reader(*this);
    int byteLength = 0;
    int characters = 0;
    bool changed = false;
    uint32_t c;
    while (reader.next(c)) {
        int size;
        uint32_t written = target(c, size);
        changed = changed || written != c;
        int start;
        if (size == 0)
            size = ownBytes(reader, start);
        byteLength += size;
        // A character that writes no bytes must not be counted, or the new string's character
        // count would exceed its content.
        characters += size > 0 ? 1 : 0;
    }
    // Characters copied by their own bytes do not count as changed, since target() returns them as
    // they are.
    if (!changed)
        return P<IString>(const_cast<CString*>(this));

    unsigned char* buffer = allocateTerminated(encoding, byteLength);
    int out = 0;
    reader.rewind();
    while (reader.next(c)) {
        int size;
        uint32_t written = target(c, size);
        if (size > 0) {
            // The limit is byteLength, which does not include the terminator, and the returned
            // offset is where the next character goes.
            out = encoding->encodeChar(written, buffer, byteLength, out);
        } else {
            int start;
            int own = ownBytes(reader, start);
            // When own is 0, start may be negative and must not be used as an offset.
            if (own > 0)
                std::memcpy(buffer + out, m_data + start, own);
            out += own;
        }
    }
    // The new string takes over buffer through kAdopt and keeps the source's encoding, which the
    // bytes were written in.
    return P<IString>::takeOver(
        new CString(buffer, byteLength, characters, true, m_encoding.get(), kAdopt));
}

P<IString> CString::toLowerCase() const {
    return changeCase(false);
}

// Each character maps to one character, so a capital form of several, such as SS for ß, cannot
// come out.
P<IString> CString::toUpperCase() const {
    return changeCase(true);
}

} // namespace kivo
