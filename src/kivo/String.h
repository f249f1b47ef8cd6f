// The value type of all text in the library: a handle holding one reference
// to an immutable IString object. Never null: where there is no text it
// refers to a null string, and String() refers to the shared empty string.
//
// `char` text given to a String constructor or fromCodePage is system
// code-page text; `const char*` arguments of IString operations are Latin-1.
// `wchar_t` text is UTF-16 everywhere.
#pragma once

#include "kivo/IString.h"
#include "kivo/P.h"
#include "kivo/StringPosition.h"
#include "kivo/TCharList.h"

#include <cstddef>
#include <type_traits>

namespace kivo {

class String {
public:
    // The shared empty string (not null).
    String();
    // The null string of the UTF-8 kind.
    String(std::nullptr_t);
    String(const String& other) : m_p(other.m_p) { m_p->addRef(); }
    // Take over or share the object; a null pointer gives the null string of the UTF-8 kind.
    String(P<IString>&& string);
    String(const P<IString>& string);
    String(IString* string);
    template <class U, class = typename std::enable_if<std::is_convertible<U*, IString*>::value>::type>
    String(P<U>&& string) : String(P<IString>(std::move(string))) {}
    template <class U, class = typename std::enable_if<std::is_convertible<U*, IString*>::value>::type>
    String(const P<U>& string) : String(static_cast<IString*>(string.get())) {}
    // Wraps terminated code-page text without copying it (a literal, or text
    // that outlives the string); null gives the null string of the UTF-8 kind.
    String(const char* text);
    // Wraps terminated UTF-16 text without copying it; null gives the null
    // string of the wchar_t kind.
    String(const wchar_t* text);
    ~String() { m_p->release(); }

    String& operator=(const String& other);
    String& operator=(const P<IString>& string);

    IString* operator->() const { return m_p; }
    IString& operator*() const { return *m_p; }
    IString* get() const { return m_p; }

    // --- new string objects

    // length units of a wide buffer that outlives the string; not terminated.
    static String borrow(const wchar_t* text, int length);
    // Terminated heap text allocated with new[]; the string frees it with delete[].
    static String adopt(char* text);
    static String adopt(wchar_t* text);
    // Copies. A length of -1 reads up to the first 0 unit; a null pointer
    // gives the null string of the kind.
    static String fromCodePage(const char* bytes, int byteLength = -1);
    static String fromLatin1(const char* bytes, int length = -1);
    static String fromUTF8(const unsigned char* bytes, int byteLength = -1);
    static String fromUTF8(const char* bytes, int byteLength = -1);
    // A last odd byte of UTF-16 is part of no unit and is left out.
    static String fromUTF16(const void* bytes, int byteLength = -1);
    static String fromUTF32(const unsigned int* units, int count = -1);
    static String fromWChar(const wchar_t* text, int length = -1);
    // As fromWChar, for a caller that already knows the text's character
    // count (surrogate pairs counted once), which is then not counted again.
    static String fromWCharOfCount(const wchar_t* text, int length, int charCount);
    // Wide copies that end at the first U+0000 of the text.
    static String wideFromUTF8(const unsigned char* bytes, int byteLength);
    static String wideFromUTF16(const void* bytes, int byteLength);

    // --- conversions: the same object when it is already terminated text in
    // the target encoding, else a terminated copy. toWChar(s)->getData() is
    // the wchar_t buffer for Windows, toCodePage the char buffer for the C runtime.

    static String toCodePage(const String& string);
    static String toLatin1(const String& string);
    static String toUTF8(const String& string);
    static String toWChar(const String& string);
    // As toUTF8, but UTF-8 text is returned unchanged even when not terminated.
    static String asUTF8(const String& string);
    static String toTerminated(const String& string);

    // --- operators, each one IString operation

    String operator+(const String& other) const;
    String operator+(const char* latin1) const;
    String operator+(const wchar_t* text) const;
    String& operator+=(const String& other);
    String& operator+=(const char* latin1);
    String& operator+=(const wchar_t* text);
    bool operator!=(const String& other) const;

    // Every occurrence replaced.
    String replace(const String& search, const String& replacement) const;
    String replace(const char* search, const char* replacement) const;
    String replace(const wchar_t* search, const wchar_t* replacement) const;
    String replaceRange(StringPosition at, int count, const String& text) const;
    String replaceRange(StringPosition at, int count, const wchar_t* text) const;
    // A slice; end {-1,-1} or -1 means the end.
    String subString(StringPosition begin, StringPosition end) const;
    String subString(int begin, int end) const;
    // The characters given cut off both ends.
    String trim(uint32_t codePoint) const;
    String trimList(TCharList<wchar_t>& characters) const;
    // A copy through the lower-case table.
    String toLowerCase() const;

private:
    IString* m_p;
};

String operator+(const char* latin1, const String& string);
String operator+(const wchar_t* text, const String& string);

} // namespace kivo
