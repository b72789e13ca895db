#pragma once

#include "Image.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

// The system-wide clipboard. Setting one kind of content replaces
// everything on it; every change counts in changeCount().
class Pasteboard {
public:
    static Pasteboard& general();

    // The first string, if any.
    std::optional<std::string> string() const;
    void setString(std::string text);
    const std::vector<std::string>& strings() const { return strings_; }
    void setStrings(std::vector<std::string> strings);
    bool hasStrings() const { return !strings_.empty(); }

    ImageRef image() const { return image_; }
    void setImage(ImageRef image);
    bool hasImages() const { return bool(image_); }

    std::optional<std::string> url() const { return url_; }
    void setUrl(std::string url);
    bool hasURLs() const { return url_.has_value(); }

    // Empties the pasteboard.
    void clear();
    long changeCount() const { return changeCount_; }

    void resetForTesting();

private:
    std::vector<std::string> strings_;
    ImageRef image_;
    std::optional<std::string> url_;
    long changeCount_ = 0;
};

} // namespace platform
