/*
 * Writes a zip file front to back through a sink, so the output need not be seekable. add() takes
 * a whole part, while begin(), append() and end() stream one; a single part may be open at a time,
 * and finish() closes the file with the directory built from the recorded entries. Bytes pass
 * through one deflate stream into a buffer that goes to the sink in blocks. Sizes and offsets are
 * 32-bit fields, so growth past that limit throws.
 */
#include "zip_stream.h"

#include <ctime>
#include <limits>
#include <stdexcept>
#include <vector>

#include "deflate_chunks.h"

namespace cheheng {
namespace {

constexpr std::size_t kBlock = std::size_t{1} << 16;
constexpr std::uint64_t kLimit = std::numeric_limits<std::uint32_t>::max();

constexpr std::uint16_t kDeflated = 8;
constexpr std::uint16_t kUtf8Names = 0x0800;      // general purpose flag bit 11
constexpr std::uint16_t kSizesAfterData = 0x0008; // bit 3: a data descriptor follows
constexpr std::uint16_t kVersion = 20;            // 2.0: deflate, folders

// Zip fields are little-endian whatever the machine: 0x0800 is written as the bytes 00 08. Higher
// bits are dropped.
void put16(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put32(std::string& out, std::uint64_t v) {
    put16(out, static_cast<std::uint32_t>(v & 0xFFFF));
    put16(out, static_cast<std::uint32_t>((v >> 16) & 0xFFFF));
}

// The moment the file is written, as zip entries keep it: local time in MS-DOS form.
struct DosTime {
    std::uint16_t time = 0, date = (1 << 5) | 1; // 1980-01-01 00:00
};

DosTime dosNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    if (localtime_s(&local, &now) != 0) return {};
#else
    if (!localtime_r(&now, &local)) return {};
#endif
    // The year field counts from 1980 and cannot hold an earlier one, so the default stands in.
    if (local.tm_year < 80) return {};
    DosTime t;
    // Seconds are kept in steps of two to fit five bits: 13:45:30 is 13 * 2048 + 45 * 32 + 15 =
    // 28079.
    t.time = static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    t.date =
        static_cast<std::uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    return t;
}

struct Entry {
    std::string name;
    std::uint16_t flags = 0;
    std::uint32_t crc = 0;
    std::uint64_t compressed = 0, size = 0, offset = 0;
};

} // namespace

struct ZipStream::Impl {
    std::function<void(std::string_view)> sink;
    DosTime when = dosNow();
    std::string out; // bytes not yet handed to the sink
    std::uint64_t written = 0;
    std::vector<Entry> entries;
    // zlib's internal state points back to this struct, so it must stay at one address. Impl is
    // held by pointer, which lets a ZipStream be moved.
    z_stream stream{};
    bool open = false, finished = false;

    Impl() { startRawDeflate(stream); }
    ~Impl() { deflateEnd(&stream); }

    void emit(std::string_view bytes) {
        // Checked before the bytes are taken, and counting those still buffered, so that each
        // offset and size written later fits in 32 bits.
        if (written + out.size() + bytes.size() > kLimit)
            throw std::length_error("zip: a file larger than 4 GiB");
        out.append(bytes);
        if (out.size() >= kBlock) flush();
    }
    void flush() {
        if (out.empty()) return;
        sink(out);
        written += out.size();
        out.clear();
    }
    // Flushing moves bytes from one term to the other, so the offset does not depend on when the
    // sink was called.
    std::uint64_t position() const { return written + out.size(); }

    void localHeader(Entry& e) {
        // Taken before the header is emitted, since the directory must point at the header's first
        // byte.
        e.offset = position();
        std::string h;
        put32(h, 0x04034b50);
        put16(h, kVersion);
        put16(h, e.flags);
        put16(h, kDeflated);
        put16(h, when.time);
        put16(h, when.date);
        put32(h, e.crc);
        put32(h, e.compressed);
        put32(h, e.size);
        put16(h, static_cast<std::uint32_t>(e.name.size()));
        put16(h, 0);
        h += e.name;
        emit(h);
    }

    // Deflates `bytes` into the file; with `last`, ends the part's data.
    void deflateInto(Entry& e, std::string_view bytes, bool last) {
        // (zlib's crc32 of no buffer is its start value, not the value given)
        if (!bytes.empty())
            e.crc = static_cast<std::uint32_t>(
                crc32(e.crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
        e.size += bytes.size();
        // The uncompressed size needs its own check: a part that compresses well can pass the
        // limit while the file is still small.
        if (e.size > kLimit) throw std::length_error("zip: a part larger than 4 GiB");
        deflateChunks(stream, bytes, last, [&](std::string_view compressed) {
            e.compressed += compressed.size();
            emit(compressed);
        });
        // Makes the stream ready for the next part with its settings kept. Without it, further
        // input after the end of the data would be refused.
        if (last) deflateReset(&stream);
    }

    void check(bool wantOpen) const {
        if (finished) throw std::logic_error("zip: a part after the file was finished");
        if (open != wantOpen) throw std::logic_error(open ? "zip: a part still open" : "zip: no part open");
    }
};

ZipStream::ZipStream(std::function<void(std::string_view)> sink) : impl_(std::make_unique<Impl>()) {
    impl_->sink = std::move(sink);
}
ZipStream::ZipStream(ZipStream&&) noexcept = default;
ZipStream& ZipStream::operator=(ZipStream&&) noexcept = default;
ZipStream::~ZipStream() = default;

void ZipStream::add(std::string_view name, std::string_view bytes) {
    Impl& d = *impl_;
    d.check(false);
    // Deflated beforehand, so that the header holds the sizes and the CRC.
    Entry e{std::string(name), kUtf8Names};
    std::string data;
    {
        // A second stream serves only as a compressor: deflateInto is called directly, so `data`
        // receives bare deflate output without header or directory. The compressed part is held in
        // memory until its header is out.
        ZipStream part([&](std::string_view b) { data.append(b); });
        Impl& p = *part.impl_;
        Entry scratch;
        scratch.crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
        p.deflateInto(scratch, bytes, true);
        // emit() holds back anything short of a block, so the rest must be pushed out before
        // `data` is used.
        p.flush();
        e.crc = scratch.crc;
        e.size = scratch.size;
        e.compressed = scratch.compressed;
    }
    d.localHeader(e);
    d.emit(data);
    d.entries.push_back(std::move(e));
}

void ZipStream::begin(std::string_view name) {
    Impl& d = *impl_;
    d.check(false);
    Entry e{std::string(name), static_cast<std::uint16_t>(kUtf8Names | kSizesAfterData)};
    // The header goes out with CRC and sizes still zero, and the flag announces that they follow
    // the data. The entry is stored afterwards so that it carries the offset set here.
    d.localHeader(e);
    e.crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
    d.entries.push_back(std::move(e));
    d.open = true;
}

void ZipStream::append(std::string_view bytes) {
    Impl& d = *impl_;
    d.check(true);
    d.deflateInto(d.entries.back(), bytes, false);
}

void ZipStream::end() {
    Impl& d = *impl_;
    d.check(true);
    Entry& e = d.entries.back();
    // Must come before the descriptor: ending the data can emit more bytes, which still change
    // e.compressed.
    d.deflateInto(e, {}, true);
    std::string descriptor;
    put32(descriptor, 0x08074b50);
    put32(descriptor, e.crc);
    put32(descriptor, e.compressed);
    put32(descriptor, e.size);
    d.emit(descriptor);
    d.open = false;
}

void ZipStream::finish() {
    Impl& d = *impl_;
    d.check(false);
    // Taken before any of the directory is emitted; the end record needs it to say where the
    // directory starts.
    const std::uint64_t start = d.position();
    std::string directory;
    for (const Entry& e : d.entries) {
        put32(directory, 0x02014b50);
        put16(directory, kVersion);
        put16(directory, kVersion);
        put16(directory, e.flags);
        put16(directory, kDeflated);
        put16(directory, d.when.time);
        put16(directory, d.when.date);
        put32(directory, e.crc);
        put32(directory, e.compressed);
        put32(directory, e.size);
        put16(directory, static_cast<std::uint32_t>(e.name.size()));
        put16(directory, 0); // extra field
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, e.offset);
        directory += e.name;
    }
    if (d.entries.size() > 0xFFFF) throw std::length_error("zip: more than 65535 parts");
    // Measured before the end record joins the same string, as the record is not part of the
    // directory's size.
    const std::uint64_t size = directory.size();
    put32(directory, 0x06054b50); // the end of the directory
    put16(directory, 0);          // this disk
    put16(directory, 0);          // the directory's disk
    put16(directory, static_cast<std::uint32_t>(d.entries.size()));
    put16(directory, static_cast<std::uint32_t>(d.entries.size()));
    put32(directory, size);
    put32(directory, start);
    put16(directory, 0); // comment
    d.emit(directory);
    // The tail is usually shorter than a block and would otherwise stay in the buffer. Once
    // `finished` is set, check() refuses further calls, a second finish() included.
    d.flush();
    d.finished = true;
}

} // namespace cheheng
