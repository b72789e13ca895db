/*
 * Gathers the fields of one composer page, checks them and hands them to money_, which gets the
 * pay password and sends the packet. init() builds the pages from what the opener set, so isRoom
 * and memberCount must be in place before it. A send tap copies the typed texts and the kind into
 * members, and the digest, the request and the report to the delegate read those instead of the
 * text fields. selectIds, filled by the receiver picker, decides both the wallet call and the
 * delegate method. Body and header switch drive each other: a tapped segment scrolls the body, and
 * a body come to rest sets the segment.
 */
#include "QV_ZPSendRedPacket_QVViewController.h"

#include "Button.h"
#include "Label.h"
#include "Log.h"
#include "QV_Recharge_QVViewController.h"
#include "QV_SegmentSwitch.h"
#include "QV_SelectReceiveRedPacket_ViewController.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "QV_ZPPayPassword_QVVC.h"
#include "QV_ZPRedInputView.h"
#include "Screen.h"
#include "TapGestureRecognizer.h"
#include "TextField.h"
#include "ZPJsonRead.h"
#include "ZPMoneyDigest.h"
#include "ZPNavigation.h"
#include "ZPServer+Wallet.h"
#include "ZPServer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The separator goes in only once something has been joined: "7" and "9" with "," give "7,9". No
// parts give an empty string, which QV_didVerifyPay takes as no chosen receivers.
std::string sendRedPacketJoined(const std::vector<std::string>& parts, const std::string& between) {
    std::string joined;
    for (const auto& part : parts) {
        if (!joined.empty()) joined += between;
        joined += part;
    }
    return joined;
}

// The text with its first `mark` replaced.
std::string sendRedPacketFilled(std::string format, const std::string& mark, const std::string& value) {
    // A text without the mark comes back unchanged.
    const auto at = format.find(mark);
    if (at != std::string::npos) format.replace(at, mark.size(), value);
    return format;
}

// Returns void, so a check in a void method can toast and leave in a single return statement.
void sendRedPacketToast(const std::string& key) { AppDelegateHooks::shared().showAlert(localized(key)); }

// Only the value 1 means on; any other number is off.
bool sendRedPacketSwitchOn(const nlohmann::json& value) { return QV_VersionManageTool::intValueOf(value) == 1; }

} // namespace

QV_ZPSendRedPacket_QVViewController::QV_ZPSendRedPacket_QVViewController() : TGBaseViewController(kScreenDefaults) {}
QV_ZPSendRedPacket_QVViewController::~QV_ZPSendRedPacket_QVViewController() = default;

// The screen must already be held by a shared_ptr, as shared_from_this() throws otherwise.
void QV_ZPSendRedPacket_QVViewController::init() {
    // createHeadAndFoot() makes the body, so an existing body means the screen is built and a
    // second call changes nothing.
    if (qv_tableBody) return;
    setTitle(localized("ZP_SendGift"));
    createHeadAndFoot();
    if (!qv_tableBody) return;
    // The balance the send checks compare with, fresh from the server: the
    // one the app last heard may be from before a recharge or a transfer in.
    ZPMoneyAction::refreshBalance(reply());
    auto& body = *qv_tableBody;
    const auto self = std::static_pointer_cast<QV_ZPSendRedPacket_QVViewController>(shared_from_this());
    // The handlers below end up in views this screen owns. They hold it weakly, since a strong
    // pointer would form a cycle and the screen would never be freed.
    const std::weak_ptr<QV_ZPSendRedPacket_QVViewController> weak = self;
    body.setDelegate(std::static_pointer_cast<platform::ScrollViewDelegate>(self));
    body.setPagingEnabled(true);
    body.setBounces(false);
    body.setShowsHorizontalScrollIndicator(false);
    body.setShowsVerticalScrollIndicator(false);

    // A tap anywhere on the body takes the keyboard away (the tap goes on).
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    tap->cancelsTouchesInView = false;
    tap->addTarget([weak](platform::GestureRecognizer&) {
        if (auto screen = weak.lock()) screen->endEdit();
    });
    body.addGestureRecognizer(tap);

    // One page per kind.
    const double width = body.bounds().width();
    const double height = body.bounds().height();
    std::vector<std::string> titles;
    std::vector<uint64_t> kinds;
    // The order of kinds is the page order and has to match titles, because a segment's index is
    // used as the page number. One-to-one has no lucky page, so luckyView stays null there.
    if (isRoom) {
        kinds = {kTypeLucky, kTypeOrdinary, kTypePassword};
        titles = {localized("ZPRed_LuckyKind"), localized("ZPRed_NormalKind"), localized("ZPRed_PasswordKind")};
    } else {
        kinds = {kTypeOrdinary, kTypePassword};
        titles = {localized("ZPRed_NormalKind"), localized("ZPRed_PasswordKind")};
    }
    // Page i starts at i times the body's width: with a width of 375 the third page starts at 750.
    for (size_t i = 0; i < kinds.size(); ++i) {
        auto composer = QV_ZPRedInputView::initWithFrameTypeIsRoomRoomMemebersDelegate(
            platform::Rect(double(i) * width, 0, width, height), kinds[i], isRoom, memberCount, weak);
        body.addSubview(composer);
        composer->qv_sendButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control& button) {
            if (auto screen = weak.lock()) screen->QV_sendRedPacketWithMoneyNum(static_cast<platform::Button&>(button));
        });
        composer->qv_canclaimBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control& button) {
            if (auto screen = weak.lock()) screen->qv_canCalimRedPacketPeopleNum(static_cast<platform::Button&>(button));
        });
        // Kept by kind so that the send button's tag leads back to its composer; the default case
        // is the password kind.
        switch (kinds[i]) {
        case kTypeLucky: luckyView = composer; break;
        case kTypeOrdinary: nomalView = composer; break;
        default: orderView = composer; break;
        }
    }
    // Exactly as wide as the pages together, 1125 for three of 375, so scrolling ends at the last
    // one.
    body.setContentSize(platform::Size(double(kinds.size()) * width, height));

    // The kinds' switch in the header, where the title would be.
    if (qv_tableHeader) {
        // Three segments are 228 wide and start at 73.5 on a 375 wide screen; two are 152 wide and
        // start at 111.5.
        const double switchWidth = kSegmentWidth * double(titles.size());
        const bool tall = platform::Screen::statusBarHeight() > 20;
        redPacketSwitch = QV_SegmentSwitch::initWithFrameTitlesSlideColor(
            platform::Rect((platform::Screen::width() - switchWidth) / 2, tall ? 52 : 28, switchWidth, kSwitchHeight),
            titles, kSwitchColor);
        redPacketSwitch->QV_onClickBtn = [weak](int64_t index) {
            if (auto screen = weak.lock()) screen->segmentTapped(index);
        };
        qv_tableHeader->addSubview(redPacketSwitch);
        if (qv_headerTitle) qv_headerTitle->setHidden(true);
    }
}

// Skips the kinds this screen did not build, so callers need no null checks. The order is the one
// init() lays the pages out in.
std::vector<std::shared_ptr<QV_ZPRedInputView>> QV_ZPSendRedPacket_QVViewController::pages() const {
    std::vector<std::shared_ptr<QV_ZPRedInputView>> out;
    for (const auto& page : {luckyView, nomalView, orderView}) {
        if (page) out.push_back(page);
    }
    return out;
}

// ---- paging -------------------------------------------------------------------------------------

void QV_ZPSendRedPacket_QVViewController::segmentTapped(int64_t index) {
    if (qv_tableBody) {
        // The inverse of the division in scrollViewDidEndDecelerating: segment 2 on a 375 wide
        // body scrolls to 750.
        const double width = qv_tableBody->bounds().width();
        qv_tableBody->setContentOffset(platform::Point(double(index) * width, 0), true);
    }
    endEdit();
}

void QV_ZPSendRedPacket_QVViewController::checkAfterScroll(double page) {
    // Converting a NaN or infinite double to an integer is undefined, so such values stop here, as
    // do negative ones. The cast then drops any fraction: 1.5 gives segment 1.
    if (!redPacketSwitch || !std::isfinite(page) || page < 0) return;
    redPacketSwitch->setQv_currentIndex(static_cast<int64_t>(page));
}

void QV_ZPSendRedPacket_QVViewController::scrollViewDidEndDecelerating(platform::ScrollView& scrollView) {
    const double width = scrollView.bounds().width();
    // A body without width would mean dividing by zero. Otherwise an offset of 750 over 375 is
    // page 2.
    if (width > 0) checkAfterScroll(scrollView.contentOffset().x / width);
}

void QV_ZPSendRedPacket_QVViewController::endEdit() {
    // Asks all composers to stop, as the screen does not track which one is being edited.
    for (const auto& page : pages()) page->stopEdit();
}

// ---- sending ------------------------------------------------------------------------------------

ZPMoneyAmount QV_ZPSendRedPacket_QVViewController::maximumAmount() {
    const auto& config = ZPServer::sharedServer().config;
    // The conditional yields a temporary, which the const reference keeps alive to the end of the
    // method. Without a configuration it is a null value.
    const nlohmann::json& configured = config ? config->maxSendRedPagesAmount : nlohmann::json();
    const std::string text = ZPIsMissing(configured) ? std::string(kDefaultMaximum) : ZPTextOrJson(configured);
    // Parsed by the same function as the typed amount, so the two compare like for like.
    return QV_ZPRedInputView::amountOfText(text);
}

void QV_ZPSendRedPacket_QVViewController::QV_sendRedPacketWithMoneyNum(platform::Button& sender) {
    const int kind = sender.tag();
    // A tag that is neither lucky nor password leads to the normal composer. The result is null
    // when this screen has no page of that kind.
    const auto& composer = kind == kTypeLucky ? luckyView : kind == kTypePassword ? orderView : nomalView;
    if (!composer) return;
    // Kept in members because they are needed again after this method has returned, once the
    // digits are in. They are overwritten on each tap, even one that fails a check below.
    moneyText = composer->qv_moneyTextField->text();
    countText = composer->qv_countTextField->text();
    greetText = composer->qv_greetTextField->text();

    if (moneyText.empty()) return sendRedPacketToast("ZP_InputGiftCount");
    // One-to-one ignores whatever the count field holds. In a group an empty, zero or negative
    // count ends here, so count is at least 1 from now on.
    if (!isRoom) {
        countText = "1";
    } else if (countText.empty() || ZPIntegerOfText(countText) <= 0) {
        return sendRedPacketToast("ZPGiftForRoomVC_InputGiftCount");
    }
    const ZPMoneyAmount amount = QV_ZPRedInputView::amountOfText(moneyText);
    const int64_t count = ZPIntegerOfText(countText);
    // Under a fen a share: amount / count < 0.01 yuan.
    if (amount.fen() < count) return sendRedPacketToast("ZPRedPaket_001");
    // Compares with the balance the app last heard, without waiting for the server; an amount
    // equal to it passes.
    if (amount > ZPMoneyAction::cachedBalance()) {
        // The alert answers later through alertView, which knows it by this tag.
        std::weak_ptr<QV_ZPSendRedPacket_QVViewController> weak =
            std::static_pointer_cast<QV_ZPSendRedPacket_QVViewController>(shared_from_this());
        AppDelegateHooks::shared().showAlertDelegateTagOnlyConfirm(localized("ZP_NotEnough"), weak,
                                                                   kNotEnoughAlertTag, false);
        return;
    }
    const ZPMoneyAmount maximum = maximumAmount();
    // The maximum itself is allowed: with the default of 500, 500.00 passes and 500.01 does not.
    if (!amount.isPositive() || amount > maximum) {
        AppDelegateHooks::shared().showAlert(
            sendRedPacketFilled(localized("ZPRed_AmountRange"), "%.2f", maximum.twoDecimals()));
        return;
    }
    // In a password packet this text is the word itself, so no default can stand in for it.
    if (greetText.empty()) {
        if (kind == kTypePassword) return sendRedPacketToast("ZPGiftForRoomVC_InputGiftWord");
        greetText = localized("ZP_GiftText");
    }
    // Set only after all checks have passed; QV_didVerifyPay sends it as the packet's type.
    indexInt = kind;
    // From here money_ leads: it calls QV_didVerifyPay with the digits, or
    // QV_dismiss_QVVerifyPayVC to take the sheet away.
    money_.open(std::static_pointer_cast<TGBaseViewController>(shared_from_this()),
                {QV_ZPVerifyPay_QVVC::kTypeRedPacket, moneyText, {},
                 &QV_ZPSendRedPacket_QVViewController::QV_didVerifyPay,
                 &QV_ZPSendRedPacket_QVViewController::QV_dismiss_QVVerifyPayVC},
                QV_ZPPayPassword_QVVC::kEnterRedPacket);
}

std::string QV_ZPSendRedPacket_QVViewController::getSecretWithTextTime(const std::string& payPassword,
                                                                       int64_t time) const {
    // The amount is parsed from moneyText just as QV_didVerifyPay does for the request, so the
    // signed amount and the sent one agree. Changing one side alone would break that match.
    return zpmoneydigest::spending(zpmoneydigest::Signer::current(), time, QV_ZPRedInputView::amountOfText(moneyText),
                                   payPassword);
}

void QV_ZPSendRedPacket_QVViewController::QV_didVerifyPay(const std::string& payPassword) {
    const ZPMoneyAmount amount = QV_ZPRedInputView::amountOfText(moneyText);
    const int type = static_cast<int>(indexInt);
    // The text is read as 64 bits but the request takes an int: 3000000000 becomes 2147483647
    // instead of wrapping to a negative count.
    const int count = static_cast<int>(std::clamp<int64_t>(ZPIntegerOfText(countText), 0, std::numeric_limits<int>::max()));
    const std::string greet = greetText;
    // Exactly one of the two gets a value, by isRoom; the other stays unset rather than being an
    // empty string.
    std::optional<std::string> roomJid;
    std::optional<std::string> toUserId;
    if (isRoom) roomJid = qv_roomJid;
    else toUserId = qv_toUserId;
    const std::string toUserIds = sendRedPacketJoined(selectIds, ",");
    // Signing and sending are separate steps that both take the time from money_, so the secret
    // can be made for the time sent with it. The sending step works on copies of the fields, not
    // on the members.
    money_.send(
        std::static_pointer_cast<TGBaseViewController>(shared_from_this()), payPassword,
        [this](int64_t time, std::string_view digits) { return getSecretWithTextTime(std::string(digits), time); },
        [=](int64_t time, const std::string& secret, const ZPReplyBuilder& reply) {
            auto wallet = ZPServer::sharedServer().wallet();
            // Chosen receivers go through a call of their own, with the ids joined by commas.
            if (toUserIds.empty()) {
                wallet.QV_sendRedPacketV1WithMoneyNumTypeCountGreetingsRoomJidToUserIdTimeSecretToView(
                    amount, type, count, greet, roomJid, toUserId, time, secret, reply);
            } else {
                wallet.QV_sendRedPacketV1WithMoneyNumTypeCountGreetingsRoomJidToUserIdToUserIdsTimeSecretToView(
                    amount, type, count, greet, roomJid, toUserId, toUserIds, time, secret, reply);
            }
        },
        [this](const nlohmann::json& dict) { packetSent(dict); });
}

void QV_ZPSendRedPacket_QVViewController::QV_dismiss_QVVerifyPayVC() { money_.dismiss(); }

void QV_ZPSendRedPacket_QVViewController::packetSent(const nlohmann::json& dict) {
    // Adding a key to JSON that is neither an object nor null throws, so any other reply is
    // replaced by an empty object first.
    nlohmann::json reply = dict.is_object() ? dict : nlohmann::json::object();
    reply["greet"] = greetText;
    // The opener may be gone by now; the screen closes all the same.
    if (auto target = delegate.lock()) {
        if (selectIds.empty()) target->sendRedPacketDelegate(reply);
        else target->sendReceiveRedPacketDelegate(reply);
    }
    actionQuit();
}

void QV_ZPSendRedPacket_QVViewController::actionQuit() {
    money_.dismiss();
    TGBaseViewController::actionQuit();
}

// ---- the balance alert and recharge ---------------------------------------------------------------

void QV_ZPSendRedPacket_QVViewController::alertView(const std::shared_ptr<AppAlert>& alert, long buttonIndex) {
    // The tag keeps other alerts from opening recharge; button 1 is the confirm.
    if (alert && alert->tag == kNotEnoughAlertTag && buttonIndex == 1) rechargeButtonAction();
}

void QV_ZPSendRedPacket_QVViewController::rechargeButtonAction() {
    const auto& config = ZPServer::sharedServer().config;
    // One way that is on is enough. Without a configuration none counts as on and the toast
    // appears.
    const bool on = config && (sendRedPacketSwitchOn(config->aliPayStatus) ||
                               sendRedPacketSwitchOn(config->wechatPayStatus) ||
                               sendRedPacketSwitchOn(config->yunPayStatus));
    if (!on) return sendRedPacketToast("ZPRed_NotOpen");
    auto screen = std::make_shared<QV_Recharge_QVViewController>();
    screen->init();
    ZPNavigation::push(screen);
}

// ---- exclusive receivers --------------------------------------------------------------------------

void QV_ZPSendRedPacket_QVViewController::qv_canCalimRedPacketPeopleNum(platform::Button& sender) {
    // The composer is found by the identity of its button. If none matches, the pointer stays
    // empty and the picker's answer is dropped below.
    std::weak_ptr<QV_ZPRedInputView> composer;
    for (const auto& page : pages()) {
        if (page->qv_canclaimBtn.get() == &sender) composer = page;
    }
    std::weak_ptr<QV_ZPSendRedPacket_QVViewController> weak =
        std::static_pointer_cast<QV_ZPSendRedPacket_QVViewController>(shared_from_this());
    // The picker may answer after this screen or its page has gone, so both are held weakly and
    // must both still exist.
    pushReceiverPicker([weak, composer](std::vector<std::string> ids, std::vector<std::string> names) {
        auto screen = weak.lock();
        auto page = composer.lock();
        if (screen && page) screen->receiversChosen(*page, std::move(ids), std::move(names));
    });
}

void QV_ZPSendRedPacket_QVViewController::receiversChosen(QV_ZPRedInputView& composer, std::vector<std::string> ids,
                                                          std::vector<std::string> names) {
    // The new choice replaces the earlier one whole; an empty list means anyone may claim again.
    selectIds = std::move(ids);
    selectNames = std::move(names);
    if (composer.qv_canClaimPeoples) {
        composer.qv_canClaimPeoples->setText(sendRedPacketJoined(selectNames, localized("ZPRed_NamesBetween")));
        composer.qv_canClaimPeoples->setTextColor(platform::Color{0.2, 0.2, 0.2, 1});
    }
    if (composer.receiveNoticeLabel) {
        // Two marks are filled in turn, first the room's member count, then the number chosen, for
        // example 20 and 3.
        std::string notice = sendRedPacketFilled(localized("ZPRed_ChosenOfMembers"), "%@", memberCount);
        composer.receiveNoticeLabel->setText(sendRedPacketFilled(notice, "%lu", std::to_string(selectIds.size())));
    }
}

void QV_ZPSendRedPacket_QVViewController::pushReceiverPicker(
    std::function<void(std::vector<std::string>, std::vector<std::string>)> chosen) {
    auto picker = std::make_shared<QV_SelectReceiveRedPacket_ViewController>();
    picker->roomId = qv_roomId;
    picker->roomData = room;
    // The picker now owns the block, which is why its caller captures weak pointers.
    picker->selectcClaimBlock = std::move(chosen);
    picker->init();
    ZPNavigation::push(picker);
}
