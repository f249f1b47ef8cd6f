// An e-mail handed to the user's mail program through Simple MAPI, which
// shows it in the program's compose dialog. Recipients and attachment paths
// are kept in the system code page from the moment they are added, as the
// ANSI form of Simple MAPI takes them. One mail is used by one thread at a time.
#pragma once

#include "kivo/CObject.h"
#include "kivo/IMail.h"
#include "kivo/String.h"

#include <string>
#include <vector>

namespace kivo {
namespace win32 {

class CMail : public CObject, public virtual IMail {
public:
    CMail();
    // The library that send loads (a file name for LoadLibraryA) and the
    // registry key, "\" separated below its base key name, whose default
    // value is the mailer's command; the plain constructor uses "MAPI32.DLL"
    // and the "mailto" open command under HKEY_CLASSES_ROOT.
    CMail(const char* mapiLibrary, const String& mailerCommandKey);

    void clear() override;
    bool IsMailerAvailable() override;
    void setSubject(const String& subject) override;
    void setNote(const String& note) override;
    void addAttachmentFileUri(const IURI* uri) override;
    void addAttachmentFile(const String& nativePath) override;
    void addTORecipient(const String& recipient) override;
    void addCCRecipient(const String& recipient) override;
    void addBCCRecipient(const String& recipient) override;
    int send() override;

private:
    String m_subject;
    String m_note;
    std::vector<std::string> m_attachments;
    std::vector<std::string> m_toRecipients;
    std::vector<std::string> m_ccRecipients;
    std::vector<std::string> m_bccRecipients;
    std::string m_mapiLibrary;
    String m_mailerCommandKey;
};

} // namespace win32
} // namespace kivo
