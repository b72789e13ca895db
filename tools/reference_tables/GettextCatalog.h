#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

// The translations of one compiled gettext catalogue (a ".mo" file): the
// original text -> its translation. Entries with a context or plural forms
// are read by their first form; the header entry (empty original) is left out.
class GettextCatalog {
public:
    // An empty catalogue for a file that does not exist; throws
    // std::runtime_error naming the file when it exists but is no valid
    // catalogue.
    static GettextCatalog load(const std::string& path);
    // Parses the bytes of a catalogue; throws std::runtime_error on a bad one.
    static GettextCatalog parse(std::string_view bytes, const std::string& nameForErrors);

    // The translation, or nothing when the catalogue has none (or an empty one).
    std::optional<std::string> translate(const std::string& original) const;
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }

private:
    std::unordered_map<std::string, std::string> entries_;
};
