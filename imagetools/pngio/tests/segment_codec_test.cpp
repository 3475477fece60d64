// Joining libdeflate's pieces: every piece but the last loses its final
// flag and gains an empty stored block, and the pieces then inflate as one.
#include "segment_codec.h"

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <random>
#include <zlib.h>

namespace {

std::vector<unsigned char> inflate_raw(const std::vector<unsigned char>& stream, size_t expected)
{
    std::vector<unsigned char> out(expected + 1);
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
    z.next_in = const_cast<unsigned char*>(stream.data());
    z.avail_in = uInt(stream.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    EXPECT_EQ(z.avail_in, 0u);
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

// Pieces of every kind: repetitive text (one long block), noise (stored
// blocks), single bytes and empty ones, so that the final blocks end at
// every bit of their last byte.
TEST(SegmentCodec, JoinedPiecesInflateAsOneStream)
{
    std::mt19937 random(3);
    std::vector<std::vector<unsigned char>> parts;
    for (size_t length : {0, 1, 2, 3, 5, 8, 13, 100, 1000, 70000, 300000}) {
        std::vector<unsigned char> text(length), noise(length);
        for (size_t i = 0; i < length; i++) {
            text[i] = static_cast<unsigned char>("a quick brown fox "[i % 18]);
            noise[i] = static_cast<unsigned char>(random());
        }
        parts.push_back(text);
        parts.push_back(noise);
    }
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(segment_level);
    std::vector<unsigned char> joined, expected;
    for (size_t k = 0; k < parts.size(); k++) {
        segment_piece piece;
        bool last = k + 1 == parts.size();
        ASSERT_EQ(deflate_segment(compressor, parts[k].data(), parts[k].size(), last, piece),
                  segment_result::ok);
        EXPECT_EQ(piece.adler, libdeflate_adler32(1, parts[k].data(), parts[k].size()));
        if (!last) { // a joinable piece ends on LEN 0, NLEN 0xFFFF
            EXPECT_EQ(std::vector<unsigned char>(piece.bytes.end() - 4, piece.bytes.end()),
                      (std::vector<unsigned char>{0, 0, 0xFF, 0xFF}));
        }
        joined.insert(joined.end(), piece.bytes.begin(), piece.bytes.end());
        expected.insert(expected.end(), parts[k].begin(), parts[k].end());
        // Every prefix ending with a final piece is a whole stream.
        segment_piece final_piece;
        ASSERT_EQ(deflate_segment(compressor, parts[k].data(), parts[k].size(), true, final_piece),
                  segment_result::ok);
        std::vector<unsigned char> closed(joined.begin(), joined.end() - ptrdiff_t(piece.bytes.size()));
        closed.insert(closed.end(), final_piece.bytes.begin(), final_piece.bytes.end());
        EXPECT_EQ(inflate_raw(closed, expected.size()), expected) << "after part " << k;
    }
    libdeflate_free_compressor(compressor);
}

TEST(SegmentCodec, FindsNoFinalBlockInABrokenStream)
{
    std::vector<unsigned char> data(5000, 'x');
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(segment_level);
    std::vector<unsigned char> stream(libdeflate_deflate_compress_bound(compressor, data.size()));
    stream.resize(
        libdeflate_deflate_compress(compressor, data.data(), data.size(), stream.data(), stream.size()));
    libdeflate_free_compressor(compressor);
    uint64_t bit;
    unsigned padding;
    EXPECT_TRUE(find_final_block(stream.data(), stream.size(), data.size(), bit, padding));
    EXPECT_FALSE(find_final_block(stream.data(), stream.size(), data.size() + 1, bit, padding));
    EXPECT_FALSE(find_final_block(stream.data(), stream.size() - 1, data.size(), bit, padding));
    std::vector<unsigned char> cleared = stream;
    make_joinable(cleared, bit, padding);
    EXPECT_FALSE(find_final_block(cleared.data(), cleared.size(), data.size(), bit, padding));
}

} // namespace
