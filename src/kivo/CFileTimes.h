// The three times of a file as its producer hands them over; the value never
// changes after construction.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IFileTimes.h"

namespace kivo {

class CFileTimes : public CObject, public virtual IFileTimes {
public:
    CFileTimes(int64_t created, int64_t lastAccess, int64_t modified)
        : m_created(created), m_lastAccess(lastAccess), m_modified(modified) {}

    int64_t getCreationTime() const override;
    int64_t getLastAccessTime() const override;
    int64_t getModifiedTime() const override;

private:
    int64_t m_created;
    int64_t m_lastAccess;
    int64_t m_modified;
};

} // namespace kivo
