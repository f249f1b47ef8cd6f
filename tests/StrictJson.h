// Whether bytes are one JSON text exactly as RFC 8259 writes it, in
// well-formed UTF-8 without a byte-order mark: no raw control character in a
// string, no escape JSON does not name, no number form it does not allow,
// nothing before or after the value but white space. Independent of the
// library's reader, which accepts more; no nesting limit and no recursion.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kivo {
namespace test {

// A cursor, m_p, moves over the bytes once. Each parsing method steps past what it accepts and
// returns true; after false the cursor may stand anywhere, since the whole check then ends. An
// instance serves for one passes() call, which uses the cursor up.
class StrictJsonCheck {
public:
    // Only pointers are kept, so the string must outlive the object and stay unchanged.
    explicit StrictJsonCheck(const std::string& bytes)
        : m_p(reinterpret_cast<const unsigned char*>(bytes.data())), m_end(m_p + bytes.size()) {}

    // Trace of {"a":[1]}: '{' is pushed and member() takes the key and colon; '[' is pushed and 1
    // is a scalar; the inner loop then pops at ']' and '}', finds the stack empty and accepts
    // because the cursor is at the end.
    bool passes() {
        std::vector<char> open;
        for (;;) {
            // A value.
            skipWhiteSpace();
            if (at('{') || at('[')) {
                const char bracket = static_cast<char>(*m_p++);
                skipWhiteSpace();
                // An empty container is accepted only directly after its opening bracket. After a
                // comma the outer loop demands a value, so [1,] fails.
                if (at(bracket == '{' ? '}' : ']')) {
                    ++m_p;
                } else {
                    open.push_back(bracket);
                    if (bracket == '{' && !member())
                        return false;
                    continue;
                }
            } else if (!scalar()) {
                return false;
            }
            // What may follow it.
            for (;;) {
                skipWhiteSpace();
                // The outermost value is complete, so any remaining byte, as in "1 2", is an
                // error.
                if (open.empty())
                    return m_p == m_end;
                const char bracket = open.back();
                if (at(',')) {
                    ++m_p;
                    if (bracket == '{' && !member())
                        return false;
                    // Leaves only the inner loop; the outer one then reads the value after the
                    // comma.
                    break;
                }
                if (!at(bracket == '{' ? '}' : ']'))
                    return false;
                ++m_p;
                open.pop_back();
            }
        }
    }

private:
    bool at(char c) const { return m_p != m_end && *m_p == static_cast<unsigned char>(c); }
    bool digitAt() const { return m_p != m_end && *m_p >= '0' && *m_p <= '9'; }

    void skipWhiteSpace() {
        while (at(' ') || at('\t') || at('\n') || at('\r'))
            ++m_p;
    }

    // A key and its colon; the value follows.
    bool member() {
        skipWhiteSpace();
        if (!string())
            return false;
        skipWhiteSpace();
        if (!at(':'))
            return false;
        ++m_p;
        return true;
    }

    bool scalar() {
        if (at('"'))
            return string();
        if (at('-') || digitAt())
            return number();
        return word("true") || word("false") || word("null");
    }

    // Moves the cursor only on a full match, so that scalar() can try the next word from the same
    // byte. What follows, as in "truex", is rejected by passes().
    bool word(const char* text) {
        const unsigned char* p = m_p;
        for (; *text; ++text, ++p) {
            if (p == m_end || *p != static_cast<unsigned char>(*text))
                return false;
        }
        m_p = p;
        return true;
    }

    bool digits() {
        if (!digitAt())
            return false;
        while (digitAt())
            ++m_p;
        return true;
    }

    bool number() {
        if (at('-'))
            ++m_p;
        // A leading zero stands alone: in 01 the number ends after 0, and passes() then rejects
        // the 1.
        if (at('0'))
            ++m_p;
        else if (!digits())
            return false;
        if (at('.')) {
            ++m_p;
            if (!digits())
                return false;
        }
        if (at('e') || at('E')) {
            ++m_p;
            if (at('+') || at('-'))
                ++m_p;
            if (!digits())
                return false;
        }
        return true;
    }

    bool string() {
        if (!at('"'))
            return false;
        ++m_p;
        while (m_p != m_end) {
            const unsigned char c = *m_p;
            if (c == '"') {
                ++m_p;
                return true;
            }
            // Raw control bytes end below 0x20; 0x7F is allowed and passes as ASCII.
            if (c < 0x20)
                return false;
            if (c == '\\') {
                if (!escape())
                    return false;
            } else if (c < 0x80) {
                ++m_p;
            } else if (!utf8Sequence()) {
                return false;
            }
        }
        return false;
    }

    bool escape() {
        ++m_p;
        if (m_p == m_end)
            return false;
        const unsigned char letter = *m_p++;
        if (letter == 'u') {
            for (int i = 0; i < 4; ++i, ++m_p) {
                if (m_p == m_end)
                    return false;
                const unsigned char h = *m_p;
                if (!((h >= '0' && h <= '9') || (h >= 'a' && h <= 'f') || (h >= 'A' && h <= 'F')))
                    return false;
            }
            return true;
        }
        // A std::string leaves out the literal's terminating null, which a loop over the bare
        // array would accept as an escape letter.
        for (char allowed : std::string("\"\\/bfnrt")) {
            if (letter == static_cast<unsigned char>(allowed))
                return true;
        }
        return false;
    }

    // One well-formed sequence from a lead byte of 0x80 or more: shortest
    // form, no surrogate values, nothing beyond U+10FFFF.
    bool utf8Sequence() {
        const unsigned char lead = *m_p;
        int more;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        // 0xC0 and 0xC1 are left out because they could only encode values below 0x80 in an
        // overlong form.
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            // The second byte's range narrows for four leads: E0 80 would be overlong, ED A0 would
            // start a surrogate (U+D800), F0 80 would be overlong and F4 90 would be U+110000.
            if (lead == 0xE0)
                low = 0xA0;
            if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            if (lead == 0xF0)
                low = 0x90;
            if (lead == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        // The count left includes the lead byte: with more = 2, three bytes are needed, so two
        // left fail.
        if (m_end - m_p <= more)
            return false;
        for (int i = 1; i <= more; ++i) {
            const unsigned char next = m_p[i];
            if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF))
                return false;
        }
        m_p += more + 1;
        return true;
    }

    const unsigned char* m_p;
    const unsigned char* const m_end;
};

// Empty or all-white input gives false, since a value is required.
inline bool isStrictJson(const std::string& bytes) {
    return StrictJsonCheck(bytes).passes();
}

} // namespace test
} // namespace kivo
