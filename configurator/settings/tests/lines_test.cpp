// Tests of the heap copy of a piece of a line and of the path in the data
// directory.
#include "settings/lines.h"
#include "settings/datadir.h"
#include "settings/read_result.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>

#include "testing/process.h"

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
    std::free(copy);
    std::free(empty);
}

// A copy that finds no memory is thrown with the exact message for the
// program to end with; the helper itself never ends the process. The address
// space is capped in a child so that a large copy cannot be had.
TEST(NewString, NoMemoryIsThrownWithItsMessage)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's allocator ends the process on a capped address space";
#else
    child_result r = run_in_child(".", [] {
        const std::string large(std::size_t{64} << 20, 'x');
        long pages = 0;
        std::FILE* statm = std::fopen("/proc/self/statm", "r");
        if (statm == nullptr || std::fscanf(statm, "%ld", &pages) != 1)
            std::exit(3);
        std::fclose(statm);
        const rlim_t cap = rlim_t(pages) * 4096 + (rlim_t{16} << 20);
        const rlimit limit = {cap, cap};
        setrlimit(RLIMIT_AS, &limit);
        try {
            NewString(large.c_str());
            std::fputs("copied\n", stdout);
        } catch (const memory_exhausted& e) {
            std::fputs(e.message, stdout);
        }
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Out of Memory\n");
#endif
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
