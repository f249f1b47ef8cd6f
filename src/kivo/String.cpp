/*
 * Keeps handles that always point at a counted IString, so the methods here use their pointer
 * without testing it. Raw text enters through the create function of a string class, which is told
 * to borrow, adopt or copy it; the copying functions answer a null pointer with a null string
 * object instead. Conversions reuse an object that already fits and build another otherwise. The
 * operators pass the work to the held object and wrap what it returns, so a handle changes only by
 * pointing at another object.
 */
#include "kivo/String.h"

#include "kivo/CCPString.h"
#include "kivo/CGlobalObjFactory.h"
#include "kivo/CLatin1String.h"
#include "kivo/CUTF16String.h"
#include "kivo/CUTF32String.h"
#include "kivo/CUTF8String.h"
#include "kivo/CWCharString.h"
#include "kivo/TNullString.h"
#include "kivo/TStringList.h"

namespace kivo {

namespace {

using CPNull = TNullString<unsigned char, CCPString>;
using Latin1Null = TNullString<char, CLatin1String>;
using UTF8Null = TNullString<unsigned char, CUTF8String>;
using UTF16Null = TNullString<unsigned char, CUTF16String>;
using UTF32Null = TNullString<unsigned int, CUTF32String>;
using WCharNull = TNullString<wchar_t, CWCharString>;

const unsigned char kEmptyText[4] = {0, 0, 0, 0};
// Only the address is used, as the key of the shared empty string in the factory.
char g_emptyKey;

// Borrowing suits this text because the array has static storage and outlasts every handle.
P<IString> createEmptyString() {
    return CUTF8String::create(kEmptyText, -1, -1, CString::kBorrow);
}

P<IString> emptyString() {
    P<CGlobalObjFactory> factory(&CGlobalObjFactory::getFactory());
    return factory->getInstance<IString>(&g_emptyKey, &createEmptyString);
}

// The handle owns one reference to what it holds; the null string is looked
// up only when it is needed (a registry lookup takes a lock).
template <class Null>
IString* hold(IString* string) {
    // detach passes the looked-up reference on to the handle; without it the temporary would
    // release it on return. Null only picks the kind of null string and has no effect on a real
    // one.
    if (!string)
        return Null::getInstance().detach();
    string->addRef();
    return string;
}

// Moving hands the reference over without counting: an object fresh from create with count 1 still
// has count 1 inside the String.
String wrap(P<IString>&& string) {
    return String(std::move(string));
}

} // namespace

String::String() : m_p(emptyString().detach()) {}

String::String(std::nullptr_t) : m_p(hold<UTF8Null>(nullptr)) {}

// No addRef here, unlike the two constructors below, because the caller's P is emptied and its
// reference becomes this handle's.
String::String(P<IString>&& string) {
    IString* taken = string.detach();
    if (!taken)
        taken = UTF8Null::getInstance().detach();
    m_p = taken;
}

String::String(const P<IString>& string) : m_p(hold<UTF8Null>(string.get())) {}

String::String(IString* string) : m_p(hold<UTF8Null>(string)) {}

String::String(const char* text) {
    if (!text) {
        m_p = hold<UTF8Null>(nullptr);
        return;
    }
    // Both -1 values leave the byte length and the character count to be found from the
    // terminator.
    m_p = CCPString::create(reinterpret_cast<const unsigned char*>(text), -1, -1,
                            CString::kBorrow).detach();
}

String::String(const wchar_t* text) {
    if (!text) {
        m_p = hold<WCharNull>(nullptr);
        return;
    }
    m_p = CWCharString::create(text, -1, -1, CString::kBorrow).detach();
}

// The new object is counted before the old one is released. In s = s with count 1 the count goes
// to 2 and back to 1; the other order would destroy the object first.
String& String::operator=(const String& other) {
    other.m_p->addRef();
    IString* old = m_p;
    m_p = other.m_p;
    old->release();
    return *this;
}

String& String::operator=(const P<IString>& string) {
    // hold has already taken the new reference before the old one goes, so assigning the object
    // the handle already holds is harmless.
    IString* fresh = hold<UTF8Null>(string.get());
    IString* old = m_p;
    m_p = fresh;
    old->release();
    return *this;
}

// --- new string objects

String String::borrow(const wchar_t* text, int length) {
    // Counted rather than taken as the unit count: a surrogate pair is one character.
    return wrap(CWCharString::create(text, 2 * length, -1, CString::kBorrow));
}

String String::adopt(char* text) {
    return wrap(CCPString::create(reinterpret_cast<unsigned char*>(text), -1, -1, CString::kAdopt));
}

String String::adopt(wchar_t* text) {
    return wrap(CWCharString::create(text, -1, -1, CString::kAdopt));
}

String String::fromCodePage(const char* bytes, int byteLength) {
    if (!bytes)
        return String(CPNull::getInstance());
    return wrap(CCPString::create(reinterpret_cast<const unsigned char*>(bytes), byteLength, -1,
                                  CString::kCopy));
}

String String::fromLatin1(const char* bytes, int length) {
    if (!bytes)
        return String(Latin1Null::getInstance());
    // No separate character count is passed, since in Latin-1 one byte is one character.
    return wrap(CLatin1String::create(bytes, length, CString::kCopy));
}

String String::fromUTF8(const unsigned char* bytes, int byteLength) {
    if (!bytes)
        return String(UTF8Null::getInstance());
    return wrap(CUTF8String::create(bytes, byteLength, -1, CString::kCopy));
}

String String::fromUTF8(const char* bytes, int byteLength) {
    return fromUTF8(reinterpret_cast<const unsigned char*>(bytes), byteLength);
}

// A byteLength of 5 is cut to 4 and 1 to 0. The -1 that asks for reading up to the terminator must
// skip the masking, which would turn it into -2.
String String::fromUTF16(const void* bytes, int byteLength) {
    if (!bytes)
        return String(UTF16Null::getInstance());
    // A last odd byte is part of no unit. Kept, it would put the terminator
    // at an odd offset, and a reader of the units would run past it.
    if (byteLength > 0)
        byteLength &= ~1;
    return wrap(CUTF16String::create(static_cast<const unsigned char*>(bytes), byteLength, -1,
                                     CString::kCopy));
}

String String::fromUTF32(const unsigned int* units, int count) {
    if (!units)
        return String(UTF32Null::getInstance());
    return wrap(CUTF32String::create(units, count, CString::kCopy));
}

String String::fromWChar(const wchar_t* text, int length) {
    if (!text)
        return String(WCharNull::getInstance());
    // create takes bytes, so 3 units are passed as 6; -1 is kept apart because doubling it would
    // give -2 and lose its meaning.
    return wrap(CWCharString::create(text, length == -1 ? -1 : 2 * length, -1, CString::kCopy));
}

// Here length must be the real unit count, as -1 gets no special treatment. charCount is passed on
// as given: one surrogate pair alone is length 2, charCount 1.
String String::fromWCharOfCount(const wchar_t* text, int length, int charCount) {
    if (!text)
        return String(WCharNull::getInstance());
    return wrap(CWCharString::create(text, 2 * length, charCount, CString::kCopy));
}

String String::wideFromUTF8(const unsigned char* bytes, int byteLength) {
    if (!bytes)
        return String(UTF8Null::getInstance());
    String wide = toWChar(fromUTF8(bytes, byteLength));
    // The second copy is what cuts the text: with -1 it stops at the first zero unit, so "a",
    // U+0000, "b" ends up as "a". It relies on toWChar returning terminated text, and on wide
    // keeping the buffer alive meanwhile.
    return fromWChar(static_cast<const wchar_t*>(wide->getData()), -1);
}

String String::wideFromUTF16(const void* bytes, int byteLength) {
    if (!bytes)
        return String(UTF16Null::getInstance());
    String wide = toWChar(fromUTF16(bytes, byteLength));
    return fromWChar(static_cast<const wchar_t*>(wide->getData()), -1);
}

// --- conversions

namespace {

// The encoding is tested before null, so a null string that reports the target encoding is not
// exchanged for nullString. Text in the right encoding but without a terminator, such as a slice,
// goes through toTerminated; only text in another encoding is converted by Kind::create.
template <class Kind>
String convert(const String& string, uint32_t target, const P<IString>& nullString) {
    if (string->hasEncoding(target)) {
        if (string->isTerminated())
            return string;
        return String(string->toTerminated());
    }
    if (string->isNull())
        return String(nullString);
    return String(P<IString>(Kind::create(*string)));
}

} // namespace

String String::toCodePage(const String& string) {
    return convert<CCPString>(string, ICharEncoding::kCodePageId, CPNull::getInstance());
}

String String::toLatin1(const String& string) {
    return convert<CLatin1String>(string, ICharEncoding::kLatin1Id, Latin1Null::getInstance());
}

String String::toUTF8(const String& string) {
    return convert<CUTF8String>(string, ICharEncoding::kUTF8Id, UTF8Null::getInstance());
}

// The test is for the UTF-16 encoding, not for the class, so terminated UTF-16 text comes back as
// the same object even if it is no CWCharString.
String String::toWChar(const String& string) {
    return convert<CWCharString>(string, ICharEncoding::kUTF16Id, WCharNull::getInstance());
}

// Skips the terminated copy, so callers must go by the byte length and not look for a closing
// zero.
String String::asUTF8(const String& string) {
    if (string->hasEncoding(ICharEncoding::kUTF8Id))
        return string;
    return toUTF8(string);
}

String String::toTerminated(const String& string) {
    return String(string->toTerminated());
}

// --- operators

String String::operator+(const String& other) const {
    return wrap(m_p->append(*other));
}

// The bytes reach append as Latin-1. Wrapping them in a String first would read them as code-page
// text, which can differ above 0x7F.
String String::operator+(const char* latin1) const {
    return wrap(m_p->append(latin1));
}

String String::operator+(const wchar_t* text) const {
    return wrap(m_p->append(text));
}

// append returns its result as a separate string, and only this handle moves to it; other handles
// on the old object keep their text. The result is complete before the assignment, so s += s
// works.
String& String::operator+=(const String& other) {
    return *this = wrap(m_p->append(*other));
}

String& String::operator+=(const char* latin1) {
    return *this = wrap(m_p->append(latin1));
}

String& String::operator+=(const wchar_t* text) {
    return *this = wrap(m_p->append(text));
}

bool String::operator!=(const String& other) const {
    return !m_p->equals(*other, 0, -1);
}

String String::replace(const String& search, const String& replacement) const {
    return wrap(m_p->replace(*search, *replacement));
}

String String::replace(const char* search, const char* replacement) const {
    return wrap(m_p->replace(search, replacement));
}

String String::replace(const wchar_t* search, const wchar_t* replacement) const {
    return wrap(m_p->replace(search, replacement));
}

String String::replaceRange(StringPosition at, int count, const String& text) const {
    return wrap(m_p->replaceRange(at, count, *text));
}

String String::replaceRange(StringPosition at, int count, const wchar_t* text) const {
    return wrap(m_p->replaceRange(at, count, text));
}

String String::subString(StringPosition begin, StringPosition end) const {
    return wrap(m_p->subString(begin, end));
}

String String::subString(int begin, int end) const {
    return wrap(m_p->subString(begin, end));
}

String String::trim(uint32_t codePoint) const {
    return wrap(m_p->trim(codePoint));
}

String String::trimList(TCharList<wchar_t>& characters) const {
    return wrap(m_p->trim(characters));
}

String String::toLowerCase() const {
    return wrap(m_p->toLowerCase());
}

namespace detail {
// Asks the object, because a handle's pointer is never null and cannot tell a null string from an
// empty one.
bool isNullEntry(const String& text) {
    return text->isNull();
}
} // namespace detail

// The left operand is a bare pointer, so the right one does the joining through prepend; the
// Latin-1 reading matches that of the member operator.
String operator+(const char* latin1, const String& string) {
    return String(string->prepend(latin1));
}

String operator+(const wchar_t* text, const String& string) {
    return String(string->prepend(text));
}

} // namespace kivo
