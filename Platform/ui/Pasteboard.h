#pragma once

#include "Image.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// The desktop's own clipboard, which other programs share (the desktop
// window attaches SDL's while it is open).
class DesktopClipboard {
public:
    virtual ~DesktopClipboard() = default;
    // Its text, if it holds any.
    virtual std::optional<std::string> text() const = 0;
    virtual void setText(const std::string& text) = 0;
};

// The system-wide clipboard. Setting one kind of content replaces
// everything on it; every change counts in changeCount().
//
// While a desktop clipboard is attached, strings go through it: a string
// set here is put on it too, and text copied there by another program
// (anything other than what was last put on or read from it) replaces the
// pasteboard's content when the strings are next read.
class Pasteboard {
public:
    static Pasteboard& general();

    void attachDesktopClipboard(std::shared_ptr<DesktopClipboard> clipboard);
    // Detaches `clipboard` when it is the one attached.
    void detachDesktopClipboard(const DesktopClipboard* clipboard);

    // The first string, if any.
    std::optional<std::string> string() const;
    void setString(std::string text);
    const std::vector<std::string>& strings() const;
    void setStrings(std::vector<std::string> strings);
    bool hasStrings() const { return !strings().empty(); }

    ImageRef image() const {
        adoptDesktopText();
        return image_;
    }
    void setImage(ImageRef image);
    bool hasImages() const { return bool(image()); }

    std::optional<std::string> url() const {
        adoptDesktopText();
        return url_;
    }
    void setUrl(std::string url);
    bool hasURLs() const { return url().has_value(); }

    // Bytes under a named type ("RVLImage", ...), as apps hand data to each
    // other; setting them replaces everything on the pasteboard.
    std::optional<std::string> dataForPasteboardType(const std::string& type) const;
    void setDataForPasteboardType(std::string data, const std::string& type);

    // Empties the pasteboard.
    void clear();
    long changeCount() const {
        adoptDesktopText();
        return changeCount_;
    }

    void resetForTesting();

private:
    // Takes in what another program copied to the desktop clipboard.
    void adoptDesktopText() const;
    void putOnDesktop();

    // Mutable: reading the strings takes in the desktop's text.
    mutable std::vector<std::string> strings_;
    mutable ImageRef image_;
    mutable std::optional<std::string> url_;
    mutable std::optional<std::pair<std::string, std::string>> typedData_; // type, bytes
    mutable long changeCount_ = 0;
    std::shared_ptr<DesktopClipboard> desktop_;
    // The text last put on or read from the desktop clipboard.
    mutable std::optional<std::string> desktopText_;
};

} // namespace platform
