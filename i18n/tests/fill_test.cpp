// The filling of a translated pattern: in order, by number, and a hostile
// catalogue's pattern that asks for more values than there are.
#include <gtest/gtest.h>

#include <string>

#include "i18n/i18n.h"

namespace {

TEST(Fill, FillsInOrderByNumberAndNeverPastTheValues)
{
    struct row {
        const char* pattern;
        std::string expected;
    };
    const row rows[] = {
        {"Your choice %s is no longer in %s; nothing was saved",
         "Your choice high is no longer in s.xml; nothing was saved"},
        {"In %2$s gibt es %1$s nicht mehr", "In s.xml gibt es high nicht mehr"},
        {"100%% %s", "100% high"},
        {"%s %s %s %9$s %d %n%", "high s.xml   %d %n%"},
        {"%1$ %$s %0$s %1$", "%1$ %$s %0$s %1$"},
        {"", ""},
    };
    for (const row& r : rows)
        EXPECT_EQ(fill(r.pattern, {"high", "s.xml"}), r.expected) << r.pattern;
}

} // namespace
