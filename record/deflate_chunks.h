#pragma once
// Raw deflate (as a zip entry stores it) of bytes as they come, for this library's
// zip writers; the compressed bytes go to `out` in chunks of 64 KiB at most.
#include <array>
#include <stdexcept>
#include <string_view>

#include <zlib.h>

namespace cheheng {

// A stream at the fastest level, the level of every part this library writes.
inline void startRawDeflate(z_stream& stream) {
    if (deflateInit2(&stream, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("zlib: deflateInit2");
}

// Deflates `bytes`; with `last`, ends the stream's data.
template <class Out> void deflateChunks(z_stream& stream, std::string_view bytes, bool last, Out&& out) {
    std::array<char, 1 << 16> chunk;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    const int flush = last ? Z_FINISH : Z_NO_FLUSH;
    int result = Z_OK;
    do {
        stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
        stream.avail_out = static_cast<uInt>(chunk.size());
        result = deflate(&stream, flush);
        if (result == Z_STREAM_ERROR) throw std::runtime_error("zlib: deflate");
        out(std::string_view(chunk.data(), chunk.size() - stream.avail_out));
    } while (stream.avail_out == 0 || (last && result != Z_STREAM_END));
}

} // namespace cheheng
