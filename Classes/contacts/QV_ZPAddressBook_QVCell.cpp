/*
 * Lays out one phone contact row and fills it from a ZPAddressBook record. The views are built
 * once by initWithStyle, and setAddressBook then refreshes them each time the cell is given a
 * record. isInvite and isShowSelect must be set before that call, since it reads them to choose
 * the texts, the button state and whether the button or the check box shows. Taps on either
 * control are passed to the weakly held delegate, together with the cell.
 */
#include "QV_ZPAddressBook_QVCell.h"

#include "AppInfo.h"
#include "Button.h"
#include "Font.h"
#include "Label.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "Screen.h"
#include "UIFactory.h"
#include "UIView+QV_HeaderRadius.h"
#include "ZPAddressBook.h"
#include "ZPPhoneContactRelation.h"
#include "ZPServer+Avatar.h"

using platform::Color;
using platform::Rect;

namespace {

// Used both when the button is built and whenever it is enabled again, so the two looks stay the
// same.
const Color kAddressCellRed = Color::rgba(0.937, 0.235, 0.204);
constexpr double kAddressCellAvatarX = 13;
constexpr double kAddressCellAvatarY = 14;
constexpr double kAddressCellAvatarSide = 36;

} // namespace

std::shared_ptr<QV_ZPAddressBook_QVCell> QV_ZPAddressBook_QVCell::initWithStyle(platform::TableViewCellStyle style,
                                                                                 const std::string& reuseIdentifier) {
    auto cell = std::make_shared<QV_ZPAddressBook_QVCell>(style, reuseIdentifier);
    // build() cannot run in the constructor: it calls shared_from_this(), which throws until
    // make_shared has finished. A cell constructed directly has none of its views.
    cell->build();
    return cell;
}

QV_ZPAddressBook_QVCell::QV_ZPAddressBook_QVCell(platform::TableViewCellStyle style, std::string reuseIdentifier)
    : platform::TableViewCell(style, std::move(reuseIdentifier)) {}

QV_ZPAddressBook_QVCell::~QV_ZPAddressBook_QVCell() = default;

void QV_ZPAddressBook_QVCell::build() {
    const UIFactory& factory = UIFactory::sharedUIFactory();
    const double width = platform::Screen::width();
    const double line = factory.cardBorderWithd;
    const auto& content = contentView();
    setFrame(Rect(0, 0, width, kRowHeight));

    headImage = std::make_shared<QV_ZPImageView>(
        Rect(kAddressCellAvatarX, kAddressCellAvatarY, kAddressCellAvatarSide, kAddressCellAvatarSide));
    UIView_QV_HeaderRadius::headRadiusWithAngle(*headImage, factory.headViewCornerRadius);
    headImage->setBorderColor(Color::darkGrayColor());
    // The avatar takes no touches of its own, so a tap on it counts as a tap on the row.
    headImage->setUserInteractionEnabled(false);
    content->addSubview(headImage);

    topLine = std::make_shared<platform::View>(Rect(0, 0, width, line));
    topLine->setBackgroundColor(factory.cardBorderColor);
    topLine->setHidden(true);
    content->addSubview(topLine);
    // Positions chain from left to right: the avatar ends at 13 + 36 = 49, so this line stands at
    // 59, and the labels begin 12 after its right edge.
    verticalLine = std::make_shared<platform::View>(Rect(headImage->frame().maxX() + 10, 0, line, kRowHeight));
    verticalLine->setBackgroundColor(factory.cardBorderColor);
    content->addSubview(verticalLine);
    bottomLine = std::make_shared<platform::View>(Rect(0, kRowHeight - 0.5, width, line));
    bottomLine->setBackgroundColor(factory.cardBorderColor);
    content->addSubview(bottomLine);

    nickName = std::make_shared<platform::Label>(Rect(verticalLine->frame().maxX() + 12, 10, 300, 23));
    nickName->setTextColor(Color::white(0.196));
    nickName->setFont(platform::Font::systemFont(16));
    nickName->setText("Name");
    content->addSubview(nickName);
    // Placed from the label above, which ends at 10 + 23 = 33, so this one starts at 37 and ends
    // at 54.
    name = std::make_shared<platform::Label>(Rect(nickName->frame().x(), nickName->frame().maxY() + 4, 300, 17));
    name->setTextColor(Color::lightGrayColor());
    name->setFont(platform::Font::systemFont(14));
    name->setText("Name");
    content->addSubview(name);

    // Keeps 10 free at the right: on a screen 375 wide the button starts at 309. The corner radius
    // of 14 is half its height, which makes the ends round.
    addBtn = std::make_shared<platform::Button>(Rect(width - 10 - 56, 18, 56, 28));
    addBtn->setCornerRadius(14);
    addBtn->setBackgroundColor(kAddressCellRed);
    addBtn->setTitle(localized("ZP_Add"));
    addBtn->setTitleColor(Color::whiteColor());
    // The disabled title is set once here. setAddressBook changes only the normal title, so
    // disabling the button is enough to bring this text up.
    addBtn->setTitle(localized("ZP_AlreadyAdded"), platform::ControlState::Disabled);
    addBtn->setTitleColor(Color::white(0.4), platform::ControlState::Disabled);
    addBtn->titleLabel()->setFont(platform::Font::systemFont(12));
    // The cell owns the button and the button owns this handler; a strong pointer here would form
    // a cycle and keep the cell alive for good.
    std::weak_ptr<platform::View> weak = weak_from_this();
    addBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = std::static_pointer_cast<QV_ZPAddressBook_QVCell>(weak.lock())) self->addBtnAction();
    });
    content->addSubview(addBtn);

    checkBox = QCheckBox::initWithDelegate(std::static_pointer_cast<QV_ZPAddressBook_QVCell>(shared_from_this()));
    // Ends 10 from the right edge like the button and shares its vertical centre: 22 + 10 and 18 +
    // 14 are both 32.
    checkBox->setFrame(Rect(width - 30, 22, 20, 20));
    content->addSubview(checkBox);
}

void QV_ZPAddressBook_QVCell::setAddressBook(const std::shared_ptr<ZPAddressBook>& record) {
    addressBook = record;
    // A null record is stored, but the views keep what they showed before.
    if (!record) return;
    auto& server = ZPServer::sharedServer();
    if (isInvite) {
        // State, colour and title are all set again, because a reused cell may come from a row
        // whose button was disabled.
        addBtn->setEnabled(true);
        addBtn->setBackgroundColor(kAddressCellRed);
        addBtn->setTitle(localized("ZP_TheInvitation"));
        server.avatars().QV_getHeadImageSmallWIthUserId(nlohmann::json(), record->addressBookName, headImage);
        nickName->setText(record->addressBookName);
        name->setText(record->toTelephone);
    } else {
        const bool enabled = ZPPhoneContactRelation::canAdd(record->toUserId);
        addBtn->setEnabled(enabled);
        // A contact who cannot be added loses the red fill, so the disabled title stands on a
        // clear background.
        addBtn->setBackgroundColor(enabled ? kAddressCellRed : Color::clearColor());
        addBtn->setTitle(localized("ZP_Add"));
        server.avatars().QV_getHeadImageSmallWIthUserId(record->toUserId, record->addressBookName, headImage);
        nickName->setText(record->addressBookName);
        // With the app name "Chat" and the user name "Lee" the second line reads "Chat:Lee".
        name->setText(platform::AppInfo::displayName() + ":" + record->toUserName);
    }
    addBtn->setHidden(isShowSelect);
    // Needs the enabled state set above. Outside selection only the button shows; in selection an
    // enabled row shows only the check box, and a disabled row shows neither and so cannot be
    // picked.
    checkBox->setHidden(!isShowSelect || !addBtn->isEnabled());
}

void QV_ZPAddressBook_QVCell::setLineDisplayOrHidden(const platform::IndexPath& indexPath) {
    // Sets both outcomes, so a cell reused from row 0 loses its top line further down. The other
    // rows rely on the bottom line of the row above.
    topLine->setHidden(indexPath.row != 0);
}

void QV_ZPAddressBook_QVCell::setChecked(bool checked) {
    // The delegate is detached during the change so that a state set by code is not reported as a
    // user's choice, then attached again for real taps.
    checkBox->setDelegate({});
    checkBox->setChecked(checked);
    checkBox->setDelegate(std::static_pointer_cast<QV_ZPAddressBook_QVCell>(shared_from_this()));
}

void QV_ZPAddressBook_QVCell::didSelectedCheckBox(QCheckBox&, bool checked) {
    // Reports the index held by the cell, so the owner must update it whenever the cell moves to
    // another row. If the delegate is gone, the tap is dropped.
    if (auto listener = delegate.lock()) listener->addressBookCellCheckBoxSelectIndexNumIsSelect(this, index, checked);
}

void QV_ZPAddressBook_QVCell::addBtnAction() {
    // Passes the record last given to setAddressBook, which is null if that call was given null.
    if (auto listener = delegate.lock()) listener->addressBookCellAddBtnAction(this, addressBook);
}
