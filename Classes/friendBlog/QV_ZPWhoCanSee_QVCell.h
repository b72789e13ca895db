#pragma once

#include "TableViewCell.h"

#include <memory>

namespace platform {
class Button;
class ImageView;
} // namespace platform
class QV_ZPWhoCanSee_QVCell;
class ZPLabel;

// Told what happens on a label row of the who-can-see picker; both
// optional.
class QV_ZPWhoCanSee_QVCellDelegate {
public:
    virtual ~QV_ZPWhoCanSee_QVCellDelegate() = default;
    // The pick flipped (contentBtn and the tick show the new state).
    virtual void whoCanSeeCellSelectAction(QV_ZPWhoCanSee_QVCell& cell, int index) {
        (void)cell;
        (void)index;
    }
    // The pencil was tapped.
    virtual void whoCanSeeCellEditBtnAction(QV_ZPWhoCanSee_QVCell& cell, int index) {
        (void)cell;
        (void)index;
    }
};

// One label row of the who-can-see picker: the tick at the left, the
// label's name over its members' names, the pencil at the right. A tap
// anywhere but the pencil flips contentBtn (the pick) and the tick; the
// table sets the tick's picture for every row it hands out. No selection
// style. Main thread only.
class QV_ZPWhoCanSee_QVCell : public platform::TableViewCell {
public:
    static constexpr const char* kSelectedImage = "QV_addressbook_selected";
    static constexpr const char* kUnselectedImage = "QV_addressbook_unselected";
    static constexpr const char* kEditImage = "newicon_icg";
    static constexpr double kRowHeight = 60;

    explicit QV_ZPWhoCanSee_QVCell(const std::string& reuseIdentifier);
    ~QV_ZPWhoCanSee_QVCell() override;
    std::string className() const override { return "QV_ZPWhoCanSee_QVCell"; }

    // Transparent, over the whole row; selected while the label is picked.
    std::shared_ptr<platform::Button> contentBtn;
    std::shared_ptr<platform::ImageView> selImageView;
    std::shared_ptr<ZPLabel> title;
    std::shared_ptr<ZPLabel> userNames;
    std::shared_ptr<platform::Button> editBtn;
    std::weak_ptr<QV_ZPWhoCanSee_QVCellDelegate> delegate;
    int index = 0;

    // Shows the pick: contentBtn's state and the tick's picture.
    void setPicked(bool picked);
    // What a tap on the row does: flips the pick, then tells the delegate.
    void contentBtnAction();
    void editBtnAction();
};
