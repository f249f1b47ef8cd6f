// Help exports: help objects for help-file URIs and their topics shown in
// the system's help viewer.
#include "kivo/kivo.h"

#include "capi/GuardedFrame.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CURI.h"
#include "kivo/IHelpManager.h"

using namespace kivo;
using namespace kivo::capi;

extern "C" {

KIVO_API KIVO_HANDLE KIVO_CALL KIVO_IHELPMANAGER_CreateHelp(const wchar_t* helpFileUri) {
    return guarded<KIVO_HANDLE>(nullptr, [&]() -> KIVO_HANDLE {
        if (!helpFileUri)
            return nullptr;
        P<IHelp> help = getGlobalInstance<IHelpManager>()->CreateHelp(CURI::create(textOf(helpFileUri)).get());
        return toHandle(help.get());
    });
}

KIVO_API int KIVO_CALL KIVO_IHELP_ShowTopic(KIVO_HANDLE help, const wchar_t* topic) {
    return guarded<int>(0, [&] {
        // A null topic stays the null string: it opens the file's default page.
        objectOf<IHelp>(help)->ShowTopic(textOf(topic));
        return 1;
    });
}

} // extern "C"
