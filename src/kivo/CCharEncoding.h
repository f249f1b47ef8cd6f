// Shared half of the five encodings: bulk decoding in both directions and the
// counting loop of the variable-width encodings, all built on the per-character
// operations of the concrete class.
#pragma once

#include "kivo/CObject.h"
#include "kivo/ICharEncoding.h"

namespace kivo {

class CCharEncoding : public CObject, public virtual ICharEncoding {
public:
    // Steps with getCharSize and findCharStart, so bytes that form no
    // character are passed over.
    int32_t countChars(const unsigned char* data, int32_t byteLength,
                       int32_t position) const override;
    int32_t decodeChars(uint32_t* codePoints, int32_t maximum, int32_t& count,
                        const unsigned char* data, int32_t byteLength, int32_t position,
                        int32_t* starts) const override;
    int32_t decodeCharsBackwards(uint32_t* codePoints, int32_t maximum, int32_t& count,
                                 const unsigned char* data, int32_t byteLength, int32_t position,
                                 int32_t* starts) const override;
};

} // namespace kivo
