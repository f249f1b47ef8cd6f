// A six-byte hardware address, first byte printed first. Its text form is
// six upper-case hexadecimal pairs joined by "-" ("00-1A-2B-3C-4D-5E").
#pragma once

#include "kivo/CObject.h"
#include "kivo/P.h"
#include "kivo/String.h"

#include <cstdint>

namespace kivo {

class CMacAddress : public CObject {
public:
    static constexpr int kByteCount = 6;

    // Six zero bytes.
    CMacAddress();
    explicit CMacAddress(const uint8_t (&bytes)[kByteCount]);
    // Six hexadecimal pairs, either all joined by "-" or all by ":", or
    // written without separators; anything else raises CException
    // "Could not parse mac address '<text>'".
    explicit CMacAddress(const String& text);

    static P<CMacAddress> create(const uint8_t (&bytes)[kByteCount]);
    static P<CMacAddress> create(const char* text);

    const uint8_t* getBytes() const { return m_bytes; }
    String toString() const override;

private:
    uint8_t m_bytes[kByteCount];
};

} // namespace kivo
