#include "ReplyCell.h"

#include "Label.h"

ReplyCell::ReplyCell(std::string reuseIdentifier)
    : platform::TableViewCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}
ReplyCell::~ReplyCell() = default;

const std::shared_ptr<platform::Label>& ReplyCell::label() {
    if (!label_) {
        label_ = std::make_shared<platform::Label>();
        contentView()->addSubview(label_);
    }
    return label_;
}
