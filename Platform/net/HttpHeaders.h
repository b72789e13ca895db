#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// HTTP header fields in the order received. Names are compared without
// regard to case; a name may occur more than once.
class HttpHeaders {
public:
    using Field = std::pair<std::string, std::string>;

    void add(std::string name, std::string value);
    // Replaces every field of that name with one field.
    void set(const std::string& name, std::string value);
    void remove(std::string_view name);
    // Appends to the value of the last field (a folded continuation line).
    void appendToLast(std::string_view text);
    void clear() { fields_.clear(); }

    bool has(std::string_view name) const;
    // The first value of that name, or an empty text.
    std::string value(std::string_view name) const;
    std::vector<std::string> values(std::string_view name) const;

    const std::vector<Field>& fields() const { return fields_; }
    size_t size() const { return fields_.size(); }
    bool empty() const { return fields_.empty(); }

    static bool namesEqual(std::string_view a, std::string_view b);

private:
    std::vector<Field> fields_;
};

} // namespace platform
