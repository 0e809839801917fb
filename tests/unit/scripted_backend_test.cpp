// The scripted back-end's transcript quoting and width model, which every replay case relies on.
#include <gtest/gtest.h>

#include "app/scripted/scripted_platform.h"

TEST(ScriptedBackend, QuotesControlBytesAndLeavesCp932AsItIs)
{
    EXPECT_EQ(scripted::quote("a\"b\\c\r\n"), "\"a\\\"b\\\\c\\r\\n\"");
    EXPECT_EQ(scripted::quote(std::string("\x01\x1f\x7f", 3)), "\"\\x01\\x1F\x7f\"");
    EXPECT_EQ(scripted::quote("\x81\x9b"), "\"\x81\x9b\"");
}

TEST(ScriptedBackend, WidthModelCountsDoubleByteCharactersWhole)
{
    EXPECT_EQ(scripted::modelWidth("abc", 20), 30);
    EXPECT_EQ(scripted::modelWidth("\x81\x9b" "a", 21), 21 + 10);
    // A lead byte at the very end counts as a single-byte character.
    EXPECT_EQ(scripted::modelWidth("a\x81", 20), 20);
    EXPECT_EQ(scripted::modelWidth("", 20), 0);
}
