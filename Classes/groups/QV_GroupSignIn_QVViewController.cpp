/*
 * Shows a room's daily sign-in page and keeps it in step with the server's replies. init() asks
 * for the view once; viewDidLoad then builds the top card and the prize table and sends the first
 * details request. detailsArrived turns a reply into the avatar, the texts, the button state and
 * dataArray, from which the table callbacks build their rows. A successful sign-in marks the day
 * at once and then asks for the details again. The visibility of hadSignInView doubles as the flag
 * for a signed day, so code that changes the page must keep it correct.
 */
#include "QV_GroupSignIn_QVViewController.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "Font.h"
#include "ImageView.h"
#include "LDCalendarView.h"
#include "Label.h"
#include "Log.h"
#include "NSDate+Extend.h"
#include "QV_RoomData.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "UIFactory.h"
#include "ZPHouseStyle.h"
#include "ZPServer+Avatar.h"
#include "ZPServer+Room.h"
#include "ZPServer.h"

using platform::Rect;

namespace {

constexpr double kSignInAvatarSide = 45;
constexpr double kSignInAvatarX = 10;
constexpr double kSignInAvatarY = 30;
// The card ends at 105 + 158 = 263, one point inside the 264 of kTopHeight where the prize table
// begins; raise kTopHeight along with either value.
constexpr double kSignInCardTop = 105;
constexpr double kSignInCardHeight = 158;
constexpr double kSignInReminderTop = 25;
// The gap above a prize card. 12 + 55 = 67 is kGiftRowHeight, so changing one of these means
// changing the row height as well.
constexpr double kSignInGiftCardTop = 12;
constexpr double kSignInGiftCardHeight = 55;
// The state label: three Chinese characters, or a short word.
constexpr double kGiftStateWidth = 50;

platform::Color signInInk() { return platform::Color::fromRgb(0x333333); }  // 51, 51, 51
platform::Color signInGiftInk() { return ZPHouseStyle::kBodyText; } // 58, 64, 76

// The label comes back without text and without a parent; the caller sets the text and adds it to
// a view.
std::shared_ptr<platform::Label> signInLabel(const Rect& frame, double size, platform::Color color,
                                             platform::TextAlignment alignment) {
    auto label = std::make_shared<platform::Label>(frame);
    label->setFont(platform::Font::systemFont(size));
    label->setTextColor(color);
    label->setTextAlignment(alignment);
    return label;
}

// A number or a text of a reply as text ("" when neither).
std::string signInText(const nlohmann::json& value) {
    // Strings pass through unchanged, so a count may arrive as "7" or 7 and reads the same. A
    // fraction loses its decimals, 3.9 becoming "3", while null, booleans, arrays and objects fall
    // through to "".
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return std::to_string(value.get<int64_t>());
    if (value.is_number()) return std::to_string(static_cast<int64_t>(value.get<double>()));
    return {};
}

// A missing key, a value of another kind and a dict that is no object all give "", so callers need
// one emptiness test before they choose a default.
std::string signInField(const nlohmann::json& dict, const char* key) {
    if (!dict.is_object()) return {};
    const auto at = dict.find(key);
    return at == dict.end() ? std::string() : signInText(*at);
}

// Fills in the first "%@" of a localized text: "%@ days" with "3" gives "3 days". A text without
// the placeholder comes back unchanged, and a second placeholder would stay as it is.
std::string replace(std::string format, const std::string& value) {
    if (const auto at = format.find("%@"); at != std::string::npos) format.replace(at, 2, value);
    return format;
}

} // namespace

QV_GroupSignIn_QVViewController::QV_GroupSignIn_QVViewController() : TGBaseViewController(kScreenDefaults) {}

QV_GroupSignIn_QVViewController::~QV_GroupSignIn_QVViewController() = default;

// Separate from the constructor because viewDidLoad uses shared_from_this(), which throws until a
// shared_ptr owns the controller. The flag makes a second call do nothing.
void QV_GroupSignIn_QVViewController::init() {
    if (initialised_) return;
    initialised_ = true;
    setTitle(localized("ZPGroupInfo_SignIn"));
    (void)view();
}

// Gives "" both when no room is set and when the room has no roomId. The value is read anew for
// each request, so room has to be set before init() leads to the first one.
std::string QV_GroupSignIn_QVViewController::roomServerId() const {
    return room ? room->roomId.value_or("") : std::string();
}

// The order matters: the labels and buttons of the top view must exist before requestDetails(),
// because detailsArrived uses signInReminder, signInButton, hadSignInView and signInNum without
// checking them.
void QV_GroupSignIn_QVViewController::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    createHeadAndFoot();
    const auto& style = UIFactory::sharedUIFactory();
    qv_tableBody->setBackgroundColor(style.globalBgColor);
    const double width = platform::Screen::width();
    // A status bar higher than 20 points is taken as the sign of a tall screen, where the calendar
    // button moves down from 26 to 50 to clear the bar.
    const bool tall = platform::Screen::statusBarHeight() > 20;

    // The button ends 15 points from the right edge: on a screen 375 wide it starts at 290 and
    // ends at 360.
    calendarButton = std::make_shared<platform::Button>(Rect(width - 15 - 70, tall ? 50 : 26, 70, 35));
    calendarButton->setTitle(localized("ZPSignIn_Calendar"));
    calendarButton->setTitle(localized("ZPSignIn_Calendar"), platform::ControlState::Highlighted);
    calendarButton->setTitleColor(signInInk());
    calendarButton->titleLabel()->setFont(platform::Font::named("PingFangSC-Regular", 14));
    calendarButton->titleLabel()->setTextAlignment(platform::TextAlignment::Right);
    // The button belongs to this controller's view, so a strong capture would form a cycle and
    // keep the page alive after it is closed.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    calendarButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = std::static_pointer_cast<QV_GroupSignIn_QVViewController>(weak.lock())) self->listButtonAction();
    });
    view()->addSubview(calendarButton);

    createTopContentView();
    const double inset = style.globelEdgeInset;
    // The table takes what the screen leaves below the top view. The height is held at zero or
    // more, so a screen shorter than kTopHeight gives an empty frame instead of a negative one.
    listTable = std::make_shared<platform::TableView>(
        Rect(inset, kTopHeight, width - 2 * inset, std::max(0.0, platform::Screen::height() - kTopHeight)));
    listTable->setBackgroundColor(style.globalBgColor);
    listTable->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    // The table gets weak pointers to its data source and delegate, which leaves the controller's
    // lifetime to its opener.
    auto self = std::static_pointer_cast<QV_GroupSignIn_QVViewController>(shared_from_this());
    listTable->setDataSource(std::weak_ptr<platform::TableViewDataSource>(self));
    listTable->setDelegate(std::weak_ptr<platform::TableViewDelegate>(self));
    qv_tableBody->addSubview(listTable);
    requestDetails();
}

// Builds the top view in its unsigned state: zero days, the reminder for a day not yet signed, and
// a hidden hadSignInView. An earlier top view is removed first, so a repeated call replaces it
// instead of stacking a second one.
void QV_GroupSignIn_QVViewController::createTopContentView() {
    if (topContentView) topContentView->removeFromSuperview();
    const auto& style = UIFactory::sharedUIFactory();
    const double width = platform::Screen::width();
    topContentView = std::make_shared<platform::View>(Rect(0, 0, width, kTopHeight));
    qv_tableBody->addSubview(topContentView);

    auto picture = std::make_shared<platform::ImageView>(QV_SkinManage::imageNamed("QV_GroupSignIn_Image"));
    // The picture spans the screen's width at its own image height; 150 stands in when the image
    // can't be loaded.
    picture->setFrame(Rect(0, 0, width, picture->image() ? picture->image()->size().height : 150));
    topContentView->addSubview(picture);

    headImgView = std::make_shared<platform::ImageView>(Rect(kSignInAvatarX, kSignInAvatarY, kSignInAvatarSide, kSignInAvatarSide));
    headImgView->setCornerRadius(style.headViewCornerRadius);
    headImgView->setClipsToBounds(true);
    topContentView->addSubview(headImgView);
    const auto& me = ZPServer::sharedServer().myself;
    loadAvatar(me ? me->userId : std::string());

    // Text starts right of the avatar at 10 + 45 + 10 = 65. The name fills 30 to 55 and the day
    // count 55 to 75, so the two lines together take the avatar's 45 points of height.
    const double textX = kSignInAvatarX + kSignInAvatarSide + 10;
    auto name = signInLabel(Rect(textX, kSignInAvatarY, width - textX - 10, 25), 18, platform::Color::whiteColor(),
                            platform::TextAlignment::Left);
    name->setText(me ? me->userNickname : std::string());
    topContentView->addSubview(name);
    signInNum = signInLabel(Rect(textX, kSignInAvatarY + 25, width - textX - 10, 20), 13, platform::Color::whiteColor(),
                            platform::TextAlignment::Left);
    signInNum->setText(replace(localized("ZPSignIn_SignedDays"), "0"));
    topContentView->addSubview(signInNum);

    const double inset = style.globelEdgeInset;
    const double cardWidth = width - 2 * inset;
    auto card = std::make_shared<platform::View>(Rect(inset, kSignInCardTop, cardWidth, kSignInCardHeight));
    card->setBackgroundColor(platform::Color::whiteColor());
    card->setCornerRadius(style.cardCornerRadius);
    card->setBorderColor(style.cardBorderColor);
    card->setBorderWidth(style.cardBorderWithd);
    topContentView->addSubview(card);

    signInReminder = signInLabel(Rect(0, kSignInReminderTop, cardWidth, 23), 16, signInInk(), platform::TextAlignment::Center);
    signInReminder->setText(localized("ZPSignIn_NotYetToday"));
    card->addSubview(signInReminder);

    // Inside the card the button starts at 25 + 23 + 13 = 61 and ends at 105. The hint follows 10
    // points lower, from 115 to 135, which still fits the card's 158.
    const Rect buttonFrame(25, kSignInReminderTop + 23 + 13, cardWidth - 50, kSignInButtonHeight);
    signInButton = std::make_shared<platform::Button>(buttonFrame);
    signInButton->setBackgroundColor(signInColor());
    signInButton->setTitle(localized("ZPSignIn_SignInNow"));
    signInButton->setTitleColor(platform::Color::whiteColor());
    signInButton->titleLabel()->setFont(platform::Font::systemFont(16));
    signInButton->setCornerRadius(kSignInButtonHeight / 2);
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    signInButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = std::static_pointer_cast<QV_GroupSignIn_QVViewController>(weak.lock())) self->signInMethod();
    });
    card->addSubview(signInButton);

    // Shares the button's frame and corner radius and is added after it, so it lies exactly over
    // the button once the day is signed. Move or resize the two together.
    hadSignInView = std::make_shared<platform::View>(buttonFrame);
    hadSignInView->setBackgroundColor(platform::Color::rgba(1, 1, 1, 0.7));
    hadSignInView->setCornerRadius(kSignInButtonHeight / 2);
    hadSignInView->setHidden(true);
    card->addSubview(hadSignInView);

    auto hint = signInLabel(Rect(0, buttonFrame.maxY() + 10, cardWidth, 20), 14, platform::Color::fromRgb(0x999999),
                            platform::TextAlignment::Center);
    hint->setText(localized("ZPSignIn_PrizeHint"));
    card->addSubview(hint);
}

// Notes the requested id in avatarUserId and hands the image view to the avatar service, which is
// to fill it. Does nothing before the top view has made headImgView.
void QV_GroupSignIn_QVViewController::loadAvatar(const std::string& userId) {
    if (!headImgView) return;
    avatarUserId = userId;
    const auto& me = ZPServer::sharedServer().myself;
    ZPServer::sharedServer().avatars().QV_getHeadImageSmallWIthUserId(userId, me ? me->userNickname : std::string(),
                                                                      headImgView);
}

// ---- requests ---------------------------------------------------------------------------------

void QV_GroupSignIn_QVViewController::requestDetails() {
    // Runs on opening and again after a successful sign-in. The wait indicator ends before the
    // reply is applied, so it is gone even when detailsArrived returns early.
    ZPServer::sharedServer().rooms().requestSignInDetailsWithRoomId(
        roomServerId(), reply().onStart([this] { startWaiting(); }).onOk([this](const nlohmann::json& dict) {
            stopWaiting();
            detailsArrived(dict);
        }));
}

void QV_GroupSignIn_QVViewController::detailsArrived(const nlohmann::json& dict) {
    // A reply of the wrong shape leaves the page as it was, including the rows of an earlier
    // reply.
    if (!dict.is_object()) {
        ZPLOG_WARN("group sign-in of {}: the details are no dictionary; nothing shown", roomServerId());
        return;
    }
    const auto& me = ZPServer::sharedServer().myself;
    const std::string userId = signInField(dict, "userId");
    // The reply's user wins; without a userId the avatar falls back to the logged-in user, and to
    // an empty id when nobody is logged in.
    loadAvatar(userId.empty() ? (me ? me->userId : std::string()) : userId);
    const auto status = dict.find("status");
    // A number other than zero means signed: 1 gives done. A missing status, 0, or a value that is
    // no number leaves the day unsigned, so the button stays usable.
    const bool done = status != dict.end() && status->is_number() && status->get<double>() != 0;
    signInReminder->setText(localized(done ? "ZPSignIn_DoneToday" : "ZPSignIn_NotYetToday"));
    signInButton->setTitle(localized(done ? "ZPSignIn_Signed" : "ZPSignIn_SignInNow"));
    hadSignInView->setHidden(!done);
    const std::string count = signInField(dict, "serialCount");
    signInNum->setText(replace(localized("ZPSignIn_SignedDays"), count.empty() ? "0" : count));
    // The prizes are replaced as a whole. A reply without a roomSignInGift array therefore empties
    // the table, and entries that are no objects are left out, so a row number need not match the
    // server's position.
    dataArray.clear();
    if (const auto gifts = dict.find("roomSignInGift"); gifts != dict.end() && gifts->is_array())
        for (const auto& gift : *gifts)
            if (gift.is_object()) dataArray.push_back(gift);
    if (listTable) listTable->reloadData();
}

void QV_GroupSignIn_QVViewController::signInMethod() {
    // The guard against signing twice: a visible hadSignInView means the day is already marked,
    // and no request goes out.
    if (!hadSignInView->isHidden()) return;
    const auto& me = ZPServer::sharedServer().myself;
    ZPServer::sharedServer().rooms().requestSignInRightNowWithRoomId(
        roomServerId(), me ? me->userNickname : std::string(),
        reply().onStart([this] { startWaiting(); }).onOk([this] {
            stopWaiting();
            AppDelegateHooks::shared().showAlert(localized("ZPSignIn_Succeeded"));
            // The signed state is set here without waiting for the second reply, which closes the
            // guard above at once. The details request then brings the new day count and prize
            // list, which this reply doesn't carry.
            signInButton->setTitle(localized("ZPSignIn_Signed"));
            hadSignInView->setHidden(false);
            requestDetails();
        }));
}

// The calendar is added to the page's body before show() is called on it, and it gets the room id
// as it is at the time of the tap.
void QV_GroupSignIn_QVViewController::listButtonAction() {
    auto calendar = LDCalendarView::initWithFrame(platform::Screen::bounds(), roomServerId());
    qv_tableBody->addSubview(calendar);
    calendar->show();
}

// ---- the prizes -------------------------------------------------------------------------------

std::vector<std::string> QV_GroupSignIn_QVViewController::giftTexts(const nlohmann::json& gift) {
    std::string date;
    // The server's time is in milliseconds and the formatter is given seconds, hence the division
    // by 1000: 1500000000000 becomes 1500000000.
    if (const auto at = gift.find("exchangeTime"); at != gift.end() && at->is_number())
        date = NSDate_Extend::stringWithTimestamp(at->get<double>() / 1000, "yyyyMMdd");
    const std::string days = signInField(gift, "serialCount");
    const auto status = gift.find("status");
    const bool exchanged = status != gift.end() && status->is_number() && status->get<double>() != 0;
    return {date, replace(localized("ZPSignIn_DaysInARow"), days.empty() ? "0" : days),
            localized(exchanged ? "ZPSignIn_Exchanged" : "ZPSignIn_NotExchanged")};
}

int QV_GroupSignIn_QVViewController::numberOfRows(platform::TableView&, int) {
    return static_cast<int>(dataArray.size());
}

double QV_GroupSignIn_QVViewController::heightForRow(platform::TableView&, const platform::IndexPath&) {
    return kGiftRowHeight;
}

// Makes a new cell per call, with no reuse. The cell's clear background lets the page show through
// in the 12 points above the white card, which separates the rows.
std::shared_ptr<platform::TableViewCell> QV_GroupSignIn_QVViewController::cellForRow(platform::TableView& table,
                                                                                   const platform::IndexPath& indexPath) {
    auto cell = std::make_shared<platform::TableViewCell>();
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(platform::Color::clearColor());
    // A row outside dataArray gets a blank cell instead of reading past the end.
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= dataArray.size()) return cell;
    const auto& style = UIFactory::sharedUIFactory();
    const double width = table.bounds().width();
    auto card = std::make_shared<platform::View>(Rect(0, kSignInGiftCardTop, width, kSignInGiftCardHeight));
    card->setBackgroundColor(platform::Color::whiteColor());
    card->setCornerRadius(style.cardCornerRadius);
    card->setBorderColor(style.cardBorderColor);
    card->setBorderWidth(style.cardBorderWithd);
    cell->contentView()->addSubview(card);
    const auto texts = giftTexts(dataArray[static_cast<size_t>(indexPath.row)]);
    // Columns for date, days and state. With a width of 345 the days run from 110 to 277 and the
    // state from 283 to 333; the 68 is the 12 margin, the 50 state width and a gap of 6. Below 178
    // the middle column shrinks to zero.
    const Rect frames[] = {Rect(20, 0, 80, kSignInGiftCardHeight),
                           Rect(110, 0, std::max(0.0, width - 68 - 110), kSignInGiftCardHeight),
                           Rect(width - 12 - kGiftStateWidth, 0, kGiftStateWidth, kSignInGiftCardHeight)};
    const platform::TextAlignment alignments[] = {platform::TextAlignment::Left, platform::TextAlignment::Center,
                                                  platform::TextAlignment::Left};
    // Texts, frames and alignments are matched by index, so a new column needs an entry in each of
    // them and a higher bound here; index 2 is the state, with its own colour.
    for (size_t i = 0; i < 3; ++i) {
        auto label = signInLabel(frames[i], 15, i == 2 ? giftStateColor() : signInGiftInk(), alignments[i]);
        label->setText(texts[i]);
        card->addSubview(label);
    }
    return cell;
}
