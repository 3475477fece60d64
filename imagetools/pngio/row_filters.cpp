// The five PNG row filters. The loops are written so that the compiler can
// run them over many bytes at once: the choice looks at every candidate of
// every row, and this file is built with vectorisation on.
#include "pngio/row_filters.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// Filtering tries all five PNG filters on a row, adds up how far each result's bytes lie from
// zero, and hands out the one with the smallest total; unfiltering undoes a named filter in place.
// The filtered candidates and a row of zeros share one heap block owned by the scratch object, so
// start_filter_scratch must have returned true before filter_row is called. Each filter_row call
// overwrites the candidates of the one before, so a filtered row must be used before the next call
// with the same scratch.
filter_scratch::~filter_scratch()
{
    free(block);
}

namespace {

// |v| of a filtered byte read as signed.
inline unsigned magnitude(unsigned char v)
{
    // 255 stands for -1 and counts 1, while 128 counts 128, the largest value possible.
    return v < 128 ? v : 256u - v;
}

// a is the byte to the left, b the one above, c the one above left. The distances are those from a
// + b - c, simplified: for 10, 20, 12 they are 8, 2 and 6, so b is chosen. Ties go to a, then b;
// PNG fixes that order, and a decoder would rebuild other bytes if it changed.
inline int paeth_predictor(int a, int b, int c)
{
    int pa = abs(b - c), pb = abs(a - c), pc = abs(a + b - 2 * c);
    return (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
}

uint64_t apply_sub(const unsigned char* row, size_t n, size_t bpp, unsigned char* out)
{
    uint64_t sum = 0;
    for (size_t i = 0; i < bpp && i < n; i++) {
        out[i] = row[i];
        sum += magnitude(out[i]);
    }
    // The left neighbour is read from row, not out, so no step depends on an earlier one.
    // Differences wrap modulo 256: 3 after 5 gives 254, which counts as 2.
    for (size_t i = bpp; i < n; i++) {
        out[i] = static_cast<unsigned char>(row[i] - row[i - bpp]);
        sum += magnitude(out[i]);
    }
    return sum;
}

uint64_t apply_up(const unsigned char* row, const unsigned char* prior, size_t n, unsigned char* out)
{
    uint64_t sum = 0;
    for (size_t i = 0; i < n; i++) {
        out[i] = static_cast<unsigned char>(row[i] - prior[i]);
        sum += magnitude(out[i]);
    }
    return sum;
}

uint64_t apply_average(const unsigned char* row, const unsigned char* prior, size_t n, size_t bpp,
                       unsigned char* out)
{
    uint64_t sum = 0;
    for (size_t i = 0; i < bpp && i < n; i++) {
        out[i] = static_cast<unsigned char>(row[i] - (prior[i] >> 1));
        sum += magnitude(out[i]);
    }
    for (size_t i = bpp; i < n; i++) {
        // The sum is halved at full width: 255 and 255 average to 255, where a byte-wide sum would
        // lose its carry.
        out[i] = static_cast<unsigned char>(row[i] - ((unsigned(row[i - bpp]) + prior[i]) >> 1));
        sum += magnitude(out[i]);
    }
    return sum;
}

uint64_t apply_paeth(const unsigned char* row, const unsigned char* prior, size_t n, size_t bpp,
                     unsigned char* out)
{
    uint64_t sum = 0;
    // With nothing to the left, a and c are zero and the predictor always yields the byte above.
    for (size_t i = 0; i < bpp && i < n; i++) {
        out[i] = static_cast<unsigned char>(row[i] - prior[i]);
        sum += magnitude(out[i]);
    }
    for (size_t i = bpp; i < n; i++) {
        int p = paeth_predictor(row[i - bpp], prior[i], prior[i - bpp]);
        out[i] = static_cast<unsigned char>(row[i] - p);
        sum += magnitude(out[i]);
    }
    return sum;
}

uint64_t sum_none(const unsigned char* row, size_t n)
{
    uint64_t sum = 0;
    for (size_t i = 0; i < n; i++)
        sum += magnitude(row[i]);
    return sum;
}

} // namespace

bool start_filter_scratch(filter_scratch& scratch, size_t row_bytes)
{
    free(scratch.block);
    // calloc may return null for zero bytes, which would look like running out of memory.
    size_t n = row_bytes ? row_bytes : 1;
    // Four candidates and the row of zeros; n is a row's size, far below
    // the limit of size_t, so the product cannot wrap.
    scratch.block = static_cast<unsigned char*>(calloc(5, n));
    if (!scratch.block)
        return false;
    scratch.candidates[filter_none] = nullptr;
    // Sub starts at 0, Up at n, Average at 2n and Paeth at 3n; the zeros follow at 4n.
    for (int t = filter_sub; t <= filter_paeth; t++)
        scratch.candidates[t] = scratch.block + size_t(t - 1) * n;
    scratch.zeros = scratch.block + 4 * n;
    return true;
}

png_filter_type filter_row(const unsigned char* row, const unsigned char* prior, size_t row_bytes,
                           size_t pixel_bytes, filter_scratch& scratch, const unsigned char*& filtered)
{
    // An image's first row is filtered as if a row of zeros lay above it, so the loops need no
    // special case.
    const unsigned char* above = prior ? prior : scratch.zeros;
    unsigned char* const* c = scratch.candidates;
    // The order must follow the filter numbers, since the sums are indexed by them.
    uint64_t sums[5] = {
        sum_none(row, row_bytes),
        apply_sub(row, row_bytes, pixel_bytes, c[filter_sub]),
        apply_up(row, above, row_bytes, c[filter_up]),
        apply_average(row, above, row_bytes, pixel_bytes, c[filter_average]),
        apply_paeth(row, above, row_bytes, pixel_bytes, c[filter_paeth]),
    };
    int best = filter_none;
    // Only a strictly smaller sum wins, so ties keep the lower filter number: 40, 40, 35, 35, 50
    // picks Up.
    for (int t = filter_sub; t <= filter_paeth; t++)
        if (sums[t] < sums[best])
            best = t;
    filtered = best == filter_none ? row : c[best];
    return static_cast<png_filter_type>(best);
}

// Works from left to right in place, because row[i - bpp] must already be restored when it is
// used. prior must be the unfiltered row above, or null for the first row.
bool unfilter_row(unsigned type, unsigned char* row, const unsigned char* prior, size_t row_bytes,
                  size_t pixel_bytes)
{
    const size_t n = row_bytes, bpp = pixel_bytes;
    switch (type) {
    case filter_none:
        return true;
    case filter_sub:
        for (size_t i = bpp; i < n; i++)
            row[i] = static_cast<unsigned char>(row[i] + row[i - bpp]);
        return true;
    case filter_up:
        if (prior)
            for (size_t i = 0; i < n; i++)
                row[i] = static_cast<unsigned char>(row[i] + prior[i]);
        return true;
    case filter_average:
        if (!prior) {
            for (size_t i = bpp; i < n; i++)
                row[i] = static_cast<unsigned char>(row[i] + (row[i - bpp] >> 1));
            return true;
        }
        for (size_t i = 0; i < bpp && i < n; i++)
            row[i] = static_cast<unsigned char>(row[i] + (prior[i] >> 1));
        for (size_t i = bpp; i < n; i++)
            row[i] = static_cast<unsigned char>(row[i] + ((unsigned(row[i - bpp]) + prior[i]) >> 1));
        return true;
    case filter_paeth:
        // With b and c zero, the predictor always picks a, which is exactly Sub.
        if (!prior)
            return unfilter_row(filter_sub, row, nullptr, row_bytes, pixel_bytes);
        for (size_t i = 0; i < bpp && i < n; i++)
            row[i] = static_cast<unsigned char>(row[i] + prior[i]);
        for (size_t i = bpp; i < n; i++)
            row[i] =
                static_cast<unsigned char>(row[i] + paeth_predictor(row[i - bpp], prior[i], prior[i - bpp]));
        return true;
    default:
        // An unknown filter number leaves the row untouched.
        return false;
    }
}
