// A stand-in URI for tests of code that only needs a URI's text and copy.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IURI.h"
#include "kivo/P.h"
#include "kivo/String.h"

namespace kivotest {

class CTestURI : public kivo::CObject, public virtual kivo::IURI {
public:
    explicit CTestURI(const kivo::String& text) : m_text(text) {}

    kivo::P<kivo::IURI> clone() const override { return kivo::make<CTestURI>(m_text); }
    kivo::String toString() const override { return m_text; }

private:
    kivo::String m_text;
};

} // namespace kivotest
