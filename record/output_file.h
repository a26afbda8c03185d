#pragma once
// One way for every file the program writes for the user (stake lists, point files,
// route workbooks and tables, LandXML), whatever the path names:
// - a regular file (or none yet) is written as a new file beside it and put in its
//   place when whole, so that the path holds its old bytes or its new ones and never
//   a part; the new file gets the old one's mode and, where the process may, its
//   owner and group. A file with other hard links is written whole beside it first
//   and then copied into the old file, so that every name keeps leading to it;
// - a symbolic link is followed (each link from the directory it is in) and the file
//   it leads to is written so; the link stays;
// - a device, a FIFO or any other file that is not regular is written into directly
//   and never replaced (writing into a FIFO waits for its reader, as the shell does);
// - a directory is refused.
// The new file beside the target ("<name>.<16 hex digits>.tmp") is removed on every
// way out: a failure, an exception from the writing, and the signals that end the
// program once removeOutputsOnSignals() has been called.
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <system_error>

namespace cheheng {

class OutputFile {
  public:
    // Opens `target` for writing as above; throws std::system_error (its code the
    // cause, its what() the path) where it cannot.
    explicit OutputFile(const std::filesystem::path& target);
    // Removes the new file when commit() was not reached or failed.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Where the bytes go. A failed write sets the stream's badbit; commit() says why.
    std::ostream& stream();
    // Ends the writing: everything flushed (with `sync`, forced onto the disk too)
    // and the new file put in its place. Throws std::system_error with the first
    // failure's cause (a full disk, the file size limit, …); the target is then as
    // it was, except that a device or FIFO keeps what reached it.
    void commit(bool sync);
    // Whether the target is written directly (a device, a FIFO): nothing to undo.
    bool direct() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// Writes `target` through an OutputFile: `write` fills the stream, then commit.
// What `write` throws goes through, the target untouched.
void writeOutputFile(const std::filesystem::path& target, const std::function<void(std::ostream&)>& write,
                     bool sync);

// The text for a failed output: "无法写入文件“<path>”（<cause>），原文件保持不变"; for a
// device or FIFO without the last part.
std::string outputFailure(const std::filesystem::path& target, const std::error_code& error);

// From now on SIGINT, SIGTERM and SIGHUP (those not ignored) remove the new files of
// the OutputFiles being written and then end the program as they would have; a
// write past the file size limit fails with "文件过大" instead of ending it (SIGXFSZ
// ignored). For a program without its own handlers (the command-line tool).
void removeOutputsOnSignals();

// Removes the new files of the OutputFiles being written, now. Safe in a signal
// handler.
void removePendingOutputs() noexcept;

} // namespace cheheng
