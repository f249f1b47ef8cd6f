// The mail exports as a host sees them through kivo.dll. Every mail goes to
// the tests' own MAPI32.DLL, which records it; the mailer check reads the
// "mailto" command of this Wine prefix, put back as it was after the test.
#include "capi/HostTestSupport.h"
#include "kivo/win32/ScratchRegistryKey.h"
#include "mapi/RecordingMapi.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace kivo::test;

namespace {

using Texts = std::vector<std::string>;

// Every test gets a fresh RecordingMapi and one mail. The mail sits in a unique_ptr so that SetUp
// can create it after the DLL check and TearDown can drop it before KIVO_CleanupGlobalInstances
// runs. When an ASSERT in SetUp fails, googletest skips the test body but still runs TearDown,
// where resetting an empty pointer does nothing.
class MailExports : public ::testing::Test {
protected:
    void SetUp() override {
        // Any other MAPI32.DLL would hand the mail to a real program.
        ASSERT_TRUE(mapi.isLoaded()) << "MAPI32.DLL beside the test is not the recording one";
        mail.reset(new Handle(KIVO_CreateMail()));
        ASSERT_NE(nullptr, mail->get());
    }
    void TearDown() override {
        mail.reset();
        KIVO_CleanupGlobalInstances();
    }

    KIVO_HANDLE handle() const { return mail->get(); }

    RecordingMapi mapi;
    std::unique_ptr<Handle> mail;
};

// The kinds are added mixed, as a, b, c, d, but arrive grouped: class 1 (to), then 2 (cc), then 3
// (bcc). Within a class the order of adding holds, so d comes right after a although b and c were
// added between them.
TEST_F(MailExports, RecipientsReachMapiAllToThenCcThenBcc) {
    EXPECT_EQ(1, KIVO_IMAIL_addTORecipient(handle(), L"a"));
    EXPECT_EQ(1, KIVO_IMAIL_addBCCRecipient(handle(), L"b"));
    EXPECT_EQ(1, KIVO_IMAIL_addCCRecipient(handle(), L"c"));
    EXPECT_EQ(1, KIVO_IMAIL_addTORecipient(handle(), L"d"));
    ASSERT_EQ(1, KIVO_IMAIL_send(handle()));
    EXPECT_TRUE(hasNoLastError());
    EXPECT_EQ(Texts({"1 a", "1 d", "2 c", "3 b"}), mapi.recipients());
    for (ULONG i = 0; i < mapi.mail().recipientCount; ++i)
        EXPECT_EQ(nullptr, mapi.mail().recipients[i].address);
}

TEST_F(MailExports, SendHandsOverSubjectNoteAndAttachmentsWithTheComposeDialog) {
    EXPECT_EQ(1, KIVO_IMAIL_setSubject(handle(), L"Holiday pictures"));
    EXPECT_EQ(1, KIVO_IMAIL_setNote(handle(), L"Here they are."));
    EXPECT_EQ(1, KIVO_IMAIL_addAttachmentFile(handle(), L"C:\\pictures\\one.jpg"));
    // The URI has to arrive as a Windows path: slashes become backslashes and %20 becomes a space,
    // which gives C:\pictures\two b.jpg.
    EXPECT_EQ(1, KIVO_IMAIL_addAttachmentFileUri(handle(), L"file:///C:/pictures/two%20b.jpg"));
    // Not a file on disk: attached with an empty path.
    EXPECT_EQ(1, KIVO_IMAIL_addAttachmentFileUri(handle(), L"http://example.org/three.jpg"));
    EXPECT_EQ(1, KIVO_IMAIL_addTORecipient(handle(), L"ann@example.org"));
    ASSERT_EQ(1, KIVO_IMAIL_send(handle()));
    EXPECT_TRUE(hasNoLastError());

    const RecordedMail& sent = mapi.mail();
    EXPECT_EQ(0u, sent.session);
    EXPECT_EQ(0u, sent.window);
    EXPECT_EQ(9u, sent.flags);
    EXPECT_EQ(0u, sent.reserved);
    EXPECT_EQ("Holiday pictures", recordedText(sent.subject));
    EXPECT_EQ("Here they are.", recordedText(sent.noteText));
    // Attachments keep the order of adding, whichever of the two exports added them, and the http
    // one still takes up an entry instead of being dropped.
    EXPECT_EQ(Texts({"C:\\pictures\\one.jpg", "C:\\pictures\\two b.jpg", ""}), mapi.filePaths());
    for (ULONG i = 0; i < sent.fileCount; ++i) {
        EXPECT_EQ(0u, sent.files[i].flags);
        EXPECT_EQ(0xFFFFFFFFu, sent.files[i].position);
        // The file name repeats the whole path, not just its last part: C:\pictures\one.jpg rather
        // than one.jpg.
        EXPECT_EQ(recordedText(sent.files[i].pathName), recordedText(sent.files[i].fileName));
    }
}

TEST_F(MailExports, EmptyMailHasNullArraysAndEmptyTexts) {
    // A null text counts as an empty one.
    EXPECT_EQ(1, KIVO_IMAIL_setSubject(handle(), nullptr));
    EXPECT_EQ(1, KIVO_IMAIL_setNote(handle(), nullptr));
    ASSERT_EQ(1, KIVO_IMAIL_send(handle()));
    const RecordedMail& sent = mapi.mail();
    EXPECT_EQ("", recordedText(sent.subject));
    EXPECT_EQ("", recordedText(sent.noteText));
    EXPECT_EQ(0u, sent.recipientCount);
    // With nothing added, the array pointer itself must be null. A zero count alone would not
    // prove that, so both are checked.
    EXPECT_TRUE(sent.recipientsNull);
    EXPECT_EQ(0u, sent.fileCount);
    EXPECT_TRUE(sent.filesNull);
}

// Both rounds expect the same text: 300 characters are cut, while 255 is the greatest length that
// passes whole. The letters run from A to Z over and over and end with U at index 254 (254 % 26 =
// 20), so a cut that is one character off shows up.
TEST_F(MailExports, SubjectIsCutTo255Characters) {
    std::wstring subject300;
    for (int i = 0; i < 300; ++i)
        subject300 += static_cast<wchar_t>(L'A' + i % 26);
    // Narrowing each wchar_t to char loses nothing, because the text holds only the letters A to
    // Z.
    std::string first255(subject300.begin(), subject300.begin() + 255);
    for (const std::wstring& subject : {subject300, subject300.substr(0, 255)}) {
        SCOPED_TRACE(subject.size());
        EXPECT_EQ(1, KIVO_IMAIL_setSubject(handle(), subject.c_str()));
        ASSERT_EQ(1, KIVO_IMAIL_send(handle()));
        EXPECT_EQ(first255, recordedText(mapi.mail().subject));
    }
}

// One handle serves for both halves. After the clear, the second mail must hold only what was
// added since; a leftover recipient or file would appear beside "3 e" or C:\new.txt.
TEST_F(MailExports, ClearedMailIsEmptyAndCanBeFilledAgain) {
    KIVO_IMAIL_setSubject(handle(), L"old");
    KIVO_IMAIL_setNote(handle(), L"old note");
    KIVO_IMAIL_addTORecipient(handle(), L"a");
    KIVO_IMAIL_addCCRecipient(handle(), L"b");
    KIVO_IMAIL_addBCCRecipient(handle(), L"c");
    KIVO_IMAIL_addAttachmentFile(handle(), L"C:\\old.txt");
    EXPECT_EQ(1, KIVO_IMAIL_clear(handle()));
    ASSERT_EQ(1, KIVO_IMAIL_send(handle()));
    EXPECT_EQ("", recordedText(mapi.mail().subject));
    EXPECT_EQ("", recordedText(mapi.mail().noteText));
    EXPECT_TRUE(mapi.mail().recipientsNull);
    EXPECT_TRUE(mapi.mail().filesNull);

    KIVO_IMAIL_setSubject(handle(), L"new");
    KIVO_IMAIL_addBCCRecipient(handle(), L"e");
    KIVO_IMAIL_addAttachmentFile(handle(), L"C:\\new.txt");
    ASSERT_EQ(1, KIVO_IMAIL_send(handle()));
    EXPECT_EQ("new", recordedText(mapi.mail().subject));
    EXPECT_EQ(Texts({"3 e"}), mapi.recipients());
    EXPECT_EQ(Texts({"C:\\new.txt"}), mapi.filePaths());
}

TEST_F(MailExports, SendingTwiceHandsTheMailOverTwice) {
    KIVO_IMAIL_addTORecipient(handle(), L"a");
    ASSERT_EQ(1, KIVO_IMAIL_send(handle()));
    ASSERT_EQ(1, KIVO_IMAIL_send(handle()));
    // The count covers both sends, yet the recipients list a single "a": the recording shows one
    // mail at a time, and sending neither empties the mail nor doubles its entries.
    EXPECT_EQ(2, mapi.mail().calls);
    EXPECT_EQ(Texts({"1 a"}), mapi.recipients());
}

TEST_F(MailExports, OnlyAnAcceptedMailAnswers1AndNoCodeSetsALastError) {
    struct Case {
        ULONG code;
        KIVO_BOOL result;
    } const cases[] = {{0, 1}, {1, 0}, {2, 0}, {26, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // This sets the code that the recording DLL answers with and starts its count afresh, so
        // calls is 1 in each round although the same mail is sent four times.
        mapi.reset(c.code);
        EXPECT_EQ(c.result, KIVO_IMAIL_send(handle()));
        EXPECT_TRUE(hasNoLastError());
        EXPECT_EQ(1, mapi.mail().calls);
    }
}

TEST_F(MailExports, UnparsableAttachmentUriFailsWithALastErrorAndChangesNothing) {
    KIVO_IMAIL_addAttachmentFile(handle(), L"C:\\kept.txt");
    // The 8x stands where the port belongs and is not a number, so the URI cannot be parsed and no
    // attachment is added.
    EXPECT_EQ(0, KIVO_IMAIL_addAttachmentFileUri(handle(), L"file://host:8x/a.txt"));
    // The error is read before the next mail export is called, since a later successful call can
    // clear it.
    LastError error;
    EXPECT_EQ(L"Error parsing integer.", error.message.str());
    ASSERT_EQ(1, KIVO_IMAIL_send(handle()));
    EXPECT_EQ(Texts({"C:\\kept.txt"}), mapi.filePaths());
}

TEST_F(MailExports, InvalidHandlesFailQuietly) {
    Handle uri(KIVO_IURI_CreateUri2(L"file:///C:/a.txt"));
    Handle text(KIVO_IURI_toString(uri.get()));
    ASSERT_NE(nullptr, text.get());
    // The last two are live objects of other kinds, so a null check alone would not pass this
    // test. The variables uri and text own them and have to outlive the loop.
    struct Case {
        const char* name;
        KIVO_HANDLE handle;
    } const cases[] = {{"null", nullptr}, {"URI object", uri.get()}, {"string", text.get()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KIVO_HANDLE h = c.handle;
        EXPECT_EQ(0, KIVO_IMAIL_clear(h));
        EXPECT_EQ(0, KIVO_IMAIL_setSubject(h, L"s"));
        EXPECT_EQ(0, KIVO_IMAIL_setNote(h, L"n"));
        EXPECT_EQ(0, KIVO_IMAIL_addAttachmentFile(h, L"C:\\a.txt"));
        EXPECT_EQ(0, KIVO_IMAIL_addAttachmentFileUri(h, L"file:///C:/a.txt"));
        EXPECT_EQ(0, KIVO_IMAIL_addTORecipient(h, L"a"));
        EXPECT_EQ(0, KIVO_IMAIL_addCCRecipient(h, L"a"));
        EXPECT_EQ(0, KIVO_IMAIL_addBCCRecipient(h, L"a"));
        EXPECT_EQ(0, KIVO_IMAIL_send(h));
        EXPECT_TRUE(hasNoLastError());
    }
    EXPECT_EQ(0, mapi.mail().calls);
}

// The default value of HKEY_CLASSES_ROOT\mailto\shell\open\command (and the
// keys on the way), put back byte for byte when the test ends.
class SavedMailtoCommand {
public:
    // Must run before open(), which creates missing keys and would make them look as if they had
    // been there. The first query fetches only the type and size, the second the bytes. A value
    // without bytes still sets m_hadValue, which keeps it apart from a missing value.
    SavedMailtoCommand() {
        for (const wchar_t* path : kPaths)
            m_existed.push_back(exists(path));
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, kCommand, 0, KEY_READ, &key) == ERROR_SUCCESS) {
            DWORD size = 0;
            if (RegQueryValueExW(key, L"", nullptr, &m_type, nullptr, &size) == ERROR_SUCCESS) {
                m_bytes.resize(size);
                m_hadValue = RegQueryValueExW(key, L"", nullptr, &m_type, m_bytes.data(), &size) == ERROR_SUCCESS;
                m_bytes.resize(size);
            }
            RegCloseKey(key);
        }
    }
    // If the command key existed, only its default value is put back, or deleted if there was
    // none. Otherwise the topmost key that was missing is deleted with everything below it. With
    // m_existed {true, true, false, false}, that removes mailto\shell\open together with its
    // command key and leaves mailto\shell alone.
    ~SavedMailtoCommand() {
        if (m_existed.back()) {
            HKEY key = nullptr;
            if (RegOpenKeyExW(HKEY_CLASSES_ROOT, kCommand, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
                if (m_hadValue)
                    ScratchRegistryKey::setRaw(key, L"", m_type, m_bytes);
                else
                    RegDeleteValueW(key, L"");
                RegCloseKey(key);
            }
            return;
        }
        for (size_t i = 0; i < m_existed.size(); ++i) {
            if (!m_existed[i]) {
                RegDeleteTreeW(HKEY_CLASSES_ROOT, kPaths[i]);
                return;
            }
        }
    }
    // A copy would restore the registry a second time from its own destructor.
    SavedMailtoCommand(const SavedMailtoCommand&) = delete;
    SavedMailtoCommand& operator=(const SavedMailtoCommand&) = delete;

    // The command key, created when missing; the caller closes it.
    HKEY open() const {
        // The result code is dropped, so callers must test the handle for null. RegCreateKeyExW
        // also creates the missing parent keys, which is why the destructor has to look at the
        // whole path.
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_CLASSES_ROOT, kCommand, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        return key;
    }

private:
    static constexpr const wchar_t* kCommand = L"mailto\\shell\\open\\command";
    // Ordered from parent to child with kCommand last. The destructor relies on this when it takes
    // m_existed.back() for the command key and the first false flag for the topmost missing key.
    static constexpr const wchar_t* kPaths[] = {L"mailto", L"mailto\\shell", L"mailto\\shell\\open", kCommand};

    static bool exists(const wchar_t* path) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }

    std::vector<bool> m_existed;
    bool m_hadValue = false;
    DWORD m_type = REG_NONE;
    std::vector<uint8_t> m_bytes;
};

// Copies exactly the units given and adds no terminator. On Windows a wchar_t has two bytes, so a
// lone L'\0' gives two zero bytes and an empty string gives none, which keeps the "empty" and "no
// bytes" cases apart.
std::vector<uint8_t> unitsOf(const std::wstring& units) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(units.data());
    return std::vector<uint8_t>(bytes, bytes + units.size() * sizeof(wchar_t));
}

// One test for every case: tests run in parallel processes that share the prefix's registry.
TEST(MailerExport, IsAvailableForANonEmptyPlainStringMailtoCommand) {
    // Declared first, so that its destructor restores the registry last, after the key is closed,
    // and also when the ASSERT below leaves the test early.
    SavedMailtoCommand saved;
    HKEY key = saved.open();
    ASSERT_NE(nullptr, key);
    // The explicit lengths count the terminating null, which a plain literal would lose on its way
    // into a std::wstring. The double word's two units become the bytes 01 00 00 00, a valid
    // REG_DWORD of 1, so it is turned down for its type and not its size.
    struct Case {
        const char* name;
        DWORD type;
        std::wstring units;
        KIVO_BOOL available;
    } const cases[] = {
        {"missing", REG_NONE, L"", 0},
        {"empty", REG_SZ, std::wstring(1, L'\0'), 0},
        {"no bytes", REG_SZ, L"", 0},
        {"double word", REG_DWORD, std::wstring(L"\x0001\0", 2), 0},
        {"expandable", REG_EXPAND_SZ, std::wstring(L"%SystemRoot%\\mail.exe\0", 22), 0},
        {"Wine's browser", REG_SZ, std::wstring(L"\"C:\\windows\\system32\\winebrowser.exe\" \"%1\"\0", 43), 1},
        {"any text", REG_SZ, std::wstring(L"x\0", 2), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // REG_NONE serves here as the mark for "no value at all"; it is not written to the
        // registry.
        if (c.type == REG_NONE)
            RegDeleteValueW(key, L"");
        else
            ScratchRegistryKey::setRaw(key, L"", c.type, unitsOf(c.units));
        EXPECT_EQ(c.available, KIVO_IsMailerAvailable());
        EXPECT_TRUE(hasNoLastError());
    }
    RegCloseKey(key);
    // A plain TEST has no fixture whose TearDown would do this.
    KIVO_CleanupGlobalInstances();
}

} // namespace
