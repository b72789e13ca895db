/*
 * Builds a page of actions on one person: edit the note and labels, block, report and delete.
 * init() lays out the cards once from qv_user and the friend status, so both must be set before it
 * runs. Blocking and deleting share one path: the request goes to the server and, when it
 * succeeds, sendAndLeave() sends the person a message of the matching type and closes the page.
 * Deleting asks for confirmation first, and its answer comes back through alertView(). Edited
 * notes and chosen report reasons return through callbacks that hold the page weakly.
 */
#include "QV_UserSettingViewController.h"

#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPReportUser_QVVC.h"
#include "QV_ZPSetNoteAndLabel_QVVC.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "ScrollView.h"
#include "Switch.h"
#include "UIFactory.h"
#include "ZPFriendRemarkSave.h"
#include "ZPFriendRelation.h"
#include "ZPHouseStyle.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPServer+Friend.h"
#include "ZPServer+User.h"

#include <optional>

namespace {

const platform::Color kUserSettingTextColor = ZPHouseStyle::kBodyText;
const platform::Color kUserSettingRedColor = platform::Color::fromRgb(0xED6350);
const platform::Color kUserSettingLineColor = platform::Color::fromRgb(0xF8F8F7);

} // namespace

QV_UserSettingViewController::QV_UserSettingViewController() : TGBaseViewController(kScreenDefaults) {}

// Empty without a record; report() relies on that to drop the request.
std::string QV_UserSettingViewController::personId() const { return qv_user ? qv_user->userId : std::string(); }

// The page must already be owned by a shared_ptr here: weak_from_this() would otherwise give an
// empty pointer and the controls would do nothing when tapped.
void QV_UserSettingViewController::init() {
    qv_heightHeader = standardHeaderHeight();
    setTitle(localized("ZPUserSetting_Title"));
    createHeadAndFoot();
    qv_tableBody->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);

    // Without a record or a loaded profile the person counts as not having blocked the user.
    const bool blackedByThem = qv_user && qv_user->hasProfile() && ZPInteger(qv_user->profile().isBeenBlack) != 0;
    std::string blackTitle;
    // Blocking and deleting are offered only for a friend who has not blocked the user. Otherwise
    // blackTitle stays empty, which drops the switch row below, and qv_fStatus keeps the value it
    // had.
    if (qv_friendStatus == zpfriend::kFriend && !blackedByThem) {
        blackTitle = localized("Quvo_ZPUserInfo_QuvoVC_AddBlackList");
        qv_fStatus = localized("ZP_Delete");
    }
    const double radius = UIFactory::sharedUIFactory().cardCornerRadius;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // Turns a method of this class into a control handler. The cast needs no check, because the
    // weak pointer was taken from this very object.
    const auto on = [weak](void (QV_UserSettingViewController::*action)()) {
        return [weak, action](platform::Control&) {
            if (auto self = weak.lock()) (static_cast<QV_UserSettingViewController&>(*self).*action)();
        };
    };

    markCard = commonViewWithOrginY(kCardTop, kRowHeight, localized("ZP_SetNotesAndLabels"), true, radius, false,
                                    *qv_tableBody);
    markCard->addTarget(platform::ControlEvent::TouchUpInside, on(&QV_UserSettingViewController::createMarkAndSignle));

    const bool twoRows = !blackTitle.empty();
    const double secondTop = markCard->frame().maxY() + kCardGap;
    // The card is one row high for the report row alone and two when the block row sits above it;
    // rowTop moves the report row down to match.
    secondCard = commonViewWithOrginY(secondTop, kRowHeight * (twoRows ? 2 : 1), "", false, radius, false,
                                      *qv_tableBody);
    secondCard->setUserInteractionEnabled(true);
    double rowTop = 0;
    if (twoRows) {
        // A radius of 0 gives a clear row without inset, placed in the coordinates of the card. It
        // is as wide as the card, so the switch can be positioned from the card's width.
        blackRow = commonViewWithOrginY(0, kRowHeight, blackTitle, false, 0, false, *secondCard);
        const double width = secondCard->frame().width();
        blackSwitch = std::make_shared<platform::Switch>(
            platform::Rect(width - kSwitchRight, kSwitchTop, platform::Switch::kWidth, platform::Switch::kHeight));
        blackSwitch->setOnTintColor(QV_SkinManage::sharedInstance().themeColor());
        blackSwitch->setOn(false);
        blackSwitch->addTarget(platform::ControlEvent::ValueChanged, on(&QV_UserSettingViewController::blackMethod));
        blackRow->addSubview(blackSwitch);
        auto line = std::make_shared<platform::View>(platform::Rect(0, kRowHeight, width, 1));
        line->setBackgroundColor(kUserSettingLineColor);
        secondCard->addSubview(line);
        rowTop = kRowHeight;
    }
    reportRow = commonViewWithOrginY(rowTop, kRowHeight, localized("Quvo_ZPUserInfo_QuvoVC_Report"), true, 0, false,
                                     *secondCard);
    reportRow->addTarget(platform::ControlEvent::TouchUpInside, on(&QV_UserSettingViewController::juBaoMethod));

    double bottom = secondCard->frame().maxY();
    // The delete card depends on the text and not on the friend status, so any text in qv_fStatus
    // brings it up; friendMethod() then checks which text it is.
    if (!qv_fStatus.empty()) {
        deleteCard = commonViewWithOrginY(bottom + kCardGap, kRowHeight, qv_fStatus, false, radius, true,
                                          *qv_tableBody);
        deleteCard->addTarget(platform::ControlEvent::TouchUpInside, on(&QV_UserSettingViewController::friendMethod));
        bottom = deleteCard->frame().maxY();
    }
    // `bottom` is the lower edge of the last card built, so the scrolling range fits with or
    // without the delete card.
    qv_tableBody->setContentSize(platform::Size(platform::Screen::width(), bottom + kCardGap));
}

// Makes either a card or a row inside one, as a button added to `parent`. `radius` only chooses
// between them: above 0 gives the inset, white fill and border, with the corner radius read from
// the factory and not from the argument. A factory radius of 0 would therefore turn the cards into
// clear rows at x 0.
std::shared_ptr<platform::Button> QV_UserSettingViewController::commonViewWithOrginY(
    double y, double height, const std::string& title, bool isNext, double radius, bool isAlignmentCenter,
    platform::View& parent) {
    const auto& factory = UIFactory::sharedUIFactory();
    const double width = platform::Screen::width() - 2 * factory.globelEdgeInset;
    auto button = std::make_shared<platform::Button>(
        platform::Rect(radius > 0 ? factory.globelEdgeInset : 0, y, width, height));
    if (radius > 0) {
        button->setBackgroundColor(platform::Color::whiteColor());
        button->setCornerRadius(factory.cardCornerRadius);
        button->setBorderColor(factory.cardBorderColor);
        button->setBorderWidth(factory.cardBorderWithd);
    } else {
        button->setBackgroundColor(platform::Color::clearColor());
    }
    if (!title.empty()) {
        // Centred text keeps 20 free on both sides; other text keeps 20 on the left and 62 on the
        // right, where the arrow or switch sits. In a 343 wide card that makes labels of 303 and
        // 261.
        auto label = std::make_shared<platform::Label>(
            platform::Rect(20, 0, width - (isAlignmentCenter ? 40 : 82), height));
        label->setText(title);
        label->setFont(platform::Font::named("PingFangSC-Regular", 15));
        label->setTextColor(isAlignmentCenter ? kUserSettingRedColor : kUserSettingTextColor);
        if (isAlignmentCenter) label->setTextAlignment(platform::TextAlignment::Center);
        // The label covers most of the button, so it must let touches through for the button to
        // get them; the same goes for the arrow.
        label->setUserInteractionEnabled(false);
        button->addSubview(label);
    }
    if (isNext) {
        auto arrow = std::make_shared<platform::ImageView>(platform::Rect(width - 19, (height - 12) / 2, 7, 12));
        arrow->setImage(QV_SkinManage::imageNamed(kArrowImage));
        arrow->setUserInteractionEnabled(false);
        button->addSubview(arrow);
    }
    parent.addSubview(button);
    return button;
}

// ---- note and labels --------------------------------------------------------------------------

void QV_UserSettingViewController::createMarkAndSignle() {
    if (!qv_user) return;
    auto self = std::static_pointer_cast<QV_UserSettingViewController>(shared_from_this());
    std::weak_ptr<QV_UserSettingViewController> weak = self;
    QV_ZPSetNoteAndLabel_QVVC::open(
        qv_user, self,
        [weak](const std::shared_ptr<QV_ZPUserObject>& edited) {
            if (auto settings = weak.lock()) settings->QV_refreshLabel(edited);
        },
        "ZPLabels_SetRemarkAndLabel");
}

// Writes the edit into the shared record, so other holders of qv_user see the new remark too. The
// copy has to come before send(), which is given that record.
void QV_UserSettingViewController::QV_refreshLabel(const std::shared_ptr<QV_ZPUserObject>& edited) {
    if (!edited || !qv_user) return;
    qv_user->remarkName = edited->remarkName;
    qv_user->describe = edited->describe;
    // The stored row gets the remark and description columns only.
    if (!remarkSave) remarkSave = ZPFriendRemarkSave::make();
    remarkSave->send(*qv_user);
}

// ---- black list, delete ---------------------------------------------------------------------

ZPReplyBuilder QV_UserSettingViewController::sendAndLeave(int messageType) {
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    return reply().onOk([weak, messageType] {
        auto self = std::static_pointer_cast<QV_UserSettingViewController>(weak.lock());
        if (!self || !self->qv_user) return;
        self->qv_user->doSendMsg(messageType, "");
        self->actionQuit();
    });
}

void QV_UserSettingViewController::blackMethod() {
    if (!qv_user) return;
    ZPServer::sharedServer().friends().QV_addBlacklistWithToUserId(
        personId(), sendAndLeave(QV_ZPMessageObject::kTypeFriendBlack));
}

// The card's text decides the action, compared in its localized form, so init() and this test must
// use the same key. Nothing is deleted yet: the page passes itself as the alert's delegate.
void QV_UserSettingViewController::friendMethod() {
    if (qv_fStatus != localized("ZP_Delete")) return;
    auto self = std::static_pointer_cast<QV_UserSettingViewController>(shared_from_this());
    AppDelegateHooks::shared().showAlertDelegateTagOnlyConfirm(localized("ZPUserSetting_DeleteConfirm"), self,
                                                               kDeleteAlertTag, false);
}

void QV_UserSettingViewController::alertView(const std::shared_ptr<AppAlert>& alert, long buttonIndex) {
    // The tag ties the answer to the delete question, and only button 1 goes on. The record is
    // tested again because the answer comes later than the tap.
    if (!alert || alert->tag != kDeleteAlertTag || buttonIndex != 1 || !qv_user) return;
    ZPServer::sharedServer().friends().delFriend(personId(), sendAndLeave(QV_ZPMessageObject::kTypeFriendDelete));
}

// ---- report -----------------------------------------------------------------------------------

void QV_UserSettingViewController::juBaoMethod() {
    auto screen = std::make_shared<QV_ZPReportUser_QVVC>();
    screen->user = qv_user;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // The record and callback are set before the screen's init() and the push, so they are in
    // place once it can be used.
    screen->onReport = [weak](const std::shared_ptr<QV_ZPUserObject>& reported, int reasonId) {
        if (auto self = weak.lock()) static_cast<QV_UserSettingViewController&>(*self).report(reported, reasonId);
    };
    screen->init();
    ZPNavigation::push(screen);
}

// The person handed back by the report screen is ignored: the report names the page's own record,
// and only the reason is taken from the callback.
void QV_UserSettingViewController::report(const std::shared_ptr<QV_ZPUserObject>&, int reasonId) {
    if (personId().empty()) return;
    ZPServer::sharedServer().users().QV_reportUserWithToUserId(
        personId(), std::nullopt, std::nullopt, reasonId, reply().onOk([] {
            AppDelegateHooks::shared().showAlert(localized("Quvo_ZPUserInfo_QuvoVC_ReportSuccess"));
        }));
}
