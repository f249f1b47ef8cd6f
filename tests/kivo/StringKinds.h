// Test support for running string operations over every encoding: one text
// made in each kind (and as slices cut from the middle of a longer text),
// and the needle forms of the operations (wide, Latin-1 and string).
#pragma once

#include "kivo/String.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace kivotest {

enum class Kind { Latin1, UTF8, UTF16, UTF32, CodePage, UTF8Slice, UTF16Slice };

const char* kindName(Kind kind);
inline std::ostream& operator<<(std::ostream& out, Kind kind) { return out << kindName(kind); }

// The text as a string of the kind; characters the kind cannot hold are
// changed or lost as the conversions do it (see holds).
kivo::String make(Kind kind, const std::u32string& text);
// Whether the kind holds every character of the text unchanged.
bool holds(Kind kind, const std::u32string& text);
// The code points of a string, read with nextChar.
std::u32string codePoints(const kivo::String& string);

std::wstring wide(const std::u32string& text);
// Whether every character is below U+0100, and then the text as Latin-1 bytes.
bool isLatin1(const std::u32string& text);
std::string latin1(const std::u32string& text);

// Calls check with the text as `const wchar_t*`, as `const char*` (Latin-1,
// where it fits) and as a UTF-8 string, naming the form in a trace.
template <class Check>
void forEachForm(const std::u32string& text, Check check) {
    std::wstring w = wide(text);
    {
        SCOPED_TRACE("const wchar_t* form");
        check(w.c_str());
    }
    if (isLatin1(text)) {
        std::string l = latin1(text);
        SCOPED_TRACE("const char* form");
        check(l.c_str());
    }
    kivo::String s = kivo::String::toUTF8(kivo::String::fromWChar(w.c_str(), static_cast<int>(w.size())));
    SCOPED_TRACE("string form");
    check(*s);
}

// A fixture over every kind; test files derive their own suite from it.
class StringKindTest : public ::testing::TestWithParam<Kind> {
protected:
    kivo::String make(const std::u32string& text) const { return kivotest::make(GetParam(), text); }
    bool holds(const std::u32string& text) const { return kivotest::holds(GetParam(), text); }
    // The position of character index in s: the answer a search gives for it.
    static kivo::StringPosition at(const kivo::String& s, int index) { return s->getPosition(index); }
};

::testing::internal::ParamGenerator<Kind> allKinds();
inline std::string kindParamName(const ::testing::TestParamInfo<Kind>& info) {
    return kindName(info.param);
}

// Instantiates a suite derived from StringKindTest over every kind.
#define KIVO_INSTANTIATE_FOR_ALL_KINDS(suite) \
    INSTANTIATE_TEST_SUITE_P(Kinds, suite, ::kivotest::allKinds(), ::kivotest::kindParamName)

} // namespace kivotest

namespace kivo {
inline std::ostream& operator<<(std::ostream& out, const StringPosition& p) {
    return out << "{" << p.charIndex << "," << p.byteOffset << "}";
}
} // namespace kivo
