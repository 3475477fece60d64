// PNG row filters: choosing and applying one of the five filter types to
// each row as it is written, and undoing them as a row is read.
#pragma once

#include <cstddef>

// How the writer filters rows: none stores every row as it is (filter type
// 0); automatic picks, row by row, the type whose bytes, read as signed,
// add up to the least absolute sum.
enum class row_filter { none, automatic };

// The filter types of PNG, as the byte before each row names them.
enum png_filter_type : unsigned char { filter_none, filter_sub, filter_up, filter_average, filter_paeth };

// Room for filtering rows of row_bytes: the candidates of the automatic
// choice, and a row of zeros that stands above the first row.
struct filter_scratch {
    unsigned char* candidates[5] = {};
    const unsigned char* zeros = nullptr;
    unsigned char* block = nullptr;
    filter_scratch() = default;
    filter_scratch(const filter_scratch&) = delete;
    filter_scratch& operator=(const filter_scratch&) = delete;
    ~filter_scratch();
};

// Allocates scratch for rows of row_bytes; false when memory runs out.
bool start_filter_scratch(filter_scratch& scratch, size_t row_bytes);

// Filters row (row_bytes, pixel_bytes to a pixel) against prior, the row
// above it as it was before filtering (null for the first row), with the
// type of least absolute sum; ties go to the lower type. Returns the type
// and points filtered at its bytes, row itself for filter_none.
png_filter_type filter_row(const unsigned char* row, const unsigned char* prior, size_t row_bytes,
                           size_t pixel_bytes, filter_scratch& scratch, const unsigned char*& filtered);

// Undoes filter type in row, in place; prior is the row above as already
// restored, null for the first. False for a type above 4.
bool unfilter_row(unsigned type, unsigned char* row, const unsigned char* prior, size_t row_bytes,
                  size_t pixel_bytes);
