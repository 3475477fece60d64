// One segment of a joined zlib stream: its bytes deflated by libdeflate on
// their own, then made joinable. libdeflate always ends with a final block,
// so in every segment but the last that block's BFINAL bit is cleared and an
// empty stored block brings the piece to a byte boundary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct libdeflate_compressor;

// The libdeflate level of every segment: the strongest before the slow
// near-optimal parsing of levels 10 to 12.
inline constexpr int segment_level = 9;

// The quick level that tells whether matches pay in a segment of filtered
// rows, and by how much its output may exceed Huffman coding alone before
// segment_level is not tried (level 9 saves about a tenth on level 1).
inline constexpr int probe_level = 1;
inline constexpr double probe_margin = 1.15;

// A deflated segment and the Adler-32 of the bytes it holds.
struct segment_piece {
    std::vector<unsigned char> bytes;
    uint32_t adler = 1;
    size_t length = 0; // uncompressed bytes
};

enum class segment_result { ok, out_of_memory, bad_stream };

// Deflates length bytes at data into out; last keeps the final block.
// bad_stream when the piece does not inflate back to exactly length bytes.
segment_result deflate_segment(libdeflate_compressor* compressor, const unsigned char* data, size_t length,
                               bool last, segment_piece& out);

// Deflates length bytes at data with Huffman codes alone, no matches, as
// zlib does for Z_HUFFMAN_ONLY; the piece is joinable unless last.
// Filtered rows of a noisy image (most bytes small, few repeats) come out
// smaller so than with any matching.
segment_result huffman_segment(const unsigned char* data, size_t length, bool last, segment_piece& out);

// Where the final block of a raw deflate stream starts, in bits from its
// first byte, and how many padding bits its last byte holds; found by
// inflating it block by block. False when bytes is not one whole deflate
// stream of expected_length bytes; throws std::bad_alloc when memory runs out.
bool find_final_block(const unsigned char* bytes, size_t size, size_t expected_length, uint64_t& final_bit,
                      unsigned& padding_bits);

// Clears the BFINAL bit at final_bit and appends an empty stored block, so
// that the next segment's blocks can follow on a byte boundary.
void make_joinable(std::vector<unsigned char>& bytes, uint64_t final_bit, unsigned padding_bits);
