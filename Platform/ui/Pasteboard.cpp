#include "Pasteboard.h"

namespace platform {

Pasteboard& Pasteboard::general() {
    static Pasteboard pasteboard;
    return pasteboard;
}

std::optional<std::string> Pasteboard::string() const {
    if (strings_.empty()) return std::nullopt;
    return strings_.front();
}

void Pasteboard::setString(std::string text) {
    clear();
    strings_.push_back(std::move(text));
}

void Pasteboard::setStrings(std::vector<std::string> strings) {
    clear();
    strings_ = std::move(strings);
}

void Pasteboard::setImage(ImageRef image) {
    clear();
    image_ = std::move(image);
}

void Pasteboard::setUrl(std::string url) {
    clear();
    url_ = std::move(url);
}

void Pasteboard::clear() {
    strings_.clear();
    image_.reset();
    url_.reset();
    ++changeCount_;
}

void Pasteboard::resetForTesting() { *this = Pasteboard(); }

} // namespace platform
