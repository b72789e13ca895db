#pragma once

#include "IndexPath.h"
#include "QCheckBox.h"
#include "TableViewCell.h"

#include <memory>
#include <string>

namespace platform {
class Button;
class Label;
} // namespace platform
class QV_ZPAddressBook_QVCell;
class QV_ZPImageView;
class ZPAddressBook;

// Told of the taps of a phone-contact row. A row of a list is named by its
// section and row; a row of the phone-contacts screen's "latest contacts"
// header has no cell (null) and is named by its position in that header
// (section 0).
class QV_ZPAddressBook_QVCellDelegate {
public:
    virtual ~QV_ZPAddressBook_QVCellDelegate() = default;
    // The row's check box was ticked or cleared.
    virtual void addressBookCellCheckBoxSelectIndexNumIsSelect(QV_ZPAddressBook_QVCell* cell,
                                                                const platform::IndexPath& index, bool isSelect) = 0;
    // The row's add (or invite) button.
    virtual void addressBookCellAddBtnAction(QV_ZPAddressBook_QVCell* cell,
                                             const std::shared_ptr<ZPAddressBook>& addressBook) = 0;
};

// One phone contact in a list: the avatar, the contact's name over a second
// line, an add button and a check box. A registered contact (isInvite off)
// shows the app's name and its nickname in the app on the second line, and
// its add button is disabled ("already added") while the contact is a
// friend or black-listed. An unregistered one (isInvite on) shows its
// number and an invite button. In select mode the button makes way for the
// check box, which shows only where the button would be enabled. Set the
// fields, then setAddressBook(). Main thread only.
class QV_ZPAddressBook_QVCell : public platform::TableViewCell, public QCheckBoxDelegate {
public:
    static constexpr const char* kIdentifier = "QV_ZPAddressBook_QVCell";
    static constexpr double kRowHeight = 64;

    static std::shared_ptr<QV_ZPAddressBook_QVCell> initWithStyle(platform::TableViewCellStyle style,
                                                                   const std::string& reuseIdentifier);
    QV_ZPAddressBook_QVCell(platform::TableViewCellStyle style, std::string reuseIdentifier);
    ~QV_ZPAddressBook_QVCell() override;
    std::string className() const override { return "QV_ZPAddressBook_QVCell"; }

    bool isShowSelect = false;
    bool isInvite = false;
    std::shared_ptr<platform::View> topLine;
    std::shared_ptr<platform::View> verticalLine;
    std::shared_ptr<platform::View> bottomLine;
    std::shared_ptr<QV_ZPImageView> headImage;
    // The second line.
    std::shared_ptr<platform::Label> name;
    // The first line.
    std::shared_ptr<platform::Label> nickName;
    std::shared_ptr<QCheckBox> checkBox;
    std::shared_ptr<platform::Button> addBtn;
    platform::IndexPath index;
    std::weak_ptr<QV_ZPAddressBook_QVCellDelegate> delegate;
    std::shared_ptr<ZPAddressBook> addressBook;

    // Shows the record as the fields say.
    void setAddressBook(const std::shared_ptr<ZPAddressBook>& record);
    // The top line shows on the first row of a section only.
    void setLineDisplayOrHidden(const platform::IndexPath& indexPath);
    // Ticks or clears the box without telling the delegate.
    void setChecked(bool checked);

    void didSelectedCheckBox(QCheckBox& checkBox, bool checked) override;
    void addBtnAction();
    // The avatar takes no taps.
    void QV_headImageDidTouch() {}

private:
    void build();
};
