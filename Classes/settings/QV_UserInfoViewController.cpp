/*
 * Shows one person's profile as cards and a send button in a scrolling body, given an id, a record
 * or both. Loading requests the record when there is an id, then builds the views with
 * placeholders. Stored and fetched records both go through setUserInfo(), which replaces the
 * page's record and refills the labels, and which may run before the views exist. Taps hand over
 * to other pages; an edited remark comes back through QV_refreshLabel(), which shows it and then
 * sends it. Callbacks of the controls and the remark editor hold the page weakly, so they do not
 * keep it alive.
 */
#include "QV_UserInfoViewController.h"

#include "Button.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageScroll_QVVC.h"
#include "QV_ZPImageView.h"
#include "QV_ZPSetNoteAndLabel_QVVC.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "ScrollView.h"
#include "TapGestureRecognizer.h"
#include "TextLayout.h"
#include "TimeUtil.h"
#include "UIFactory.h"
#include "ZPFriendRemarkSave.h"
#include "ZPHouseStyle.h"
#include "ZPJsonRead.h"
#include "ZPServer+Avatar.h"
#include "ZPServer.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

// From the top of the scrolling body these give the head card 16 to 142, the remark card 158 to
// 213, the details card with its four rows 229 to 449 and the send button 469 to 513.
constexpr double kAltGap = 16;
constexpr double kAltRow = 55;
constexpr double kAltHead = 126;
const platform::Color kAltDark = ZPHouseStyle::kBodyText;
const platform::Color kAltGrey = platform::Color::rgba(150 / 255.0, 150 / 255.0, 150 / 255.0);
const platform::Color kAltSendRed = ZPHouseStyle::kHouseRed;

platform::Font altFont(double size) { return platform::Font::named("PingFangSC-Regular", size); }

// The value is printed as it comes, so a caller that wants "--" for a missing one has to pass it.
std::string altLine(const std::string& key, const std::string& value) {
    return fmt::format("{} : {}", localized(key), value);
}

std::shared_ptr<platform::Label> altLabel(const platform::Rect& frame, const std::string& text, double size,
                                          platform::Color colour) {
    return UIFactory::QV_create_QVLabelWithTextFontTextColorBackgroundColor(frame, text, altFont(size), colour,
                                                                           std::nullopt);
}

std::shared_ptr<platform::ImageView> altArrow(double x, double y) {
    auto next = std::make_shared<platform::ImageView>(platform::Rect(x, y, 7, 12));
    next->setImage(QV_SkinManage::imageNamed("QV_Back"));
    return next;
}

// The width is the screen less the inset on both sides: a 375 wide screen with an inset of 16
// gives 343. The caller adds the card to its parent.
std::shared_ptr<platform::View> altCard(double y, double height) {
    auto& factory = UIFactory::sharedUIFactory();
    const double inset = factory.globelEdgeInset;
    auto card = std::make_shared<platform::View>(
        platform::Rect(inset, y, platform::Screen::width() - 2 * inset, height));
    card->setBackgroundColor(platform::Color::whiteColor());
    card->setCornerRadius(factory.cardCornerRadius);
    return card;
}

} // namespace

QV_UserInfoViewController::QV_UserInfoViewController() : TGBaseViewController(kScreenDefaults) {}

QV_UserInfoViewController::~QV_UserInfoViewController() { qv_user.reset(); }

// An id set on the page wins over the one in the record, so both should name the same person when
// both are set. The result is empty when neither is known; the server and avatar requests here are
// skipped then.
std::string QV_UserInfoViewController::shownUserId() const {
    if (!qv_userId.empty()) return qv_userId;
    return qv_user ? qv_user->userId : std::string();
}

// Makes sure there is a record to pass on: a page opened by id alone, whose profile has not
// arrived, gets a bare one holding just that id. It is kept in qv_user, so a remark written into
// it stays until setUserInfo() puts another record in its place.
std::shared_ptr<QV_ZPUserObject> QV_UserInfoViewController::person() {
    if (!qv_user) {
        qv_user = std::make_shared<QV_ZPUserObject>();
        qv_user->userId = shownUserId();
    }
    return qv_user;
}

std::string QV_UserInfoViewController::dateTimeDifferenceWithStartTime(double start, double now) {
    return QV_ZPUserInfo_QVVC::dateTimeDifferenceWithStartTime(start, now);
}

void QV_UserInfoViewController::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    if (qv_user) {
        _latitude = ZPReal(&qv_user->profile().latitude);
        _longitude = ZPReal(&qv_user->profile().longitude);
    }
    setTitle(localized("ZP_BaseInfo"));
    createHeadAndFoot();
    qv_tableBody->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    const std::string id = shownUserId();
    if (id.empty()) {
        ZPLOG_WARN("alternative profile: nobody to show");
    } else {
        // The request goes out before the views are built. Either order of reply and views works,
        // because setUserInfo() keeps an early record and contentView() applies it at its end.
        ZPServer::sharedServer().getUser(id,
                                         reply().onOk([this](const nlohmann::json& dict) { profileArrived(dict); }));
    }
    contentView();
}

// Builds the views from top to bottom, each card placed from the bottom edge of the one above, so
// a changed height moves all that follows. The page must already be owned by a shared_ptr, since
// shared_from_this() throws otherwise.
void QV_UserInfoViewController::contentView() {
    const std::string id = shownUserId();
    auto avatars = ZPServer::sharedServer().avatars();
    // The removal has to stay ahead of the request for the large avatar further down; swapped, it
    // could discard the picture just asked for.
    if (!id.empty()) avatars.QV_delHeadImageWithUserId(id);
    std::weak_ptr<QV_UserInfoViewController> weak =
        std::static_pointer_cast<QV_UserInfoViewController>(shared_from_this());

    auto head = altCard(kAltGap, kAltHead);
    qv_tableBody->addSubview(head);
    const double width = head->frame().width();
    qv_head = std::make_shared<QV_ZPImageView>(platform::Rect(20, 20, 45, 45));
    qv_head->setCornerRadius(UIFactory::sharedUIFactory().headViewCornerRadius);
    qv_head->setClipsToBounds(true);
    qv_head->setImage(QV_SkinManage::imageNamed("avatar_normal"));
    qv_head->setUserInteractionEnabled(true);
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    tap->addTarget([weak](platform::GestureRecognizer&) {
        if (auto page = weak.lock()) page->onHeadImage();
    });
    qv_head->addGestureRecognizer(tap);
    head->addSubview(qv_head);
    if (!id.empty()) avatars.QV_getHeadImageLargeWithUserId(id, qv_user ? qv_user->userNickname : "", qv_head);
    const double x = 85;
    // Name and sex icon start at the same x. setLabelAndDescribe() later fits the label to the
    // name and moves the icon behind it.
    qv_remarkName = altLabel(platform::Rect(x, 20, width - x - 40, 20), std::string(), 15, kAltDark);
    head->addSubview(qv_remarkName);
    qv_sex = std::make_shared<platform::ImageView>(platform::Rect(x, 23, 14, 14));
    qv_sex->setImage(QV_SkinManage::imageNamed("basic_famale"));
    head->addSubview(qv_sex);
    qv_name = altLabel(platform::Rect(x, 43, width - x - 40, 17), altLine("ZP_NickName", "--"), 12, kAltGrey);
    qv_account = altLabel(platform::Rect(x, 63, width - x - 40, 17), altLine("ZP_Communication", "--"), 12, kAltGrey);
    qv_city = altLabel(platform::Rect(x, 83, width - x - 40, 17), altLine("ZP_Address", "--"), 12, kAltGrey);
    for (const auto& label : {qv_name, qv_account, qv_city}) head->addSubview(label);
    head->addSubview(altArrow(width - 29, 57));

    auto remark = altCard(head->frame().maxY() + kAltGap, kAltRow);
    qv_tableBody->addSubview(remark);
    remarkRow = std::make_shared<platform::Button>(platform::Rect(0, 0, width, kAltRow));
    remarkRow->addSubview(altLabel(platform::Rect(20, 0, width - 50, kAltRow), localized("ZP_SetNotesAndLabels"), 15,
                                   kAltDark));
    remarkRow->addSubview(altArrow(width - 19, (kAltRow - 12) / 2));
    remarkRow->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto page = weak.lock()) page->onRemark();
    });
    remark->addSubview(remarkRow);

    detailsCard_ = altCard(remark->frame().maxY() + kAltGap, 4 * kAltRow);
    qv_tableBody->addSubview(detailsCard_);
    // The order of the keys fixes the indices used after the loop: values[1], values[2] and
    // values[3] become the birthday, last online and phone labels. values[0], beside the life
    // circle title, stays without text.
    const char* const keys[4] = {"ZP_LifeCircle", "ZP_BirthDay", "ZP_LastOnlineTime", "ZP_MobilePhoneNo."};
    std::shared_ptr<platform::Label> values[4];
    for (int i = 0; i < 4; ++i) {
        std::shared_ptr<platform::View> row;
        // The first row is a button because it leads to another page; the other three only show a
        // value and are plain views.
        if (i == 0) {
            lifeCircleRow = std::make_shared<platform::Button>(platform::Rect(0, 0, width, kAltRow));
            lifeCircleRow->addSubview(altArrow(width - 19, (kAltRow - 12) / 2));
            lifeCircleRow->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
                if (auto page = weak.lock()) page->onMyBlog();
            });
            row = lifeCircleRow;
        } else {
            row = std::make_shared<platform::View>(platform::Rect(0, i * kAltRow, width, kAltRow));
        }
        row->addSubview(altLabel(platform::Rect(20, 0, width / 2, kAltRow), localized(keys[i]), 15, kAltDark));
        values[i] = altLabel(platform::Rect(width / 2, 0, width / 2 - 10, kAltRow), std::string(), 15, kAltGrey);
        values[i]->setTextAlignment(platform::TextAlignment::Right);
        row->addSubview(values[i]);
        detailsCard_->addSubview(row);
    }
    qv_birthdayLabel = values[1];
    qv_lastOnLineTime = values[2];
    qv_phoneNumLabel = values[3];

    auto& factory = UIFactory::sharedUIFactory();
    qv_sendBtn = std::make_shared<platform::Button>(platform::Rect(
        factory.globelEdgeInset, detailsCard_->frame().maxY() + 20, platform::Screen::width() - 2 * factory.globelEdgeInset,
        44));
    qv_sendBtn->setBackgroundColor(kAltSendRed);
    qv_sendBtn->setCornerRadius(10);
    qv_sendBtn->setTitle(localized("ZPUserInfo_SendMessageButton"), platform::ControlState::Normal);
    qv_sendBtn->setTitleColor(platform::Color::whiteColor(), platform::ControlState::Normal);
    qv_sendBtn->titleLabel()->setFont(platform::Font::named("PingFangSC-Medium", 16));
    qv_sendBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto page = weak.lock()) page->onSend();
    });
    qv_tableBody->addSubview(qv_sendBtn);
    // Has to come last: setUserInfo() tests only qv_remarkName, but also fills the details labels
    // and reads the frame of the send button.
    if (qv_user) setUserInfo(qv_user);
}

// Refills the head card from qv_user. It needs the views as well as the record, and tests only for
// the record. A remark that is not empty takes the top line in place of the nickname, which keeps
// its own line below.
void QV_UserInfoViewController::setLabelAndDescribe() {
    if (!qv_user) return;
    const auto& profile = qv_user->profile();
    const bool remarked = qv_user->remarkName && !qv_user->remarkName->empty();
    const std::string name = remarked ? *qv_user->remarkName : qv_user->userNickname;
    qv_remarkName->setText(name);
    const platform::Rect n = qv_remarkName->frame();
    // The name gets its measured width, up to a limit that leaves 57 on its right: 3 for the gap,
    // 14 for the icon and 40 for the margin holding the arrow. In a 343 wide card the limit is 343
    // - 85 - 57 = 201, which puts the icon at 289 to 303. The limit is taken from the card and not
    // from the label, so repeated calls do not shrink it.
    const double nameWidth = std::min(platform::TextLayout::measure(name, platform::Font::boldSystemFont(16), 10000).width,
                                      qv_remarkName->superview()->frame().width() - n.x() - 57);
    qv_remarkName->setFrame(platform::Rect(n.x(), n.y(), nameWidth, n.height()));
    qv_sex->setFrame(platform::Rect(n.x() + nameWidth + 3, 23, 14, 14));
    // Zero picks the female icon, any other number the male one.
    qv_sex->setImage(QV_SkinManage::imageNamed(ZPInteger(profile.sex) != 0 ? "basic_male" : "basic_famale"));
    qv_name->setText(altLine("ZP_NickName", qv_user->userNickname));
    const std::string account = ZPStringOrEmpty(profile.account);
    qv_account->setText(altLine("ZP_Communication", account.empty() ? "--" : account));
    const std::string address = QV_ZPConstant::sharedConstant().getAddressForNumber(
        ZPWholeNumber(profile.provinceId), ZPWholeNumber(profile.cityId), ZPWholeNumber(profile.areaId));
    qv_city->setText(altLine("ZP_Address", address.empty() ? "--" : address));
}

void QV_UserInfoViewController::setUserInfo(const std::shared_ptr<QV_ZPUserObject>& user) {
    if (!user) return;
    // A new record object inherits the old one's content when that is not empty, so replacing the
    // record does not lose it. This writes into the caller's object.
    if (qv_user && qv_user != user && qv_user->content && !qv_user->content->empty()) user->content = qv_user->content;
    qv_user = user;
    qv_user->QV_updateUserNickname();
    const auto& profile = qv_user->profile();
    _friendStatus = ZPInteger(qv_user->status);
    _latitude = ZPReal(&profile.latitude);
    _longitude = ZPReal(&profile.longitude);
    // Before the views exist the record and the numbers above are still kept, and contentView()
    // shows them later.
    if (!qv_remarkName) return;
    setLabelAndDescribe();
    const bool system = ZPInteger(qv_user->userType) == 2;
    const double last = ZPReal(&profile.lastLoginTime);
    // A login time of 0 or less counts as unknown, and a user type of 2 hides this row's value as
    // well as the phone number. The row titles stay.
    qv_lastOnLineTime->setHidden(last <= 0 || system);
    qv_lastOnLineTime->setText(last > 0 ? dateTimeDifferenceWithStartTime(last, platform::wallNow()) : std::string());
    const std::string phone = ZPStringOrEmpty(profile.phone);
    qv_phoneNumLabel->setHidden(profile.telephone.empty() || system);
    qv_phoneNumLabel->setText(phone);
    // The content size is set only when the body is too short for the button and 30 below it. With
    // the button ending at 513, a body lower than 543 scrolls and a taller one is left alone.
    const double needed = qv_sendBtn->frame().maxY() + 30;
    if (qv_tableBody->frame().height() < needed)
        qv_tableBody->setContentSize(platform::Size(qv_tableBody->frame().width(), needed));
    qv_birthdayLabel->setText(profile.birthday && *profile.birthday > 0
                                  ? TimeUtil::formatDate(*profile.birthday, "yyyy-MM-dd")
                                  : std::string());
}

void QV_UserInfoViewController::profileArrived(const nlohmann::json& dict) {
    // A null result leaves the page showing what it had.
    if (auto user = QV_ZPUserInfo_QVVC::storedProfileReply(dict, shownUserId(), "alternative profile"))
        setUserInfo(user);
}

void QV_UserInfoViewController::onHeadImage() {
    const std::string id = shownUserId();
    if (id.empty()) return;
    // Removed again on each tap, before the viewer is made for the same id.
    ZPServer::sharedServer().avatars().QV_delHeadImageWithUserId(id);
    auto viewer = QV_ZPImageScroll_QVVC::forAvatar(id, qv_user ? qv_user->userNickname : std::string());
    avatarViewer = viewer;
    presentViewController(viewer, true);
}

void QV_UserInfoViewController::onRemark() {
    auto self = std::static_pointer_cast<QV_UserInfoViewController>(shared_from_this());
    std::weak_ptr<QV_UserInfoViewController> weak = self;
    QV_ZPSetNoteAndLabel_QVVC::open(person(), self, [weak](const std::shared_ptr<QV_ZPUserObject>& edited) {
        if (auto page = weak.lock()) page->QV_refreshLabel(edited);
    });
}

// Takes the two edited fields over into the page's own record, shows them at once and then sends
// that record, without waiting for an answer. The sender is made at the first edit and kept for
// later ones.
void QV_UserInfoViewController::QV_refreshLabel(const std::shared_ptr<QV_ZPUserObject>& edited) {
    if (!edited) return;
    auto user = person();
    user->remarkName = edited->remarkName;
    user->describe = edited->describe;
    setLabelAndDescribe();
    if (!remarkSave_) remarkSave_ = ZPFriendRemarkSave::make();
    remarkSave_->send(*user);
}

// This and onSend() pass person() and not qv_user, so a tap before the profile arrives still hands
// over a record with the id.
void QV_UserInfoViewController::onMyBlog() { QV_ZPUserInfo_QVVC::openPosts(person()); }

void QV_UserInfoViewController::onSend() { QV_ZPUserInfo_QVVC::openChat(person()); }
