#pragma once

#include "QV_ZPBaseChat_QVCell.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

// The bubble of several posted articles (type 81, content a JSON array of
// objects with "title" and "img"): the first as a large picture with its
// title laid over the picture's bottom, every other one as a row of
// kRowHeight with its title and thumbnail. A tap on the picture posts
// kSystemImage2DidTouchNotification with the first article's dictionary, a
// tap on row i with article i; the rest of the card takes no taps. Main
// thread only.
class QV_ZPSystemImage2_QVCell : public QV_ZPBaseChat_QVCell {
public:
    static constexpr double kRowHeight = 70;
    static constexpr double kPictureHeight = 150;

    explicit QV_ZPSystemImage2_QVCell(std::string reuseIdentifier);
    ~QV_ZPSystemImage2_QVCell() override;
    std::string className() const override { return "QV_ZPSystemImage2_QVCell"; }

    std::shared_ptr<platform::ImageView> imageBackground;
    std::shared_ptr<platform::ImageView> imageV;
    std::shared_ptr<platform::Label> title;
    std::shared_ptr<platform::View> lineView;
    std::shared_ptr<platform::View> subViews;

    void creatUI() override;
    void setCellData() override;
    // Rebuilds the rows of the articles after the first.
    void creatSubViews(const nlohmann::json& articles);
    void subViewsBtnAction(platform::Button& button);
    void tapAction(platform::GestureRecognizer&);
    static double getChatCellHeight(Msg& msg);

private:
    // The articles shown now (an array, possibly empty).
    nlohmann::json articles_ = nlohmann::json::array();
};
