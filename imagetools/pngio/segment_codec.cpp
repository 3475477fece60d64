// Deflating one segment, with libdeflate or with zlib's Huffman coding
// alone, and making it joinable.
#include "segment_codec.h"

#include <libdeflate.h>
#include <new>
#include <zlib.h>

namespace {

// Ends the inflate stream on every way out of find_final_block.
struct deflate_guard {
    z_stream* stream = nullptr;
    ~deflate_guard()
    {
        if (stream)
            deflateEnd(stream);
    }
};

struct inflate_guard {
    z_stream* stream = nullptr;
    ~inflate_guard()
    {
        if (stream)
            inflateEnd(stream);
    }
};

} // namespace

bool find_final_block(const unsigned char* bytes, size_t size, size_t expected_length, uint64_t& final_bit,
                      unsigned& padding_bits)
{
    z_stream stream{};
    int opened = inflateInit2(&stream, -15);
    if (opened == Z_MEM_ERROR)
        throw std::bad_alloc();
    if (opened != Z_OK)
        return false;
    inflate_guard guard{&stream};
    static thread_local unsigned char scratch[64 * 1024];
    stream.next_in = const_cast<unsigned char*>(bytes);
    uint64_t block_start = 0;
    bool final_seen = false;
    padding_bits = 0;
    size_t consumed = 0, inflated = 0;
    for (;;) {
        // zlib takes at most 4 GiB in one call.
        size_t left = size - consumed;
        stream.avail_in = uInt(left < (1u << 30) ? left : (1u << 30));
        stream.next_out = scratch;
        stream.avail_out = sizeof scratch;
        int result = inflate(&stream, Z_BLOCK);
        consumed = size_t(stream.next_in - bytes);
        inflated += sizeof scratch - stream.avail_out;
        // The bits zlib holds but has not used, which after a slow decode
        // may be more than a byte's worth; the flags start at 64.
        unsigned unused = unsigned(stream.data_type) & 63;
        if (result == Z_STREAM_END) {
            final_bit = block_start;
            return final_seen && consumed == size && padding_bits < 8 && inflated == expected_length;
        }
        if (result != Z_OK && result != Z_BUF_ERROR)
            return false;
        if (result == Z_BUF_ERROR && consumed == size && stream.avail_out > 0)
            return false; // the stream ends without a final block
        // Stopped just after an end-of-block code: the next block starts
        // here, unless the block that ended was the final one (bit 64).
        if ((stream.data_type & 128) && !final_seen) {
            if (stream.data_type & 64) {
                final_seen = true;
                padding_bits = unused;
            } else {
                block_start = uint64_t(consumed) * 8 - unused;
            }
        }
    }
}

void make_joinable(std::vector<unsigned char>& bytes, uint64_t final_bit, unsigned padding_bits)
{
    bytes[size_t(final_bit / 8)] &= static_cast<unsigned char>(~(1u << (final_bit % 8)));
    // An empty stored block: three zero header bits, zero bits up to the
    // byte boundary, then LEN 0 and NLEN 0xFFFF. The padding bits of the
    // last byte (its highest ones) are made zero; fewer than three need one
    // more byte.
    bytes.back() &= static_cast<unsigned char>((1u << (8 - padding_bits)) - 1);
    if (padding_bits < 3)
        bytes.push_back(0);
    const unsigned char stored[] = {0x00, 0x00, 0xFF, 0xFF};
    bytes.insert(bytes.end(), stored, stored + sizeof stored);
}

segment_result deflate_segment(libdeflate_compressor* compressor, const unsigned char* data, size_t length,
                               bool last, segment_piece& out)
{
    try {
        out.bytes.resize(libdeflate_deflate_compress_bound(compressor, length) + 5);
        size_t size =
            libdeflate_deflate_compress(compressor, data, length, out.bytes.data(), out.bytes.size());
        if (size == 0)
            return segment_result::bad_stream;
        out.bytes.resize(size);
        out.length = length;
        out.adler = libdeflate_adler32(1, data, length);
        if (last)
            return segment_result::ok;
        uint64_t final_bit;
        unsigned padding_bits;
        if (!find_final_block(out.bytes.data(), size, length, final_bit, padding_bits))
            return segment_result::bad_stream;
        make_joinable(out.bytes, final_bit, padding_bits);
        return segment_result::ok;
    } catch (const std::bad_alloc&) {
        return segment_result::out_of_memory;
    }
}

segment_result huffman_segment(const unsigned char* data, size_t length, bool last, segment_piece& out)
{
    try {
        z_stream stream{};
        // Memory level 9: Huffman blocks of 32 Ki symbols.
        int opened = deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_HUFFMAN_ONLY);
        if (opened == Z_MEM_ERROR)
            return segment_result::out_of_memory;
        if (opened != Z_OK)
            return segment_result::bad_stream;
        deflate_guard guard{&stream};
        // The bound, and room for the empty stored block of a sync flush.
        out.bytes.resize(deflateBound(&stream, uLong(length)) + 16);
        stream.next_in = const_cast<unsigned char*>(data);
        stream.next_out = out.bytes.data();
        stream.avail_out = uInt(out.bytes.size());
        // zlib takes at most 4 GiB in one call. A sync flush ends with an
        // empty stored block, the final bit clear, on a byte boundary: what
        // the next segment's blocks follow.
        size_t left = length;
        int result = Z_OK;
        while (result == Z_OK) {
            size_t piece = left < (1u << 30) ? left : (1u << 30);
            stream.avail_in = uInt(piece);
            left -= piece;
            int flush = left > 0 ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
            result = deflate(&stream, flush);
            if (stream.avail_in != 0 || (flush == Z_SYNC_FLUSH && result == Z_OK))
                break;
        }
        if (stream.avail_in != 0 || left != 0 || result != (last ? Z_STREAM_END : Z_OK))
            return segment_result::bad_stream;
        out.bytes.resize(out.bytes.size() - stream.avail_out);
        out.length = length;
        out.adler = libdeflate_adler32(1, data, length);
        return segment_result::ok;
    } catch (const std::bad_alloc&) {
        return segment_result::out_of_memory;
    }
}
