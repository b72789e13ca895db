/*
 * Builds one person's profile page as a column of cards, filled first from the record the page was
 * opened with and then from the server's reply. init sends the request, adds the observers and
 * calls createViews; later profileArrived has the reply checked and stored, and setUserInfo makes
 * it the page's record. Most cards are created with a provisional top, so layoutCards has to run
 * after a change to the header's height or to a row's visibility. The relation and remark steps
 * share qv_user, friendStatus and the action button, and redraw through the same methods.
 */
#include "QV_ZPUserInfo_QVVC.h"

#include "BuildSettings.h"
#include "Button.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "QV_SkinManage.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "QV_ZPLabelObject.h"
#include "QV_ZPQRCode_QVViewController.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "ScrollView.h"
#include "TapGestureRecognizer.h"
#include "TextLayout.h"
#include "TimeUtil.h"
#include "UIFactory.h"
#include "ZPFriendRelation.h"
#include "ZPHouseStyle.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPServer+Avatar.h"
#include "ZPServer.h"
#include "ZPStoreNotifications.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

// The page's layout: gaps between the cards, the row height, the
// header card's heights with and without the nickname and account lines.
constexpr double kUserInfoGap = 12;
constexpr double kUserInfoRow = 55;
// Both heights leave 26 points under the last line. Tall has lines at 43, 63 and 83, the last
// ending at 100; short ends one 20-point line earlier, at 80.
constexpr double kUserInfoHeadTall = 126;
constexpr double kUserInfoHeadShort = 106;
// The step between header lines: a 17-point label and a 3-point gap.
constexpr double kUserInfoLine = 20;
// The header card's QR icon, at its right.
constexpr double kUserInfoQrSide = 40;
const platform::Color kUserInfoNameColor = ZPHouseStyle::kBodyText;
const platform::Color kUserInfoGrey = platform::Color::rgba(150 / 255.0, 150 / 255.0, 150 / 255.0);

platform::Font userInfoFont(double size) { return platform::Font::named("PingFangSC-Regular", size); }

std::string userInfoLine(const std::string& key, const std::string& value) {
    return fmt::format("{} : {}", localized(key), value);
}

// An absent text and an empty one count the same, so a remark cleared to "" falls back to the
// nickname.
bool userInfoHasText(const std::optional<std::string>& text) { return text && !text->empty(); }

} // namespace

QV_ZPUserInfo_QVVC::QV_ZPUserInfo_QVVC() : TGBaseViewController(kScreenDefaults) {}

QV_ZPUserInfo_QVVC::~QV_ZPUserInfo_QVVC() { qv_user.reset(); }

// The id set on the page wins over the record's. Empty means there is nobody to show, and the
// methods that request or open something check for that first.
std::string QV_ZPUserInfo_QVVC::shownUserId() const {
    if (!qv_userId.empty()) return qv_userId;
    return qv_user ? qv_user->userId : std::string();
}

// The ids are compared as numbers, not as text. The empty check comes first, so a page with no id
// is never taken for the own page.
bool QV_ZPUserInfo_QVVC::isMyOwnPage() const {
    const std::string id = shownUserId();
    return !id.empty() && ZPIntegerOfText(id) == ZPIntegerOfText(QV_ZPUserBaseObj::myUserId());
}

// Never returns null. If there is no record it makes one that holds only the id and keeps it as
// qv_user, so later checks of qv_user pass although nothing but the id is known.
std::shared_ptr<QV_ZPUserObject> QV_ZPUserInfo_QVVC::person() {
    if (!qv_user) {
        qv_user = std::make_shared<QV_ZPUserObject>();
        qv_user->userId = shownUserId();
    }
    return qv_user;
}

// qv_user or qv_userId, qv_isJustShow and qv_fromAddType must be set by the opener before this
// runs, since the views and the request are made from them here.
void QV_ZPUserInfo_QVVC::init() {
    if (qv_user) {
        friendStatus = static_cast<int32_t>(ZPInteger(qv_user->status));
        _latitude = ZPReal(&qv_user->profile().latitude);
        _longitude = ZPReal(&qv_user->profile().longitude);
    }
    setTitle(localized("ZP_BaseInfo"));
    createHeadAndFoot();
    qv_tableBody->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    // Fixes the id on the page itself, so it no longer depends on which record qv_user holds.
    if (qv_userId.empty() && qv_user) qv_userId = qv_user->userId;
    // The reply must be handled after init has returned: setUserInfo fills labels and rows,
    // without null checks, that createViews makes at the end of this method.
    requestProfile();
    // The handlers hold the page weakly, so being subscribed does not keep it alive. Once it is
    // gone, lock gives null, the cast keeps it null, and the event is ignored.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    auto page = [weak] { return std::static_pointer_cast<QV_ZPUserInfo_QVVC>(weak.lock()); };
    qv_addObserver(zpstore::kReceiptNotification, [page](const std::shared_ptr<QV_ZPMessageObject>& message) {
        if (auto self = page()) self->newReceipt(message);
    });
    qv_addObserver(zpstore::kSendTimeOutNotification, [page](const std::shared_ptr<QV_ZPMessageObject>& message) {
        if (auto self = page()) self->QV_onSendTimeout(message);
    });
    qv_addObserver(zpstore::kFriendPassNotification, [page](const std::shared_ptr<QV_ZPFriendObject>& request) {
        if (auto self = page()) self->friendPassNotif(request);
    });
    qv_addObserver(zpstore::kNewRequestNotification, [page](const std::shared_ptr<QV_ZPFriendObject>&) {
        if (auto self = page()) self->newRequest();
    });
    createViews();
}

// Asks by id alone, so a page opened without a record gets filled as well. It runs again each time
// a new friend request is announced, which refreshes the relation shown.
void QV_ZPUserInfo_QVVC::requestProfile() {
    const std::string id = shownUserId();
    if (id.empty()) {
        ZPLOG_WARN("profile page: nobody to show");
        return;
    }
    ZPServer::sharedServer().getUser(id, reply().onOk([this](const nlohmann::json& dict) { profileArrived(dict); }));
}

// ---- layout -----------------------------------------------------------------------------------

std::shared_ptr<platform::Label> QV_ZPUserInfo_QVVC::addDetailRow(const std::shared_ptr<platform::View>& row,
                                                                  const std::string& key, bool arrow) {
    // Returns the value label so the caller can fill it later. The label ends at 200 + (width -
    // 212), 12 points from the right edge, exactly where the arrow ends too; a row with an arrow
    // therefore keeps its value empty.
    const double width = row->frame().width();
    auto title = UIFactory::QV_create_QVLabelWithTextFontTextColorBackgroundColor(
        platform::Rect(20, 0, 130, kUserInfoRow), localized(key), userInfoFont(15), platform::Color::blackColor(),
        std::nullopt);
    row->addSubview(title);
    auto value = UIFactory::QV_create_QVLabelWithTextFontTextColorBackgroundColor(
        platform::Rect(200, 0, width - 212, kUserInfoRow), std::string(), userInfoFont(15), kUserInfoGrey,
        std::nullopt);
    value->setTextAlignment(platform::TextAlignment::Right);
    row->addSubview(value);
    auto line = std::make_shared<platform::View>(platform::Rect(0, kUserInfoRow - 0.3, width, 0.3));
    line->setBackgroundColor(platform::Color::rgba(0.8, 0.8, 0.8));
    row->addSubview(line);
    if (arrow) {
        // Centred in the row: (55 - 12) / 2 puts its top at 21.5.
        auto next = std::make_shared<platform::ImageView>(platform::Rect(width - 19, (kUserInfoRow - 12) / 2, 7, 12));
        next->setImage(QV_SkinManage::imageNamed("QV_Back"));
        row->addSubview(next);
    }
    return value;
}

// Runs once, from init. Cards below the header get top 0 here and are placed by the layoutCards
// call at the end, which needs the header, the details card and its four rows to exist.
void QV_ZPUserInfo_QVVC::createViews() {
    auto& factory = UIFactory::sharedUIFactory();
    const double inset = factory.globelEdgeInset;
    const double width = platform::Screen::width() - 2 * inset;
    const std::string id = shownUserId();
    // The delete goes before the request for the large avatar further down; keep them in this
    // order.
    if (!id.empty()) ZPServer::sharedServer().avatars().QV_delHeadImageWithUserId(id);

    qv_headView = std::make_shared<platform::View>(platform::Rect(inset, kUserInfoGap, width, kUserInfoHeadTall));
    qv_headView->setBackgroundColor(platform::Color::whiteColor());
    factory.setViewCardStyle(*qv_headView);
    qv_tableBody->addSubview(qv_headView);
    qv_head = std::make_shared<QV_ZPImageView>(platform::Rect(20, 20, 45, 45));
    qv_head->setCornerRadius(factory.headViewCornerRadius);
    qv_head->setClipsToBounds(true);
    // The placeholder stays if there is no id to request an avatar for.
    qv_head->setImage(QV_SkinManage::imageNamed("avatar_normal"));
    qv_head->setUserInteractionEnabled(true);
    // The tap and button handlers below share this weak reference. The page owns these views, so a
    // strong one would form a cycle and the page would never be freed.
    std::weak_ptr<QV_ZPUserInfo_QVVC> weak = std::static_pointer_cast<QV_ZPUserInfo_QVVC>(shared_from_this());
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    tap->addTarget([weak](platform::GestureRecognizer&) {
        if (auto page = weak.lock()) page->QV_on_QVHeadImage();
    });
    qv_head->addGestureRecognizer(tap);
    qv_headView->addSubview(qv_head);
    if (!id.empty())
        ZPServer::sharedServer().avatars().QV_getHeadImageLargeWithUserId(id, qv_user ? qv_user->userNickname : "",
                                                                           qv_head);
    // The avatar spans 20 to 65, so the text column starts at 85.
    const double textX = qv_head->frame().maxX() + 20;
    nameLabel = UIFactory::QV_create_QVLabelWithTextFontTextColorBackgroundColor(
        platform::Rect(textX, 20, width - textX - 20, 20), std::string(), userInfoFont(15), kUserInfoNameColor,
        std::nullopt);
    qv_headView->addSubview(nameLabel);
    sexIcon = std::make_shared<platform::ImageView>(platform::Rect(textX, 23, 14, 14));
    sexIcon->setImage(QV_SkinManage::imageNamed("basic_famale"));
    qv_headView->addSubview(sexIcon);
    // Makes a header line with "--" as its value until a record fills it. The width leaves out the
    // 40 points of the QR icon, so long text does not run under it.
    auto line = [&](double y, const std::string& key) {
        auto label = UIFactory::QV_create_QVLabelWithTextFontTextColorBackgroundColor(
            platform::Rect(textX, y, width - textX - 20 - kUserInfoQrSide, 17), userInfoLine(key, "--"), userInfoFont(12),
            kUserInfoGrey, std::nullopt);
        qv_headView->addSubview(label);
        return label;
    };
    // Tops 43, 63 and 83 are for the case where all lines show; setLabelAndDescribe closes the
    // gaps when the nickname or the account line is hidden.
    nickNameLabel = line(43, "ZP_NickName");
    accountLabel = line(43 + kUserInfoLine, "ZP_Communication");
    regionLabel = line(43 + 2 * kUserInfoLine, "ZP_Address");
    qrButton = std::make_shared<platform::Button>(
        platform::Rect(width - kUserInfoQrSide - 10, 20, kUserInfoQrSide, kUserInfoQrSide));
    qrButton->setImage(QV_SkinManage::imageNamed("My_ErWeiMa"));
    qrButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto page = weak.lock()) page->onQRCode();
    });
    qv_headView->addSubview(qrButton);

    // On the own page qv_markAndTagView and markTitleLabel stay null, and layoutCards and
    // setLabelAndDescribe rely on that to skip the card.
    if (!isMyOwnPage()) {
        qv_markAndTagView = std::make_shared<platform::Button>(platform::Rect(inset, 0, width, kUserInfoRow));
        qv_markAndTagView->setBackgroundColor(platform::Color::whiteColor());
        factory.setViewCardStyle(*qv_markAndTagView);
        markTitleLabel = UIFactory::QV_create_QVLabelWithTextFontTextColorBackgroundColor(
            platform::Rect(20, 0, width - 50, kUserInfoRow), localized("ZP_SetNotesAndLabels"), userInfoFont(15),
            kUserInfoNameColor, std::nullopt);
        qv_markAndTagView->addSubview(markTitleLabel);
        auto next = std::make_shared<platform::ImageView>(platform::Rect(width - 19, (kUserInfoRow - 12) / 2, 7, 12));
        next->setImage(QV_SkinManage::imageNamed("QV_Back"));
        qv_markAndTagView->addSubview(next);
        qv_markAndTagView->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
            if (auto page = weak.lock()) page->onRemark();
        });
        qv_tableBody->addSubview(qv_markAndTagView);
    }

    // Starts with room for all four rows, 220 points; layoutCards shrinks it to the visible ones.
    qv_cView = std::make_shared<platform::View>(platform::Rect(inset, 0, width, 4 * kUserInfoRow));
    qv_cView->setBackgroundColor(platform::Color::whiteColor());
    factory.setViewCardStyle(*qv_cView);
    qv_cView->setClipsToBounds(true);
    qv_tableBody->addSubview(qv_cView);
    lifeCircleRow = std::make_shared<platform::Button>(platform::Rect(0, 0, width, kUserInfoRow));
    addDetailRow(lifeCircleRow, "ZP_LifeCircle", true);
    lifeCircleRow->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto page = weak.lock()) page->onMyBlog();
    });
    birthdayRow = std::make_shared<platform::View>(platform::Rect(0, kUserInfoRow, width, kUserInfoRow));
    birthdayLabel = addDetailRow(birthdayRow, "ZP_BirthDay", false);
    lastOnlineRow = std::make_shared<platform::View>(platform::Rect(0, 2 * kUserInfoRow, width, kUserInfoRow));
    lastOnlineLabel = addDetailRow(lastOnlineRow, "ZP_LastOnlineTime", false);
    phoneRow = std::make_shared<platform::View>(platform::Rect(0, 3 * kUserInfoRow, width, kUserInfoRow));
    phoneLabel = addDetailRow(phoneRow, "ZP_MobilePhoneNo.", false);
    // The cast gives the list a single element type: lifeCircleRow is a button, the other three
    // are plain views.
    for (const auto& row : {std::static_pointer_cast<platform::View>(lifeCircleRow), birthdayRow, lastOnlineRow,
                            phoneRow})
        qv_cView->addSubview(row);
    // A first fill from the record at hand, so the page is not blank while the request is out.
    // setUserInfo later hides the last-online row and decides anew whether a phone number is
    // shown.
    if (qv_user) {
        if (qv_user->profile().birthday && *qv_user->profile().birthday > 0)
            birthdayLabel->setText(TimeUtil::formatDate(*qv_user->profile().birthday, "yyyy-MM-dd"));
        const double last = ZPReal(&qv_user->profile().lastLoginTime);
        if (last > 0) lastOnlineLabel->setText(dateTimeDifferenceWithStartTime(last, platform::wallNow()));
        phoneLabel->setText(qv_user->profile().telephone);
    }

    // A page opened just to show someone gets neither the action button nor the more button.
    if (!qv_isJustShow) {
        // Another person's page has the button from the start. The own page gets one only if
        // adding friends is switched on or the record brings a non-empty friends object, and
        // setUserInfo hides it there once the reply is in.
        if (!isMyOwnPage() || QV_ZPConstant::sharedConstant().isAddFriend() == 1 ||
            (qv_user && qv_user->profile().friends.is_object() && !qv_user->profile().friends.empty()))
            makeActionButton();
        const std::string noMore = BuildSettings::shared().string("profileServiceUserId", "10004476");
        // No more button on the own page, for id "10000", or for the id configured under
        // profileServiceUserId.
        if (!isMyOwnPage() && id != "10000" && id != noMore) {
            // A status bar taller than 20 points moves the button down by 24, from 17 to 41.
            const double top = platform::Screen::statusBarHeight() > 20 ? 41 : 17;
            moreButton = std::make_shared<platform::Button>(platform::Rect(platform::Screen::width() - 52, top, 40, 40));
            moreButton->setImage(QV_SkinManage::imageNamed("im_003_more_button_normal"),
                                 platform::ControlState::Normal);
            moreButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
                if (auto page = weak.lock()) page->onMore();
            });
            qv_tableHeader->addSubview(moreButton);
        }
    }
    // Made before layoutCards, which sets its top. setLabelAndDescribe also goes first, because
    // the header height it sets decides where the other cards start.
    createLocationAndCall();
    if (qv_user) setLabelAndDescribe();
    layoutCards();
}

// Can run late: setUserInfo calls it when the reply shows that a button is needed after all. Until
// then _btn is null, which the other methods check. The top stays 0 until the next layoutCards.
void QV_ZPUserInfo_QVVC::makeActionButton() {
    auto& factory = UIFactory::sharedUIFactory();
    std::weak_ptr<QV_ZPUserInfo_QVVC> weak = std::static_pointer_cast<QV_ZPUserInfo_QVVC>(shared_from_this());
    _btn = UIFactory::QV_create_QVCommonButton(localized("ZP_AddFriend"), [weak](platform::Control&) {
        if (auto page = weak.lock()) page->QV_actionWithAddFriendAction();
    });
    _btn->setFrame(platform::Rect(factory.globelEdgeInset, 0, platform::Screen::width() - 2 * factory.globelEdgeInset,
                                  44));
    _btn->setCornerRadius(factory.cardCornerRadius);
    _btn->setClipsToBounds(true);
    qv_tableBody->addSubview(_btn);
    // Replaces the add-friend title at once with the one for the current relation.
    showAddFriend();
}

// The cards one under the other: header, remark (not on the own page),
// details, the action button.
void QV_ZPUserInfo_QVVC::layoutCards() {
    // Each card starts 12 below the one before. With a tall header ending at 138, the remark card
    // takes 150 to 205, four detail rows 217 to 437 and the button 449 to 493, which gives a
    // content height of 523 if the body is shorter than that.
    double y = qv_headView->frame().maxY() + kUserInfoGap;
    if (qv_markAndTagView) {
        qv_markAndTagView->setFrame(platform::Rect(qv_markAndTagView->frame().x(), y,
                                                   qv_markAndTagView->frame().width(), kUserInfoRow));
        y = qv_markAndTagView->frame().maxY() + kUserInfoGap;
    }
    cViewOrginY = y;
    const platform::Rect card = qv_cView->frame();
    double rows = 0;
    for (const auto& row : {std::static_pointer_cast<platform::View>(lifeCircleRow), birthdayRow, lastOnlineRow,
                            phoneRow}) {
        // A hidden row takes no slot and those below close up: with only the last-online row
        // hidden, the phone row moves from top 165 to 110.
        if (row->isHidden()) continue;
        row->setFrame(platform::Rect(0, rows * kUserInfoRow, card.width(), kUserInfoRow));
        ++rows;
    }
    qv_cView->setFrame(platform::Rect(card.x(), y, card.width(), rows * kUserInfoRow));
    double bottom = qv_cView->frame().maxY();
    // The button keeps its place in the content height even while it is hidden.
    if (_btn) {
        const platform::Rect b = _btn->frame();
        _btn->setFrame(platform::Rect(b.x(), bottom + kUserInfoGap, b.width(), b.height()));
        bottom = _btn->frame().maxY();
    }
    // The content is kept at least half a point taller than the body, so a short page can still be
    // scrolled.
    qv_tableBody->setContentSize(
        platform::Size(qv_tableBody->frame().width(), std::max(bottom + 30, qv_tableBody->frame().height() + 0.5)));
    if (locationCallView) {
        // Both are required, a label and a description; either alone leaves the card at 298. With
        // both it sits one 55-point row lower, at 353.
        const bool labelled = qv_user && !QV_ZPLabelObject::sharedInstance()->fetchLabelsWithUserId(shownUserId()).empty() &&
                              userInfoHasText(qv_user->describe);
        const double top = isMyOwnPage() ? 241 : (labelled ? 353 : 298);
        const platform::Rect f = locationCallView->frame();
        locationCallView->setFrame(platform::Rect(0, top, f.width(), f.height()));
    }
}

// ---- a record -----------------------------------------------------------------------------------

void QV_ZPUserInfo_QVVC::setLabelAndDescribe() {
    // Fills the header and the remark card's title from qv_user. It moves only what lies inside
    // the header and sets the header's height; callers run layoutCards afterwards to shift the
    // cards below.
    if (!qv_user) return;
    const auto& profile = qv_user->profile();
    // A remark name takes the title line and pushes the nickname to a line of its own; without one
    // the nickname is the title and that line is hidden.
    const bool remarked = userInfoHasText(qv_user->remarkName);
    const std::string name = remarked ? *qv_user->remarkName : qv_user->userNickname;
    nameLabel->setText(name);
    // Measured in bold 16 while the label draws in regular 15, which leaves some slack. The cap
    // keeps 80 points free for the sex icon and the QR icon: in a header 350 wide with the text at
    // 85, the name gets at most 185.
    const double nameWidth =
        std::min(platform::TextLayout::measure(name, platform::Font::boldSystemFont(16), 10000).width,
                 qv_headView->frame().width() - nameLabel->frame().x() - 40 - kUserInfoQrSide);
    const platform::Rect n = nameLabel->frame();
    nameLabel->setFrame(platform::Rect(n.x(), n.y(), nameWidth, n.height()));
    sexIcon->setFrame(platform::Rect(n.x() + nameWidth + 3, 23, 14, 14));
    // Zero gives the "basic_famale" icon, any other value the "basic_male" one.
    sexIcon->setImage(QV_SkinManage::imageNamed(ZPInteger(profile.sex) != 0 ? "basic_male" : "basic_famale"));

    // Starts at 20 + 20 + 3 = 43, and y moves down 20 only for a line that shows. The region line
    // thus lands at 83 with both a remark and an account, at 63 with one of them, and at 43 with
    // neither.
    double y = n.maxY() + 3;
    nickNameLabel->setHidden(!remarked);
    nickNameLabel->setText(userInfoLine("ZP_NickName", qv_user->userNickname));
    if (remarked) {
        nickNameLabel->setFrame(platform::Rect(n.x(), y, nickNameLabel->frame().width(), 17));
        y += kUserInfoLine;
    }
    const std::string account = ZPStringOrEmpty(profile.account);
    accountLabel->setHidden(account.empty());
    accountLabel->setText(userInfoLine("ZP_Communication", account));
    if (!account.empty()) {
        accountLabel->setFrame(platform::Rect(n.x(), y, accountLabel->frame().width(), 17));
        y += kUserInfoLine;
    }
    std::string region = "--";
    const auto config = ZPServer::sharedServer().config;
    // The address is looked up when there is no config or the setting reads 0. Otherwise, or when
    // the lookup gives an empty text, the region stays "--".
    if (!config || ZPInteger(config->isOpenPositionService) == 0) {
        const std::string address = QV_ZPConstant::sharedConstant().getAddressForNumber(
            ZPWholeNumber(profile.provinceId), ZPWholeNumber(profile.cityId), ZPWholeNumber(profile.areaId));
        if (!address.empty()) region = address;
    }
    regionLabel->setText(userInfoLine("ZP_Address", region));
    regionLabel->setFrame(platform::Rect(n.x(), y, regionLabel->frame().width(), 17));
    const platform::Rect h = qv_headView->frame();
    // Tall only if the nickname and the account line both show; with one or none of them the
    // header is 106.
    qv_headView->setFrame(
        platform::Rect(h.x(), h.y(), h.width(), remarked && !account.empty() ? kUserInfoHeadTall : kUserInfoHeadShort));

    // Labels win over the description: a person with both gets the label title, and one with
    // neither gets the prompt to set them.
    if (markTitleLabel) {
        std::string key = "ZP_SetNotesAndLabels";
        if (!QV_ZPLabelObject::sharedInstance()->fetchLabelsWithUserId(shownUserId()).empty()) key = "ZP_Label";
        else if (userInfoHasText(qv_user->describe)) key = "ZP_UserInfoDescribe";
        markTitleLabel->setText(localized(key));
    }
}

// Makes the given record the page's own and redraws everything from it. The profile reply calls it
// with a new object, the block and unblock receipts with the page's own record after changing its
// status.
void QV_ZPUserInfo_QVVC::setUserInfo(const std::shared_ptr<QV_ZPUserObject>& user) {
    if (!user) return;
    // A new object takes over the old one's content if there is any, so swapping records does not
    // lose it. When the page's own record is passed back there is nothing to copy.
    if (qv_user && qv_user != user && userInfoHasText(qv_user->content)) user->content = qv_user->content;
    qv_user = user;
    // The display name alone: the conversation's summary stays.
    qv_user->QV_updateUserNickname();
    // The record's status overrides the page's, so a caller must set user->status before the call;
    // a change made to friendStatus alone would be lost here.
    friendStatus = static_cast<int32_t>(ZPInteger(qv_user->status));
    const auto& profile = qv_user->profile();
    _latitude = ZPReal(&profile.latitude);
    _longitude = ZPReal(&profile.longitude);
    setLabelAndDescribe();

    lastOnlineRow->setHidden(true);
    // Somebody the user has blocked shows no way to their posts.
    lifeCircleRow->setHidden(friendStatus == zpfriend::kBlockedByMe);
    const auto config = ZPServer::sharedServer().config;
    const std::string phone = ZPStringOrEmpty(profile.phone);
    // The number shows only if the config is there and allows it, the profile has one, and the
    // account is not of userType 2. When any of these fails the row is hidden and its text
    // cleared.
    const bool showPhone = config && ZPInteger(config->isOpenTelnum) == 1 && !phone.empty() &&
                           ZPInteger(qv_user->userType) != 2;
    phoneRow->setHidden(!showPhone);
    phoneLabel->setText(showPhone ? phone : std::string());
    birthdayLabel->setText(profile.birthday && *profile.birthday > 0
                               ? TimeUtil::formatDate(*profile.birthday, "yyyy-MM-dd")
                               : std::string());

    // Sets the title by relation first; the branch below may then replace it. The other way round,
    // the replacement would be overwritten.
    showAddFriend();
    const int64_t userType = ZPInteger(qv_user->userType);
    // The own page never keeps a visible button. For userType 2 or 4, or with adding friends
    // switched on, the button is made if needed and shown. In the remaining case an existing
    // button is hidden unless the profile has friends.
    if (isMyOwnPage()) {
        if (_btn) _btn->setHidden(true);
    } else if (userType == 2 || userType == 4 || QV_ZPConstant::sharedConstant().isAddFriend() == 1) {
        if (!_btn) makeActionButton();
        _btn->setHidden(false);
        // These accounts get the send-message title whatever friendStatus says.
        if (userType == 2 || ZPInteger(qv_user->type) == 4)
            _btn->setTitle(localized("Quvo_ZPUserInfo_QuvoVC_SendMseeage"), platform::ControlState::Normal);
    } else if (_btn && (!profile.friends.is_object() || profile.friends.empty())) {
        _btn->setHidden(true);
    }
    refreshCallLabel();
    // Comes last, because the header height, the hidden rows and perhaps a new button all change
    // where things go.
    layoutCards();
}

// Turns a reply into a record and stores it, or returns null and logs the reason under the given
// page name. Both checks come before insertFriend, so a malformed reply or one about another user
// never reaches the store.
std::shared_ptr<QV_ZPUserObject> QV_ZPUserInfo_QVVC::storedProfileReply(const nlohmann::json& dict,
                                                                       const std::string& userId, const char* page) {
    if (!dict.is_object()) {
        ZPLOG_WARN("{}: the profile reply is no object", page);
        return nullptr;
    }
    auto user = std::make_shared<QV_ZPUserObject>();
    user->QV_getDataFromDict(dict);
    // The ids are compared as numbers, as in isMyOwnPage; the empty check keeps a reply without an
    // id from matching by its numeric reading.
    if (user->userId.empty() || ZPIntegerOfText(user->userId) != ZPIntegerOfText(userId)) {
        ZPLOG_WARN("{}: the profile reply names someone else", page);
        return nullptr;
    }
    user->insertFriend();
    return user;
}

void QV_ZPUserInfo_QVVC::profileArrived(const nlohmann::json& dict) {
    // A rejected reply leaves the page showing what it had.
    if (auto user = storedProfileReply(dict, shownUserId(), "profile page")) setUserInfo(user);
}

// Depends on its two arguments alone. Having been blocked by the other side changes the title for
// no relation, one-way and friend, but not when the user did the blocking: that title stays the
// one for lifting the block. An unknown status gives an empty key.
std::string QV_ZPUserInfo_QVVC::actionTitleKey(int32_t status, bool isBeenBlack) {
    switch (status) {
    case zpfriend::kNoRelation:
    case zpfriend::kOneWay: return isBeenBlack ? "TO_BLACKLIST" : "ZP_AddFriend";
    case zpfriend::kFriend: return isBeenBlack ? "TO_BLACKLIST" : "Quvo_ZPUserInfo_QuvoVC_SendMseeage";
    case zpfriend::kBlockedByMe: return "Quvo_ZPUserInfo_QuvoVC_CancelBlackList";
    default: return {};
    }
}

// Without a record the person counts as not blocked. An empty key leaves the button's present
// title alone.
void QV_ZPUserInfo_QVVC::showAddFriend() {
    if (!_btn) return;
    const bool blocked = qv_user && ZPInteger(qv_user->profile().isBeenBlack) == 1;
    const std::string key = actionTitleKey(friendStatus, blocked);
    if (!key.empty()) _btn->setTitle(localized(key), platform::ControlState::Normal);
}

// Both times are cut to whole seconds and the largest fitting unit is rounded down: 59 stays
// seconds, 60 is 1 minute, 7200 is 2 hours. A month counts as 30 days (2592000) and a year as 12
// of those, 360 days (31104000), so 45 days reads as 1 month.
std::string QV_ZPUserInfo_QVVC::dateTimeDifferenceWithStartTime(double start, double now) {
    const int64_t d = static_cast<int64_t>(now) - static_cast<int64_t>(start);
    if (d < 60) return fmt::format("{}{}", static_cast<int>(d), localized("SECONDS_AGO"));
    if (d <= 3599) return fmt::format("{}{}", d / 60, localized("MINUTES_AGO"));
    if (d <= 86399) return fmt::format("{}{}", d / 3600, localized("ZP_HoursAgo"));
    if (d <= 2591999) return fmt::format("{}{}", d / 86400, localized("ZP_DaysAgo"));
    if (d <= 31103999) return fmt::format("{}{}", d / 2592000, localized("ZP_MonthAgo"));
    return fmt::format("{}{}", d / 31104000, localized("ZP_YearsAgo"));
}

// Needs only the id; without a record the card opens with an empty nickname.
void QV_ZPUserInfo_QVVC::onQRCode() {
    const std::string id = shownUserId();
    if (id.empty()) return;
    auto card = std::make_shared<QV_ZPQRCode_QVViewController>();
    card->type = 1;
    card->userId = id;
    card->nickName = qv_user ? qv_user->userNickname : std::string();
    card->init();
    ZPNavigation::push(card, true);
}
