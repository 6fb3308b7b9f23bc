#include "imaging/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Utf8Case {
    const char* name;
    std::string bytes;
    bool valid;
};

TEST(TextEncodingTest, TellsWellFormedUtf8FromEverythingElse)
{
    const Utf8Case cases[] = {
        {"ascii", "plain text", true},
        {"two, three and four bytes", "caf\xC3\xA9 \xE2\x80\x99 \xF0\x9F\x98\x80", true},
        {"Windows-1252 e acute", "caf\xE9", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
        {"cut off at the end", "ok\xE2\x80", false},
        {"stray continuation byte", "a\x80z", false},
    };
    for (const Utf8Case& c : cases)
        EXPECT_EQ(imaging::IsValidUtf8(c.bytes.data(), c.bytes.size()), c.valid) << c.name;
}

TEST(TextEncodingTest, EveryWindows1252ByteComesBackAsItself)
{
    for (int byte = 0; byte < 256; ++byte)
        EXPECT_EQ(imaging::Windows1252Byte(imaging::Windows1252Char(static_cast<unsigned char>(byte))), byte) << byte;
    EXPECT_EQ(imaging::Windows1252Char(0x80), u'\u20AC');
    EXPECT_EQ(imaging::Windows1252Char(0x92), u'\u2019');
    EXPECT_EQ(imaging::Windows1252Char(0x81), u'\u0081');
    EXPECT_EQ(imaging::Windows1252Byte(U'\u2026'), 0x85);
    EXPECT_EQ(imaging::Windows1252Byte(U'\u0100'), -1);
    EXPECT_EQ(imaging::Windows1252Byte(U'\U0001F600'), -1);
}

}  // namespace
