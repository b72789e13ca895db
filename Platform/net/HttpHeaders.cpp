#include "HttpHeaders.h"

#include <algorithm>
#include <cctype>

namespace platform {

bool HttpHeaders::namesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

void HttpHeaders::add(std::string name, std::string value) {
    fields_.emplace_back(std::move(name), std::move(value));
}

void HttpHeaders::set(const std::string& name, std::string value) {
    remove(name);
    add(name, std::move(value));
}

void HttpHeaders::remove(std::string_view name) {
    fields_.erase(std::remove_if(fields_.begin(), fields_.end(),
                                 [&](const Field& f) { return namesEqual(f.first, name); }),
                  fields_.end());
}

void HttpHeaders::appendToLast(std::string_view text) {
    if (fields_.empty()) return;
    auto& value = fields_.back().second;
    if (!value.empty() && !text.empty()) value.push_back(' ');
    value.append(text);
}

bool HttpHeaders::has(std::string_view name) const {
    return std::any_of(fields_.begin(), fields_.end(),
                       [&](const Field& f) { return namesEqual(f.first, name); });
}

std::string HttpHeaders::value(std::string_view name) const {
    for (const auto& f : fields_)
        if (namesEqual(f.first, name)) return f.second;
    return {};
}

std::vector<std::string> HttpHeaders::values(std::string_view name) const {
    std::vector<std::string> out;
    for (const auto& f : fields_)
        if (namesEqual(f.first, name)) out.push_back(f.second);
    return out;
}

} // namespace platform
