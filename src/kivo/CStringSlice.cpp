/*
 * Hands the base class borrowed, unterminated bytes, whose lifetime the reference in m_parent
 * covers.
 */
#include "kivo/CStringSlice.h"

namespace kivo {

CStringSlice::CStringSlice(const unsigned char* data, int byteLength, int charCount,
                           ICharEncoding* encoding, const IBase* parent)
    : CString(data, byteLength, charCount, false, encoding, kBorrow), m_parent(parent) {}

} // namespace kivo
