// The tests' own Simple MAPI library, placed beside the test programs as
// MAPI32.DLL so that the library's LoadLibraryA finds it instead of the
// system's (whose MAPISendMail would start a mail program or a browser).
// It copies what MAPISendMail receives and answers a code the test chooses.
#include "mapi/RecordingMapiRecord.h"

#include <mapi.h>

#include <deque>
#include <string>
#include <vector>

namespace {

struct Recording {
    RecordedMail mail = {};
    ULONG result = SUCCESS_SUCCESS;
    // Stable storage of the copied texts (a deque never moves its elements).
    std::deque<std::string> texts;
    std::vector<RecordedRecipient> recipients;
    std::vector<RecordedFile> files;
};

Recording& recording() {
    static Recording instance;
    return instance;
}

const char* copyOf(const char* text) {
    if (!text)
        return nullptr;
    recording().texts.emplace_back(text);
    return recording().texts.back().c_str();
}

} // namespace

extern "C" {

ULONG WINAPI MAPISendMail(LHANDLE session, ULONG_PTR window, lpMapiMessage message,
                                                FLAGS flags, ULONG reserved) {
    Recording& r = recording();
    int calls = r.mail.calls + 1;
    r.mail = RecordedMail();
    r.texts.clear();
    r.recipients.clear();
    r.files.clear();
    r.mail.calls = calls;
    r.mail.session = session;
    r.mail.window = window;
    r.mail.flags = flags;
    r.mail.reserved = reserved;
    r.mail.messageNull = message == nullptr;
    if (message) {
        r.mail.messageReserved = message->ulReserved;
        r.mail.subject = copyOf(message->lpszSubject);
        r.mail.noteText = copyOf(message->lpszNoteText);
        r.mail.messageType = copyOf(message->lpszMessageType);
        r.mail.dateReceived = copyOf(message->lpszDateReceived);
        r.mail.conversationId = copyOf(message->lpszConversationID);
        r.mail.messageFlags = message->flFlags;
        r.mail.originatorNull = message->lpOriginator == nullptr;
        r.mail.recipientCount = message->nRecipCount;
        r.mail.recipientsNull = message->lpRecips == nullptr;
        for (ULONG i = 0; message->lpRecips && i < message->nRecipCount; ++i) {
            const MapiRecipDesc& given = message->lpRecips[i];
            r.recipients.push_back({given.ulReserved, given.ulRecipClass, copyOf(given.lpszName),
                                    copyOf(given.lpszAddress), given.ulEIDSize, given.lpEntryID == nullptr});
        }
        r.mail.fileCount = message->nFileCount;
        r.mail.filesNull = message->lpFiles == nullptr;
        for (ULONG i = 0; message->lpFiles && i < message->nFileCount; ++i) {
            const MapiFileDesc& given = message->lpFiles[i];
            r.files.push_back({given.ulReserved, given.flFlags, given.nPosition, copyOf(given.lpszPathName),
                               copyOf(given.lpszFileName), given.lpFileType == nullptr});
        }
        r.mail.recipients = r.recipients.empty() ? nullptr : r.recipients.data();
        r.mail.files = r.files.empty() ? nullptr : r.files.data();
    }
    return r.result;
}

const RecordedMail* RecordingMapi_Record(void) {
    return &recording().mail;
}

void RecordingMapi_Reset(ULONG result) {
    Recording& r = recording();
    r.mail = RecordedMail();
    r.texts.clear();
    r.recipients.clear();
    r.files.clear();
    r.result = result;
}

} // extern "C"
