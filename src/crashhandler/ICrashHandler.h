// Writes the report of a structured exception that no handler took. It lives
// apart from the library's object model: a crash may have broken it, so
// nothing here uses counted objects, library strings or library exceptions.
#pragma once

#include <windows.h>

namespace crashhandler {

class ICrashHandler {
public:
    virtual ~ICrashHandler() = default;
    // Deletes the object.
    virtual void release() = 0;
    // Builds the report, sends it to the debugger output and writes it to
    // reportPath (skipped when null or when the file cannot be opened).
    // Throws nothing.
    virtual void handle(const wchar_t* reportPath, EXCEPTION_POINTERS* exceptionPointers) = 0;
};

// A crash handler that writes no minidump; the header texts are UTF-8 and
// may be null.
ICrashHandler* createCrashHandler(const char* header1, const char* header2);

} // namespace crashhandler
