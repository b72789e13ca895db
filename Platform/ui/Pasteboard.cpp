/*
 * Holds one kind of content at a time and keeps its strings in step with an attached desktop
 * clipboard. Reads first call adoptDesktopText(), which compares the desktop's text with
 * desktopText_ and takes it in if it differs. Setters call clear() before storing, and the string
 * setters then copy to the desktop.
 */
#include "Pasteboard.h"

namespace platform {

Pasteboard& Pasteboard::general() {
    static Pasteboard pasteboard;
    return pasteboard;
}

void Pasteboard::attachDesktopClipboard(std::shared_ptr<DesktopClipboard> clipboard) {
    desktop_ = std::move(clipboard);
    // Text already on the desktop clipboard is what a paste takes next.
    desktopText_.reset();
}

void Pasteboard::detachDesktopClipboard(const DesktopClipboard* clipboard) {
    if (desktop_.get() != clipboard) return;
    desktop_.reset();
    desktopText_.reset();
}

void Pasteboard::adoptDesktopText() const {
    if (!desktop_) return;
    std::optional<std::string> text = desktop_->text();
    // Text equal to the remembered one is our own or already taken in; adopting it again would
    // wipe newer content and raise the change count.
    if (!text || text == desktopText_) return;
    desktopText_ = text;
    strings_.assign(1, *text);
    image_.reset();
    url_.reset();
    typedData_.reset();
    ++changeCount_;
}

void Pasteboard::putOnDesktop() {
    if (!desktop_ || strings_.empty()) return;
    // Only the first string goes out. After setting "a" and "b" the desktop holds "a", which
    // matches desktopText_, so the next read keeps both.
    desktop_->setText(strings_.front());
    desktopText_ = strings_.front();
}

const std::vector<std::string>& Pasteboard::strings() const {
    adoptDesktopText();
    return strings_;
}

std::optional<std::string> Pasteboard::string() const {
    const auto& all = strings();
    if (all.empty()) return std::nullopt;
    return all.front();
}

void Pasteboard::setString(std::string text) {
    clear();
    strings_.push_back(std::move(text));
    putOnDesktop();
}

void Pasteboard::setStrings(std::vector<std::string> strings) {
    clear();
    strings_ = std::move(strings);
    putOnDesktop();
}

void Pasteboard::setImage(ImageRef image) {
    clear();
    image_ = std::move(image);
}

void Pasteboard::setUrl(std::string url) {
    clear();
    url_ = std::move(url);
}

std::optional<std::string> Pasteboard::dataForPasteboardType(const std::string& type) const {
    adoptDesktopText();
    if (!typedData_ || typedData_->first != type) return std::nullopt;
    return typedData_->second;
}

void Pasteboard::setDataForPasteboardType(std::string data, const std::string& type) {
    clear();
    typedData_.emplace(type, std::move(data));
}

void Pasteboard::clear() {
    // What the desktop clipboard holds now is replaced here, not to be
    // taken in later.
    if (desktop_) desktopText_ = desktop_->text();
    strings_.clear();
    image_.reset();
    url_.reset();
    typedData_.reset();
    ++changeCount_;
}

// Also drops the attached desktop clipboard and sets the change count back to 0.
void Pasteboard::resetForTesting() { *this = Pasteboard(); }

} // namespace platform
