// Tests of the heap copy of a piece of a line and of the path in the data
// directory.
#include "settings/lines.h"
#include "settings/datadir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(NewString, CopiesIntoANewBlock)
{
    const char text[] = "settings.xml";
    char* copy = NewString(text);
    EXPECT_NE(copy, text);
    EXPECT_STREQ(copy, text);
    char* empty = NewString("");
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");
}

TEST(MangleConfig, JoinsDataDirectoryAndName)
{
    std::strcpy(origpath, "/opt/game/data");
    EXPECT_EQ(mangle_config("settings.xml"), "/opt/game/data/settings.xml");
    EXPECT_EQ(mangle_config(""), "/opt/game/data/");
    std::strcpy(origpath, "/opt/game/data/");
    EXPECT_EQ(mangle_config("a"), "/opt/game/data//a");
}

} // namespace
