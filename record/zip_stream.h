#pragma once
// A zip file written as it grows, for a workbook too large to hold: each part is
// deflated into the file as its bytes come (a part given in pieces carries its
// sizes and CRC after its data, in a data descriptor), and the directory is
// written at the end. What goes to the file goes to a sink in blocks of 64 KiB,
// never the file whole.
//
// Parts and the file stay within the plain zip format's 4 GiB; beyond it the
// writer throws std::length_error, before anything wrong is written.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace cheheng {

class ZipStream {
  public:
    // `sink` receives the file's bytes in order; what it throws goes through.
    explicit ZipStream(std::function<void(std::string_view)> sink);
    ZipStream(ZipStream&&) noexcept;
    ZipStream& operator=(ZipStream&&) noexcept;
    ~ZipStream();

    // A part whose bytes are all at hand.
    void add(std::string_view name, std::string_view bytes);
    // A part whose bytes come in pieces: begin(), append() as they come, end().
    void begin(std::string_view name);
    void append(std::string_view bytes);
    void end();
    // Writes the directory and hands the last bytes to the sink. Nothing may be
    // added afterwards.
    void finish();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace cheheng
