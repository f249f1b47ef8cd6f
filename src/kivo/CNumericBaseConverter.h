// Writes unsigned integers in the base given by a digit alphabet: the digit of
// value v is the alphabet's character at index v, the base its length.
#pragma once

#include "kivo/CObject.h"
#include "kivo/String.h"

#include <cstdint>
#include <string>

namespace kivo {

class CNumericBaseConverter : public CObject {
public:
    // Copies the terminated alphabet.
    explicit CNumericBaseConverter(const char* alphabet);

    int32_t getBase() const;
    // The index of the first occurrence of c in the alphabet; CInvalidArgError
    // when the alphabet lacks it.
    int32_t getDigitValue(char c) const;
    // Most significant digit first. 0 is "0" whatever the alphabet; any other
    // value needs an alphabet of at least two digits (CInvalidArgError otherwise).
    String format(uint64_t value) const;

private:
    std::string m_alphabet;
};

} // namespace kivo
