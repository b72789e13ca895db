#pragma once

#include "TableViewCell.h"

#include <memory>

namespace platform {
class ImageView;
class Label;
class Switch;
} // namespace platform
class QV_ZPSettings_QVViewController;

// A row of the privacy settings, reused under "ZPSC". The screen makes and
// places the row text and its switch and keeps them here; the cell adds no
// behaviour of its own. Main thread only.
class QV_ZPSettings_QVCell : public platform::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "ZPSC";

    QV_ZPSettings_QVCell();
    ~QV_ZPSettings_QVCell() override;
    std::string className() const override { return "QV_ZPSettings_QVCell"; }

    // The card's top or bottom end behind the first and last rows.
    std::shared_ptr<platform::ImageView> cardEnd;
    std::shared_ptr<platform::Label> myLabel;
    std::shared_ptr<platform::Switch> mySwitch;
    // The screen showing the row; weak, since the screen's table holds the
    // cell.
    std::weak_ptr<QV_ZPSettings_QVViewController> inTableView;
};
