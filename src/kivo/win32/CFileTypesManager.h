// File types from the Windows registry's extension keys and the shell. Each
// answer is kept for the manager's life: extensions under their lower-cased
// text, programs, shortcuts and folders under their lower-cased path. The
// enumeration lists every extension key of HKEY_CLASSES_ROOT, then one
// category type per perceived type that has members.
//
// Any thread may call in: the containers are guarded by the manager's mutex,
// which is never held while the shell is asked or a visitor runs, so a
// visitor may call back into the manager.
#pragma once

#include "kivo/CMutexHolder.h"
#include "kivo/CObject.h"
#include "kivo/IFileTypesManager.h"
#include "kivo/P.h"
#include "kivo/String.h"
#include "kivo/win32/CFileType.h"

#include <cstdint>
#include <map>
#include <vector>

namespace kivo {
namespace win32 {

class CFileTypesManager : public CObject, public virtual IFileTypesManager {
public:
    CFileTypesManager();
    ~CFileTypesManager() override;

    bool enumerateFileTypes(IFileTypeVisitor* visitor, void* context) override;
    P<IFileType> getFileTypeFromExtension(const String& extension) override;
    P<IFileType> getFileTypeFromURI(IURI* uri) override;

    // The localised name of the category of a perceived type ("Image Files").
    static String getCategoryName(int32_t perceivedType);

protected:
    // The types of one enumeration in their order, and the positions of the
    // members of each perceived type among them.
    struct Listing {
        std::vector<P<CFileType>> types;
        std::map<int32_t, std::vector<int32_t>> categoryMembers;
    };

    // Lists the types afresh, visiting each as it is listed; false when the
    // visitor stopped it, and the list stays incomplete.
    bool scanFileTypes(IFileTypeVisitor* visitor, void* context);
    static P<CFileType> buildCategoryType(const Listing& listing, int32_t perceivedType);

private:
    struct CodePointOrder {
        bool operator()(const String& a, const String& b) const { return a->compare(*b) < 0; }
    };

    P<IFileType> cachedType(const String& key);
    // The type cached under key: type, unless another thread cached one first.
    P<IFileType> cacheType(const String& key, const P<IFileType>& type);

    CMutexHolder m_mutex;
    bool m_listComplete = false;
    Listing m_listing;
    std::map<String, P<IFileType>, CodePointOrder> m_cache;
};

} // namespace win32
} // namespace kivo
