#include "kivo/XmlNesting.h"

#include <cstring>

namespace kivo {

namespace {

// The reading position in the text and its line.
class Cursor {
public:
    explicit Cursor(const char* text) : m_p(text), m_line(1) {}

    char at(int offset = 0) const { return m_p[offset]; }
    bool atEnd() const { return *m_p == '\0'; }
    bool startsWith(const char* text) const { return std::strncmp(m_p, text, std::strlen(text)) == 0; }
    int32_t line() const { return m_line; }

    // One character on; "\r\n" is one line break, as are "\r" and "\n" alone.
    void advance() {
        if (*m_p == '\r') {
            ++m_line;
            if (*++m_p == '\n')
                ++m_p;
        } else if (*m_p == '\n') {
            ++m_line;
            ++m_p;
        } else if (*m_p) {
            ++m_p;
        }
    }
    void skip(int count) {
        for (int i = 0; i < count; ++i)
            advance();
    }
    // Past the next occurrence of end, or to the end of the text.
    void skipPast(const char* end) {
        while (!atEnd() && !startsWith(end))
            advance();
        skip(static_cast<int>(std::strlen(end)));
    }

private:
    const char* m_p;
    int32_t m_line;
};

// TinyXML takes an element for a "<" followed by a letter, "_" or any byte
// beyond ASCII.
bool startsElementName(char c) {
    unsigned char byte = static_cast<unsigned char>(c);
    return byte >= 127 || byte == '_' || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

bool isWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Reads a start tag from its name to its closing ">"; whether it ends in "/>".
bool readStartTagIsEmpty(Cursor& cursor) {
    char last = '\0';
    while (!cursor.atEnd() && cursor.at() != '>') {
        char c = cursor.at();
        if (c == '"' || c == '\'') {
            cursor.advance();
            while (!cursor.atEnd() && cursor.at() != c)
                cursor.advance();
        } else if (!isWhiteSpace(c)) {
            last = c;
        }
        cursor.advance();
    }
    cursor.advance();
    return last == '/';
}

} // namespace

int32_t lineOfXmlElementDeeperThan(const char* text, int32_t maxDepth) {
    Cursor cursor(text);
    int32_t depth = 0;
    while (!cursor.atEnd()) {
        if (cursor.at() != '<') {
            cursor.advance();
        } else if (cursor.startsWith("<!--")) {
            cursor.skip(4);
            cursor.skipPast("-->");
        } else if (cursor.startsWith("<![CDATA[")) {
            cursor.skip(9);
            cursor.skipPast("]]>");
        } else if (cursor.at(1) == '/') {
            if (depth > 0)
                --depth;
            cursor.skipPast(">");
        } else if (!startsElementName(cursor.at(1))) {
            // Declarations, processing instructions, "<!DOCTYPE" and the like.
            cursor.skipPast(">");
        } else {
            if (++depth > maxDepth)
                return cursor.line();
            cursor.advance();
            if (readStartTagIsEmpty(cursor))
                --depth;
        }
    }
    return 0;
}

} // namespace kivo
