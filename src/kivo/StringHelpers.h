// Small pieces shared by the files of CString: the terminated buffer, the
// character match with or without case, and the lookup in a character list.
#pragma once

#include "kivo/CCharReader.h"
#include "kivo/CCharacterTables.h"
#include "kivo/ICharEncoding.h"

#include <cstdint>

namespace kivo {
namespace stringhelpers {

// byteLength bytes followed by the encoding's terminator.
inline unsigned char* allocateTerminated(const ICharEncoding* encoding, int byteLength) {
    int terminator = encoding->getEncodedSize(0);
    unsigned char* buffer = new unsigned char[byteLength + terminator];
    encoding->encodeChar(0, buffer, byteLength + terminator, byteLength);
    return buffer;
}

template <bool kIgnoreCase>
inline bool sameChar(uint32_t a, uint32_t b) {
    return a == b || (kIgnoreCase && CCharacterTables::toLower(a) == CCharacterTables::toLower(b));
}

inline bool sameChar(uint32_t a, uint32_t b, bool caseSensitive) {
    return caseSensitive ? sameChar<false>(a, b) : sameChar<true>(a, b);
}

// Index in characters of the first list character that matches c, else -1.
inline int listIndexOf(CCharReader& characters, uint32_t c, bool caseSensitive) {
    characters.rewind();
    uint32_t candidate;
    for (int i = 0; characters.next(candidate); ++i) {
        if (sameChar(c, candidate, caseSensitive))
            return i;
    }
    return -1;
}

inline void setWhich(int* which, int value) {
    if (which)
        *which = value;
}

} // namespace stringhelpers
} // namespace kivo
