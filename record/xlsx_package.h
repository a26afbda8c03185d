#pragma once
// The zip container of a workbook file, held in memory (libzip underneath). A part is
// inflated when it is first read, bounded, so that a damaged or hostile file is
// refused without exhausting memory; parts that are never read (a large sheet the
// record does not use) are never inflated. Writing copies every entry that is not
// replaced as it is stored, without inflating or deflating it again. A new part too
// large to hold whole is deflated as its bytes come (DeflatedPart).
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cheheng {

// A workbook file that cannot be used as a record. what() says why, in Chinese,
// for the message box.
class UnreadableWorkbook : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The most that reading a package takes. A record workbook is a few tens of
// kilobytes; these leave room for workbooks that people keep more in. The sizes
// bound the parts read; parts only copied through may be of any size.
struct PackageLimits {
    std::uint64_t fileSize = std::uint64_t{256} << 20;  // bytes of the zip file
    std::uint64_t entrySize = std::uint64_t{64} << 20;  // inflated bytes of one part read
    std::uint64_t totalSize = std::uint64_t{512} << 20; // inflated bytes of all the parts read
    std::uint64_t entries = 10000;
};

// A part's bytes deflated as they are given, for a part too large to hold whole (a
// sheet of 10⁵ rows): only its compressed form is kept.
class DeflatedPart {
  public:
    DeflatedPart();
    DeflatedPart(DeflatedPart&&) noexcept;
    DeflatedPart& operator=(DeflatedPart&&) noexcept;
    ~DeflatedPart();

    void append(std::string_view bytes);
    // Ends the part's bytes; nothing may be appended afterwards.
    void finish();
    // The bytes given so far.
    std::uint64_t size() const;

  private:
    friend class ZipPackage;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A part of a new zip file: its bytes, deflated when the file is built, or a part
// deflated beforehand (finished, and alive until the file is built).
struct NewPart {
    std::string name;
    std::string bytes;
    const DeflatedPart* deflated = nullptr;
};

class ZipPackage {
  public:
    // Takes the bytes of a zip file and reads its directory. Throws UnreadableWorkbook
    // for what is no zip file (a workbook locked by a password is an encrypted
    // container of another kind, and is named so), a damaged directory, or an
    // encrypted entry.
    explicit ZipPackage(std::string bytes, const PackageLimits& limits = {});
    ZipPackage(ZipPackage&&) noexcept;
    ZipPackage& operator=(ZipPackage&&) noexcept;
    ~ZipPackage();

    // The entry names, in their order in the file.
    const std::vector<std::string>& parts() const;
    // Part names are entry names ("xl/workbook.xml", no leading "/"), matched without
    // regard to ASCII case, as package part names are.
    bool contains(std::string_view part) const;
    // The part's bytes, inflated on the first read and checked against the entry's
    // stated size and CRC; a part stated or found larger than the limits is refused
    // before it is read further. Throws UnreadableWorkbook, also when the package has
    // no such part.
    const std::string& read(std::string_view part) const;

    // A new zip file: every entry in its order, copied as stored (compressed anew when
    // its stored data cannot be copied), except the parts in `replaced`, which take
    // the new bytes (parts the package lacks are added at the end), and the parts in
    // `removed`, which are left out.
    std::string rewrite(const std::map<std::string, std::string>& replaced,
                        const std::set<std::string>& removed = {}) const;

    // A zip file of these parts, in this order.
    static std::string build(const std::vector<std::pair<std::string, std::string>>& parts);
    static std::string build(std::span<const NewPart> parts);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A part name in the form matched by ZipPackage: ASCII letters in lower case.
std::string partKey(std::string_view part);

} // namespace cheheng
