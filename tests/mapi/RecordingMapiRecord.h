/* What the tests' own MAPI32.DLL received in its last MAPISendMail call.
   Texts are copies the DLL owns until its next call or reset; a null
   pointer the caller passed is recorded as a null text. */
#pragma once

#include <windows.h>

extern "C" {

struct RecordedRecipient {
    ULONG reserved;
    ULONG recipientClass;
    const char* name;
    const char* address;
    ULONG entryIdSize;
    int entryIdNull;
};

struct RecordedFile {
    ULONG reserved;
    ULONG flags;
    ULONG position;
    const char* pathName;
    const char* fileName;
    int fileTypeNull;
};

struct RecordedMail {
    // MAPISendMail calls since the last reset.
    int calls;
    ULONG_PTR session;
    ULONG_PTR window;
    ULONG flags;
    ULONG reserved;
    int messageNull;
    // The message's own fields.
    ULONG messageReserved;
    const char* subject;
    const char* noteText;
    const char* messageType;
    const char* dateReceived;
    const char* conversationId;
    ULONG messageFlags;
    int originatorNull;
    ULONG recipientCount;
    int recipientsNull;
    const RecordedRecipient* recipients;
    ULONG fileCount;
    int filesNull;
    const RecordedFile* files;
};

// The DLL's other exports (cdecl).
typedef const RecordedMail* (*RecordingMapiRecordFunction)(void);
// Forgets every call and makes MAPISendMail answer result from now on.
typedef void (*RecordingMapiResetFunction)(ULONG result);

} // extern "C"
