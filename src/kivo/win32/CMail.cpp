/*
 * Collects the parts of a mail and hands them to Simple MAPI in one blocking call. The setters and
 * add methods only fill members; send loads the MAPI library, builds the C structures from those
 * members and passes them on. The structures hold bare pointers into the member strings and into
 * locals of send, so none of these may change or go before the call returns. IsMailerAvailable is
 * independent of this path: it only looks in the registry for a mailer command.
 */
#include "kivo/win32/CMail.h"

#include "crashhandler/CScopedLibrary.h"
#include "kivo/IPathes.h"
#include "kivo/IValueStore.h"
#include "kivo/IValueStoreManager.h"
#include "kivo/MakeURI.h"
#include "kivo/ValueStoreMode.h"

#include <windows.h>
#include <mapi.h>

namespace kivo {
namespace win32 {

namespace {

const int kMaximumSubjectLength = 255;

// The code-page bytes of text; a null text gives an empty one.
std::string codePageText(const String& text) {
    // The byte length is passed on, so the copy does not depend on a terminator in the converted
    // data.
    String narrow = String::toCodePage(text);
    const char* data = static_cast<const char*>(narrow->getData());
    return data ? std::string(data, narrow->getByteLength()) : std::string();
}

// Simple MAPI takes writable pointers but only reads through them.
char* mapiText(const std::string& text) {
    return const_cast<char*>(text.c_str());
}

// Each descriptor points into its string in names, so names must outlive recipients and stay
// unchanged while they are in use.
void appendRecipients(std::vector<MapiRecipDesc>& recipients, const std::vector<std::string>& names,
                      ULONG recipientClass) {
    for (const std::string& name : names) {
        MapiRecipDesc recipient = {};
        recipient.ulRecipClass = recipientClass;
        recipient.lpszName = mapiText(name);
        recipients.push_back(recipient);
    }
}

} // namespace

CMail::CMail() : CMail("MAPI32.DLL", String(L"HKEY_CLASSES_ROOT\\mailto\\shell\\open\\command\\")) {}

CMail::CMail(const char* mapiLibrary, const String& mailerCommandKey)
    : m_mapiLibrary(mapiLibrary), m_mailerCommandKey(mailerCommandKey) {
    clear();
}

// Empties the message but keeps the library name and the registry key, so the same object can be
// filled again for another mail.
void CMail::clear() {
    m_subject = String();
    m_note = String();
    m_attachments.clear();
    m_toRecipients.clear();
    m_ccRecipients.clear();
    m_bccRecipients.clear();
}

bool CMail::IsMailerAvailable() {
    try {
        // The store is addressed by a URI, so the key's separators are turned round:
        // "mailto\shell" becomes "mailto/shell".
        P<IURI> key = makeURI("registry", m_mailerCommandKey.replace(L"\\", L"/"));
        P<IValueStore> store = openValueStore(*key, ValueStoreMode::kRead);
        if (!store)
            return false;
        return store->loadString(String(), String(nullptr))->getLength() > 0;
    } catch (...) {
        // A failure while reading counts as no mailer, the same answer as for a missing key or an
        // empty command.
        return false;
    }
}

void CMail::setSubject(const String& subject) {
    // A longer subject is cut without notice: of 300 characters the first 255 stay.
    m_subject = subject->getLength() > kMaximumSubjectLength ? subject.subString(0, kMaximumSubjectLength) : subject;
}

void CMail::setNote(const String& note) {
    m_note = note;
}

void CMail::addAttachmentFileUri(const IURI* uri) {
    addAttachmentFile(uriToNativePath(uri, false));
}

void CMail::addAttachmentFile(const String& nativePath) {
    m_attachments.push_back(codePageText(nativePath));
}

void CMail::addTORecipient(const String& recipient) {
    m_toRecipients.push_back(codePageText(recipient));
}

void CMail::addCCRecipient(const String& recipient) {
    m_ccRecipients.push_back(codePageText(recipient));
}

void CMail::addBCCRecipient(const String& recipient) {
    m_bccRecipients.push_back(codePageText(recipient));
}

int CMail::send() {
    // Loaded anew for each send and held to the end of the method, since sendMail points into this
    // library. The result is -1 when it cannot be loaded, -2 when it lacks the entry point, and
    // otherwise the MAPI code, where 0 means success.
    crashhandler::CScopedLibrary library(LoadLibraryA(m_mapiLibrary.c_str()));
    if (!library.get())
        return -1;
    LPMAPISENDMAIL sendMail = library.entry<LPMAPISENDMAIL>("MAPISendMail");
    if (!sendMail)
        return -2;

    // Named locals rather than temporaries, because the message keeps pointers to their characters
    // until sendMail returns.
    std::string subject = codePageText(m_subject);
    std::string note = codePageText(m_note);

    std::vector<MapiRecipDesc> recipients;
    appendRecipients(recipients, m_toRecipients, MAPI_TO);
    appendRecipients(recipients, m_ccRecipients, MAPI_CC);
    appendRecipients(recipients, m_bccRecipients, MAPI_BCC);

    std::vector<MapiFileDesc> files;
    for (const std::string& path : m_attachments) {
        MapiFileDesc file = {};
        // Attached after the body, not at a place in it.
        file.nPosition = static_cast<ULONG>(-1);
        file.lpszPathName = mapiText(path);
        file.lpszFileName = mapiText(path);
        files.push_back(file);
    }

    MapiMessage message = {};
    message.lpszSubject = mapiText(subject);
    message.lpszNoteText = mapiText(note);
    message.nRecipCount = static_cast<ULONG>(recipients.size());
    message.lpRecips = recipients.empty() ? nullptr : recipients.data();
    message.nFileCount = static_cast<ULONG>(files.size());
    message.lpFiles = files.empty() ? nullptr : files.data();

    // No session: the mail program logs the user on itself if it must, and
    // shows its compose dialog with the message filled in.
    return static_cast<int>(sendMail(0, 0, &message, MAPI_LOGON_UI | MAPI_DIALOG, 0));
}

} // namespace win32
} // namespace kivo
