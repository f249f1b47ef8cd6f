/*
 * Converts between digits and values using a string of digit characters whose length is the base.
 * Both directions use a character's index in that string as its value, so format and getDigitValue
 * agree as long as no character repeats.
 */
#include "kivo/CNumericBaseConverter.h"

#include "kivo/CInvalidArgError.h"
#include "kivo/CStringFormat.h"

namespace kivo {

CNumericBaseConverter::CNumericBaseConverter(const char* alphabet) : m_alphabet(alphabet) {}

int32_t CNumericBaseConverter::getBase() const {
    return static_cast<int32_t>(m_alphabet.size());
}

int32_t CNumericBaseConverter::getDigitValue(char c) const {
    std::string::size_type index = m_alphabet.find(c);
    if (index != std::string::npos)
        return static_cast<int32_t>(index);
    CStringFormat argument{String("Character '%s' unsupported or not value of base '%d'")};
    argument.doString(String::fromCodePage(&c, 1)).doInt(getBase(), true);
    throw CInvalidArgError(argument.toString(), String(nullptr), this);
}

String CNumericBaseConverter::format(uint64_t value) const {
    // Handled first, since the loop below writes no digit for 0.
    if (value == 0)
        return String("0");
    uint64_t base = m_alphabet.size();
    // A base of 0 would divide by zero and a base of 1 never reach 0.
    if (base < 2) {
        CStringFormat argument{String("Numeric base '%d' has too few digits")};
        argument.doInt(getBase(), true);
        throw CInvalidArgError(argument.toString(), String("format"), this);
    }
    // 64 binary digits at most.
    char digits[64];
    int count = 0;
    while (value != 0) {
        // Remainders come lowest digit first, so the buffer fills from its end. With the alphabet
        // "01", 10 gives 0, 1, 0, 1 and leaves "1010" in the last four places, starting at digits
        // + 60.
        digits[63 - count++] = m_alphabet[static_cast<size_t>(value % base)];
        value /= base;
    }
    return String::fromCodePage(digits + 64 - count, count);
}

} // namespace kivo
