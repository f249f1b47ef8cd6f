// One text argument of CString's public overloads (a string, a Latin-1 or
// UTF-16 text, a character list or a single code point) as the reader its
// workers take, so that each overload is one call. Made as a temporary, it
// lives to the end of the call it is passed to.
#pragma once

#include "kivo/CCharReader.h"
#include "kivo/String.h"
#include "kivo/TCharList.h"

#include <cstdint>

namespace kivo {

class IString;

class StringArgument {
public:
    explicit StringArgument(const IString& text) : m_reader(text) {}
    explicit StringArgument(const String& text) : m_reader(*text) {}
    explicit StringArgument(const char* text) : m_reader(text) {}
    explicit StringArgument(const wchar_t* text) : m_reader(text) {}
    template <class T>
    explicit StringArgument(TCharList<T>& list) : m_reader(list) {}
    explicit StringArgument(uint32_t codePoint)
        : m_codePoint(codePoint), m_list{&m_codePoint, 1}, m_reader(m_list) {}
    StringArgument(const StringArgument&) = delete;
    StringArgument& operator=(const StringArgument&) = delete;

    operator CCharReader&() { return m_reader; }

private:
    uint32_t m_codePoint = 0;
    TCharList<unsigned int> m_list{nullptr, 0};
    CCharReader m_reader;
};

} // namespace kivo
