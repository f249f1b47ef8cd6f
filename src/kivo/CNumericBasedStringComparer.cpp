#include "kivo/CNumericBasedStringComparer.h"

namespace kivo {

namespace {

bool isDigit(uint32_t c) {
    return c >= '0' && c <= '9';
}

// The position of the first digit that is not a leading zero, and the number
// of digits from there on.
StringPosition skipLeadingZeros(const String& digits, int32_t& significant) {
    int32_t length = digits->getLength();
    StringPosition position = digits->getPosition(0);
    significant = length;
    while (significant > 0) {
        StringPosition next = position;
        if (digits->nextChar(next) != '0')
            break;
        position = next;
        --significant;
    }
    return position;
}

} // namespace

int32_t CNumericBasedStringComparer::compare(String a, String b) const {
    int32_t whole = compareText(a, b);
    if (whole == 0)
        return 0;
    std::vector<Token> first = tokenize(a);
    std::vector<Token> second = tokenize(b);
    size_t pairs = first.size() < second.size() ? first.size() : second.size();
    for (size_t i = 0; i < pairs; ++i) {
        const Token& x = first[i];
        const Token& y = second[i];
        int32_t result;
        if (x.isNumber && y.isNumber)
            result = compareDigitRuns(x.text, y.text);
        else if (!x.isNumber && !y.isNumber)
            result = compareText(x.text, y.text);
        else
            result = x.isNumber ? -1 : 1;
        if (result != 0)
            return result;
    }
    return static_cast<int32_t>(first.size()) - static_cast<int32_t>(second.size());
}

// Read as numbers these runs could exceed any integer type, so they compare
// as digit strings: without leading zeros the longer run is the larger value,
// and runs of one length order like their first differing digit.
int32_t CNumericBasedStringComparer::compareDigitRuns(const String& a, const String& b) {
    int32_t lengthA;
    int32_t lengthB;
    StringPosition positionA = skipLeadingZeros(a, lengthA);
    StringPosition positionB = skipLeadingZeros(b, lengthB);
    if (lengthA != lengthB)
        return lengthA < lengthB ? -1 : 1;
    for (int32_t i = 0; i < lengthA; ++i) {
        uint32_t digitA = a->nextChar(positionA);
        uint32_t digitB = b->nextChar(positionB);
        if (digitA != digitB)
            return digitA < digitB ? -1 : 1;
    }
    return 0;
}

int32_t CNumericBasedStringComparer::compareText(const String& a, const String& b) const {
    return m_ignoreCase ? a->compareIgnoreCase(*b) : a->compare(*b);
}

std::vector<CNumericBasedStringComparer::Token> CNumericBasedStringComparer::tokenize(const String& text) {
    std::vector<Token> tokens;
    int32_t length = text->getLength();
    StringPosition position = text->getPosition(0);
    StringPosition begin = position;
    bool inNumber = false;
    for (int32_t i = 0; i < length; ++i) {
        StringPosition before = position;
        bool digit = isDigit(text->nextChar(position));
        if (i > 0 && digit != inNumber) {
            tokens.push_back(Token{inNumber, text.subString(begin, before)});
            begin = before;
        }
        inNumber = digit;
    }
    if (length > 0)
        tokens.push_back(Token{inNumber, text.subString(begin, position)});
    return tokens;
}

} // namespace kivo
