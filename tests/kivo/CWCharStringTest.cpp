#include "kivo/CWCharString.h"

#include "kivo/CGlobalObjFactory.h"
#include "kivo/CUTF16CharEncoding.h"
#include "kivo/String.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace kivo;

namespace {

// Every unit count from empty to past the reader's short strings, over
// plain, accented and control units, and a pair of surrogates counted once.
std::vector<std::wstring> compactCases() {
    std::vector<std::wstring> cases;
    const std::wstring alphabet = L"a\x00e9Z0 \t\x4e2d~\x7f";
    for (size_t length = 0; length <= 40; ++length) {
        std::wstring text;
        for (size_t i = 0; i < length; ++i)
            text += alphabet[(i * 7 + length) % alphabet.size()];
        cases.push_back(text);
    }
    cases.push_back(L"x\xd83d\xde00y");
    return cases;
}

int charCountOf(const std::wstring& text) {
    int count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!(text[i] >= 0xDC00 && text[i] <= 0xDFFF))
            ++count;
    }
    return count;
}

} // namespace

TEST(CWCharStringTest, CompactCopyAnswersAsAnOrdinaryCopy) {
    P<CUTF16CharEncoding> utf16 = getGlobalInstance<CUTF16CharEncoding>();
    for (const std::wstring& text : compactCases()) {
        SCOPED_TRACE(testing::Message() << "units " << text.size());
        const int length = static_cast<int>(text.size());
        const int chars = charCountOf(text);
        // The source is a buffer of its own, gone before the strings are read.
        std::vector<wchar_t> source(text.begin(), text.end());
        source.push_back(L'?');
        String compact(CWCharString::createCompact(source.data(), length, chars, utf16.get()));
        String ordinary(CWCharString::create(source.data(), 2 * length, chars, CString::kCopy));
        source.assign(source.size(), L'#');

        EXPECT_EQ(ordinary->getLength(), compact->getLength());
        EXPECT_EQ(ordinary->getByteLength(), compact->getByteLength());
        EXPECT_EQ(ordinary->isTerminated(), compact->isTerminated());
        EXPECT_TRUE(compact->hasEncoding(ICharEncoding::kUTF16Id));
        EXPECT_EQ(0, std::memcmp(ordinary->getData(), compact->getData(), 2 * text.size() + 2));
        EXPECT_EQ(0, compact->compare(*ordinary));
        EXPECT_EQ(ordinary->hashCode(), compact->hashCode());
        EXPECT_EQ(ordinary->toString()->compare(*compact->toString()), 0);
        EXPECT_EQ(0, String::toUTF8(compact)->compare(*String::toUTF8(ordinary)));
        if (length > 0)
            EXPECT_EQ(ordinary->charAt(chars - 1), compact->charAt(chars - 1));
        // Sharing and releasing keeps the units intact until the last reference goes.
        String shared = compact;
        compact = String();
        EXPECT_EQ(0, shared->compare(*ordinary));
    }
}
