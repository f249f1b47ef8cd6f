// The version resource, size and times of a disk file, read once when the
// object is made. A file without a version resource, or with one that cannot
// be read, gives empty strings and no file version; a missing file raises
// CFileNotFoundError.
#pragma once

#include "kivo/CObject.h"
#include "kivo/CVersion.h"
#include "kivo/IFileInformation.h"
#include "kivo/IFileTimes.h"
#include "kivo/P.h"
#include "kivo/String.h"

#include <cstdint>

namespace kivo {

class IURI;

namespace win32 {

class CFileInformation : public CObject, public virtual IFileInformation {
public:
    explicit CFileInformation(const IURI* uri);
    ~CFileInformation() override;
    static P<CFileInformation> create(const IURI* uri);

    String getCompanyName() override;
    String getLegalCopyright() override;
    String getLegalTrademarks() override;
    String getOriginalFilename() override;
    String getProductName() override;
    String getProductVersion() override;
    String getFileDescription() override;
    String getInternalName() override;
    bool hasFileVersion() override;
    P<CVersion> getFileVersion() override;
    uint64_t getFileSize() override;
    P<IFileTimes> getFileTimes() override;

private:
    void readVersionResource(const IURI* uri);

    String m_companyName;
    String m_legalCopyright;
    String m_legalTrademarks;
    String m_originalFilename;
    String m_productName;
    String m_productVersion;
    String m_fileDescription;
    String m_internalName;
    P<CVersion> m_fileVersion;
    uint64_t m_fileSize;
    P<IFileTimes> m_fileTimes;
};

} // namespace win32
} // namespace kivo
