#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Column name -> index for one statement, matched ASCII case-insensitively
// like SQLite matches names. Filled once per statement; find() runs on
// every by-name column read, so it is inline and avoids byte-by-byte work:
// names are hashed a word at a time and compared with word loads first in
// the spelling the statement reports, which is how callers usually write
// them. Add names in column order, starting at index 0.
class ColumnNameMap {
public:
    // Empties the map and sizes it for `count` names.
    void reset(int count);
    // Adds a name; a name already present (in any case) keeps its index.
    void add(std::string_view name, int index);

    // The index of `name`, or -1.
    int find(std::string_view name) const noexcept {
        if (slots_.empty()) return -1;
        const std::uint64_t h = hash(name);
        for (std::size_t pos = h & mask_;; pos = (pos + 1) & mask_) {
            const Slot& s = slots_[pos];
            if (s.index < 0) return -1;
            if (s.hash == h && s.name.size() == name.size() &&
                (sameBytes(s.name.data(), name.data(), name.size()) || sameIgnoringCase(s.lower, name)))
                return s.index;
        }
    }

    // Whether column `index` is the one find(name) gives, spelled exactly
    // as `name`. Lets a caller that reads the columns in order skip the
    // hash lookup by trying the column after the last one it found; the
    // check is a couple of word compares against the query's own bytes.
    bool isAt(int index, std::string_view name) const noexcept {
        if (index < 0 || static_cast<std::size_t>(index) >= spellings_.size()) return false;
        const Spelling& s = spellings_[static_cast<std::size_t>(index)];
        if (s.slot < 0 || s.size != name.size()) return false;
        std::uint64_t head, tail;
        words(name.data(), name.size(), head, tail);
        if (head != s.head || tail != s.tail) return false;
        return name.size() <= 16 ||
               std::memcmp(name.data() + 8, slots_[static_cast<std::size_t>(s.slot)].name.data() + 8,
                           name.size() - 16) == 0;
    }

    static std::uint64_t hash(std::string_view name) noexcept {
        const char* p = name.data();
        const std::size_t n = name.size();
        if (n >= 8) {
            std::uint64_t h = n;
            std::size_t i = 0;
            for (; i + 16 < n; i += 8) h = mix(h, load64(p + i) | kFold);
            return mix(h ^ (load64(p + i) | kFold), load64(p + n - 8) | kFold);
        }
        std::uint64_t a = 0, b = 0;
        if (n >= 4) {
            a = load32(p) | 0x20202020u;
            b = load32(p + n - 4) | 0x20202020u;
        } else if (n > 0) {
            a = static_cast<unsigned char>(p[0]) | 0x20u;
            b = (static_cast<std::uint64_t>(static_cast<unsigned char>(p[n / 2]) | 0x20u) << 8) |
                (static_cast<unsigned char>(p[n - 1]) | 0x20u);
        }
        return mix(n ^ (a << 32), b);
    }

private:
    struct Slot {
        std::uint64_t hash = 0;
        int index = -1;    // -1: empty slot
        std::string name;  // as the statement reports it
        std::string lower; // ASCII lower-case
    };

    // Setting bit 0x20 of each byte folds ASCII upper case onto lower case
    // (and a few punctuation characters onto others, which only costs an
    // extra comparison now and then).
    static constexpr std::uint64_t kFold = 0x2020202020202020ull;

    static std::uint64_t load64(const char* p) noexcept {
        std::uint64_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    static std::uint64_t load32(const char* p) noexcept {
        std::uint32_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    static std::uint64_t mix(std::uint64_t a, std::uint64_t b) noexcept {
        __extension__ using U128 = unsigned __int128;
        U128 m = static_cast<U128>(a ^ 0x9e3779b97f4a7c15ull) * (b ^ 0xc2b2ae3d27d4eb4full);
        return static_cast<std::uint64_t>(m) ^ static_cast<std::uint64_t>(m >> 64);
    }
    // The bytes of a name as two words; for names of up to 16 bytes they
    // determine the name (given its length).
    static void words(const char* p, std::size_t n, std::uint64_t& head, std::uint64_t& tail) noexcept {
        if (n >= 8) {
            head = load64(p);
            tail = load64(p + n - 8);
        } else if (n >= 4) {
            head = load32(p) | (load32(p + n - 4) << 32);
            tail = 0;
        } else {
            head = n ? (static_cast<std::uint64_t>(static_cast<unsigned char>(p[0])) |
                        (static_cast<std::uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8) |
                        (static_cast<std::uint64_t>(static_cast<unsigned char>(p[n - 1])) << 16))
                     : 0;
            tail = 0;
        }
    }
    static bool sameBytes(const char* a, const char* b, std::size_t n) noexcept {
        if (n >= 8 && n <= 16)
            return load64(a) == load64(b) && load64(a + n - 8) == load64(b + n - 8);
        if (n >= 4 && n < 8) return load32(a) == load32(b) && load32(a + n - 4) == load32(b + n - 4);
        return std::memcmp(a, b, n) == 0;
    }
    static char lowerAscii(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }
    static bool sameIgnoringCase(const std::string& lower, std::string_view name) noexcept {
        for (std::size_t i = 0; i < name.size(); ++i)
            if (lower[i] != lowerAscii(name[i])) return false;
        return true;
    }

    void grow();

    std::size_t mask_ = 0;
    std::size_t count_ = 0;
    std::vector<Slot> slots_;
    // Per column index: its name as words, and its slot (-1 for a later
    // duplicate of an earlier name, which find() never returns).
    struct Spelling {
        std::uint64_t head = 0, tail = 0;
        std::size_t size = 0;
        int slot = -1;
    };
    std::vector<Spelling> spellings_;
};

} // namespace platform
