/*
 * Turns raw crash data into text and numbers for a report. The three functions share no state and
 * depend on no call order. Bad input gives a shortened result, not an error: a piece is dropped or
 * a string stays empty.
 */
#include "crashhandler/ReportText.h"

#include <windows.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace crashhandler {

void appendFormatted(std::string& text, const char* format, ...) {
    char piece[kPieceSize];
    va_list arguments;
    va_start(arguments, format);
    int length = std::vsnprintf(piece, sizeof(piece), format, arguments);
    va_end(arguments);
    // vsnprintf returns the length it wanted, not what it wrote: 1023 characters still fit, 1024
    // would lose one to the terminator. A negative result means the formatting failed.
    if (length >= 0 && length < kPieceSize)
        text.append(piece, static_cast<size_t>(length));
}

double extendedToDouble(const unsigned char* tenBytes) {
    uint64_t mantissa = 0;
    for (int i = 7; i >= 0; --i)
        mantissa = (mantissa << 8) | tenBytes[i];
    const unsigned signAndExponent = tenBytes[8] | (unsigned(tenBytes[9]) << 8);
    const uint64_t sign = uint64_t(signAndExponent >> 15) << 63;
    const int exponent = static_cast<int>(signAndExponent & 0x7FFF);
    const uint64_t fractionMask = (uint64_t(1) << 52) - 1;

    uint64_t bits = sign;
    if (exponent == 0x7FFF) {
        // Infinity when only the integer bit is set, else not a number.
        bits |= uint64_t(0x7FF) << 52;
        if (mantissa << 1)
            bits |= uint64_t(1) << 51;
    } else if (mantissa != 0) {
        // Normalise (denormals and unnormals lack the integer bit), then
        // rebias from 16383 to 1023.
        int unbiased = (exponent == 0 ? 1 : exponent) - 16383;
        // Ends because the mantissa is not 0 here. Each doubling of the mantissa is paid for by
        // one step of the exponent.
        while (!(mantissa >> 63)) {
            mantissa <<= 1;
            --unbiased;
        }
        // For 1.0 the exponent is 16383, so unbiased is 0 and biased 1023. Below 1 the fraction
        // shifts right by 1 - biased: at -51 that is 52 places and one bit is left, at -52 none
        // would be.
        const int biased = unbiased + 1023;
        if (biased >= 0x7FF) {
            bits |= uint64_t(0x7FF) << 52;
        } else if (biased > 0) {
            // Dropping 11 bits leaves 53; the mask removes the integer bit, which a normal double
            // implies.
            bits |= (uint64_t(biased) << 52) | ((mantissa >> 11) & fractionMask);
        } else if (biased > -52) {
            // A double denormal: the integer bit moves into the fraction.
            bits |= (mantissa >> 11) >> (1 - biased);
        }
    }
    double value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

std::string narrowText(const wchar_t* text) {
    std::string narrow;
    if (!text || !*text)
        return narrow;
    int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // 0 is a failed conversion, 1 the terminator alone.
    if (size <= 1)
        return narrow;
    narrow.resize(static_cast<size_t>(size));
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &narrow[0], size, nullptr, nullptr);
    // With length -1 the call counts and writes the terminator too, so it is cut off afterwards.
    narrow.resize(static_cast<size_t>(size - 1));
    return narrow;
}

} // namespace crashhandler
