#pragma once
// How the record workbook reaches the disk. The program writes through DiskFiles;
// tests put in a RecordFiles that fails or dies part-way, as a full disk, a
// read-only directory or a killed process would.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace cheheng {

class RecordFiles {
  public:
    virtual ~RecordFiles() = default;
    // Creates or empties `path` and writes `bytes` into it, flushed to the disk (an
    // empty file needs no flush).
    // Throws std::system_error on any failure; what was written so far may stay.
    virtual void write(const std::filesystem::path& path, std::string_view bytes) = 0;
    // Adds `bytes` at the end of `path`, creating it when missing; throws as write,
    // but a failed append leaves the file as it was (or missing, as it was), and so
    // does a process that dies part-way.
    virtual void append(const std::filesystem::path& path, std::string_view bytes) = 0;
    // Puts the file `from` in the place of `to` in one step, replacing what `to` was;
    // throws as write.
    virtual void replace(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // Cuts `path` back to its first `size` bytes (an append taken back); throws as
    // write.
    virtual void truncate(const std::filesystem::path& path, std::uintmax_t size);
};

// Files on the disk through the standard library alone. It does not force the
// bytes onto the disk; the program's writer does (SyncedFiles in
// record/synced_files.h), by putting its own writeBytes in place. An append writes
// the whole file anew beside it (writeReplacing) and puts it in its place.
class DiskFiles : public RecordFiles {
  public:
    void write(const std::filesystem::path& path, std::string_view bytes) override;
    void append(const std::filesystem::path& path, std::string_view bytes) override;
    void replace(const std::filesystem::path& from, const std::filesystem::path& to) override;
    void truncate(const std::filesystem::path& path, std::uintmax_t size) override;

  protected:
    // Writes `bytes` into `path`, emptied first or, with `append`, after what it
    // holds; throws std::system_error. What write and append contract beyond that
    // (a failed append undone) is theirs.
    virtual void writeBytes(const std::filesystem::path& path, std::string_view bytes, bool append);
};

// Writes `bytes` into a new file beside `target`, then puts that file in target's
// place, so that `target` holds its old bytes or its new ones and never a part.
// Where `target` is a symbolic link, the file it leads to is written, beside that
// file, and the link stays. Throws std::system_error; the new file is removed again
// when anything fails.
void writeReplacing(RecordFiles& files, const std::filesystem::path& target, std::string_view bytes);
// The same, asking `beforeRename` once the new file is whole: where it says false,
// the new file is removed, `target` stays as it is, and the answer is false.
bool writeReplacing(RecordFiles& files, const std::filesystem::path& target, std::string_view bytes,
                    const std::function<bool()>& beforeRename);

// The file that `path` leads to through symbolic links (each resolved from the
// directory of the link), or `path` itself where it is none; a link that leads
// nowhere gives the path it names.
std::filesystem::path followLinks(const std::filesystem::path& path);

// Removes what writeReplacing left beside `target` when the process died before the
// rename: its new files ("date.xlsx.<16 hex digits>.tmp") not written to for
// `olderThan`, so that a save under way is never touched.
void removeLeftovers(const std::filesystem::path& target, std::chrono::seconds olderThan);

// A path as UTF-8 text, for messages; and back.
std::string utf8Path(const std::filesystem::path& path);
std::filesystem::path pathFromUtf8(std::string_view text);

// A failure of the disk in words for the user.
std::string describeFailure(const std::error_code& error);

} // namespace cheheng
