// A failure about a URI; the message may embed the URI text through "%URI%".
// The error keeps its own copy of the URI, never the caller's object.
#pragma once

#include "kivo/CError.h"
#include "kivo/IURI.h"

namespace kivo {

class CURIError : public CError {
public:
    // A null message gives "Unspecified error" and keeps no URI. Otherwise
    // each "%URI%" becomes the URI text, or "<uri unknown>" without a URI.
    CURIError(const String& message, const IURI* uri);

    // The error's copy of the URI, null when it holds none.
    virtual P<IURI> getURI() const;

protected:
    // For the forms that compose their own message from the URI.
    void keepCopyOf(const IURI* uri);

private:
    P<IURI> m_uri;
};

} // namespace kivo
