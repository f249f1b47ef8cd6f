// The times of a file on disk as GetFileTime reports them, read once when
// the object is made. A file that cannot be opened for reading (missing,
// held open for writing by another, or a folder) gives three times of 0.
#pragma once

#include "kivo/CFileTimes.h"

namespace kivo {

class IURI;

namespace win32 {

class CFileTimes : public virtual kivo::CFileTimes {
public:
    explicit CFileTimes(const IURI* uri);
    ~CFileTimes() override;

private:
    struct Times {
        int64_t created;
        int64_t lastAccess;
        int64_t modified;
    };
    explicit CFileTimes(const Times& times);
    static Times read(const IURI* uri);
};

} // namespace win32
} // namespace kivo
