// An e-mail that is collected here and handed, whole, to the user's mail
// program, which shows it in its compose dialog for the user to send.
#pragma once

#include "kivo/IBase.h"
#include "kivo/String.h"

namespace kivo {

class IURI;

class IMail : public virtual IBase {
public:
    // Empty subject and note, no recipients, no attachments.
    virtual void clear() = 0;
    // Whether a program is registered to open "mailto" links; never throws.
    virtual bool IsMailerAvailable() = 0;
    // Only the first 255 characters are kept.
    virtual void setSubject(const String& subject) = 0;
    virtual void setNote(const String& note) = 0;
    // The native path of a "file" URI or a URI without scheme; a URI of any
    // other scheme attaches an empty path.
    virtual void addAttachmentFileUri(const IURI* uri) = 0;
    virtual void addAttachmentFile(const String& nativePath) = 0;
    // Recipients are names or addresses, passed on unchecked.
    virtual void addTORecipient(const String& recipient) = 0;
    virtual void addCCRecipient(const String& recipient) = 0;
    virtual void addBCCRecipient(const String& recipient) = 0;
    // Hands the mail over and returns when the mail program does: its Simple
    // MAPI code (0 accepted), -1 without a Simple MAPI library, -2 when the
    // library has no MAPISendMail. The mail keeps its contents.
    virtual int send() = 0;
};

} // namespace kivo
