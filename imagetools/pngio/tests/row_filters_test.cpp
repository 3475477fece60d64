// The row filters against the formulas of the PNG format, written out
// plainly here: every type undoes, and the automatic choice takes the type
// of least absolute sum, the lowest type on a tie.
#include "pngio/row_filters.h"
#include "pngtest/fixture_png.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace {

using bytes = std::vector<unsigned char>;

// Builds the expected result independently of the code under test. For each case, filtered_by
// applies every filter type using predictor, and absolute_sum scores the bytes. unfilter_row must
// then restore the row, and filter_row must pick the type these scores favour and produce the same
// bytes.
int predictor(unsigned type, int left, int up, int upper_left)
{
    switch (type) {
    case 1:
        return left;
    case 2:
        return up;
    case 3:
        return (left + up) / 2;
    case 4: {
        // Ties go to left, then up, then upper_left. With left 10, up 20 and upper_left 15, p is
        // 15, the distances are 5, 5 and 0, and upper_left is taken.
        int p = left + up - upper_left;
        int pa = abs(p - left), pb = abs(p - up), pc = abs(p - upper_left);
        return pa <= pb && pa <= pc ? left : pb <= pc ? up : upper_left;
    }
    default:
        return 0;
    }
}

bytes filtered_by(unsigned type, const bytes& row, const bytes& prior, size_t bpp)
{
    bytes out(row.size());
    for (size_t i = 0; i < row.size(); i++) {
        int left = i >= bpp ? row[i - bpp] : 0, up = prior.empty() ? 0 : prior[i];
        int upper_left = i >= bpp && !prior.empty() ? prior[i - bpp] : 0;
        // The cast wraps modulo 256, so 3 under a prior byte of 9 with type 2 gives -6, stored as
        // 250.
        out[i] = static_cast<unsigned char>(row[i] - predictor(type, left, up, upper_left));
    }
    return out;
}

// Reads each byte as a signed difference and adds its magnitude, so 250 counts as 6 and 128 as
// 128.
long absolute_sum(const bytes& filtered)
{
    long sum = 0;
    for (unsigned char b : filtered)
        sum += b < 128 ? b : 256 - b;
    return sum;
}

struct rows_case {
    const char* name;
    bytes prior; // empty: the first row
    bytes row;
    size_t bpp;
};

std::vector<rows_case> rows_cases()
{
    bytes noise = noise_pixels(37, 1, 4, 5), other = noise_pixels(37, 1, 4, 6);
    bytes ramp(96), steps(96);
    for (size_t i = 0; i < ramp.size(); i++) {
        ramp[i] = static_cast<unsigned char>(i * 3);
        // The integer division comes first, giving runs of twelve equal bytes. The last run, 7 *
        // 40 = 280, wraps to 24.
        steps[i] = static_cast<unsigned char>(i / 12 * 40);
    }
    return {
        {"first row of noise", {}, noise, 4},
        {"noise under noise", other, noise, 4},
        {"a row like the one above", noise, noise, 4},
        {"a ramp, three bytes a pixel", {}, ramp, 3},
        {"a ramp under steps", steps, ramp, 3},
        {"steps under a ramp", ramp, steps, 2},
        {"eight bytes a pixel", ramp, bytes(ramp.rbegin(), ramp.rend()), 8},
        {"zeros", {}, bytes(40, 0), 4},
        {"one pixel", {9, 9, 9}, {200, 3, 77}, 3},
    };
}

TEST(RowFilters, EveryTypeUndoesAndTheLeastSumIsChosen)
{
    filter_scratch scratch;
    for (const rows_case& c : rows_cases()) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(start_filter_scratch(scratch, c.row.size()));
        long sums[5];
        for (unsigned type = 0; type < 5; type++) {
            bytes filtered = filtered_by(type, c.row, c.prior, c.bpp);
            sums[type] = absolute_sum(filtered);
            // Works in place, so the sum has to be taken before this call; afterwards filtered
            // holds the restored row.
            EXPECT_TRUE(unfilter_row(type, filtered.data(), c.prior.empty() ? nullptr : c.prior.data(),
                                     filtered.size(), c.bpp));
            EXPECT_EQ(filtered, c.row) << "type " << type;
        }
        // The strict comparison keeps the lowest type on a tie. For "one pixel" the sums are 136,
        // 136, 139, 134 and 139, so type 3 wins.
        unsigned best = 0;
        for (unsigned type = 1; type < 5; type++)
            if (sums[type] < sums[best])
                best = type;
        const unsigned char* out = nullptr;
        png_filter_type chosen = filter_row(c.row.data(), c.prior.empty() ? nullptr : c.prior.data(),
                                            c.row.size(), c.bpp, scratch, out);
        EXPECT_EQ(unsigned(chosen), best);
        EXPECT_EQ(bytes(out, out + c.row.size()), filtered_by(best, c.row, c.prior, c.bpp));
    }
}

TEST(RowFilters, AnUnknownTypeIsRefused)
{
    bytes row = {1, 2, 3};
    // 5 is the first value past the valid types 0 to 4, and 255 the largest a filter byte can
    // hold.
    EXPECT_FALSE(unfilter_row(5, row.data(), nullptr, row.size(), 3));
    EXPECT_FALSE(unfilter_row(255, row.data(), nullptr, row.size(), 3));
}

} // namespace
