#pragma once

#include "QV_ZPBaseChat_QVCell.h"

#include <memory>
#include <string>

// The bubble of one posted article (type 80, content a JSON object with
// "title", "sub" and "img"): a white card with the title, a large picture,
// the summary and a line inviting to read the whole article with an arrow.
// Title and summary grow with their text. A tap posts
// kSystemImage1DidTouchNotification with the message. Main thread only.
class QV_ZPSystemImage1_QVCell : public QV_ZPBaseChat_QVCell {
public:
    static constexpr double kInset = 18;
    static constexpr double kGap = 15;
    static constexpr double kPictureHeight = 150;
    static constexpr double kTitleFont = 15;
    static constexpr double kSummaryFont = 14;

    explicit QV_ZPSystemImage1_QVCell(std::string reuseIdentifier);
    ~QV_ZPSystemImage1_QVCell() override;
    std::string className() const override { return "QV_ZPSystemImage1_QVCell"; }

    std::shared_ptr<platform::ImageView> imageBackground;
    std::shared_ptr<platform::Label> title;
    std::shared_ptr<platform::ImageView> imageV;
    std::shared_ptr<platform::Label> subtitle;
    std::shared_ptr<platform::View> lineView;
    std::shared_ptr<platform::Label> showAllLabel;
    std::shared_ptr<platform::ImageView> showAllImageView;

    void creatUI() override;
    void setCellData() override;
    void didTouch(platform::Button&) override;
    // Stacks picture, summary, line and the read line under the title.
    void setSubViewFrame();
    static double getChatCellHeight(Msg& msg);

    // The width the title and summary wrap at: the screen width less 96.
    static double textWidth();
    // The height of a text laid out at textWidth() in the system font.
    static double textHeight(const std::string& text, double fontSize);
};
