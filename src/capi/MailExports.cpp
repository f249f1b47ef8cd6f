// Mail exports: a mail composed by the host and handed to the user's mail
// program, and whether one is registered.
#include "kivo/kivo.h"

#include "capi/GuardedFrame.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CURI.h"
#include "kivo/IMail.h"
#include "kivo/IMailFactory.h"

using namespace kivo;
using namespace kivo::capi;

namespace {

// Lets a host compose a mail through an opaque handle and then send it. KIVO_CreateMail gives the
// handle, the setters and adders turn it back into the IMail and pass it one text each, and send
// hands over the result. The exports do their work inside guarded, so a failure comes back as null
// or 0 instead of an exception crossing the C boundary.
P<IMail> newMail() {
    return getGlobalInstance<IMailFactory>()->CreateMail();
}

// A null text counts as an empty one.
String textOrEmpty(const wchar_t* text) {
    // Without this test a null would become the null string rather than an empty one.
    return text ? textOf(text) : String();
}

} // namespace

extern "C" {

KIVO_API KIVO_HANDLE KIVO_CALL KIVO_CreateMail(void) {
    return guarded<KIVO_HANDLE>(nullptr, [&] { return toHandle(newMail().get()); });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_IMAIL_clear(KIVO_HANDLE mail) {
    return guarded<KIVO_BOOL>(0, [&] {
        objectOf<IMail>(mail)->clear();
        return 1;
    });
}

// The 1 only says that setSubject came back without throwing; the subject itself is not judged
// here.
KIVO_API KIVO_BOOL KIVO_CALL KIVO_IMAIL_setSubject(KIVO_HANDLE mail, const wchar_t* subject) {
    return guarded<KIVO_BOOL>(0, [&] {
        objectOf<IMail>(mail)->setSubject(textOrEmpty(subject));
        return 1;
    });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_IMAIL_setNote(KIVO_HANDLE mail, const wchar_t* note) {
    return guarded<KIVO_BOOL>(0, [&] {
        objectOf<IMail>(mail)->setNote(textOrEmpty(note));
        return 1;
    });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_IMAIL_addAttachmentFile(KIVO_HANDLE mail, const wchar_t* nativePath) {
    return guarded<KIVO_BOOL>(0, [&] {
        objectOf<IMail>(mail)->addAttachmentFile(textOrEmpty(nativePath));
        return 1;
    });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_IMAIL_addAttachmentFileUri(KIVO_HANDLE mail, const wchar_t* uri) {
    return guarded<KIVO_BOOL>(0, [&] {
        // The mail is looked up first, so a bad handle fails before the URI text is parsed.
        P<IMail> object = objectOf<IMail>(mail);
        // The parsed URI is a temporary that lives until the end of this statement, long enough
        // for the raw pointer passed here.
        object->addAttachmentFileUri(CURI::create(textOrEmpty(uri)).get());
        return 1;
    });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_IMAIL_addTORecipient(KIVO_HANDLE mail, const wchar_t* recipient) {
    return guarded<KIVO_BOOL>(0, [&] {
        objectOf<IMail>(mail)->addTORecipient(textOrEmpty(recipient));
        return 1;
    });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_IMAIL_addCCRecipient(KIVO_HANDLE mail, const wchar_t* recipient) {
    return guarded<KIVO_BOOL>(0, [&] {
        objectOf<IMail>(mail)->addCCRecipient(textOrEmpty(recipient));
        return 1;
    });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_IMAIL_addBCCRecipient(KIVO_HANDLE mail, const wchar_t* recipient) {
    return guarded<KIVO_BOOL>(0, [&] {
        objectOf<IMail>(mail)->addBCCRecipient(textOrEmpty(recipient));
        return 1;
    });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_IMAIL_send(KIVO_HANDLE mail) {
    // The mail reports success as 0, the reverse of KIVO_BOOL: a status of 0 becomes 1, a status
    // of 2 becomes 0. The status number itself does not reach the host.
    return guarded<KIVO_BOOL>(0, [&] { return toBool(objectOf<IMail>(mail)->send() == 0); });
}

KIVO_API KIVO_BOOL KIVO_CALL KIVO_IsMailerAvailable(void) {
    // The question is put to a mail object, so one is made just for it and dropped afterwards.
    return guarded<KIVO_BOOL>(0, [&] { return toBool(newMail()->IsMailerAvailable()); });
}

} // extern "C"
