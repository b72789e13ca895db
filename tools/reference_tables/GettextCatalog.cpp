/*
 * Reads a compiled gettext catalogue from memory into a hash map. parse walks the two parallel
 * tables of originals and translations, where entry i of one belongs to entry i of the other, and
 * fetches every word and text through Reader. Reader settles the byte order once in its
 * constructor and checks each access against the file size, throwing with the file's name. The map
 * holds copies, so the file's bytes may go once parse returns.
 */
#include "GettextCatalog.h"

#include "FileSystem.h"

#include <cstdint>
#include <stdexcept>

namespace {

constexpr std::uint32_t kMagic = 0x950412de;
constexpr std::uint32_t kMagicSwapped = 0xde120495;

// Reverses the four bytes: 0xde120495 becomes 0x950412de.
std::uint32_t swapped(std::uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xff00) | ((v << 8) & 0xff0000) | (v << 24);
}

// Reads the catalogue's 32-bit words in the byte order its magic number says,
// refusing anything that points outside the file.
class Reader {
public:
    Reader(std::string_view bytes, const std::string& name) : bytes_(bytes), name_(name) {
        // The header is seven 32-bit words, 28 bytes.
        if (bytes_.size() < 28) fail("too short for a catalogue");
        const std::uint32_t magic = raw(0);
        if (magic == kMagicSwapped) swap_ = true;
        else if (magic != kMagic) fail("not a compiled gettext catalogue");
        // The major revision is in the upper 16 bits; 0 and 1 are accepted. This must follow the
        // magic check, since word() depends on swap_.
        if ((word(4) >> 16) > 1) fail("unknown catalogue revision");
    }

    std::uint32_t word(std::size_t at) const {
        const std::uint32_t v = raw(at);
        return swap_ ? swapped(v) : v;
    }

    // The text of table entry `index` of the table at `table`: up to its
    // first NUL, so a context-free original or the first plural form.
    std::string_view text(std::uint32_t table, std::uint32_t index) const {
        // Each table entry is 8 bytes, a length and then an offset. The widening to size_t comes
        // before the arithmetic, so with a 64-bit size_t the sum cannot wrap.
        const std::size_t entry = std::size_t(table) + std::size_t(index) * 8;
        const std::uint32_t length = word(entry);
        const std::uint32_t offset = word(entry + 4);
        if (std::size_t(offset) + length > bytes_.size()) fail("a text lies outside the file");
        std::string_view s = bytes_.substr(offset, length);
        return s.substr(0, s.find('\0'));
    }

    [[noreturn]] void fail(const std::string& why) const { throw std::runtime_error(name_ + ": " + why); }

private:
    // Assembles the word as little-endian whatever the host is. The cast to unsigned char keeps
    // bytes from 0x80 up from being sign-extended over the higher bits.
    std::uint32_t raw(std::size_t at) const {
        if (at + 4 > bytes_.size()) fail("a table lies outside the file");
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= std::uint32_t(static_cast<unsigned char>(bytes_[at + i])) << (8 * i);
        return v;
    }

    // Reader owns neither the bytes nor the name; both must outlive it.
    std::string_view bytes_;
    const std::string& name_;
    bool swap_ = false;
};

} // namespace

GettextCatalog GettextCatalog::load(const std::string& path) {
    if (!platform::FileSystem::exists(path)) return {};
    auto bytes = platform::FileSystem::readFile(path);
    if (!bytes) throw std::runtime_error(path + ": cannot read");
    return parse(*bytes, path);
}

GettextCatalog GettextCatalog::parse(std::string_view bytes, const std::string& nameForErrors) {
    Reader reader(bytes, nameForErrors);
    const std::uint32_t count = reader.word(8);
    const std::uint32_t originals = reader.word(12);
    const std::uint32_t translations = reader.word(16);
    // Bounds the loop before it starts: a table needs 8 bytes an entry.
    if (std::size_t(count) * 8 > bytes.size()) reader.fail("more entries than the file can hold");
    GettextCatalog catalogue;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string_view original = reader.text(originals, i);
        const std::string_view translation = reader.text(translations, i);
        // "context\x04original": the original alone is what callers look up.
        if (auto mark = original.find('\x04'); mark != std::string_view::npos) original.remove_prefix(mark + 1);
        if (original.empty() || translation.empty()) continue;
        // With contexts stripped, two entries can share an original; the later one wins.
        catalogue.entries_.insert_or_assign(std::string(original), std::string(translation));
    }
    return catalogue;
}

std::optional<std::string> GettextCatalog::translate(const std::string& original) const {
    auto it = entries_.find(original);
    if (it == entries_.end()) return std::nullopt;
    return it->second;
}
