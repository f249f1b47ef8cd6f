// The base of every failure raised inside the library: a type title naming
// the kind of failure and a message. Thrown by value, caught by reference.
#pragma once

#include "kivo/CObject.h"
#include "kivo/P.h"
#include "kivo/String.h"

#include <exception>

namespace kivo {

class CException : public std::exception, public CObject {
public:
    // Neither text is defaulted: a null type title stays null.
    CException(const String& message, const String& type);
    ~CException() override;

    // The message as terminated code-page text. A converted text lives in a
    // buffer of the calling thread until that thread's next conversion.
    const char* what() const noexcept override;
    virtual String getType() const;
    virtual String getMessage() const;
    // A plain CException (never a subclass) with this title and message.
    virtual P<CException> clone() const;

protected:
    void setType(const String& type) { m_type = type; }
    void setMessage(const String& message) { m_message = message; }

private:
    String m_type;
    String m_message;
};

} // namespace kivo
