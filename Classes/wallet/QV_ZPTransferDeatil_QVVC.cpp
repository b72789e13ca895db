/*
 * Shows one transfer and keeps the screen in step with the server. An info reply fills model,
 * transferInfoDidLoad turns its status and payer into type, and updateViews draws from those two,
 * calling layoutStateViews last because it measures the new texts. A confirmed receipt joins the
 * same path in transferDidReceive without another info request. init() has to run before a reply
 * arrives: updateViews returns while no views are built, and init() does not draw the state
 * itself. The payer's reminder goes from onClickLab through the alert's answer to the delegate.
 */
#include "QV_ZPTransferDeatil_QVVC.h"

#include "Application.h"
#include "Button.h"
#include "Clock.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "QV_MyWallet_QVViewController.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "RunLoop.h"
#include "Screen.h"
#include "TypedNotification.h"
#include "ZPChatNotifications.h"
#include "ZPJsonRead.h"
#include "ZPLabel.h"
#include "ZPNavigation.h"
#include "ZPServer+Wallet.h"
#include "ZPServer.h"
#include "ZPSessionNotifications.h"
#include "ZPXMPP.h"

#include <algorithm>
#include <cmath>
#include <string>

using platform::Rect;

namespace {

// The Tall values apply when the status bar is higher than 20 and lie 24 lower than their
// counterparts: 108 against 84, 50 against 26. The hint, amount, one-day line and confirm button
// are stacked from the icon's top and move with it.
constexpr double kTransferDetailIconTopTall = 108;
constexpr double kTransferDetailIconTop = 84;
constexpr double kTransferDetailCloseTopTall = 50;
constexpr double kTransferDetailCloseTop = 26;
constexpr double kTransferDetailHintGap = 20;
constexpr double kTransferDetailMoneyGap = 18;
constexpr double kTransferDetailRowGap = 20;
constexpr double kTransferDetailConfirmGap = 40;
constexpr double kTransferDetailLineHeight = 20;
constexpr double kTransferDetailMoneyHeight = 36;
constexpr double kTransferDetailSideInset = 10;
// alertView compares the alert's tag with this, so the answer to some other alert is ignored.
constexpr long kTransferDetailResendAlertTag = 2901;

bool transferDetailTallStatusBar() { return platform::Screen::statusBarHeight() > 20; }

// The text with its first "%d" (or "%@") replaced.
std::string transferDetailFormat(std::string text, const char* mark, const std::string& value) {
    // Two characters are replaced whatever the mark is, so a mark must be exactly two long. A text
    // without the mark comes back unchanged, and the value is then not shown.
    const auto at = text.find(mark);
    if (at != std::string::npos) text.replace(at, 2, value);
    return text;
}

// "title:time", or nothing when the time is missing.
std::string transferDetailTimeLine(const char* titleKey, const std::string& time) {
    if (time.empty()) return {};
    return localized(titleKey) + ":" + time;
}

// The label joins the parent hidden and without a frame: init() places it, and updateViews shows
// it once there is a state to show.
std::shared_ptr<platform::Label> transferDetailLabel(platform::View& parent, double fontSize,
                                                     platform::Color color) {
    auto label = std::make_shared<platform::Label>();
    label->setFont(platform::Font::systemFont(fontSize));
    label->setTextColor(color);
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setHidden(true);
    parent.addSubview(label);
    return label;
}

double transferDetailTextWidth(const platform::Label& label, double limit) {
    if (label.text().empty()) return 0;
    return std::min(std::ceil(label.sizeThatFits(platform::Size(limit, kTransferDetailLineHeight)).width), limit);
}

} // namespace

void QV_ZPTransferResendSelector::performOnMainThread(const std::weak_ptr<ZPSelectorTarget>& delegate,
                                                      MsgRef msg) const {
    if (!call_) return;
    // The block owns a copy of the call and a reference to the message, so it can still run after
    // the screen that held this selector is gone. The delegate is held weakly and looked up only
    // when the block runs; if it has died by then, nothing is sent.
    platform::RunLoop::main().post([call = call_, delegate, msg = std::move(msg)] {
        if (auto target = delegate.lock()) call(*target, msg);
    });
}

QV_ZPTransferDeatil_QVVC::QV_ZPTransferDeatil_QVVC() {
    // The screen draws its own close button: no bars.
    qv_heightHeader = 0;
    qv_heightFooter = 0;
    qv_isNotCreateqv_tableBody = true;
}
QV_ZPTransferDeatil_QVVC::~QV_ZPTransferDeatil_QVVC() = default;

void QV_ZPTransferDeatil_QVVC::init() {
    // A second call would add a second set of views and observers. The first one needs the screen
    // to be owned by a shared_ptr already, because shared_from_this below throws otherwise; the
    // constructor could not do this work.
    if (viewsBuilt_) return;
    viewsBuilt_ = true;
    auto root = view();
    root->setBackgroundColor(kBackgroundColor);
    const double width = root->bounds().width();
    const bool tall = transferDetailTallStatusBar();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    const auto self = [weak]() -> QV_ZPTransferDeatil_QVVC* {
        auto screen = weak.lock();
        return screen ? static_cast<QV_ZPTransferDeatil_QVVC*>(screen.get()) : nullptr;
    };

    closeButton = std::make_shared<platform::Button>(
        Rect(kCloseLeft, tall ? kTransferDetailCloseTopTall : kTransferDetailCloseTop, kCloseSide, kCloseSide));
    closeButton->setImage(QV_SkinManage::imageNamed(kCloseImage));
    closeButton->addTarget(platform::ControlEvent::TouchUpInside, [self](platform::Control&) {
        if (auto* screen = self()) screen->actionQuit();
    });
    root->addSubview(closeButton);

    const double iconTop = tall ? kTransferDetailIconTopTall : kTransferDetailIconTop;
    imgV = std::make_shared<platform::ImageView>(Rect((width - kIconSide) / 2, iconTop, kIconSide, kIconSide));
    imgV->setHidden(true);
    root->addSubview(imgV);

    const double columnWidth = width - 2 * kTransferDetailSideInset;
    // With the icon at 84 the hint lies at 144, the amount at 182, the one-day line at 238 and the
    // confirm button at 298. A link moved below the one-day line takes 258 to 278 and so stays
    // clear of the button's place.
    double top = iconTop + kIconSide + kTransferDetailHintGap;
    hintLab = transferDetailLabel(*root, 14, ZPHouseStyle::kTitleText);
    hintLab->setFrame(Rect(kTransferDetailSideInset, top, columnWidth, kTransferDetailLineHeight));
    top += kTransferDetailLineHeight + kTransferDetailMoneyGap;
    moneyLabel = transferDetailLabel(*root, 30, ZPHouseStyle::kTitleText);
    moneyLabel->setFrame(Rect(kTransferDetailSideInset, top, columnWidth, kTransferDetailMoneyHeight));
    top += kTransferDetailMoneyHeight + kTransferDetailRowGap;
    oneDayLabel = transferDetailLabel(*root, 14, kLineColor);
    // The width is 0 for now. layoutStateViews sets x and width once the texts are known and takes
    // y and height from the frame given here; the two time lines below work the same way.
    oneDayLabel->setFrame(Rect(kTransferDetailSideInset, top, 0, kTransferDetailLineHeight));
    clickLab = std::make_shared<ZPLabel>(Rect(kTransferDetailSideInset, top, 0, kTransferDetailLineHeight));
    clickLab->setFont(platform::Font::systemFont(14));
    clickLab->setTextColor(kLinkColor);
    clickLab->setHidden(true);
    clickLab->setDidTouch(ZPSelector<ZPLabel>(std::static_pointer_cast<QV_ZPTransferDeatil_QVVC>(shared_from_this()),
                                              &QV_ZPTransferDeatil_QVVC::onClickLab));
    root->addSubview(clickLab);
    top += kTransferDetailLineHeight + kTransferDetailConfirmGap;

    completeBtn = std::make_shared<platform::Button>(
        Rect(kConfirmInset, top, width - 2 * kConfirmInset, kConfirmHeight));
    completeBtn->setTitle(localized("ZP_ConfirmReceipt"));
    completeBtn->setTitleColor(platform::Color::whiteColor());
    completeBtn->titleLabel()->setFont(platform::Font::systemFont(16));
    completeBtn->setBackgroundColor(kConfirmColor);
    completeBtn->setCornerRadius(3);
    completeBtn->setHidden(true);
    completeBtn->addTarget(platform::ControlEvent::TouchUpInside, [self](platform::Control&) {
        if (auto* screen = self()) screen->clickCompleteBtn();
    });
    root->addSubview(completeBtn);

    const double height = root->bounds().height();
    transferTime = transferDetailLabel(*root, 14, kLineColor);
    transferTime->setTextAlignment(platform::TextAlignment::Left);
    transferTime->setFrame(Rect(kTransferDetailSideInset, height - kTransferTimeFromBottom, 0, kTransferDetailLineHeight));
    getTime = transferDetailLabel(*root, 14, kLineColor);
    getTime->setTextAlignment(platform::TextAlignment::Left);
    getTime->setFrame(Rect(kTransferDetailSideInset, height - kSecondTimeFromBottom, 0, kTransferDetailLineHeight));

    // A notice is only a reason to ask the server again: a forged one from
    // the peer changes nothing by itself.
    qv_addObserver(zpsession::kTransferReceiveNotification,
                   [this](const std::shared_ptr<QV_ZPMessageObject>&) { QV_getServerData(); });
    qv_addObserver(zpsession::kTransferBackNotification,
                   [this](const std::shared_ptr<QV_ZPMessageObject>&) { QV_getServerData(); });
}

void QV_ZPTransferDeatil_QVVC::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    QV_getServerData();
}

void QV_ZPTransferDeatil_QVVC::viewWillAppear(bool animated) {
    TGBaseViewController::viewWillAppear(animated);
    platform::Application::shared().setStatusBarStyle(platform::StatusBarStyle::Default);
}

void QV_ZPTransferDeatil_QVVC::QV_getServerData() {
    if (!qv_msg || !qv_msg->objectId || qv_msg->objectId->empty()) {
        ZPLOG_WARN("transfer detail: the message names no transfer; nothing asked");
        return;
    }
    // A reply counts only while its request is the latest. If a notice starts request 3 while 2 is
    // still open, the reply to 2 is dropped whenever it arrives, so an older state cannot replace
    // a newer one.
    const uint64_t request = ++infoRequest_;
    ZPServer::sharedServer().wallet().QV_transferDetailWithTransId(
        *qv_msg->objectId, reply()
                               .onStart([this] { startWaiting(); })
                               .onOk([this, request](const nlohmann::json& dict) {
                                   // Comes before the number check, so that a dropped reply also
                                   // ends the waiting its own request began.
                                   stopWaiting();
                                   if (request == infoRequest_) transferInfoDidLoad(dict);
                               }));
}

void QV_ZPTransferDeatil_QVVC::transferInfoDidLoad(const nlohmann::json& dict) {
    if (!dict.is_object()) {
        ZPLOG_WARN("transfer detail: a transfer reply without its transfer; the state stays");
        return;
    }
    model.getTransferDataWithDict(dict);
    switch (model.status) {
    case QV_ZPTransferModel::kStatusWaiting: {
        const auto me = ZPServer::sharedServer().user_id();
        // The waiting status is the same for both sides, so the user's own id decides: if it is
        // model.userId, the user is the payer; otherwise the user is taken for the payee and gets
        // the confirm button.
        type = model.userId == me ? kTypePaid : kTypeToConfirm;
        break;
    }
    case QV_ZPTransferModel::kStatusReceived:
        type = kTypeReceived;
        break;
    case QV_ZPTransferModel::kStatusReturned:
        type = kTypeReturned;
        break;
    // An unknown status sets type back to kTypeNone instead of keeping the former state, so
    // updateViews hides the amount and the confirm button along with the rest.
    default:
        ZPLOG_INFO("transfer detail: status {} is no state of a transfer; none shown", model.status);
        type = kTypeNone;
        break;
    }
    updateViews();
}

void QV_ZPTransferDeatil_QVVC::clickCompleteBtn() {
    // The state is checked here as well as in the button's visibility, so a tap handled after the
    // transfer has moved on sends no request.
    if (type != kTypeToConfirm || !qv_msg || !qv_msg->objectId) return;
    // One confirmation at a time; a refusal lets the user try again.
    completeBtn->setEnabled(false);
    ZPServer::sharedServer().wallet().QV_getTransferWithTransferId(
        *qv_msg->objectId, reply()
                               .onStart([this] { startWaiting(); })
                               .onOk([this](const nlohmann::json& dict) {
                                   stopWaiting();
                                   // The button is not enabled on this path: transferDidReceive
                                   // ends in updateViews, which hides it and resets it.
                                   transferDidReceive(dict);
                               })
                               .onFail([this] {
                                   stopWaiting();
                                   completeBtn->setEnabled(true);
                                   return 1;
                               })
                               .onError([this] {
                                   stopWaiting();
                                   completeBtn->setEnabled(true);
                                   return 1;
                               }));
}

// Moves to the received state from the confirmation's reply, which supplies the receipt time. The
// store is updated before the notification goes out, so an observer that reads the store can find
// the new state. A message without an id, or a failed update, is only logged: the server has
// already accepted the receipt, so the screen and the notification go ahead.
void QV_ZPTransferDeatil_QVVC::transferDidReceive(const nlohmann::json& dict) {
    model.receiptTime = QV_ZPTransferModel::getTime(ZPValueIn(dict, "time"));
    model.status = QV_ZPTransferModel::kStatusReceived;
    qv_msg->fileSize = kReceivedFileSize;
    if (!qv_msg->messageId || !qv_msg->updateReceivedYourTransferState(*qv_msg->messageId))
        ZPLOG_WARN("transfer detail: the received transfer's message was not marked in the store");
    type = kTypeReceived;
    platform::post(zpchat::kUpdateReceivedYourTransferStateNotification);
    updateViews();
}

void QV_ZPTransferDeatil_QVVC::updateViews() {
    if (!viewsBuilt_) return;
    // Relies on the states being numbered without a gap from kTypePaid to kTypeReturned, with
    // kTypeNone outside. A new state needs this range widened and its own case below, or the
    // default branch would draw it as returned.
    const bool shown = type >= kTypePaid && type <= kTypeReturned;
    // Unhides the whole set first; the link, the confirm button and the second time line are
    // hidden again further down where the state has no use for them. Those calls must therefore
    // stay after this loop.
    for (const auto& view : std::initializer_list<std::shared_ptr<platform::View>>{
             imgV, hintLab, moneyLabel, oneDayLabel, clickLab, completeBtn, transferTime, getTime})
        view->setHidden(!shown);
    if (!shown) return;

    // The texts start empty so that whatever the former state wrote is cleared: the received
    // state, for one, sets neither hint nor one-day line. The preset icon serves both waiting
    // states.
    std::string icon = kWaitingImage, hint, oneDay, link, second;
    switch (type) {
    case kTypePaid:
        hint = transferDetailFormat(localized("ZP_ReceiptConfirmedBy%@"), "%@", model.userName);
        oneDay = localized("ZP_FriendNotConfirm1Day");
        link = localized("ZP_ResendTransferMessage");
        break;
    case kTypeToConfirm:
        hint = localized("ZP_PaymentConfirmed");
        oneDay = localized("ZP_SelfNotConfirm1Day");
        break;
    case kTypeReceived:
        icon = kReceivedImage;
        link = localized("ZP_LookAtTheChange");
        second = transferDetailTimeLine("ZP_CollectMoneyTime", model.receiptTime);
        break;
    // Only kTypeReturned arrives here, since the range check above has turned away values outside
    // the known states.
    default:
        icon = kReturnedImage;
        hint = localized("ZP_Returned(expired)");
        oneDay = localized("ZP_TheChangeHasBeenRefunded,");
        link = localized("ZP_LookAtTheChange");
        second = transferDetailTimeLine("ZP_ExpirationTime", model.outTime);
        break;
    }
    imgV->setImage(QV_SkinManage::imageNamed(icon));
    hintLab->setText(hint);
    moneyLabel->setText(model.moneyDisplay());
    oneDayLabel->setText(oneDay);
    clickLab->setText(link);
    clickLab->setHidden(link.empty());
    completeBtn->setHidden(type != kTypeToConfirm);
    // Undoes the disabling in clickCompleteBtn, which a successful confirmation leaves in place.
    completeBtn->setEnabled(true);
    transferTime->setText(transferDetailTimeLine("ZP_TransferTime", model.createTime));
    getTime->setText(second);
    getTime->setHidden(second.empty());
    layoutStateViews();
}

void QV_ZPTransferDeatil_QVVC::layoutStateViews() {
    const double width = view()->bounds().width();
    const double room = width - 2 * kTransferDetailSideInset;
    // The one-day line and the link side by side, centred together; where
    // the two do not fit on one line (longer texts than the Chinese), the
    // link goes centred below the line rather than cutting it short. The
    // confirm button never shows with a link.
    const double linkWidth = transferDetailTextWidth(*clickLab, room);
    const double fullLineWidth = transferDetailTextWidth(*oneDayLabel, room);
    const Rect line = oneDayLabel->frame();
    // On a screen 375 wide the room is 355. A line of 200 and a link of 100 fit: they start at
    // 37.5 and 237.5. A line of 250 and a link of 150 do not: the line starts at 62.5 and the link
    // at 112.5, one line height lower.
    if (fullLineWidth + linkWidth <= room) {
        double x = (width - fullLineWidth - linkWidth) / 2;
        oneDayLabel->setFrame(Rect(x, line.y(), fullLineWidth, line.height()));
        x += fullLineWidth;
        clickLab->setFrame(Rect(x, line.y(), linkWidth, line.height()));
    } else {
        oneDayLabel->setFrame(Rect((width - fullLineWidth) / 2, line.y(), fullLineWidth, line.height()));
        clickLab->setFrame(Rect((width - linkWidth) / 2, line.y() + line.height(), linkWidth, line.height()));
    }
    // The transfer time centred; the second line starts where it starts.
    const double firstWidth = transferDetailTextWidth(*transferTime, room);
    const double secondWidth = transferDetailTextWidth(*getTime, room);
    // Without a transfer time there is no first line to align with, so the second line is centred
    // by its own width.
    const double left = firstWidth > 0 ? (width - firstWidth) / 2 : (width - secondWidth) / 2;
    const Rect first = transferTime->frame();
    transferTime->setFrame(Rect(left, first.y(), firstWidth, first.height()));
    const Rect next = getTime->frame();
    // The second line may be wider than the first, so its width is cut at the right inset:
    // starting at 87.5 on a screen 375 wide, it gets at most 277.5.
    getTime->setFrame(Rect(left, next.y(), std::min(secondWidth, width - left - kTransferDetailSideInset),
                           next.height()));
}

int64_t QV_ZPTransferDeatil_QVVC::minutesSinceSent() const {
    // A message without a send time counts as sent just now, which makes alertView ask for the
    // full wait.
    if (!qv_msg || !qv_msg->timeSend) return 0;
    const auto seconds = static_cast<int64_t>(platform::wallNow() - *qv_msg->timeSend);
    // Integer division drops the started minute: 299 seconds give 4, 300 give 5. It rounds toward
    // zero, so a send time up to 59 seconds ahead still gives 0.
    return seconds / 60;
}

void QV_ZPTransferDeatil_QVVC::onClickLab() {
    switch (type) {
    case kTypePaid:
        // Only asks the question. Nothing is sent until the answer comes back to alertView under
        // this tag, and the waiting time is checked there too.
        AppDelegateHooks::shared().showAlertDelegateTagOnlyConfirm(
            localized("ZP_ResendTransferMessage"),
            std::static_pointer_cast<QV_ZPTransferDeatil_QVVC>(shared_from_this()), kTransferDetailResendAlertTag,
            false);
        break;
    case kTypeReceived:
    case kTypeReturned: {
        // "View balance": the wallet home, where the balance shows.
        auto home = std::make_shared<QV_MyWallet_QVViewController>();
        home->init();
        ZPNavigation::push(home);
        break;
    }
    default:
        break;
    }
}

void QV_ZPTransferDeatil_QVVC::alertView(const std::shared_ptr<AppAlert>& alert, long buttonIndex) {
    if (!alert || alert->tag != kTransferDetailResendAlertTag || buttonIndex != 1 || !qv_msg) return;
    // Measured when the user answers, so time spent on the open question counts. After 299 seconds
    // this is 4 and the user is told to wait 1 more minute; from 300 seconds on the reminder goes
    // out. A send time three minutes ahead gives -3 and a wait of 8.
    const int64_t minutes = minutesSinceSent();
    if (minutes < static_cast<int64_t>(kRemindAfterMinutes)) {
        const auto left = static_cast<int64_t>(kRemindAfterMinutes) - minutes;
        AppDelegateHooks::shared().showAlert(
            transferDetailFormat(localized("ZP_ Again%dMinutesLater"), "%d", std::to_string(left)));
        return;
    }
    // Hands over the original message, not a copy made by reminderOf. The call is only queued here
    // and its block holds what it needs, so closing the screen right after does not cancel it.
    onResend.performOnMainThread(delegate, qv_msg);
    actionQuit();
}

std::shared_ptr<QV_ZPMessageObject> QV_ZPTransferDeatil_QVVC::reminderOf(const QV_ZPMessageObject& transfer,
                                                                        const std::string& toUserId) {
    // Changes are made to the copy only, so the caller's message keeps its id and send time.
    // Fields not set below stay as copy() delivers them, so a new per-message field that must not
    // carry over has to be reset here.
    auto reminder = transfer.copy();
    reminder->messageId.reset();
    reminder->fromId.reset();
    reminder->setTimeSend(platform::wallNow());
    reminder->fromUserId = ZPXMPP::myUserId();
    reminder->toUserId = toUserId;
    reminder->isGroup = false;
    reminder->isSend = 0;
    reminder->isRead = 0;
    reminder->isReadDel = 0;
    return reminder;
}
