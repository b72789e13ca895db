/*
 * Builds the settings screen of a chat with one partner as a column of cards and carries out what
 * their rows and switches ask for. The caller sets user, then init() lays the cards from top to
 * bottom, since most positions are measured from the card above. The handlers work on that shared
 * user object: pin and read-once are stored at once, while mute and the saved remark wait for the
 * server's reply. Requests go through waitingReply, which runs the busy indicator. The screen must
 * be owned by a shared_ptr before init(), because its handlers take weak references.
 */
#include "QV_ZPChatSetting_QVVC.h"

#include "QV_ZPSetNoteAndLabel_QVVC.h"
#include "AppDelegateHooks.h"
#include "ZPHouseStyle.h"

#include "Button.h"
#include "Clock.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "QV_RoomData.h"
#include "QV_SkinManage.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConnection.h"
#include "QV_ZPConstant.h"
#include "QV_ZPLabelObject.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPSelectFriends_QVVC.h"
#include "QV_ZPSearchChatLog_QVVC.h"
#include "QV_ZPSetChatBackground_QVVC.h"
#include "QV_ZPSetNoteAndLabel_QVVC.h"
#include "QV_ZPTransferRecordTableVC.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "Screen.h"
#include "ScrollView.h"
#include "Slider.h"
#include "Switch.h"
#include "UIFactory.h"
#include "UIView+Frame.h"
#include "UIView+QV_HeaderRadius.h"
#include "ZPChatNotifications.h"
#include "ZPContactsNotifications.h"
#include "ZPJsonRead.h"
#include "ZPMemberRole.h"
#include "ZPNavigation.h"
#include "ZPServer+Avatar.h"
#include "ZPServer+Friend.h"
#include "ZPServer+History.h"
#include "ZPSystemAccounts.h"
#include "ZPSessionNotifications.h"
#include "ZPXMPP.h"
#include "memberData.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <string>

namespace {

using ZPSettingMsg = QV_ZPMessageObject;

constexpr double kChatSettingTitleLeft = 20;
constexpr double kChatSettingArrowInset = 19;
// Distance from the card's right side to the left edge of a switch, 73 in all. On a screen 375
// wide with an inset of 10, makeSwitch puts the switch at 375 - 10 - 73 = 292.
constexpr double kChatSettingSwitchRight = 61 + 12;
// Free space wanted below the last card, 75 in all. fitContent tests with this constant but adds a
// literal 75, so the two have to change together.
constexpr double kChatSettingContentTail = 55 + 20;

std::shared_ptr<platform::View> zpChatSettingLine(double y, double width) {
    auto line = std::make_shared<platform::View>(
        platform::Rect(0, y, width, UIFactory::sharedUIFactory().cardBorderWithd));
    line->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    line->setUserInteractionEnabled(false);
    return line;
}

// Empty while no user of my own is set, so callers must cope with an empty id.
std::string zpChatSettingMyId() {
    auto& server = ZPServer::sharedServer();
    return server.myself ? server.myself->userId : std::string();
}

// An absent text and an empty one count the same.
bool zpChatSettingHasText(const std::optional<std::string>& text) { return text && !text->empty(); }

} // namespace

QV_ZPChatSetting_QVVC::QV_ZPChatSetting_QVVC() : TGBaseViewController(kScreenDefaults) {}

QV_ZPChatSetting_QVVC::~QV_ZPChatSetting_QVVC() = default;

// The remark wins over the nickname, but an empty remark falls back to the nickname instead of
// showing a blank name.
std::string QV_ZPChatSetting_QVVC::partnerName(const QV_ZPUserObject& user) {
    if (zpChatSettingHasText(user.remarkName)) return *user.remarkName;
    return user.userNickname;
}

// The whole text has to be a number before it is compared with the system accounts. An empty id,
// one with trailing characters such as "12a", or one too large for long long is no system id and
// gets the card.
bool QV_ZPChatSetting_QVVC::showsRemarkCard(const std::string& userId) {
    long long id = 0;
    const auto [end, error] = std::from_chars(userId.data(), userId.data() + userId.size(), id);
    if (error != std::errc() || end != userId.data() + userId.size()) return true;
    return !zpaccount::isSystemIdOrFirstUserId(id); // a system account gets none
}

// The order is the meaning: step n, the value kept in isOpenReadDel, is entry n - 1. The steps
// match the keys in ChatMoreButton::clockTitleKey, so inserting or moving one here alone would
// make the header clock show another time than this screen.
const std::vector<std::string>& QV_ZPChatSetting_QVVC::durations() {
    static const std::vector<std::string> list = {
        "ZPChatNotice_FiveSeconds",  "ZPChatNotice_TenSeconds", "ZPChatNotice_ThirtySeconds",
        "ZPChatNotice_OneMinute",    "ZPChatNotice_FiveMinutes", "ZPChatNotice_ThirtyMinutes",
        "ZPChatNotice_OneHour",      "ZPChatNotice_SixHours",   "ZPChatNotice_TwelveHours",
        "ZPChatNotice_OneDay",       "ZPChatNotice_OneWeek"};
    return list;
}

// Step 4 reads entry 3, one minute. A step outside the list, including 0 for switched off, shows
// the first entry, so there is always a text. A translation without the placeholder is returned
// unchanged.
std::string QV_ZPChatSetting_QVVC::countdownTitle(int step) {
    const auto& list = durations();
    const std::string& key =
        step >= 1 && static_cast<size_t>(step) <= list.size() ? list[static_cast<size_t>(step) - 1] : list.front();
    std::string title = localized("ZPChatSetting_DisappearAfter");
    if (const auto at = title.find("%@"); at != std::string::npos) title.replace(at, 2, localized(key));
    return title;
}

// Only the text "0" offers read-once; any other value, or no configuration yet, counts as not
// offered. The read-once row, insertView and the slider exist only when this was true while the
// screen was built.
bool QV_ZPChatSetting_QVVC::readDelAllowed() {
    const auto& config = ZPServer::sharedServer().config;
    return config && config->isDelAfterReading == "0";
}

// Ties a request to the busy indicator: started with the request, stopped before ok runs, hidden
// on a failure or an error, in which case ok is never called. The callbacks hold a bare this, so
// the weak reference given to zpreply is their only link to the screen's lifetime.
ZPReplyBuilder QV_ZPChatSetting_QVVC::waitingReply(
    std::function<void(const ZPReply::Request& request, const nlohmann::json& dict)> ok) {
    return zpreply(weak_from_this())
        .onStart([this] {
            if (wait) wait->start();
        })
        .onOk([this, ok = std::move(ok)](const ZPReply::Request& request, const nlohmann::json& dict,
                                         const nlohmann::json&) {
            if (wait) wait->stop();
            ok(request, dict);
        })
        .onFail([this] {
            if (wait) wait->hide();
            return 1;
        })
        .onError([this] {
            if (wait) wait->hide();
            return 1;
        });
}

// ---- building ---------------------------------------------------------------------------------

std::shared_ptr<platform::View> QV_ZPChatSetting_QVVC::makeCard(double top, double height) {
    auto& factory = UIFactory::sharedUIFactory();
    const double inset = factory.globelEdgeInset;
    auto card = std::make_shared<platform::View>(
        platform::Rect(inset, top, platform::Screen::width() - 2 * inset, height));
    card->setBackgroundColor(platform::Color::whiteColor());
    card->setCornerRadius(factory.cardCornerRadius);
    card->setBorderColor(factory.cardBorderColor);
    card->setBorderWidth(factory.cardBorderWithd);
    // Whatever lies below the card's height is cut off, so a card that gains rows has to grow as
    // well, as in buildChatOptions and setInsertH.
    card->setClipsToBounds(true);
    qv_tableBody->addSubview(card);
    return card;
}

// With an action the row is a button with an arrow; with nullptr it has neither arrow nor tap
// handler and serves as the base for a switch. The key is both the text key and the entry in rows,
// so a second row with the same key would replace the first one there.
std::shared_ptr<platform::Button> QV_ZPChatSetting_QVVC::makeRow(platform::View& card, double top,
                                                                 const std::string& key,
                                                                 void (QV_ZPChatSetting_QVVC::*action)(),
                                                                 bool topLine, bool bottomLine) {
    const double width = UIView_Frame::width(card);
    auto row = std::make_shared<platform::Button>(platform::Rect(0, top, width, kRowHeight));
    row->setBackgroundColor(platform::Color::clearColor());
    auto title = UIView_Frame::createLab(
        platform::Rect(kChatSettingTitleLeft, 0, platform::Screen::width() - 100, kRowHeight),
        platform::Font::systemFont(15), platform::Color::blackColor(), localized(key));
    // The title and the arrow let touches through, so a tap on them reaches the row button
    // beneath.
    title->setUserInteractionEnabled(false);
    row->addSubview(title);
    // Kept because NoVek_refreshLabel switches this title between the two texts.
    if (key == "ZP_UserInfoDescribe" || key == "ZP_MemoName") describe = title;
    if (action) {
        auto arrow = std::make_shared<platform::ImageView>(
            platform::Rect(width - kChatSettingArrowInset, 21, 7, 12));
        arrow->setImage(QV_SkinManage::imageNamed("QV_Back"));
        arrow->setUserInteractionEnabled(false);
        row->addSubview(arrow);
        // The screen owns the row and the row owns this handler; a strong reference here would
        // close a circle and keep the screen alive for good.
        std::weak_ptr<platform::ViewController> weak = weak_from_this();
        row->addTarget(platform::ControlEvent::TouchUpInside, [weak, action](platform::Control&) {
            if (auto self = weak.lock()) (static_cast<QV_ZPChatSetting_QVVC&>(*self).*action)();
        });
    } else {
        row->setUserInteractionEnabled(true);
    }
    if (topLine) row->addSubview(zpChatSettingLine(0, width));
    if (bottomLine) row->addSubview(zpChatSettingLine(kRowHeight - 0.5, width));
    card.addSubview(row);
    rows[key] = row;
    return row;
}

std::shared_ptr<platform::Switch> QV_ZPChatSetting_QVVC::makeSwitch(
    platform::View& row, bool on, void (QV_ZPChatSetting_QVVC::*action)(platform::Switch&)) {
    const double x = platform::Screen::width() - UIFactory::sharedUIFactory().globelEdgeInset - kChatSettingSwitchRight;
    auto toggle = std::make_shared<platform::Switch>(
        platform::Rect(x, 6, platform::Switch::kWidth, platform::Switch::kHeight));
    toggle->setOnTintColor(QV_SkinManage::sharedInstance().themeColor());
    toggle->setOn(on);
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // Bound to the touch and not to a value change, so it is the user's tap that starts the
    // action. The action gets the switch itself and reads the new state from isOn().
    toggle->addTarget(platform::ControlEvent::TouchUpInside, [weak, action](platform::Control& control) {
        auto self = weak.lock();
        auto* sw = dynamic_cast<platform::Switch*>(&control);
        if (self && sw) (static_cast<QV_ZPChatSetting_QVVC&>(*self).*action)(*sw);
    });
    row.addSubview(toggle);
    return toggle;
}

std::shared_ptr<platform::Label> QV_ZPChatSetting_QVVC::makeValueLabel(platform::View& row, const std::string& text) {
    const double half = platform::Screen::width() / 2;
    // The right edge ends 43 points short of the screen width, which leaves room for the arrow: on
    // a screen 375 wide x is 154.5, the width 177.5 and the edge 332.
    auto label = UIView_Frame::createLab(platform::Rect(half - 33, 10, half - 10, 35), platform::Font::systemFont(15),
                                         platform::Color::lightGrayColor(), text);
    label->setTextAlignment(platform::TextAlignment::Right);
    label->setUserInteractionEnabled(false);
    row.addSubview(label);
    return label;
}

// Read from the label store on each call, so it is up to date after the editor closes. Labels
// "Work" and "Family" give "Work,Family"; without a user or labels the text is empty.
std::string QV_ZPChatSetting_QVVC::labelNames() const {
    std::string names;
    if (!user) return names;
    for (const auto& label : QV_ZPLabelObject::sharedInstance()->fetchLabelsWithUserId(user->userId)) {
        if (!label) continue;
        if (!names.empty()) names += ",";
        names += label->groupName;
    }
    return names;
}

void QV_ZPChatSetting_QVVC::buildRemarkCard(double top) {
    remarkCard = makeCard(top, kRemarkCardHeight);
    // The first row serves two texts: a description, if there is one, takes the place of the
    // remark name, in the title as well as in the value. NoVek_refreshLabel repeats this choice
    // after an edit.
    const bool hasDescribe = zpChatSettingHasText(user->describe);
    auto first = makeRow(*remarkCard, 0, hasDescribe ? "ZP_UserInfoDescribe" : "ZP_MemoName",
                         &QV_ZPChatSetting_QVVC::setLabel, false, false);
    remarkLabel = makeValueLabel(*first, hasDescribe ? *user->describe : user->remarkName.value_or(""));
    auto second = makeRow(*remarkCard, 56, "ZP_Label", &QV_ZPChatSetting_QVVC::setLabel, true, false);
    labelLabel = makeValueLabel(*second, labelNames());
    labelLabel->setTextColor(platform::Color::fromRgb(0x969696));
}

// Stacks the rows with y as the running top. The card starts one row high and gets its real height
// at the end, four rows with read-once and three without it.
void QV_ZPChatSetting_QVVC::buildChatOptions(double top) {
    chatOptionsCard = makeCard(top, kRowHeight);
    double y = 0;
    makeRow(*chatOptionsCard, y, "ZP_DelMsgTwoSides", &QV_ZPChatSetting_QVVC::cleanTwoSidesMessageLog, false, true);
    y += kRowHeight;
    if (readDelAllowed()) {
        auto row = makeRow(*chatOptionsCard, y, "ZP_ReadDelete", nullptr, false, true);
        readDelSwitch = makeSwitch(*row, ZPInteger(user->isOpenReadDel) != 0, &QV_ZPChatSetting_QVVC::readDelAction);
        y += kRowHeight;
        // Starts with no height, directly in the card and not in the row. It takes up space only
        // when setInsertH opens it and pushes the rows below down.
        insertView = std::make_shared<platform::View>(
            platform::Rect(0, kInsertTop, UIView_Frame::width(*chatOptionsCard), 0));
        insertView->setClipsToBounds(true);
        chatOptionsCard->addSubview(insertView);
    }
    // Kept as a member, like freeRow, because both lie below the insert and setInsertH has to move
    // them.
    topRow = makeRow(*chatOptionsCard, y, "ZP_ChatAtTheTop", nullptr, false, true);
    // The pin has no flag of its own: a chat is pinned when topTime holds a value.
    topSwitch = makeSwitch(*topRow, user->topTime.has_value(), &QV_ZPChatSetting_QVVC::topChatAction);
    y += kRowHeight;
    freeRow = makeRow(*chatOptionsCard, y, "ZP_MessageFree", nullptr, false, false);
    messageFreeSwitch =
        makeSwitch(*freeRow, ZPInteger(user->offlineNoPushMsg) == 1, &QV_ZPChatSetting_QVVC::messageFreeAction);
    y += kRowHeight;
    // Has to come before the next card is placed, since init() measures from this card's bottom.
    UIView_Frame::setHeight(*chatOptionsCard, y);
    if (!readDelAllowed()) {
        // The server does not offer read-once: the chat's is switched off.
        user->isOpenReadDel = 0;
        user->QV_updateIsOpenReadDel();
        platform::post(zpchat::kOpenReadDelNotification, ZPInteger(user->isOpenReadDel));
    }
}

void QV_ZPChatSetting_QVVC::init() {
    // Placeholders for callers that set neither, because the code below and the handlers use user
    // and room without checking them.
    if (!user) user = std::make_shared<QV_ZPUserObject>();
    if (!room) room = std::make_shared<QV_RoomData>();
    setTitle(localized("ZP_ChatSettings"));
    createHeadAndFoot();
    auto& factory = UIFactory::sharedUIFactory();

    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // Lets another part of the app close this screen through a notification, without a reference
    // to it.
    qv_addObserver(zpchat::kActionRelayQuitNotification, [weak] {
        if (auto self = weak.lock()) static_cast<QV_ZPChatSetting_QVVC&>(*self).actionQuitChatVC();
    });

    // The header card: avatar, the add button, the name.
    headerCard = makeCard(kCardGap, kHeaderCardHeight);
    headImage = std::make_shared<platform::ImageView>(platform::Rect(20, 17, 35, 35));
    UIView_QV_HeaderRadius::headRadiusWithAngle(*headImage, factory.headViewCornerRadius);
    ZPServer::sharedServer().avatars().QV_getHeadImageLargeWithUserId(user->userId, user->userNickname, headImage);
    headerCard->addSubview(headImage);
    // A button without a picture, laid over the avatar in the same frame, takes its taps.
    auto avatarTap = std::make_shared<platform::Button>(headImage->frame());
    avatarTap->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_ZPChatSetting_QVVC&>(*self).onResume();
    });
    headerCard->addSubview(avatarTap);
    addButton = std::make_shared<platform::Button>(platform::Rect(UIView_Frame::right(*headImage) + 20, 17, 35, 35));
    addButton->setImage(QV_SkinManage::imageNamed("QV_Add"));
    addButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_ZPChatSetting_QVVC&>(*self).createRoom();
    });
    headerCard->addSubview(addButton);
    // The name is centred under the avatar over the avatar's width and the
    // margins beside it (10 each), set a little smaller before it is cut:
    // the avatar's 35 points hold two Chinese characters but few letters.
    nameLabel = UIView_Frame::createLab(platform::Rect(10, UIView_Frame::bottom(*headImage) + 4, 55, 20),
                                        platform::Font::named("PingFangSC-Medium", 12),
                                        platform::Color::fromRgb(0x969696), partnerName(*user));
    nameLabel->setTextAlignment(platform::TextAlignment::Center);
    nameLabel->setAdjustsFontSizeToFitWidth(true);
    nameLabel->setMinimumScaleFactor(0.75);
    headerCard->addSubview(nameLabel);
    auto line = std::make_shared<platform::View>(platform::Rect(0, 89.5, platform::Screen::width(), 0.5));
    line->setBackgroundColor(platform::Color::white(0.9));
    headerCard->addSubview(line);

    const bool remark = showsRemarkCard(user->userId);
    if (remark) buildRemarkCard(114);
    // The records card: the chat history search and the money records with the partner.
    searchCard = makeCard(remark ? 248 : 126, 2 * kRowHeight);
    makeRow(*searchCard, 0, "ZP_LookupChatRecords", &QV_ZPChatSetting_QVVC::searchChatLog, false, true);
    makeRow(*searchCard, kRowHeight, "ZP_ViewTransferRecords", &QV_ZPChatSetting_QVVC::checkTransfer, false, false);
    buildChatOptions(UIView_Frame::bottom(*searchCard) + kCardGap);
    backgroundCard = makeCard(UIView_Frame::bottom(*chatOptionsCard) + kCardGap, kRowHeight);
    makeRow(*backgroundCard, 0, "ZP_ChatBackground", &QV_ZPChatSetting_QVVC::chatBackGroundImage, false, false);
    clearCard = makeCard(UIView_Frame::bottom(*backgroundCard) + kCardGap, kRowHeight);
    makeRow(*clearCard, 0, "ZP_EmptyChatRecords", &QV_ZPChatSetting_QVVC::cleanMessageLog, false, false);

    // Must wait until the background and clear cards exist, because setInsertH moves them along.
    // If read-once is off, the insert keeps height 0 and is hidden.
    if (readDelAllowed()) {
        const bool on = ZPInteger(user->isOpenReadDel) != 0;
        if (on) setInsertH(kInsertHeight);
        insertView->setHidden(!on);
    }
    fitContent();
    // The reply only corrects the mute switch on the screen; user and the store keep their values.
    // An answer without an id is accepted, one with another partner's id is dropped.
    ZPServer::sharedServer().getUser(user->userId, waitingReply([this](const ZPReply::Request&, const nlohmann::json& dict) {
        if (!dict.is_object() || !messageFreeSwitch) return;
        QV_ZPUserObject reply;
        reply.QV_getDataFromDict(dict);
        // A reply about someone else changes nothing.
        if (!reply.userId.empty() && reply.userId != user->userId) return;
        messageFreeSwitch->setOn(ZPInteger(reply.offlineNoPushMsg) == 1);
    }));
    if (readDelAllowed()) addSliderView();
}

void QV_ZPChatSetting_QVVC::fitContent() {
    // setInsertH calls this too, so the last card may still be missing.
    if (!clearCard) return;
    const double bottom = UIView_Frame::bottom(*clearCard);
    // Grows the scrolling area only when needed. In a body 600 high, a last card ending at 560
    // needs 635 and sets that height; one ending at 500 needs 575 and changes nothing.
    if (bottom + kChatSettingContentTail > UIView_Frame::height(*qv_tableBody))
        qv_tableBody->setContentSize(platform::Size(UIView_Frame::width(*view()), bottom + 75));
}

// ---- read-once --------------------------------------------------------------------------------

void QV_ZPChatSetting_QVVC::addSliderView() {
    // There is no insert when the server does not offer read-once.
    if (!insertView) return;
    selectedIndex = static_cast<int>(ZPInteger(user->isOpenReadDel));
    const double width = UIView_Frame::width(*insertView);
    sliderTitle = UIView_Frame::createLab(platform::Rect(21, 18, width - 42, 12), platform::Font::systemFont(12),
                                          ZPHouseStyle::kBodyText, countdownTitle(selectedIndex));
    insertView->addSubview(sliderTitle);
    slider = std::make_shared<platform::Slider>(platform::Rect(20, UIView_Frame::bottom(*sliderTitle) + 20,
                                                               width - 20 - 11, 22));
    slider->setMinimumValue(1);
    // The range is the list of steps, 1 to 11, so a new entry in durations() lengthens the slider
    // by itself.
    slider->setMaximumValue(static_cast<double>(durations().size()));
    slider->setMinimumTrackTintColor(platform::Color::fromRgb(0x0093FF));
    slider->setValue(selectedIndex);
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // A value change counts as a move only while the finger is on the slider; any other change is
    // passed on as Other and ignored.
    slider->addTarget(platform::ControlEvent::ValueChanged, [weak](platform::Control& control) {
        auto self = weak.lock();
        auto* s = dynamic_cast<platform::Slider*>(&control);
        if (self && s)
            static_cast<QV_ZPChatSetting_QVVC&>(*self).sliderValurChangedForEvent(
                *s, s->isTracking() ? SliderPhase::Moved : SliderPhase::Other);
    });
    // Lifting the finger ends the drag wherever it happens, so the chosen step is stored even when
    // the finger has slid off the slider.
    slider->addTarget(platform::ControlEvent::TouchUpInside | platform::ControlEvent::TouchUpOutside,
                      [weak](platform::Control& control) {
                          auto self = weak.lock();
                          auto* s = dynamic_cast<platform::Slider*>(&control);
                          if (self && s)
                              static_cast<QV_ZPChatSetting_QVVC&>(*self).sliderValurChangedForEvent(
                                  *s, SliderPhase::Ended);
                      });
    insertView->addSubview(slider);
}

// h is a difference, not a height: a positive value opens the insert, the same value negated
// closes it. With 80, a card 224 high grows to 304 and -80 brings it back to 224. Two calls with
// the same sign add up, so callers check first whether the insert is open. insertH keeps the last
// difference, negative after closing.
void QV_ZPChatSetting_QVVC::setInsertH(double h) {
    if (!chatOptionsCard) return;
    UIView_Frame::setHeight(*chatOptionsCard, UIView_Frame::height(*chatOptionsCard) + h);
    insertH = h;
    if (insertView) {
        // Never below zero, even if more is taken away than the insert has.
        UIView_Frame::setHeight(*insertView, std::max(0.0, UIView_Frame::height(*insertView) + h));
        UIView_Frame::setTop(*insertView, kInsertTop);
    }
    // Everything below the insert moves by the same amount: two rows inside this card and the two
    // cards after it. A new row or card placed further down has to join this list, or it will
    // overlap.
    for (const auto& moved : {backgroundCard, clearCard, topRow, freeRow})
        if (moved) UIView_Frame::setTop(*moved, UIView_Frame::top(*moved) + h);
    fitContent();
}

void QV_ZPChatSetting_QVVC::readDelAction(platform::Switch& sender) {
    // On stores 1, the first step of five seconds, whatever step was chosen earlier; off stores 0.
    user->isOpenReadDel = sender.isOn() ? 1 : 0;
    user->QV_updateIsOpenReadDel();
    if (readDelAllowed()) {
        // The height tells whether the insert is open, which keeps setInsertH from being applied
        // twice in the same direction.
        const bool wasOpen = insertView && UIView_Frame::height(*insertView) > 0;
        if (sender.isOn() && !wasOpen) setInsertH(kInsertHeight);
        if (!sender.isOn() && wasOpen) setInsertH(-kInsertHeight);
        if (insertView) insertView->setHidden(!sender.isOn());
        // Switching on starts at the first step.
        selectedIndex = static_cast<int>(ZPInteger(user->isOpenReadDel));
        // Off is 0 but the slider starts at 1, hence the lower bound.
        if (slider) slider->setValue(std::max(1, selectedIndex));
        if (sliderTitle) sliderTitle->setText(countdownTitle(selectedIndex));
    }
    // Sent after the value is stored, with the new step or 0, so observers need not read it back.
    platform::post(zpchat::kOpenReadDelNotification, ZPInteger(user->isOpenReadDel));
}

// The position is rounded down to a step: 3.9 is step 3, thirty seconds, and step 11 is reached
// only at the far right end. While the finger moves, only the title follows; the user object and
// the store are written once, when it lifts.
void QV_ZPChatSetting_QVVC::sliderValurChangedForEvent(platform::Slider& sender, SliderPhase phase) {
    if (phase == SliderPhase::Other) return;
    selectedIndex = static_cast<int>(std::floor(sender.value()));
    if (phase == SliderPhase::Ended) {
        user->isOpenReadDel = selectedIndex;
        user->QV_updateIsOpenReadDel();
    }
    if (sliderTitle) sliderTitle->setText(countdownTitle(selectedIndex));
}

// ---- pin and mute -----------------------------------------------------------------------------

void QV_ZPChatSetting_QVVC::topChatAction(platform::Switch& sender) {
    // The moment of pinning is itself the mark; switching off clears it instead of storing a zero.
    if (sender.isOn())
        user->topTime = platform::wallNow();
    else
        user->topTime.reset();
    user->QV_updateTopTime();
    // Comes after the store is written, so a list that reloads from it finds the new state.
    platform::post(zpcontacts::kFriendListReloadNotification);
}

void QV_ZPChatSetting_QVVC::messageFreeAction(platform::Switch& sender) {
    // Stored only once the server accepted it.
    ZPServer::sharedServer().friends().QV_friendsUpdateOfflineNoPushMsgUserId(
        zpChatSettingMyId(), user->userId, sender.isOn() ? 1 : 0,
        waitingReply([this](const ZPReply::Request& request, const nlohmann::json&) {
            // What the server accepted: the state this request carried.
            std::optional<std::int64_t> accepted;
            // The switch may have been tapped again before this reply arrives, so its present
            // state proves nothing. After a quick on and off, the first reply stores the 1 it was
            // sent with and the second one stores 0.
            for (const auto& [name, value] : request->params)
                if (name == "offlineNoPushMsg") accepted = ZPInteger(value);
            // Only when the request does not name the value does the switch decide; without
            // either, nothing is stored.
            if (!accepted && messageFreeSwitch) accepted = messageFreeSwitch->isOn() ? 1 : 0;
            if (!accepted) return;
            user->offlineNoPushMsg = *accepted == 1 ? 1 : 0;
            user->updateOfflineNoPushMsg();
        }));
}

// ---- the screens it opens ---------------------------------------------------------------------

void QV_ZPChatSetting_QVVC::onResume() {
    // Runs on a tap on the avatar, despite its name. The fields are filled in before init(), and
    // the screen is pushed last.
    auto info = std::make_shared<QV_ZPUserInfo_QVVC>();
    info->isAddFriend = static_cast<int>(ZPInteger(user->profile().isAddFirend));
    info->qv_userId = user->userId;
    info->qv_fromAddType = 6;
    info->init();
    ZPNavigation::push(info);
}

void QV_ZPChatSetting_QVVC::createRoom() {
    const auto& config = ZPServer::sharedServer().config;
    // A configured 1 forbids new groups and ends here with a message; without a configuration the
    // picker opens.
    if (config && ZPInteger(config->isCommonCreateGroup) == 1) {
        AppDelegateHooks::shared().showAlert(localized("ZP_NotCreateNewRoom"));
        return;
    }
    auto& server = ZPServer::sharedServer();
    // An id that is not a number becomes 0 instead of stopping the action.
    const int64_t myId = memberData::userIdFromText(zpChatSettingMyId()).value_or(0);
    // Me as the owner, once however often the button is tapped.
    const bool listed = std::any_of(room->members.begin(), room->members.end(),
                                    [&](const std::shared_ptr<memberData>& m) { return m && m->userId == myId; });
    if (!listed) {
        auto me = std::make_shared<memberData>();
        me->userId = myId;
        me->userNickName = server.myself ? server.myself->userNickname : std::string();
        me->role = zpmember::kOwner;
        room->members.push_back(me);
    }
    auto picker = std::make_shared<QV_ZPSelectFriends_QVVC>();
    // The picker works on this screen's own room, which therefore keeps its members between taps.
    // That is why the check above looks for my entry before adding it.
    picker->room = room;
    picker->isNewRoom = true;
    picker->isForRoom = true;
    // Hands over the partner of this chat, so the picker knows for whom the group is started.
    picker->forRoomUser = user;
    picker->init();
    ZPNavigation::push(picker);
}

void QV_ZPChatSetting_QVVC::setLabel() {
    if (!user) return;
    // Both the remark row and the label row lead here. The editor gets only weak references to
    // this screen, and its result comes back through the callback into NoVek_refreshLabel.
    std::weak_ptr<QV_ZPChatSetting_QVVC> weak =
        std::static_pointer_cast<QV_ZPChatSetting_QVVC>(shared_from_this());
    QV_ZPSetNoteAndLabel_QVVC::open(
        user, weak,
        [weak](const std::shared_ptr<QV_ZPUserObject>& edited) {
            if (auto self = weak.lock()) self->NoVek_refreshLabel(edited);
        },
        "ZP_SetNotesAndLabels");
}

void QV_ZPChatSetting_QVVC::searchChatLog() { QV_ZPSearchChatLog_QVVC::open(user, false); }

void QV_ZPChatSetting_QVVC::checkTransfer() {
    auto records = std::make_shared<QV_ZPTransferRecordTableVC>();
    records->qv_userId = user->userId;
    ZPNavigation::push(records);
}

void QV_ZPChatSetting_QVVC::chatBackGroundImage() {
    auto background = std::make_shared<QV_ZPSetChatBackground_QVVC>();
    background->userId = user->userId;
    background->init();
    ZPNavigation::push(background);
}

// Takes the editor's result in two stages. The rows and the user object change at once; the name
// under the avatar and the stored friend change only after the server has accepted the texts.
void QV_ZPChatSetting_QVVC::NoVek_refreshLabel(const std::shared_ptr<QV_ZPUserObject>& edited) {
    if (!edited) return;
    if (labelLabel) labelLabel->setText(labelNames());
    const bool hasDescribe = zpChatSettingHasText(edited->describe);
    if (describe) describe->setText(localized(hasDescribe ? "ZP_UserInfoDescribe" : "ZP_MemoName"));
    if (remarkLabel) remarkLabel->setText(hasDescribe ? *edited->describe : edited->remarkName.value_or(""));
    // Copied before the request is sent, because the request and its reply both read the texts
    // from user and not from edited.
    user->remarkName = edited->remarkName;
    user->describe = edited->describe;
    // A cleared text is handed to the request as absent, not as an empty string.
    auto nonEmpty = [](const std::optional<std::string>& text) {
        return zpChatSettingHasText(text) ? text : std::nullopt;
    };
    ZPServer::sharedServer().friends().QV_setFriendNameWithToUserId(
        user->userId, nonEmpty(user->remarkName), nonEmpty(user->describe),
        waitingReply([this](const ZPReply::Request&, const nlohmann::json&) {
            nameLabel->setText(partnerName(*user));
            // The friend kept in the store may be a different object from user, so the texts are
            // copied over to it. A partner who is not stored there ends the step with the new name
            // already shown.
            auto stored = QV_ZPUserObject::sharedUserInstance()->getUserById(user->userId);
            if (!stored) return;
            stored->remarkName = user->remarkName;
            stored->describe = user->describe;
            // The observers get the object itself with its new texts; the store is written right
            // after them.
            platform::post(zpcontacts::kFriendRemarkNotification, stored);
            stored->update();
        }));
}

void QV_ZPChatSetting_QVVC::actionQuitChatVC() { actionQuit(); }

// ---- clearing ---------------------------------------------------------------------------------

void QV_ZPChatSetting_QVVC::cleanTwoSidesMessageLog() {
    // Only asks. The answer arrives in alertView, and the tag tells this question from the one in
    // cleanMessageLog. The cast has to be dynamic, since the base class pointer knows nothing of
    // the alert interface.
    std::weak_ptr<AppAlertDelegate> delegate = std::dynamic_pointer_cast<AppAlertDelegate>(shared_from_this());
    AppDelegateHooks::shared().showAlertDelegateTagOnlyConfirm(localized("ZP_ConfirmDelMsgTwoSides?"), delegate,
                                                          kTagDeleteTwoSides, false);
}

void QV_ZPChatSetting_QVVC::cleanMessageLog() {
    std::weak_ptr<AppAlertDelegate> delegate = std::dynamic_pointer_cast<AppAlertDelegate>(shared_from_this());
    AppDelegateHooks::shared().showAlertDelegateTagOnlyConfirm(localized("ZP_ConfirmDeleteChat"), delegate,
                                                          kTagClearLocal, false);
}

void QV_ZPChatSetting_QVVC::alertView(const std::shared_ptr<AppAlert>& alert, long buttonIndex) {
    // Button 1 is the confirmation; any other button leaves the history as it is.
    if (!alert || buttonIndex != 1) return;
    if (alert->tag == kTagDeleteTwoSides) clearHistory(true);
    if (alert->tag == kTagClearLocal) clearHistory(false);
}

// Clears the local history and asks the server to clear its own; with bothSides the partner is
// first sent a message of the clear-history type. The local part does not wait for the server, so
// it stays done even if the request fails.
void QV_ZPChatSetting_QVVC::clearHistory(bool bothSides) {
    const std::string partner = user->userId;
    // Without a partner id there is no chat to name, so nothing is sent or deleted.
    if (partner.empty()) return;
    const std::string me = zpChatSettingMyId();
    if (bothSides) {
        auto clearing = std::make_shared<ZPSettingMsg>();
        clearing->type = ZPSettingMsg::kTypeClearChatHistory;
        clearing->setTimeSend(platform::wallNow());
        clearing->fromUserId = me;
        clearing->toUserId = partner;
        ZPXMPP::sharedInstance().sendMessage(clearing, std::nullopt);
    }
    // One object serves two purposes, so the order counts: with only the partner set it deletes
    // the messages, and then it is filled in as a text of a single space. That blank text becomes
    // the chat's last message, in place of one that no longer exists.
    auto all = std::make_shared<ZPSettingMsg>();
    all->toUserId = partner;
    all->deleteAll();
    all->fromUserId = me;
    all->type = ZPSettingMsg::kTypeText;
    all->content = std::string(" ");
    all->setTimeSend(platform::wallNow());
    all->updateLastSend(0);
    all->notifyMyLastSend();
    // The confirmation is shown only when the server reports success, while the notification below
    // goes out at once so that open lists and chats can reload.
    ZPServer::sharedServer().history().QV_emptyMsgWithTouserId(partner, 0,
                                                     waitingReply([](const ZPReply::Request&, const nlohmann::json&) {
                                                         AppDelegateHooks::shared().showAlert(localized("ZPAlert_DeleteOK"));
                                                     }));
    platform::post(zpsession::kRefreshChatLogNotification);
}
