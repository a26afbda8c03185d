/*
 * Reads an xlsx file as a zip archive held in memory and writes new archives, also into memory;
 * nothing here touches the disk. The reading side checks the whole directory of entries when it is
 * constructed, then inflates a part the first time it is asked for and keeps it. ZipWriter serves
 * both rewriting an opened package and building a new one: entries are registered first, and their
 * data is read when the archive is closed, so the bytes behind them must live until then.
 * DeflatedPart compresses a large part piece by piece, and its finished data goes into a new
 * archive as it is.
 */
#include "xlsx_package.h"

#include <zip.h>
#include <zlib.h>

#include "deflate_chunks.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <deque>
#include <optional>
#include <unordered_map>

namespace cheheng {
namespace {

// For faults of the file being read. A different exception type from the plain std::runtime_error
// of zipFault, so a caller can tell a bad workbook from a failure of libzip while writing.
[[noreturn]] void refuse(std::string_view why) {
    throw UnreadableWorkbook(std::string(why));
}

[[noreturn]] void damagedEntry(std::string_view name, std::string_view how) {
    refuse("压缩包中的 " + std::string(name) + " " + std::string(how));
}

// Failures of libzip while building a new file: faults of this program or of memory,
// never of the file read.
[[noreturn]] void zipFault(std::string_view what, const char* detail) {
    throw std::runtime_error(std::string(what) + ": " + (detail ? detail : "?"));
}

// Writes a new zip file into memory.
class ZipWriter {
  public:
    // A destructor does not run for an object whose constructor throws, so the buffer is freed by
    // hand when the archive cannot be opened on it.
    ZipWriter() {
        zip_error_init(&error_);
        buffer_ = zip_source_buffer_create(nullptr, 0, 0, &error_);
        if (!buffer_) zipFault("zip buffer", zip_error_strerror(&error_));
        archive_ = zip_open_from_source(buffer_, ZIP_TRUNCATE, &error_);
        if (!archive_) {
            zip_source_free(buffer_);
            zipFault("zip open", zip_error_strerror(&error_));
        }
        zip_source_keep(buffer_); // outlives the archive: it receives the file
    }
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;
    // An archive still open here means finish() was not reached, as after an exception; it is
    // dropped unwritten. The discard comes first because it may still call into the entries'
    // sources, and deflated_ is destroyed after this body.
    ~ZipWriter() {
        if (archive_) zip_discard(archive_);
        zip_source_free(buffer_);
        zip_error_fini(&error_);
    }

    // `bytes` must stay alive until finish().
    void add(const std::string& name, std::string_view bytes) {
        // A name ending in a slash is a directory entry; it has no data, so `bytes` is ignored.
        if (!name.empty() && name.back() == '/') {
            if (zip_dir_add(archive_, name.c_str(), ZIP_FL_ENC_UTF_8) < 0)
                zipFault("zip add", zip_strerror(archive_));
            return;
        }
        const zip_int64_t index = addSource(name, zip_source_buffer(archive_, bytes.data(), bytes.size(), 0));
        // The fastest level: the parts are small, and a save happens as the user waits.
        if (zip_set_file_compression(archive_, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1) != 0)
            zipFault("zip compression", zip_strerror(archive_));
    }

    // An entry whose data is deflated already: libzip copies it as it is, told its
    // sizes and checksum.
    void addDeflated(const std::string& name, const std::string& compressed, std::uint64_t size,
                     std::uint32_t crc) {
        // libzip gets the address of this element, so the container must not move it when more are
        // added; a deque's emplace_back leaves the existing elements in place. `compressed` is
        // held by pointer and must outlive finish().
        DeflatedSource& source = deflated_.emplace_back();
        source.data = &compressed;
        source.size = size;
        source.crc = crc;
        source.mtime = std::time(nullptr);
        addSource(name, zip_source_function(archive_, &DeflatedSource::callback, &source));
    }

    // The entry as `from` stores it, compressed data and all.
    void copy(const std::string& name, zip_t* from, zip_uint64_t index) {
        if (!name.empty() && name.back() == '/') return add(name, {});
        // Start 0 and length -1 take the whole entry. The data is read from `from` when this
        // archive is closed, so `from` must stay open until finish().
        addSource(name, zip_source_zip(archive_, from, index, 0, 0, -1));
    }

    std::string finish() {
        // The compression, copying and callback reads happen inside this call, so a fault in an
        // entry's data may show up here and not where the entry was added.
        if (zip_close(archive_) != 0) zipFault("zip close", zip_strerror(archive_));
        // A successful close has freed the archive; without the null the destructor would discard
        // it a second time.
        archive_ = nullptr;
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_source_open(buffer_) != 0 || zip_source_stat(buffer_, &st) != 0)
            zipFault("zip result", zip_error_strerror(zip_source_error(buffer_)));
        std::string bytes(static_cast<std::size_t>(st.size), '\0');
        const zip_int64_t got = zip_source_read(buffer_, bytes.data(), st.size);
        zip_source_close(buffer_);
        if (got != static_cast<zip_int64_t>(st.size)) zipFault("zip result", "short read");
        return bytes;
    }

  private:
    struct DeflatedSource {
        const std::string* data = nullptr;
        std::size_t at = 0;
        std::uint64_t size = 0;
        std::uint32_t crc = 0;
        std::time_t mtime = 0;

        static zip_int64_t callback(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command) {
            DeflatedSource& s = *static_cast<DeflatedSource*>(self);
            switch (command) {
            case ZIP_SOURCE_OPEN:
                // Starts again from the first byte, so the data can be read more than once.
                s.at = 0;
                return 0;
            case ZIP_SOURCE_READ: {
                // Gives at most what is left; with 10 bytes left and 4096 asked for, 10 are copied
                // and the next call returns 0, which ends the data.
                const std::size_t n = std::min<std::size_t>(length, s.data->size() - s.at);
                std::copy_n(s.data->data() + s.at, n, static_cast<char*>(data));
                s.at += n;
                return static_cast<zip_int64_t>(n);
            }
            case ZIP_SOURCE_CLOSE:
            case ZIP_SOURCE_FREE:
                return 0;
            case ZIP_SOURCE_STAT: {
                zip_stat_t* st = static_cast<zip_stat_t*>(data);
                zip_stat_init(st);
                // The size and checksum describe the data before compression, comp_size the bytes
                // that READ hands out. Together with the method they tell libzip that the data is
                // deflated already.
                st->size = s.size;
                st->comp_size = s.data->size();
                st->comp_method = ZIP_CM_DEFLATE;
                st->crc = s.crc;
                st->encryption_method = ZIP_EM_NONE;
                st->mtime = s.mtime;
                st->valid |= ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC |
                             ZIP_STAT_ENCRYPTION_METHOD | ZIP_STAT_MTIME;
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_ERROR:
                return 2 * sizeof(int); // never fails: no error to give
            case ZIP_SOURCE_SUPPORTS:
                return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                      ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
            default:
                return -1;
            }
        }
    };

    zip_int64_t addSource(const std::string& name, zip_source_t* source) {
        if (!source) zipFault("zip source", zip_strerror(archive_));
        const zip_int64_t index = zip_file_add(archive_, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // zip_file_add takes over the source only when it succeeds, so after a failure it
            // still has to be freed here. A name already in the archive is such a failure.
            zip_source_free(source);
            zipFault("zip add", zip_strerror(archive_));
        }
        return index;
    }

    zip_error_t error_;
    zip_source_t* buffer_ = nullptr;
    zip_t* archive_ = nullptr;
    std::deque<DeflatedSource> deflated_; // read by libzip when the archive is closed
};

} // namespace

// The key under which part names are compared: "xl/Workbook.xml" and "xl/workbook.xml" give the
// same one. Only the ASCII letters A to Z change, so the bytes of UTF-8 names stay intact.
std::string partKey(std::string_view part) {
    std::string key(part);
    for (char& ch : key)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return key;
}

struct ZipPackage::Impl {
    // libzip reads from this buffer without a copy of its own, so it must not change while the
    // archive is open.
    std::string bytes; // the file; the archive reads from it
    zip_t* archive = nullptr;
    PackageLimits limits;
    std::vector<std::string> names; // by entry index
    std::unordered_map<std::string, zip_uint64_t> byKey;
    std::vector<std::uint64_t> sizes; // stated inflated sizes, by entry index
    // Inflated parts by entry index, once read; each is checked when it is inflated.
    mutable std::vector<std::optional<std::string>> contents;
    // Counts stated sizes, added after a part inflated well; a refused part adds nothing.
    mutable std::uint64_t inflated = 0; // bytes of all the parts read so far

    ~Impl() {
        if (archive) zip_discard(archive);
    }

    // Both limits are tested against the stated size before any inflating. With a total limit of
    // 100 and 60 bytes already read, a part stating 50 is refused. The reference stays valid while
    // the package lives, because `contents` gets its final length in the constructor and a part
    // once read is not replaced. Being const, this still changes shared state, so two threads must
    // not read one package at the same time.
    const std::string& content(zip_uint64_t index) const {
        std::optional<std::string>& part = contents[index];
        if (!part) {
            const std::string& name = names[index];
            if (sizes[index] > limits.entrySize) damagedEntry(name, "解压后过大");
            if (inflated + sizes[index] > limits.totalSize) refuse("压缩包解压后过大");
            std::string out;
            inflate(index, out);
            inflated += sizes[index];
            part = std::move(out);
        }
        return *part;
    }

    // Inflates entry `index` into `out`: no more than its stated size is taken, and a
    // short or damaged entry is refused.
    void inflate(zip_uint64_t index, std::string& out) const {
        const std::string& name = names[index];
        const std::uint64_t stated = sizes[index];
        zip_file_t* file = zip_fopen_index(archive, index, 0);
        if (!file) damagedEntry(name, "无法解压");
        out.reserve(static_cast<std::size_t>(stated));
        std::array<char, 1 << 16> chunk;
        std::uint64_t total = 0;
        for (;;) {
            const zip_int64_t got = zip_fread(file, chunk.data(), chunk.size());
            if (got < 0) {
                zip_fclose(file);
                damagedEntry(name, "已损坏（解压出错或校验不符）");
            }
            // The loop goes on to the end of the data, not just to the stated size, because libzip
            // compares the checksum when it reaches the end.
            if (got == 0) break;
            total += static_cast<std::uint64_t>(got);
            // Tested before the append, so `out` does not grow beyond the stated size, even when
            // the entry holds far more.
            if (total > stated) {
                zip_fclose(file);
                damagedEntry(name, "解压后比它声明的大小还大");
            }
            out.append(chunk.data(), static_cast<std::size_t>(got));
        }
        // The close stands first in the condition so that the file is closed whatever the length.
        // An entry that states 100 bytes and gives 90 is refused here.
        if (zip_fclose(file) != 0 || total != stated) damagedEntry(name, "已损坏（长度或校验不符）");
    }
};

namespace {

// A workbook saved with a password is no zip file: Excel, WPS and LibreOffice put
// it, encrypted, into a compound file (the container of the old .xls files) as the
// stream "EncryptedPackage".
bool isPasswordProtected(std::string_view bytes) {
    // A compound file without the stream name, such as a plain .xls, gives false and goes on to
    // the zip opening.
    constexpr std::string_view compoundFile = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    if (bytes.substr(0, compoundFile.size()) != compoundFile) return false;
    constexpr char16_t stream[] = u"EncryptedPackage";
    std::string name; // as a compound file's directory holds it, in UTF-16LE
    for (const char16_t ch : std::u16string_view(stream)) {
        // Low byte first, so "E" becomes 0x45 0x00.
        name += static_cast<char>(ch & 0xFF);
        name += static_cast<char>(ch >> 8);
    }
    return bytes.find(name) != std::string_view::npos;
}

} // namespace

ZipPackage::ZipPackage(std::string bytes, const PackageLimits& limits) : impl_(std::make_unique<Impl>()) {
    if (bytes.empty()) refuse("不是xlsx文件（文件是空的）"); // libzip would take it for an empty archive
    if (bytes.size() > limits.fileSize) refuse("文件过大，不像是记录表");
    if (isPasswordProtected(bytes)) refuse("文件设有密码（已加密），程序无法读取");
    impl_->limits = limits;
    // Moved to its final place before libzip is given its address. Impl sits behind a pointer, so
    // moving the package later does not move these bytes.
    impl_->bytes = std::move(bytes);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(impl_->bytes.data(), impl_->bytes.size(), 0, &error);
    if (source) impl_->archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    // Taken out before the error is released, since the code chooses the message below.
    const int code = zip_error_code_zip(&error);
    zip_error_fini(&error);
    if (!impl_->archive) {
        // A failed open leaves the source with the caller; after a successful one it belongs to
        // the archive.
        if (source) zip_source_free(source);
        if (code == ZIP_ER_NOZIP) refuse("不是xlsx文件（不是zip压缩包）");
        refuse("压缩包已损坏（可能不完整）");
    }

    const zip_int64_t count = zip_get_num_entries(impl_->archive, 0);
    if (count < 0 || static_cast<std::uint64_t>(count) > limits.entries) refuse("压缩包中的项数不合理");
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(impl_->archive, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_SIZE))
            refuse("压缩包的目录已损坏");
        std::string name = st.name;
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            damagedEntry(name, "是加密的");
        // Names differing only in the case of ASCII letters count as duplicates, so a key leads to
        // exactly one entry.
        if (!impl_->byKey.emplace(partKey(name), i).second) damagedEntry(name, "重复出现");
        impl_->names.push_back(std::move(name));
        impl_->sizes.push_back(st.size);
    }
    impl_->contents.resize(impl_->names.size());
}

ZipPackage::ZipPackage(ZipPackage&&) noexcept = default;
ZipPackage& ZipPackage::operator=(ZipPackage&&) noexcept = default;
ZipPackage::~ZipPackage() = default;

// Names as the archive spells them, in entry order, directory entries included.
const std::vector<std::string>& ZipPackage::parts() const {
    return impl_->names;
}

bool ZipPackage::contains(std::string_view part) const {
    return impl_->byKey.count(partKey(part)) > 0;
}

// Finds the part whatever the case of its ASCII letters; a missing one is refused as a fault of
// the workbook, so ask contains() first about optional parts.
const std::string& ZipPackage::read(std::string_view part) const {
    const auto found = impl_->byKey.find(partKey(part));
    if (found == impl_->byKey.end()) refuse("缺少 " + std::string(part));
    return impl_->content(found->second);
}

// Entries keep their order and their spelling; a replaced part stays in its old position and new
// parts follow at the end. A part named in both `removed` and `replaced` loses its old entry and
// is added again at the end.
std::string ZipPackage::rewrite(const std::map<std::string, std::string>& replaced,
                                const std::set<std::string>& removed) const {
    std::map<std::string, const std::string*> replacing;
    for (const auto& [part, bytes] : replaced)
        replacing.emplace(partKey(part), &bytes);
    std::set<std::string> removing;
    for (const std::string& part : removed)
        removing.insert(partKey(part));

    // Each run starts a ZipWriter of its own, so a failed first attempt leaves nothing behind in
    // the second.
    const auto write = [&](bool copyStored) {
        ZipWriter writer;
        std::set<std::string> added;
        for (zip_uint64_t i = 0; i < impl_->names.size(); ++i) {
            const std::string& name = impl_->names[i];
            const std::string key = partKey(name);
            if (removing.count(key)) continue;
            if (const auto found = replacing.find(key); found != replacing.end()) {
                writer.add(name, *found->second);
                added.insert(key);
            } else if (copyStored) {
                writer.copy(name, impl_->archive, i);
            } else {
                // Passes through the size limits and checks of content(), which the stored copy
                // does not, so a damaged or oversized part is refused in this mode.
                writer.add(name, impl_->content(i));
            }
        }
        for (const auto& [part, bytes] : replaced)
            if (!added.count(partKey(part))) writer.add(part, bytes);
        return writer.finish();
    };
    try {
        return write(true);
    } catch (const std::runtime_error&) {
        // A file whose stored sizes do not match its compressed data inflates well
        // and yet cannot be copied as stored: its entries are compressed anew.
        return write(false);
    }
}

std::string ZipPackage::build(const std::vector<std::pair<std::string, std::string>>& parts) {
    ZipWriter writer;
    for (const auto& [name, bytes] : parts)
        writer.add(name, bytes);
    return writer.finish();
}

// ---- DeflatedPart -------------------------------------------------------------------

struct DeflatedPart::Impl {
    // zlib ties its internal state to the address of this structure, so it must stay where it was
    // started; moving a DeflatedPart moves just the pointer to Impl.
    z_stream stream{};
    std::string pending;    // bytes given, not yet deflated
    std::string compressed; // raw deflate data, as a zip entry stores it
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
    bool finished = false;

    Impl() {
        startRawDeflate(stream);
        crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
    }
    ~Impl() { deflateEnd(&stream); }

    void deflatePending(int flush) {
        // The checksum runs over the bytes before compression and continues from the last value;
        // clearing `pending` afterwards keeps a byte from being counted twice.
        crc = static_cast<std::uint32_t>(
            crc32(crc, reinterpret_cast<const Bytef*>(pending.data()), static_cast<uInt>(pending.size())));
        deflateChunks(stream, pending, flush == Z_FINISH,
                      [&](std::string_view bytes) { compressed.append(bytes); });
        pending.clear();
    }
};

namespace {
constexpr std::size_t kDeflateChunk = std::size_t{1} << 16;
}

DeflatedPart::DeflatedPart() : impl_(std::make_unique<Impl>()) {}
DeflatedPart::DeflatedPart(DeflatedPart&&) noexcept = default;
DeflatedPart& DeflatedPart::operator=(DeflatedPart&&) noexcept = default;
DeflatedPart::~DeflatedPart() = default;

void DeflatedPart::append(std::string_view bytes) {
    if (impl_->finished) throw std::logic_error("zip: bytes appended to a finished part");
    impl_->pending.append(bytes);
    impl_->size += bytes.size();
    // Small appends are gathered before deflating. After 40,000 bytes nothing is compressed yet;
    // 30,000 more make 70,000, past the 65,536 of a chunk, and the whole 70,000 are deflated.
    if (impl_->pending.size() >= kDeflateChunk) impl_->deflatePending(Z_NO_FLUSH);
}

// Deflates what is still pending, even if that is nothing, and ends the deflate stream. A second
// call does nothing.
void DeflatedPart::finish() {
    if (impl_->finished) return;
    impl_->deflatePending(Z_FINISH);
    impl_->finished = true;
}

// The length before compression, bytes still pending included.
std::uint64_t DeflatedPart::size() const {
    return impl_->size;
}

std::string ZipPackage::build(std::span<const NewPart> parts) {
    ZipWriter writer;
    for (const NewPart& part : parts) {
        if (!part.deflated) {
            writer.add(part.name, part.bytes);
            continue;
        }
        const DeflatedPart::Impl& d = *part.deflated->impl_;
        // An unfinished part may hold pending bytes and lacks the end of its deflate stream. This
        // is a mistake of the caller, hence std::logic_error and not a refusal of the file.
        if (!d.finished) throw std::logic_error("zip: a deflated part not finished");
        writer.addDeflated(part.name, d.compressed, d.size, d.crc);
    }
    return writer.finish();
}

} // namespace cheheng
