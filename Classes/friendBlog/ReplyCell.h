#pragma once

#include "TableViewCell.h"

#include <memory>
#include <string>

namespace platform {
class ImageView;
class Label;
} // namespace platform

// The row of one comment line (under a post, and in the short video's
// comment list): a multi-line label for the text, and an icon and a name
// slot that a host may make and place. Main thread only.
class ReplyCell : public platform::TableViewCell {
public:
    static constexpr double kFontSize = 13;

    explicit ReplyCell(std::string reuseIdentifier = {});
    ~ReplyCell() override;
    std::string className() const override { return "ReplyCell"; }

    // The comment text, made on first use at (3, 4, screen width - 80, 27).
    const std::shared_ptr<platform::Label>& label();
    // Made and placed by the host, if at all.
    std::shared_ptr<platform::ImageView> icon;
    std::shared_ptr<platform::Label> name;

private:
    std::shared_ptr<platform::Label> label_;
};
