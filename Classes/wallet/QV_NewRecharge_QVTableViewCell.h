#pragma once

#include "TableViewCell.h"

#include <memory>
#include <string>

namespace platform {
class ImageView;
class Label;
class TextField;
class View;
} // namespace platform

// A pay-kind row of the coin purchase: the kind's icon and name and, at the
// right edge, the check picture ("NV_MyWallet_Selected2" on the chosen row,
// "NV_MyWallet_Default" on the others). Rows after the first draw a hairline
// kHairlineTop from their top. The chosen row also holds the account panel
// (showAccountPanel): a grey box with the account field the screen made and
// the note under it.
class QV_NewRecharge_QVTableViewCell : public platform::TableViewCell {
public:
    static constexpr const char* kIdentifier = "RechargeCell";
    static constexpr const char* kSelectedImage = "NV_MyWallet_Selected2";
    static constexpr const char* kDefaultImage = "NV_MyWallet_Default";
    static constexpr double kRowHeight = 66;
    static constexpr double kChosenRowHeight = 189;
    static constexpr double kIconSide = 25;
    static constexpr double kIconLeft = 16;
    static constexpr double kIconTop = 20;
    static constexpr double kCheckSide = 20;
    static constexpr double kTextLeft = 53;
    static constexpr double kHairlineTop = 65;
    static constexpr double kPanelHeight = 136;
    static constexpr double kBoxHeight = 40;

    explicit QV_NewRecharge_QVTableViewCell(std::string reuseIdentifier = kIdentifier);

    std::shared_ptr<platform::ImageView> iconImageView;
    std::shared_ptr<platform::Label> nameLabel;
    std::shared_ptr<platform::ImageView> checkImageView;
    std::shared_ptr<platform::View> lineView;
    // The account panel while the row is the chosen one.
    std::shared_ptr<platform::View> accountPanel;
    std::shared_ptr<platform::Label> noteLabel;

    // The row's icon and name, whether it is chosen, whether it draws its
    // hairline.
    void show(const std::string& icon, const std::string& name, bool chosen, bool hairline);
    // Puts `field` into a new panel (an earlier panel goes first) with the
    // note `note` under its box.
    void showAccountPanel(const std::shared_ptr<platform::TextField>& field, const std::string& note);
    void hideAccountPanel();

    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    std::shared_ptr<platform::View> box_;
    std::shared_ptr<platform::TextField> field_;
};
