#pragma once

#include "TableViewCell.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace platform {
class ImageView;
class Label;
class View;
} // namespace platform

// One withdrawal account of the accounts list: a white card with rounded
// corners holding the account's icon and text (by its type, as
// QV_WithdrawalList_QVViewController's row rule gives them) and, while the
// row is selected, the selected mark on the right. Its swipe action
// buttons show the delete picture. Main thread only.
class QV_SelectWithdrawList_QVCell : public platform::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "SelectWithdrawListCell";
    static constexpr const char* kSelectedImage = "newicon_duihao";
    static constexpr const char* kDeleteImage = "QV_DeleteWithdrawalAccount";
    static constexpr double kCardTop = 12;
    static constexpr double kCardInset = 10;
    static constexpr double kCornerRadius = 10;
    static constexpr double kIconSide = 25;
    static constexpr double kIconLeft = 15;
    static constexpr double kTextGap = 10;
    static constexpr double kTextRightGap = 50;
    static constexpr double kMarkRight = 15;
    static constexpr double kMarkSide = 15;

    QV_SelectWithdrawList_QVCell();
    ~QV_SelectWithdrawList_QVCell() override;
    std::string className() const override { return "QV_SelectWithdrawList_QVCell"; }

    // The account shown.
    nlohmann::json dataDic = nlohmann::json::object();
    std::shared_ptr<platform::View> cardView;
    std::shared_ptr<platform::ImageView> qv_iconImageView;
    std::shared_ptr<platform::Label> qv_accountLabel;
    std::shared_ptr<platform::ImageView> qv_selectedImageView;

    // Icon and text from dataDic.
    void loadContent();

    // The mark shows while selected.
    void setSelected(bool selected, bool animated = false) override;
    void layoutSubviews() override;
};
