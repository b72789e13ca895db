#pragma once

#include "QV_ZPBaseChat_QVCell.h"

#include <memory>
#include <string>

// The bubble of a shared link (type 82, content a JSON object with "title"
// and "img"): a white card with the link's picture across it, cropped to
// the picture's frame, and a one-line caption "[link] title" under it. A
// received link keeps the card unread dot until tapped; a tap sends the
// read receipt and posts kSystemLinkNotification with the message. Main
// thread only.
class QV_ZPLink_QVCell : public QV_ZPBaseChat_QVCell {
public:
    static constexpr double kCaptionHeight = 25;

    explicit QV_ZPLink_QVCell(std::string reuseIdentifier);
    ~QV_ZPLink_QVCell() override;
    std::string className() const override { return "QV_ZPLink_QVCell"; }

    std::shared_ptr<platform::ImageView> imageBackground;
    std::shared_ptr<platform::ImageView> headImageView;
    std::shared_ptr<platform::Label> nameLabel;

    void creatUI() override;
    void setCellData() override;
    void drawIsRead() override;
    void didTouch(platform::Button&) override;
    static double getChatCellHeight(Msg& msg);

    // The caption for a title: "[<ZPLink>] <title>", or nothing without a
    // title.
    static std::string caption(const std::string& title);
    // A loaded picture cropped to the shape of a frame of that size, drawn
    // 200 points taller than the frame.
    static platform::ImageRef croppedPicture(const platform::ImageRef& image, platform::Size frame);
};
