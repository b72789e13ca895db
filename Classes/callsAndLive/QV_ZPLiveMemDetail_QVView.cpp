/*
 * Builds a member card whose content depends on two roles, the member's and the viewer's, and
 * turns taps into action codes for a weakly held delegate. The factory creates the view and then
 * runs initWith, which lays out the common parts, adds either the room texts or the manage
 * buttons, and ends with updateShow. Buttons that don't apply stay null, so later methods check
 * for them. Apart from the edit buttons, taps change nothing on the card itself: the shared member
 * record is changed elsewhere, and updateShow then brings the buttons in line.
 */
#include "QV_ZPLiveMemDetail_QVView.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "Control.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPLiveMem_QVObject.h"
#include "TextView.h"
#include "UIControl+QV_Custom.h"
#include "UIView+QV_HeaderRadius.h"
#include "ZPServer+Avatar.h"
#include "ZPServer.h"

using platform::Color;
using platform::ControlState;
using platform::Font;
using platform::Rect;

namespace {

// The platform's system buttons title themselves in this blue.
const Color kLiveCardSystemTint = Color::fromRgb(0x007AFF);

using Role = QV_ZPLiveMem_QVObject;

} // namespace

// A null member is replaced by an empty record, so the rest of the card can use memData without
// checking it. initWith runs after make_shared because weakSelf() needs an owning shared_ptr.
std::shared_ptr<QV_ZPLiveMemDetail_QVView> QV_ZPLiveMemDetail_QVView::memDetailView(
    const std::shared_ptr<QV_ZPLiveMem_QVObject>& member, std::int64_t viewerType, bool grayBg, const Rect& frame) {
    auto card = std::make_shared<QV_ZPLiveMemDetail_QVView>(frame);
    card->initWith(member ? member : std::make_shared<QV_ZPLiveMem_QVObject>(), viewerType, grayBg);
    return card;
}

QV_ZPLiveMemDetail_QVView::QV_ZPLiveMemDetail_QVView(const Rect& frame) : platform::View(frame) {}

std::weak_ptr<QV_ZPLiveMemDetail_QVView> QV_ZPLiveMemDetail_QVView::weakSelf() {
    return std::static_pointer_cast<QV_ZPLiveMemDetail_QVView>(shared_from_this());
}

void QV_ZPLiveMemDetail_QVView::initWith(const std::shared_ptr<QV_ZPLiveMem_QVObject>& member, std::int64_t viewerType,
                                         bool grayBg) {
    memData = member;
    myType = viewerType;
    isShowBg = grayBg;
    const double w = bounds().width();
    auto weak = weakSelf();
    // The card owns the controls that store this handler, so a strong capture would keep the card
    // alive for good. Locking also holds the card until the handler returns, even if the delegate
    // drops it while closing.
    const auto reportClose = [weak](platform::Control&) {
        if (auto self = weak.lock()) self->report(kActionClose);
    };

    // Added before the panel so that it lies beneath it: taps beside the panel close the card,
    // taps on the panel don't reach this control.
    if (isShowBg) {
        bgControl = std::make_shared<platform::Control>(bounds());
        bgControl->setBackgroundColor(Color::blackColor().withAlpha(0.5));
        bgControl->addTarget(platform::ControlEvent::TouchUpInside, reportClose);
        addSubview(bgControl);
    }

    // The panel's height is the card's full width, not its own: a card 375 wide gives a panel 295
    // wide and 375 high.
    mainView = std::make_shared<platform::View>(Rect(kMainInsetX, kMainTop, w - 2 * kMainInsetX, w));
    mainView->setBackgroundColor(Color::whiteColor());
    addSubview(mainView);
    const double mw = mainView->bounds().width(), mh = mainView->bounds().height();

    closeButton = std::make_shared<platform::Button>(Rect(mw - 35, 5, 30, 30));
    // Without the image the button is still added and still closes the card.
    if (auto close = QV_SkinManage::imageNamed(kCloseImage)) closeButton->setImage(close->tinted(Color::redColor()));
    closeButton->addTarget(platform::ControlEvent::TouchUpInside, reportClose);
    mainView->addSubview(closeButton);

    headImgView = std::make_shared<platform::ImageView>(Rect((mw - kAvatarSide) / 2, kAvatarTop, kAvatarSide, kAvatarSide));
    UIView_QV_HeaderRadius::headRadiusWithAngle(*headImgView, 0);
    // The placeholder until the thumbnail has come.
    headImgView->setImage(QV_SkinManage::imageNamed(kAvatarPlaceholder));
    ZPServer::sharedServer().avatars().QV_getHeadImageSmallWIthUserId(memData->userId, memData->nickName, headImgView);
    mainView->addSubview(headImgView);

    nameLabel = std::make_shared<platform::Label>(Rect((mw - 150) / 2, headImgView->frame().maxY() + 10, 150, 20));
    nameLabel->setTextAlignment(platform::TextAlignment::Center);
    nameLabel->setFont(Font::systemFont(14));
    nameLabel->setText(memData->nickName);
    mainView->addSubview(nameLabel);

    hisPageButton = systemButton(Rect((mw - 80) / 2, mh - 35, 80, 25), localized("ZPLiveVC_TaPage"));
    hisPageButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->report(kActionProfile);
    });
    mainView->addSubview(hisPageButton);

    // The member's role is tested first, so nobody gets manage buttons on the anchor's card, not
    // even an admin. For other members the anchor and admins get them; any other viewer is left
    // with the profile and close buttons.
    if (memData->isAnchor()) {
        buildRoomTexts();
    } else if (myType == Role::kTypeAnchor || myType == Role::kTypeAdmin) {
        buildManageButtons();
    }
    // Must follow the building of the buttons, as it skips those that are still null.
    updateShow();
}

std::shared_ptr<platform::Button> QV_ZPLiveMemDetail_QVView::systemButton(const Rect& frame, const std::string& title) {
    auto button = std::make_shared<platform::Button>(frame);
    button->setTitle(title);
    button->setTitleColor(kLiveCardSystemTint);
    return button;
}

// Both texts are still empty here, since the factory builds the card before its caller can set
// them; setRoomName and setNotice fill the views later.
void QV_ZPLiveMemDetail_QVView::buildRoomTexts() {
    const double mw = mainView->bounds().width();
    roomNameText = std::make_shared<platform::TextView>(Rect(40, nameLabel->frame().maxY() + 20, mw - 80, 35));
    roomNameText->setEditable(false);
    roomNameText->setFont(Font::systemFont(18));
    roomNameText->setText(roomName);
    mainView->addSubview(roomNameText);
    noticeText = std::make_shared<platform::TextView>(Rect(40, roomNameText->frame().maxY() + 10, mw - 80, 45));
    noticeText->setEditable(false);
    noticeText->setText(notice);
    mainView->addSubview(noticeText);
    // For other viewers editName and editNotice stay null and the texts are read-only.
    if (myType != Role::kTypeAnchor) return;

    auto weak = weakSelf();
    const auto makeEdit = [&](const platform::TextView& text, void (QV_ZPLiveMemDetail_QVView::*action)()) {
        const Rect f = text.frame();
        // In a panel 295 wide the text spans 40 to 255 and the button 260 to 285, centred on the
        // text's height.
        auto button = systemButton(Rect(f.maxX() + 5, f.midY() - kEditSide / 2, kEditSide, kEditSide),
                                   localized("ZP_LiveChange"));
        button->setTitle(localized("ZP_LiveSave"), ControlState::Selected);
        // Two characters have to fit the 25-pt square.
        button->titleLabel()->setFont(Font::systemFont(kEditFontSize));
        button->addTarget(platform::ControlEvent::TouchUpInside, [weak, action](platform::Control&) {
            if (auto self = weak.lock()) ((*self).*action)();
        });
        mainView->addSubview(button);
        return button;
    };
    editName = makeEdit(*roomNameText, &QV_ZPLiveMemDetail_QVView::editNameAction);
    editNotice = makeEdit(*noticeText, &QV_ZPLiveMemDetail_QVView::editNoticeAction);
}

std::shared_ptr<platform::Button> QV_ZPLiveMemDetail_QVView::manageButton(double x, double width,
                                                                          const std::string& title,
                                                                          const std::string& selectedTitle) {
    const double y = mainView->bounds().height() - kManageRowFromBottom;
    auto button = std::make_shared<platform::Button>(Rect(x, y, width, kManageHeight));
    button->setBackgroundColor(QV_SkinManage::sharedInstance().themeColor());
    button->setCornerRadius(5);
    button->setTitle(title);
    // With no selected title given, as for kick, the normal title is the only one set.
    if (!selectedTitle.empty()) button->setTitle(selectedTitle, ControlState::Selected);
    auto weak = weakSelf();
    button->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control& sender) {
        if (auto self = weak.lock()) self->manageGroupButtonAction(sender);
    });
    mainView->addSubview(button);
    return button;
}

// The anchor's row holds admin at 20 to 120, gag at 135 to 215 and kick at 230 to 280. An admin
// has no admin button, so gag moves to 15 to 95 and kick to 110 to 160.
void QV_ZPLiveMemDetail_QVView::buildManageButtons() {
    double x = kManageGap;
    if (myType == Role::kTypeAnchor) {
        qv_managerButton = manageButton(20, kAdminWidth, localized("ZPLiveVC_SetTheAdmin"), localized("ZPLiveVC_IsTheAdmin"));
        // A tap does not change the button until the record is updated, so quick repeated taps
        // would report the same action again.
        UIControl_QV_Custom::setCustom_acceptEventInterval(*qv_managerButton, kAdminTapInterval);
        x = qv_managerButton->frame().maxX() + kManageGap;
    }
    qv_shutUpButton = manageButton(x, kGagWidth, localized("ZPLiveVC_SetGag"), localized("ZPLiveVC_GagCancel"));
    qv_kickButton = manageButton(qv_shutUpButton->frame().maxX() + kManageGap, kKickWidth, localized("ZPLiveVC_Kick"), "");
}

// An absent name keeps the old one, while an empty string replaces it. The name is stored even on
// cards without a room text view.
void QV_ZPLiveMemDetail_QVView::setRoomName(const std::optional<std::string>& name) {
    if (!name) return;
    roomName = *name;
    if (roomNameText) roomNameText->setText(roomName);
}

void QV_ZPLiveMemDetail_QVView::setNotice(const std::optional<std::string>& text) {
    if (!text) return;
    notice = *text;
    if (noticeText) noticeText->setText(notice);
}

// Call this after changing the member record; the buttons don't follow it by themselves. An anchor
// counts as an admin here.
void QV_ZPLiveMemDetail_QVView::updateShow() {
    if (qv_managerButton) qv_managerButton->setSelected(memData->isAdmin() || memData->isAnchor());
    if (qv_shutUpButton) {
        qv_shutUpButton->setEnabled(true);
        qv_shutUpButton->setSelected(memData->isMuted());
    }
}

// Finds the action by comparing the sender's address with the stored buttons; a null button
// matches nothing, and an unknown sender is reported as close. The refusal concerns an admin
// viewing an admin, so an anchor can gag or kick either.
void QV_ZPLiveMemDetail_QVView::manageGroupButtonAction(platform::Control& sender) {
    const bool adminOnAdmin = memData->isAdmin() && myType == Role::kTypeAdmin;
    if (&sender == qv_managerButton.get()) {
        report(kActionAdmin);
    } else if (&sender == qv_shutUpButton.get()) {
        if (adminOnAdmin) {
            ZPServer::sharedServer().showMsgDelay(localized("ZP_NoRightToSilenceTheAdministrator"), kRefusalSeconds);
        } else {
            report(kActionGag);
        }
    } else if (&sender == qv_kickButton.get()) {
        if (adminOnAdmin) {
            ZPServer::sharedServer().showMsgDelay(localized("ZP_NoRightToKickOutTheCaretaker"), kRefusalSeconds);
        } else {
            report(kActionKick);
        }
    } else {
        report(kActionClose);
    }
}

void QV_ZPLiveMemDetail_QVView::editNameAction() {
    if (editName && roomNameText && editNotice) toggleEdit(*editName, *roomNameText, *editNotice);
}

void QV_ZPLiveMemDetail_QVView::editNoticeAction() {
    if (editNotice && noticeText && editName) toggleEdit(*editNotice, *noticeText, *editName);
}

// The selected state means editing. The first tap opens the text and hides the other edit button,
// so one text is edited at a time; the second tap locks the text, shows the other button again and
// saves.
void QV_ZPLiveMemDetail_QVView::toggleEdit(platform::Button& button, platform::TextView& text, platform::Button& other) {
    button.setSelected(!button.isSelected());
    if (button.isSelected()) {
        text.setEditable(true);
        text.becomeFirstResponder();
        other.setHidden(true);
        return;
    }
    text.setEditable(false);
    text.resignFirstResponder();
    other.setHidden(false);
    saveRoom();
}

// Sends both texts whichever was edited, and needs both to be filled. The members roomName and
// notice are not changed here; they follow when the setters are called.
void QV_ZPLiveMemDetail_QVView::saveRoom() {
    const std::string name = roomNameText->text();
    const std::string text = noticeText->text();
    if (name.empty() || text.empty()) {
        AppDelegateHooks::shared().showAlert(localized("ZP_LiveFillInTheFull"));
        return;
    }
    if (auto target = delegate.lock()) target->memDetailViewUpdateRoom(name, text);
}

// With the delegate gone the action is dropped. The locked pointer keeps the delegate alive during
// the call.
void QV_ZPLiveMemDetail_QVView::report(std::int64_t action) {
    if (auto target = delegate.lock()) target->memDetailViewDelegate(memData, action);
}
