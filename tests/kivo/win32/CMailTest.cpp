/*
 * Checks CMail, which collects a mail and hands it to Simple MAPI, against a recording MAPI32.DLL
 * that takes the place of the system's. The sending tests fill a CMail, call send and read back
 * through the fixture's mapi what arrived. A recipient is recorded as its class number and name,
 * so "1 a" is a TO, "2 a" a CC and "3 a" a BCC recipient. The mailer check works on registry
 * commands instead, which its test writes below a scratch key.
 */
#include "kivo/win32/CMail.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/CURI.h"
#include "kivo/IMailFactory.h"

#include "kivo/win32/ScratchRegistryKey.h"
#include "mapi/RecordingMapi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kivo;
using kivo::test::RecordingMapi;
using kivo::test::ScratchRegistryKey;
using kivo::test::recordedText;
using kivo::win32::CMail;

namespace {

using Texts = std::vector<std::string>;

String text(const char* ascii) {
    return String::fromLatin1(ascii);
}

class CMailTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so nothing is sent through the
    // wrong library.
    void SetUp() override {
        // Any other MAPI32.DLL would hand the mail to a real program.
        ASSERT_TRUE(mapi.isLoaded()) << "MAPI32.DLL beside the test is not the recording one";
    }
    void TearDown() override { CGlobalObjFactory::getFactory().cleanup(); }

    RecordingMapi mapi;
};

enum Kind { TO, CC, BCC, FILE_PATH };

struct Added {
    Kind kind;
    const char* text;
};

// Makes the calls in the order of the list, so a case can mix the kinds and show which order
// survives.
void add(IMail& mail, const std::vector<Added>& added) {
    for (const Added& a : added) {
        switch (a.kind) {
        case TO: mail.addTORecipient(text(a.text)); break;
        case CC: mail.addCCRecipient(text(a.text)); break;
        case BCC: mail.addBCCRecipient(text(a.text)); break;
        case FILE_PATH: mail.addAttachmentFile(text(a.text)); break;
        }
    }
}

TEST_F(CMailTest, RecipientsReachMapiAllToThenCcThenBccEachInTheOrderAdded) {
    // In the first case a, b, c, d are added as TO, BCC, CC, TO. Grouped by class they arrive as
    // a, d, then c, then b. Equal names are kept twice, and an empty name still counts as a
    // recipient.
    struct Case {
        std::vector<Added> added;
        Texts recipients;
    } const cases[] = {
        {{{TO, "a"}, {BCC, "b"}, {CC, "c"}, {TO, "d"}}, {"1 a", "1 d", "2 c", "3 b"}},
        {{{BCC, "x"}, {BCC, "y"}, {CC, "z"}}, {"2 z", "3 x", "3 y"}},
        {{{CC, "same"}, {CC, "same"}}, {"2 same", "2 same"}},
        {{{TO, ""}}, {"1 "}},
    };
    for (const Case& c : cases) {
        // The trace takes the first expected recipient, so a case must expect at least one.
        SCOPED_TRACE(c.recipients.front());
        CMail mail;
        add(mail, c.added);
        ASSERT_EQ(0, mail.send());
        EXPECT_EQ(c.recipients, mapi.recipients());
        EXPECT_EQ(c.recipients.size(), mapi.mail().recipientCount);
        for (ULONG i = 0; i < mapi.mail().recipientCount; ++i) {
            const RecordedRecipient& r = mapi.mail().recipients[i];
            // Recipients travel by name alone, with neither address nor entry ID, which leaves it
            // to the MAPI side to resolve them.
            EXPECT_EQ(nullptr, r.address);
            EXPECT_EQ(0u, r.reserved);
            EXPECT_EQ(0u, r.entryIdSize);
            EXPECT_TRUE(r.entryIdNull);
        }
    }
}

TEST_F(CMailTest, SendHandsTheWholeMessageToMapiWithItsComposeDialog) {
    CMail mail;
    mail.setSubject(text("Report"));
    mail.setNote(text("Line one\r\nLine two"));
    // The attachments are added around the recipient and out of alphabetical order, so the check
    // below sees that they keep the order of the calls.
    add(mail, {{FILE_PATH, "C:\\data\\b.txt"}, {TO, "ann@example.org"}, {FILE_PATH, "C:\\missing\\a.txt"}});
    ASSERT_EQ(0, mail.send());

    const RecordedMail& sent = mapi.mail();
    EXPECT_EQ(1, sent.calls);
    EXPECT_EQ(0u, sent.session);
    EXPECT_EQ(0u, sent.window);
    // 9 is MAPI_LOGON_UI (1) plus MAPI_DIALOG (8): the user may be asked to log on and sees the
    // mail before it goes out.
    EXPECT_EQ(9u, sent.flags);
    EXPECT_EQ(0u, sent.reserved);
    ASSERT_FALSE(sent.messageNull);
    EXPECT_EQ("Report", recordedText(sent.subject));
    EXPECT_EQ("Line one\r\nLine two", recordedText(sent.noteText));
    EXPECT_EQ(0u, sent.messageReserved);
    EXPECT_EQ(nullptr, sent.messageType);
    EXPECT_EQ(nullptr, sent.dateReceived);
    EXPECT_EQ(nullptr, sent.conversationId);
    EXPECT_EQ(0u, sent.messageFlags);
    EXPECT_TRUE(sent.originatorNull);
    EXPECT_EQ(Texts({"1 ann@example.org"}), mapi.recipients());

    // Files that do not exist are attached by path all the same.
    EXPECT_EQ(Texts({"C:\\data\\b.txt", "C:\\missing\\a.txt"}), mapi.filePaths());
    ASSERT_EQ(2u, sent.fileCount);
    for (ULONG i = 0; i < sent.fileCount; ++i) {
        const RecordedFile& file = sent.files[i];
        EXPECT_EQ(0u, file.reserved);
        EXPECT_EQ(0u, file.flags);
        // This is -1 as an unsigned value, by which MAPI understands that the attachment has no
        // position in the note text.
        EXPECT_EQ(0xFFFFFFFFu, file.position);
        EXPECT_EQ(recordedText(file.pathName), recordedText(file.fileName));
        EXPECT_TRUE(file.fileTypeNull);
    }
}

TEST_F(CMailTest, EmptyMailIsHandedOverWithNullArraysAndEmptyTexts) {
    CMail mail;
    ASSERT_EQ(0, mail.send());
    const RecordedMail& sent = mapi.mail();
    EXPECT_EQ(1, sent.calls);
    EXPECT_EQ("", recordedText(sent.subject));
    EXPECT_EQ("", recordedText(sent.noteText));
    EXPECT_EQ(0u, sent.recipientCount);
    // A count of 0 comes with a null pointer, not with the address of an empty array.
    EXPECT_TRUE(sent.recipientsNull);
    EXPECT_EQ(0u, sent.fileCount);
    EXPECT_TRUE(sent.filesNull);
}

TEST_F(CMailTest, SubjectKeepsAtMostItsFirst255Characters) {
    // The letters repeat every 26 characters, so a cut at the wrong end or one character off gives
    // a different text: character 255 is 'u', the next one 'v'.
    std::string long300;
    for (int i = 0; i < 300; ++i)
        long300 += static_cast<char>('a' + i % 26);
    // The lengths lie around the limit: 300 and 256 are cut to 255, while 255 passes whole. A
    // String made from a null pointer is sent as an empty subject.
    struct Case {
        String subject;
        std::string sent;
    } const cases[] = {
        {text(long300.c_str()), long300.substr(0, 255)},
        {text(long300.substr(0, 256).c_str()), long300.substr(0, 255)},
        {text(long300.substr(0, 255).c_str()), long300.substr(0, 255)},
        {text("short"), "short"},
        {String(), ""},
        {String(nullptr), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent.size());
        CMail mail;
        mail.setSubject(c.subject);
        ASSERT_EQ(0, mail.send());
        EXPECT_EQ(c.sent, recordedText(mapi.mail().subject));
    }
}

TEST_F(CMailTest, AttachmentByUriIsItsNativePathAndEmptyForOtherSchemes) {
    CMail mail;
    mail.addAttachmentFileUri(CURI::create(String(L"file:///C:/data/a%20b.txt")).get());
    // A URI with no native path keeps its place as an empty entry, so three calls give three
    // files. The file URIs around it have %20 decoded and their slashes turned.
    mail.addAttachmentFileUri(CURI::create(String(L"http://example.org/a.txt")).get());
    mail.addAttachmentFileUri(CURI::create(String(L"file:///C:/data/c.txt")).get());
    ASSERT_EQ(0, mail.send());
    EXPECT_EQ(Texts({"C:\\data\\a b.txt", "", "C:\\data\\c.txt"}), mapi.filePaths());
    EXPECT_EQ(3u, mapi.mail().fileCount);
}

TEST_F(CMailTest, ClearEmptiesTheMailWhichCanBeFilledAgain) {
    CMail mail;
    mail.setSubject(text("old subject"));
    mail.setNote(text("old note"));
    add(mail, {{TO, "a"}, {CC, "b"}, {BCC, "c"}, {FILE_PATH, "C:\\old.txt"}});
    mail.clear();
    ASSERT_EQ(0, mail.send());
    EXPECT_EQ("", recordedText(mapi.mail().subject));
    EXPECT_EQ("", recordedText(mapi.mail().noteText));
    EXPECT_TRUE(mapi.mail().recipientsNull);
    EXPECT_TRUE(mapi.mail().filesNull);

    mail.setSubject(text("new subject"));
    add(mail, {{CC, "e"}, {FILE_PATH, "C:\\new.txt"}});
    ASSERT_EQ(0, mail.send());
    EXPECT_EQ("new subject", recordedText(mapi.mail().subject));
    // The note is not set again after clear, so this would show an old note coming back.
    EXPECT_EQ("", recordedText(mapi.mail().noteText));
    EXPECT_EQ(Texts({"2 e"}), mapi.recipients());
    EXPECT_EQ(Texts({"C:\\new.txt"}), mapi.filePaths());
}

TEST_F(CMailTest, SendingTwiceHandsTheSameMessageOverTwice) {
    CMail mail;
    mail.setSubject(text("again"));
    add(mail, {{TO, "a"}, {FILE_PATH, "C:\\a.txt"}});
    ASSERT_EQ(0, mail.send());
    // send leaves the contents in place, so the same object can be sent again. The recorder is not
    // reset in between and counts both calls.
    ASSERT_EQ(0, mail.send());
    EXPECT_EQ(2, mapi.mail().calls);
    EXPECT_EQ("again", recordedText(mapi.mail().subject));
    EXPECT_EQ(Texts({"1 a"}), mapi.recipients());
    EXPECT_EQ(Texts({"C:\\a.txt"}), mapi.filePaths());
}

TEST_F(CMailTest, SendReturnsTheCodeMapiAnswers) {
    // 1 the user cancelled, 2 failure, 26 unknown recipient.
    for (ULONG code : {0u, 1u, 2u, 26u}) {
        // Sets the answer for the next send and starts a new record, which is why one call is
        // expected for each code.
        mapi.reset(code);
        CMail mail;
        EXPECT_EQ(static_cast<int>(code), mail.send());
        EXPECT_EQ(1, mapi.mail().calls);
    }
}

TEST_F(CMailTest, SendWithoutSimpleMapiAnswersNegativeCodesWithoutCallingAnything) {
    // -1 means that the library could not be loaded, -2 that it was loaded but lacks the function.
    struct Case {
        const char* library;
        int result;
    } const cases[] = {
        {"kivo-no-such-mapi.dll", -1},
        // A library without MAPISendMail.
        {"kernel32.dll", -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        CMail mail(c.library, String(L"HKEY_CURRENT_USER\\Software\\kivo-tests\\none\\"));
        mail.addTORecipient(text("a"));
        EXPECT_EQ(c.result, mail.send());
        // The recording library is loaded the whole time, so a count of 0 shows that send does not
        // fall back on it.
        EXPECT_EQ(0, mapi.mail().calls);
    }
    // kernel32 stays loaded after its FreeLibrary.
    EXPECT_NE(nullptr, GetModuleHandleA("kernel32.dll"));
}

// Gives the raw bytes of the units, two for each on Windows, and adds no terminator: L"x" becomes
// exactly 2 bytes.
std::vector<uint8_t> unitsOf(const std::wstring& units) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(units.data());
    return std::vector<uint8_t>(bytes, bytes + units.size() * sizeof(wchar_t));
}

TEST_F(CMailTest, MailerIsAvailableForANonEmptyPlainStringCommandOnly) {
    ScratchRegistryKey scratch;
    std::wstring base = L"HKEY_CURRENT_USER\\" + scratch.path() + L"\\";
    // REG_NONE marks a case without a default value. The explicit lengths keep the terminating
    // zero, which a plain literal would lose: L"mail.exe\0" has 9 units, 8 letters and the zero.
    // The two units of the REG_DWORD case make the 4 bytes of the number 1. Of the strings, one
    // without any bytes or with only a terminator does not count as a command, but a single
    // unterminated unit does.
    struct Case {
        const wchar_t* key;
        DWORD type;
        std::wstring units;
        bool available;
    } const cases[] = {
        {L"missing\\command\\", REG_NONE, L"", false},
        {L"no default\\command\\", REG_NONE, L"", false},
        {L"empty\\command\\", REG_SZ, std::wstring(1, L'\0'), false},
        {L"no bytes\\command\\", REG_SZ, L"", false},
        {L"expandable\\command\\", REG_EXPAND_SZ, std::wstring(L"%ProgramFiles%\\mail.exe\0", 24), false},
        {L"dword\\command\\", REG_DWORD, std::wstring(L"\x0001\0", 2), false},
        {L"binary\\command\\", REG_BINARY, std::wstring(L"mail.exe\0", 9), false},
        {L"plain\\command\\", REG_SZ, std::wstring(L"\"C:\\mail.exe\" %1\0", 17), true},
        {L"unterminated\\command\\", REG_SZ, L"x", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        std::wstring name(c.key);
        // This case gets no key at all, unlike "no default", whose key exists with only the other
        // value in it.
        if (name != L"missing\\command\\") {
            // The names end in a backslash for CMail, which is cut off to create the key:
            // "plain\command\" becomes "commands\plain\command".
            HKEY key = scratch.createSubKey(L"commands\\" + name.substr(0, name.size() - 1));
            if (c.type != REG_NONE)
                ScratchRegistryKey::setRaw(key, L"", c.type, unitsOf(c.units));
            // A value beside the default one never counts.
            ScratchRegistryKey::setString(key, L"other", L"mail.exe");
        }
        CMail mail("MAPI32.DLL", String::fromWChar((base + L"commands\\" + name).c_str()));
        EXPECT_EQ(c.available, mail.IsMailerAvailable());
    }
}

TEST_F(CMailTest, MailerCheckNeverThrows) {
    // An unknown base key makes the registry store raise; the check answers false.
    CMail mail("MAPI32.DLL", String(L"HKEY_NOWHERE\\mailto\\shell\\open\\command\\"));
    EXPECT_FALSE(mail.IsMailerAvailable());
}

TEST_F(CMailTest, FactoryMakesNewEmptyMails) {
    P<IMail> first = getGlobalInstance<IMailFactory>()->CreateMail();
    P<IMail> second = getGlobalInstance<IMailFactory>()->CreateMail();
    ASSERT_NE(nullptr, first.get());
    EXPECT_NE(first.get(), second.get());
    EXPECT_NE(nullptr, dynamic_cast<CMail*>(first.get()));
    // The recipient goes into the first mail and the second one is sent, so any contents shared
    // between the two would show up.
    first->addTORecipient(text("a"));
    ASSERT_EQ(0, second->send());
    EXPECT_TRUE(mapi.mail().recipientsNull);
}

} // namespace
