/*
 * Runs the daily sign-in screen: a card with an amount that counts up, a row of day packets, and
 * buttons to sign in, withdraw and open a calendar. viewDidLoad() builds the views and asks for
 * the week; answers come back through replyArrived(), which tells them apart by endpoint name,
 * while failures and errors go to refused(). A sign-in reply updates the week and then asks for
 * the balance. signing_ marks a sign-in under way and locked_ a button that is closed for good on
 * this page, and both must be respected before the button is enabled again. countTimer_ drives the
 * running amount.
 */
#include "QV_Signature_QVViewController.h"

#include "AppDelegateHooks.h"
#include "AppInfo.h"
#include "Button.h"
#include "Clock.h"
#include "Font.h"
#include "ImageView.h"
#include "LDCalendarView.h"
#include "Label.h"
#include "Log.h"
#include "QV_SkinManage.h"
#include "QV_VersionManageTool.h"
#include "QV_WithdrawalToBackground_QVViewController.h"
#include "QV_ZPCashWithDraw_QVViewController.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "ZPEndpoints.h"
#include "ZPHouseStyle.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPSettingsText.h"
#include "ZPServer+User.h"
#include "ZPServer+Wallet.h"
#include "ZPServer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using platform::Rect;

constexpr double kCardInset = 12;
constexpr double kCardHeight = 190;
// The day row and the withdraw button are placed from the card's top edge, not the screen's. The
// card ends at 190, the days run from 200 to 310, and the button starts at 325.
constexpr double kDaysTop = 200;
constexpr double kDaysHeight = 110;
constexpr double kWithdrawTop = 325;
constexpr double kButtonWidth = 200;
constexpr double kButtonHeight = 44;
constexpr double kPacketWidth = 33;
constexpr double kClosedPacketHeight = 44;
// From kPacketTop an open packet reaches down to 92, just above the day's name at 94.
constexpr double kOpenPacketHeight = 80;
constexpr double kPacketTop = 12;

platform::Color signatureRed() { return ZPHouseStyle::kHouseRed; } // 239, 60, 52
platform::Color signatureInk() { return platform::Color::fromRgb(0x333333); } // 51, 51, 51

std::shared_ptr<platform::Label> whiteLabel(const Rect& frame, const platform::Font& font) {
    auto label = std::make_shared<platform::Label>(frame);
    label->setFont(font);
    label->setTextColor(platform::Color::whiteColor());
    label->setTextAlignment(platform::TextAlignment::Center);
    return label;
}


// Lets a field arrive as text or as a number: "5" and 5 both give "5", and 1.5 gives "1.5". Null,
// booleans, lists and objects give an empty text, which callers treat as absent.
std::string textOfValue(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return std::to_string(value.get<int64_t>());
    if (value.is_number()) return value.dump();
    return {};
}

} // namespace

QV_Signature_QVViewController::QV_Signature_QVViewController() : TGBaseViewController(kScreenDefaults) {}

QV_Signature_QVViewController::~QV_Signature_QVViewController() = default;

void QV_Signature_QVViewController::init() {
    // Only the first call does anything. The flag is set before the rest, so even a call made from
    // inside this one returns at once.
    if (initialised_) return;
    initialised_ = true;
    setTitle(localized(kTitleKey));
    (void)view();
}

int64_t QV_Signature_QVViewController::userLevel() {
    const auto& me = ZPServer::sharedServer().myself;
    // With nobody signed in the level is 0, which replyArrived() handles as too low to sign.
    return me ? ZPInteger(me->profile().vip) : 0;
}

// Takes what follows the first colon in the first entry of a comma-separated list: "1:0.50,2:0.80"
// gives "0.50". Without a comma the whole text is the entry; without a colon the result is empty
// and no amount is counted.
std::string QV_Signature_QVViewController::awardAmount(const nlohmann::json& signAward) {
    const std::string list = textOfValue(signAward);
    const std::string first = list.substr(0, list.find(','));
    const auto colon = first.find(':');
    return colon == std::string::npos ? std::string() : first.substr(colon + 1);
}

void QV_Signature_QVViewController::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    createHeadAndFoot();
    if (qv_tableBody) qv_tableBody->setHidden(true);
    view()->setBackgroundColor(platform::Color::fromRgb(0xF5F5F5));
    const double width = platform::Screen::width();
    // A status bar higher than 20 points moves this button down by 24, from 26 to 50.
    // buildContent() makes the same test and shifts its card by the same 24, from 84 to 108, so
    // change the two together.
    const bool tall = platform::Screen::statusBarHeight() > 20;

    qv_listButton = std::make_shared<platform::Button>(Rect(width - 85, tall ? 50 : 26, 70, 35));
    qv_listButton->setTitle(localized("Quvo_SignCalander_Quvo"));
    qv_listButton->setTitleColor(signatureInk());
    qv_listButton->titleLabel()->setFont(platform::Font::named("PingFangSC-Regular", 14));
    qv_listButton->setContentHorizontalAlignment(platform::ControlContentHorizontalAlignment::Right);
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // Turns a method into a button handler. The page owns its buttons, so the handler holds it
    // weakly to avoid a cycle.
    const auto on = [weak](void (QV_Signature_QVViewController::*action)()) {
        return [weak, action](platform::Control&) {
            if (auto self = std::static_pointer_cast<QV_Signature_QVViewController>(weak.lock())) ((*self).*action)();
        };
    };
    qv_listButton->addTarget(platform::ControlEvent::TouchUpInside, on(&QV_Signature_QVViewController::listButtonAction));
    (qv_tableHeader ? qv_tableHeader : view())->addSubview(qv_listButton);

    // Has to come first: it creates signBtn, btn and the label that countTotal() writes to.
    buildContent();
    signBtn->addTarget(platform::ControlEvent::TouchUpInside, on(&QV_Signature_QVViewController::signatureBtn));
    btn->addTarget(platform::ControlEvent::TouchUpInside, on(&QV_Signature_QVViewController::withDrawBtn));

    // From and to are equal, so this just shows 0.00 and starts no timer.
    countTotal(0, 0, kCountDuration);
    ZPServer::sharedServer().users().requestUserSignHandle7DaySignWithUserId(
        ZPServer::sharedServer().myself ? ZPServer::sharedServer().myself->userId : std::string(),
        reply()
            .onOk([this](const nlohmann::json& dict) {
                // The endpoint name goes along with the data because replyArrived() serves three
                // requests and chooses its branch by it.
                replyArrived(std::string(zpendpoints::kExtendGetUserSignDateByWeek), dict);
            })
            .onFail([this](const nlohmann::json& dict) { return refused(dict); })
            .onError([this] { return refused(nlohmann::json()); }));
}

void QV_Signature_QVViewController::buildContent() {
    const double width = platform::Screen::width();
    // The top distance of the tip area.
    const double top = platform::Screen::statusBarHeight() > 20 ? 108 : 84;
    const double cardWidth = width - 2 * kCardInset;

    auto card = std::make_shared<platform::View>(Rect(kCardInset, top, cardWidth, kCardHeight));
    card->setBackgroundColor(signatureRed());
    card->setCornerRadius(10);
    view()->addSubview(card);
    totalMoneyLable = whiteLabel(Rect(0, 20, cardWidth, 50), platform::Font::boldSystemFont(36));
    card->addSubview(totalMoneyLable);
    tip1Lbl = whiteLabel(Rect(0, 80, cardWidth, 20), platform::Font::systemFont(14));
    card->addSubview(tip1Lbl);
    seriesDayLbl = whiteLabel(Rect(0, 103, cardWidth, 20), platform::Font::systemFont(13));
    card->addSubview(seriesDayLbl);
    // Centred in the card, not the screen: on a card 351 wide it starts at 75.5. It ends at 176,
    // which leaves 14 points below it.
    signBtn = std::make_shared<platform::Button>(
        Rect((cardWidth - kButtonWidth) / 2, 132, kButtonWidth, kButtonHeight));
    signBtn->setBackgroundColor(platform::Color::whiteColor());
    signBtn->setCornerRadius(kButtonHeight / 2);
    signBtn->setClipsToBounds(true);
    signBtn->setTitle(localized("ZPSignature_SignIn"));
    signBtn->setTitleColor(signatureRed());
    signBtn->titleLabel()->setFont(platform::Font::boldSystemFont(16));
    card->addSubview(signBtn);

    stackView = std::make_shared<platform::View>(Rect(kCardInset, top + kDaysTop, cardWidth, kDaysHeight));
    stackView->setBackgroundColor(platform::Color::whiteColor());
    stackView->setCornerRadius(10);
    view()->addSubview(stackView);
    const double dayWidth = cardWidth / kDays;
    for (int i = 1; i <= kDays; ++i) {
        auto day = std::make_shared<platform::View>(Rect(dayWidth * (i - 1), 0, dayWidth, kDaysHeight));
        // Day tags start at kDayViewTag + 1, and applyWeekStatus() finds the days by them. The
        // packets can all share kPacketTag because each is looked up inside its own day.
        day->setTag(kDayViewTag + i);
        auto packet = std::make_shared<platform::ImageView>(QV_SkinManage::imageNamed("QV_RedPocket"));
        packet->setFrame(Rect((dayWidth - kPacketWidth) / 2, kPacketTop, kPacketWidth, kClosedPacketHeight));
        packet->setTag(kPacketTag);
        day->addSubview(packet);
        auto name = std::make_shared<platform::Label>(Rect(0, 94, dayWidth, 14));
        name->setFont(platform::Font::systemFont(11));
        name->setTextColor(signatureInk());
        name->setTextAlignment(platform::TextAlignment::Center);
        name->setText(zpsettings::filled(localized("ZPSignature_Day"), std::to_string(i)));
        day->addSubview(name);
        stackView->addSubview(day);
    }

    btn = std::make_shared<platform::Button>(
        Rect((width - kButtonWidth) / 2, top + kWithdrawTop, kButtonWidth, kButtonHeight));
    btn->setBackgroundImage(QV_SkinManage::imageNamed("QV_SignatureBottomBtn2"));
    btn->setBackgroundImage(QV_SkinManage::imageNamed("QV_SignatureBottomBtn2"), platform::ControlState::Highlighted);
    btn->setTitle(localized("ZPSignature_Withdraw"));
    btn->setTitleColor(platform::Color::whiteColor());
    btn->titleLabel()->setFont(platform::Font::systemFont(16));
    view()->addSubview(btn);
}

// ---- the count ----------------------------------------------------------------------------

void QV_Signature_QVViewController::showTotal(double value) {
    // Two decimals, so 12.5 shows as "12.50". snprintf stops at the buffer's size, so a very large
    // award is cut short and can't overrun it.
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    totalMoneyLable->setText(text);
}

void QV_Signature_QVViewController::countTotal(double from, double to, double seconds) {
    // A count still running is stopped first, otherwise two timers would write to the same label
    // in turn.
    countTimer_.reset();
    showTotal(from);
    // Also keeps a duration of zero away from the division in the timer.
    if (seconds <= 0 || from == to) {
        showTotal(to);
        return;
    }
    auto& loop = platform::RunLoop::main();
    const double start = loop.clock().monotonicNow();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // The amount comes from the time passed, not from the number of ticks, so a late tick catches
    // up. Counting from 0 to 8, the label reads 4.00 at half the duration. The clamp makes the
    // last tick land on the final value, after which the timer is dropped. The monotonic clock
    // keeps a change of the system time from disturbing the count.
    countTimer_ = loop.scheduleTimer(1.0 / kCountRate, true, [weak, start, from, to, seconds] {
        auto self = std::static_pointer_cast<QV_Signature_QVViewController>(weak.lock());
        if (!self) return;
        const double t = std::clamp((platform::RunLoop::main().clock().monotonicNow() - start) / seconds, 0.0, 1.0);
        self->showTotal(from + (to - from) * t);
        if (t >= 1.0) self->countTimer_.reset();
    });
}

// ---- replies ------------------------------------------------------------------------------

int QV_Signature_QVViewController::refused(const nlohmann::json& dict) {
    // Serves failures, which bring a dictionary, and errors, which bring null. The server's own
    // message is preferred, and a general text stands in when there is none.
    stopWaiting();
    signing_ = false;
    // A locked button stays off, whichever request failed.
    if (!locked_) signBtn->setUserInteractionEnabled(true);
    std::string message = dict.is_object() ? textOfValue(ZPValueIn(dict, "resultMsg")) : std::string();
    AppDelegateHooks::shared().showAlert(message.empty() ? localized("ZPSignature_RequestFailed") : message);
    return 0;
}

void QV_Signature_QVViewController::lockSignButton(const std::string& title) {
    // Nothing in this class's code here sets locked_ back, so the button stays closed as long as
    // the page lives.
    locked_ = true;
    signBtn->setTitle(title);
    signBtn->setBackgroundImage(QV_SkinManage::imageNamed("QV_PinkBtn"));
    // Takes away the white ground from buildContent(), which would otherwise lie behind the
    // picture.
    signBtn->setBackgroundColor(platform::Color::clearColor());
    signBtn->setTitleColor(platform::Color::whiteColor());
    signBtn->setUserInteractionEnabled(false);
}

void QV_Signature_QVViewController::replyArrived(const std::string& action, const nlohmann::json& dict) {
    stopWaiting();
    if (action == zpendpoints::kExtendSignIn) signing_ = false;
    const int64_t level = userLevel();
    // Checked before the data is looked at, so a user at level 0 gets the locked button whatever
    // the reply holds.
    if (level <= 0) {
        tip1Lbl->setText(zpsettings::filled(localized("ZPSignature_LevelTooLow"), std::to_string(level)));
        lockSignButton(localized("ZPSignature_CannotSign"));
        return;
    }
    if (!dict.is_object()) {
        ZPLOG_WARN("daily sign-in: the {} reply is no dictionary; nothing shown", action);
        // A sign-in that ends in an unreadable reply must still give the button back, unless it is
        // locked.
        if (!locked_) signBtn->setUserInteractionEnabled(true);
        return;
    }
    if (action == zpendpoints::kExtendSignIn) {
        const std::string msg = textOfValue(ZPValueIn(dict, "msg"));
        AppDelegateHooks::shared().showAlert(msg.empty() ? localized("ZPSignature_Toast") : msg);
        // Runs before the button is enabled, because it locks the button when the reply says today
        // is signed.
        applyWeekStatus(dict);
        if (!locked_) signBtn->setUserInteractionEnabled(true);
        ZPServer::sharedServer().wallet().QV_getUserMoenyToView(
            reply()
                .onOk([this](const nlohmann::json& data) {
                    replyArrived(std::string(zpendpoints::kUserGetUserMoeny), data);
                })
                .onFail([this](const nlohmann::json& data) { return refused(data); })
                .onError([this] { return refused(nlohmann::json()); }));
    } else if (action == zpendpoints::kExtendGetUserSignDateByWeek) {
        // At level 1 the week shows once the user signs in.
        if (level < 2) return;
        // With no days in a row the label keeps its text and no "0" is shown.
        if (const int64_t series = ZPInteger(ZPValueIn(dict, "seriesSignCount")); series > 0)
            seriesDayLbl->setText(zpsettings::filled(localized("ZPSignature_Series"), std::to_string(series)));
        applyWeekStatus(dict);
    } else if (action == zpendpoints::kUserGetUserMoeny) {
        // The balance is only stored. The amount on the card is the award, set by
        // applyWeekStatus().
        AppDelegateHooks::shared().storeBalanceReply(dict);
    }
}

void QV_Signature_QVViewController::applyWeekStatus(const nlohmann::json& dict) {
    // A status of 1 means today is already signed, whether the week's reply or the sign-in's own
    // reply says so.
    if (ZPInteger(ZPValueIn(dict, "signStatus")) == 1) {
        tip1Lbl->setText(zpsettings::filled(localized("ZPSignature_Received"), platform::AppInfo::displayName()));
        lockSignButton(localized("ZPSignature_SignedToday"));
    }
    if (const auto award = ZPValueIn(dict, "signAward"); !award.is_null()) {
        const std::string amount = awardAmount(award);
        if (!amount.empty()) {
            char* end = nullptr;
            const double value = std::strtod(amount.c_str(), &end);
            // An unmoved end pointer means that no number was read. The finite test is needed as
            // well, since strtod accepts "inf" and "nan".
            if (end != amount.c_str() && std::isfinite(value)) countTotal(0, value, kCountDuration);
            else ZPLOG_WARN("daily sign-in: the award {} is no number", amount);
        }
    }
    // Longer runs are capped at the days in the row. A count of 3 opens packets 1 to 3, and zero
    // or less opens none.
    const int64_t series = std::min<int64_t>(ZPInteger(ZPValueIn(dict, "seriesSignCount")), kDays);
    for (int64_t i = 1; i <= series; ++i) {
        auto day = stackView->viewWithTag(kDayViewTag + static_cast<int>(i));
        auto packet = day ? std::dynamic_pointer_cast<platform::ImageView>(day->viewWithTag(kPacketTag)) : nullptr;
        if (!packet) continue;
        packet->setImage(QV_SkinManage::imageNamed("QV_OpenRedPocket"));
        // The open picture is taller, so the frame grows from 44 to 80 points while its top and
        // width stay the same.
        packet->setFrame(Rect((day->bounds().width() - kPacketWidth) / 2, kPacketTop, kPacketWidth, kOpenPacketHeight));
    }
}

// ---- actions ------------------------------------------------------------------------------

void QV_Signature_QVViewController::signatureBtn() {
    // signing_ is set before the request goes out, so a second tap can't send another one.
    // replyArrived() and refused() clear it and end the wait that onStart begins.
    if (locked_ || signing_) return;
    signing_ = true;
    signBtn->setUserInteractionEnabled(false);
    const auto& me = ZPServer::sharedServer().myself;
    ZPServer::sharedServer().users().requestUserSignInWithUserId(
        me ? me->userId : std::string(),
        reply()
            .onStart([this] { startWaiting(); })
            .onOk([this](const nlohmann::json& dict) { replyArrived(std::string(zpendpoints::kExtendSignIn), dict); })
            .onFail([this](const nlohmann::json& dict) { return refused(dict); })
            .onError([this] { return refused(nlohmann::json()); }));
}

void QV_Signature_QVViewController::withDrawBtn() {
    const auto& config = ZPServer::sharedServer().config;
    // Without a loaded config the cash screen opens. The other screen needs its init() before it
    // is pushed.
    if (config && ZPInteger(config->isWithdrawToAdmin) == 1) {
        auto screen = std::make_shared<QV_WithdrawalToBackground_QVViewController>();
        screen->init();
        ZPNavigation::push(screen, true);
    } else {
        ZPNavigation::push(std::make_shared<QV_ZPCashWithDraw_QVViewController>(), true);
    }
}

void QV_Signature_QVViewController::listButtonAction() {
    // Each tap makes a new calendar that covers the whole screen; it has to be in the view before
    // show() is called.
    calendarView = LDCalendarView::initWithFrame(platform::Screen::bounds());
    view()->addSubview(calendarView);
    calendarView->show();
}

void QV_Signature_QVViewController::actionQuit() {
    // Stops the count before the page closes, so that it doesn't go on ticking meanwhile.
    countTimer_.reset();
    TGBaseViewController::actionQuit();
}
