// A URI of a class of its own, for tests that need to tell the object's class
// or its copy apart from the library's URI.
#pragma once

#include "kivo/CURI.h"
#include "kivo/P.h"
#include "kivo/String.h"

namespace kivotest {

class CTestURI : public kivo::CURI {
public:
    explicit CTestURI(const kivo::String& text) : kivo::CURI(text) {}

    kivo::P<kivo::IURI> clone() const override { return kivo::make<CTestURI>(toString()); }
};

} // namespace kivotest
