// The account-binding screen: the phone row, the WeChat and QQ switches,
// their confirmations, the vendors' authorisations and the bind and unbind
// requests.

#include "QV_ZPAccountBinding_QVVC.h"

#include "Hex.h"
#include "AppDelegateHooks.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "QV_ChangeTheBoundPhoneNumber_QVViewController.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "QV_ZPUserObject.h"
#include "QQLoginComponent.h"
#include "ScrollView.h"
#include "SecureRandom.h"
#include "Switch.h"
#include "UIView+Frame.h"
#include "UserDefaults.h"
#include "WeChatComponent.h"
#include "ZPAccountNotifications.h"
#include "ZPHouseStyle.h"
#include "ZPJsonRead.h"
#include "ZPLabel.h"
#include "ZPNavigation.h"
#include "ZPServer+OpenAuth.h"
#include "ZPSettingsKeys.h"
#include "ZP_QQ_manager.h"

#include <nlohmann/json.hpp>

namespace {

using platform::Color;
using platform::Font;
using platform::Rect;

const Color kAccountBindingBackground = Color::fromRgb(0xF0EFF4); // 240, 239, 244
const Color kAccountBindingCardBorder = Color::fromRgb(0xDBE0E7); // 219, 224, 231
const Color kAccountBindingCaption = ZPHouseStyle::kCaptionGrey;    // 140, 154, 184
const Color kAccountBindingSwitchTint = Color::fromRgb(0x0093FF); // 0, 147, 255
constexpr double kAccountBindingRowHeight = 50;
constexpr double kAccountBindingRadius = 10;
// "type" of "user/getBindInfo" and "user/unbind", "otherType" of the bind.
constexpr int kAccountBindingWeChatType = 2;
constexpr int kAccountBindingQQType = 1;
// The reply code of a bind that the server turned down inside a success.
constexpr int64_t kAccountBindingDeclinedCode = 5;
// Bytes of randomness in a WeChat request's state.
constexpr size_t kAccountBindingStateBytes = 16;

// Turns the screen's kind, which indexes bound_, into the server's number: kQQ gives 1 and
// anything else gives 2. Callers therefore check the kind first, or an unknown one would be sent
// as WeChat.
int accountBindingTypeOf(int kind) {
    return kind == QV_ZPAccountBinding_QVVC::kQQ ? kAccountBindingQQType : kAccountBindingWeChatType;
}

// The QQ manager of the binding screen: a manager that also says when an
// authorisation ended without a login (refused, cancelled, no network, no
// token), so that the switch can show the binding again.
class QV_ZPAccountBindingQQManager : public ZP_QQ_manager {
public:
    // Called in addition to the base class's handling when an authorisation brings no login. It
    // may be empty, so each call tests it.
    std::function<void()> notLoggedIn;

    void tencentDidLogin() override {
        // Read before the base handler runs, so the decision rests on what the authorisation
        // delivered, whatever the base class then does with tecentOauth.
        const bool token = tecentOauth && !tecentOauth->accessToken().empty();
        ZP_QQ_manager::tencentDidLogin();
        if (!token && notLoggedIn) notLoggedIn();
    }
    void tencentDidNotLogin(bool cancelled) override {
        ZP_QQ_manager::tencentDidNotLogin(cancelled);
        if (notLoggedIn) notLoggedIn();
    }
    void tencentDidNotNetWork() override {
        ZP_QQ_manager::tencentDidNotNetWork();
        if (notLoggedIn) notLoggedIn();
    }
};

} // namespace

QV_ZPAccountBinding_QVVC::QV_ZPAccountBinding_QVVC() : TGBaseViewController(kScreenDefaults) {}

bool QV_ZPAccountBinding_QVVC::isBound(int kind) const {
    // The kind is checked before it is used as an index, so an unknown kind reads as not bound
    // instead of reaching outside bound_.
    return (kind == kWeChat || kind == kQQ) && bound_[kind];
}

void QV_ZPAccountBinding_QVVC::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    setTitle(localized("ZP_AccountAndBindSettings"));
    createHeadAndFoot();
    QV_getServerData();
    // Set before the views are built, because QV_setupViews fills the phone label from this
    // record. getCurrentUserInfo refreshes it afterwards.
    userObject = QV_ZPUserObject::sharedUserInstance();
    QV_setupViews();
    auto self = std::static_pointer_cast<QV_ZPAccountBinding_QVVC>(shared_from_this());
    WXApiManager::sharedManager()->delegate = self;
    getCurrentUserInfo();
    // WeChat's answer does not come back from sendAuthReq but as this notification;
    // authRespNotification then decides by the state whether it belongs to this screen's request.
    qv_addObserver(WXApiManager::kWxSendAuthRespNotification,
                   [this](const std::shared_ptr<platform::WeChatAuthResponse>& answer) {
                       authRespNotification(answer);
                   });
    // When the bound number has changed, the user is fetched again so that the phone row shows the
    // new one.
    qv_addObserver(zpaccount::kChangeTheBoundPhoneNumberNotification,
                   [this](const platform::Notification&) { qv_changeTheBoundPhoneNumberNotification(); });
}

// ---- views ------------------------------------------------------------------------------------------

std::shared_ptr<QV_ZPImageView> QV_ZPAccountBinding_QVVC::QV_create_QVButton(const std::string& title, bool drawTop,
                                                                          bool drawBottom, const std::string& icon,
                                                                          platform::View& supView,
                                                                          ZPDelegateSelector click) {
    // The row is made at y 0 in the full body width, and the caller moves or resizes it. In the
    // lower card it is 20 points wider than the card, whose clipping cuts the excess.
    const double width = qv_tableBody->bounds().width();
    auto row = std::make_shared<QV_ZPImageView>(Rect(0, 0, width, kAccountBindingRowHeight));
    row->setBackgroundColor(Color::whiteColor());
    row->qv_delegate = std::static_pointer_cast<QV_ZPAccountBinding_QVVC>(shared_from_this());
    // The phone row passes a handler here. The binding rows pass an empty one, since their
    // switches do the work.
    row->setDidTouch(std::move(click));
    supView.addSubview(row);

    // The label begins at 60 to clear the icon, which covers x 20 to 41. Without an icon it moves
    // to 20 further down.
    auto label = std::make_shared<ZPLabel>(Rect(60, 0, width - 60, kAccountBindingRowHeight));
    label->setText(title);
    label->setFont(Font::systemFont(16));
    label->setTextColor(Color::white(50 / 255.0));
    label->setBackgroundColor(Color::clearColor());
    row->addSubview(label);
    if (!icon.empty()) {
        auto image = std::make_shared<platform::ImageView>(Rect(20, 15, 21, 21));
        image->setImage(QV_SkinManage::imageNamed(icon));
        row->addSubview(image);
    } else {
        label->setFrame(Rect(20, 0, 100, kAccountBindingRowHeight));
    }
    // The lower line starts at 49.7 and is 0.3 high, so it ends exactly on the row's bottom edge
    // at 50.
    for (const auto& [draw, y] : {std::pair{drawTop, 0.0}, std::pair{drawBottom, 49.7}}) {
        if (!draw) continue;
        auto line = std::make_shared<platform::View>(Rect(0, y, width, 0.3));
        line->setBackgroundColor(Color::white(0.8));
        row->addSubview(line);
    }
    return row;
}

std::shared_ptr<platform::Switch> QV_ZPAccountBinding_QVVC::addSwitch(double rowY,
                                                                      void (QV_ZPAccountBinding_QVVC::*touched)()) {
    // Needs bottomBgView to exist, as the switch is placed in its coordinates: 14 points from the
    // right edge and centred in the row that starts at rowY.
    const double cardWidth = bottomBgView->bounds().width();
    auto toggle = std::make_shared<platform::Switch>(
        Rect(cardWidth - 14 - platform::Switch::kWidth, rowY + (kAccountBindingRowHeight - platform::Switch::kHeight) / 2,
             platform::Switch::kWidth, platform::Switch::kHeight));
    toggle->setOnTintColor(kAccountBindingSwitchTint);
    // The screen holds the switch and the switch holds this handler; a strong pointer here would
    // keep both alive.
    std::weak_ptr<QV_ZPAccountBinding_QVVC> weak = std::static_pointer_cast<QV_ZPAccountBinding_QVVC>(shared_from_this());
    toggle->addTarget(platform::ControlEvent::TouchUpInside, [weak, touched](platform::Control&) {
        if (auto self = weak.lock()) ((*self).*touched)();
    });
    bottomBgView->addSubview(toggle);
    return toggle;
}

void QV_ZPAccountBinding_QVVC::QV_setupViews() {
    qv_tableBody->setBackgroundColor(kAccountBindingBackground);
    const double width = qv_tableBody->bounds().width();
    const double cardWidth = width - 20;

    // From the top, the phone card covers y 12 to 62, the caption 62 to 92 and the lower card 92
    // to 192. The later two follow the frame above them, so changing one height moves the rest
    // along.
    auto phoneCard = std::make_shared<platform::View>(Rect(10, 12, cardWidth, kAccountBindingRowHeight));
    phoneCard->setCornerRadius(kAccountBindingRadius);
    phoneCard->setBorderWidth(1);
    phoneCard->setBorderColor(kAccountBindingCardBorder);
    phoneCard->setClipsToBounds(true);
    qv_tableBody->addSubview(phoneCard);
    auto phoneRow = QV_create_QVButton(localized("ZPBinding_PhoneRow"), false, false, std::string(), *phoneCard,
                                       &QV_ZPAccountBinding_QVVC::phoneRowTapped);
    phoneRow->setFrame(Rect(0, 0, cardWidth, kAccountBindingRowHeight));
    auto arrow = std::make_shared<platform::ImageView>(
        Rect(cardWidth - 12 - 7, (kAccountBindingRowHeight - 12) / 2, 7, 12));
    arrow->setImage(QV_SkinManage::imageNamed("QV_Back"));
    phoneCard->addSubview(arrow);
    // The label ends 27 points before the card's right edge and the arrow starts 19 before it.
    // With a card width of 355 the text covers x 120 to 328 and the arrow 336 to 343.
    phoneLb = std::make_shared<platform::Label>(Rect(120, 0, cardWidth - 27 - 120, kAccountBindingRowHeight));
    phoneLb->setTextColor(Color::white(150 / 255.0));
    phoneLb->setFont(Font::systemFont(15));
    phoneLb->setTextAlignment(platform::TextAlignment::Right);
    phoneCard->addSubview(phoneLb);
    refreshPhoneLabel();

    auto caption = std::make_shared<platform::Label>(Rect(20, phoneCard->frame().maxY(), 120, 30));
    caption->setText(localized("ZP_OtherLogin"));
    caption->setFont(Font::systemFont(12));
    caption->setTextColor(kAccountBindingCaption);
    qv_tableBody->addSubview(caption);

    // Two rows high on purpose: this height together with the clipping decides which rows can be
    // seen.
    bottomBgView = std::make_shared<platform::View>(Rect(10, caption->frame().maxY(), cardWidth, 2 * kAccountBindingRowHeight));
    bottomBgView->setCornerRadius(kAccountBindingRadius);
    bottomBgView->setBorderWidth(1);
    bottomBgView->setBorderColor(kAccountBindingCardBorder);
    bottomBgView->setClipsToBounds(true);
    qv_tableBody->addSubview(bottomBgView);
    QV_create_QVButton(localized("ZP_WeChat"), false, false, "wechat_icon", *bottomBgView, {});
    auto qqRow = QV_create_QVButton(localized("ZPBinding_QQ"), true, true, "QV_QQ", *bottomBgView, {});
    UIView_Frame::setY(*qqRow, kAccountBindingRowHeight);
    // The third kind's row lies below the card's edge, where the clipping
    // hides it.
    auto thirdRow = QV_create_QVButton(localized("ZPBinding_Alipay"), false, false, "QV_QQ", *bottomBgView, {});
    UIView_Frame::setY(*thirdRow, 2 * kAccountBindingRowHeight);
    // Added after the rows, so that the switches lie above them and receive the touches.
    wxBindStatus = addSwitch(0, &QV_ZPAccountBinding_QVVC::bindAcount);
    wxBindQQStatus = addSwitch(kAccountBindingRowHeight, &QV_ZPAccountBinding_QVVC::bindQQ);
    BindAlipayStatus = addSwitch(2 * kAccountBindingRowHeight, &QV_ZPAccountBinding_QVVC::clickswithBnt);
}

bool QV_ZPAccountBinding_QVVC::hasPhone() const {
    // No user, a missing number and an empty text all count as having no phone. The label, the
    // wording of the question and the title of the next screen all depend on this answer.
    if (!userObject || ZPIsMissing(userObject->profile().phone)) return false;
    return !ZPTextOrEmpty(&userObject->profile().phone).empty();
}

void QV_ZPAccountBinding_QVVC::refreshPhoneLabel() {
    // A user record may be set before the label exists; QV_setupViews fills the label itself once
    // it has made it.
    if (!phoneLb) return;
    phoneLb->setText(hasPhone() ? ZPTextOrEmpty(&userObject->profile().phone) : localized("ZPBinding_NoPhone"));
}

// ---- loading ----------------------------------------------------------------------------------------

void QV_ZPAccountBinding_QVVC::QV_getServerData() {
    // The reply hands over an object and an array; bindInfoLoaded picks whichever holds the list
    // and ends the indicator that waitingReply starts.
    ZPServer::sharedServer().openAuth().QV_getUserBindInfo(waitingReply().onOk(
        [this](const nlohmann::json& dict, const nlohmann::json& array) { bindInfoLoaded(dict, array); }));
}

void QV_ZPAccountBinding_QVVC::getCurrentUserInfo() {
    auto shared = QV_ZPUserObject::sharedUserInstance();
    std::weak_ptr<QV_ZPAccountBinding_QVVC> weak = std::static_pointer_cast<QV_ZPAccountBinding_QVVC>(shared_from_this());
    // The completion is kept by the shared user object, which can outlive this screen, hence the
    // weak pointer. It is set before getCurrentUser so that the answer finds it.
    shared->setComplete([weak](int status, const nlohmann::json&, const ZPConnectionError*) {
        auto self = weak.lock();
        // On any status but 0 the record and the number already shown stay as they are.
        if (!self || status != 0) return;
        self->userObject = QV_ZPUserObject::sharedUserInstance();
        self->refreshPhoneLabel();
    });
    shared->getCurrentUser();
}

void QV_ZPAccountBinding_QVVC::qv_changeTheBoundPhoneNumberNotification() {
    auto& server = ZPServer::sharedServer();
    // Without a signed-in user the request goes out with no id rather than with an empty one.
    server.getUser(server.myself ? std::optional<std::string>(server.myself->userId) : std::nullopt,
                   waitingReply().onOk([this](const nlohmann::json& dict) { userLoaded(dict); }));
}

// ---- the phone row ----------------------------------------------------------------------------------

void QV_ZPAccountBinding_QVVC::phoneRowTapped(QV_ZPImageView&) { changePhoneNum(); }

void QV_ZPAccountBinding_QVVC::changePhoneNum() {
    AppDelegateHooks::shared().showAlertDelegateTagOnlyConfirm(
        localized(hasPhone() ? "ZPBinding_AskChangePhone" : "ZPBinding_AskSetPhone"),
        std::static_pointer_cast<QV_ZPAccountBinding_QVVC>(shared_from_this()), kPhoneAlertTag, false);
}

// ---- the switches -----------------------------------------------------------------------------------

std::shared_ptr<platform::Switch> QV_ZPAccountBinding_QVVC::switchOf(int kind) const {
    // Kinds other than these two give null, which showBoundState takes as nothing to move.
    if (kind == kWeChat) return wxBindStatus;
    if (kind == kQQ) return wxBindQQStatus;
    return nullptr;
}

void QV_ZPAccountBinding_QVVC::showBoundState(int kind) {
    // Puts the switch back to the recorded binding. A tap moves the switch at once, before
    // anything is confirmed, so cancelling, a refusal or a failed request all have to come through
    // here.
    if (auto toggle = switchOf(kind)) toggle->setOn(isBound(kind), true);
}

void QV_ZPAccountBinding_QVVC::setBound(int kind, bool bound) {
    if (kind != kWeChat && kind != kQQ) return;
    // bound_ follows what the server reported, not where the switch stands. It is changed first
    // because showBoundState reads it.
    bound_[kind] = bound;
    showBoundState(kind);
}

void QV_ZPAccountBinding_QVVC::askToConfirm(int kind, const std::string& message, long tag) {
    // The alert is remembered with its kind, so its answer goes to the right binding even if
    // another switch was tapped meanwhile and isWXBinding has changed.
    auto alert = AppDelegateHooks::shared().showAlertDelegateTagOnlyConfirm(
        message, std::static_pointer_cast<QV_ZPAccountBinding_QVVC>(shared_from_this()), tag, false);
    // The list holds weak pointers and does not keep alerts alive. Entries whose alert is gone are
    // dropped here, which keeps the list short.
    std::erase_if(alertKinds_, [](const auto& entry) { return entry.first.expired(); });
    alertKinds_.emplace_back(alert, kind);
}

void QV_ZPAccountBinding_QVVC::bindAcount() {
    isWXBinding = kWeChat;
    selectedSwitch = wxBindStatus;
    // The tap has already flipped the switch, so its position is the wish and not the present
    // state. An unbound WeChat that is tapped reads on and leads to the bind question; a bound one
    // reads off and leads to the unbind question.
    const bool on = wxBindStatus->isOn();
    askToConfirm(kWeChat, localized(on ? "ZP_BindWeChat?" : "ZP_UnbindWeChat?"), on ? kBindAlertTag : kUnbindAlertTag);
}

void QV_ZPAccountBinding_QVVC::bindQQ() {
    isWXBinding = kQQ;
    selectedSwitch = wxBindQQStatus;
    // Read after the tap, as in bindAcount: on asks to bind, off asks to unbind.
    const bool on = wxBindQQStatus->isOn();
    askToConfirm(kQQ, localized(on ? "ZPBinding_AskBindQQ" : "ZPBinding_AskUnbindQQ"),
                 on ? kBindAlertTag : kUnbindAlertTag);
}

void QV_ZPAccountBinding_QVVC::clickswithBnt() {
    // No third kind is offered: the switch goes back and nothing else moves.
    BindAlipayStatus->setOn(false);
}

void QV_ZPAccountBinding_QVVC::alertView(const std::shared_ptr<AppAlert>& alert, long buttonIndex) {
    if (!alert) return;
    if (alert->tag == kPhoneAlertTag) {
        if (buttonIndex != 1) return;
        // Someone who signed in through a third party and has no number yet gets the title for
        // setting one; everybody else gets the title for changing it.
        const bool thirdParty = platform::UserDefaults::standard().boolValue(zpdefaults::kIsThirdPartyLogins);
        auto screen = std::make_shared<QV_ChangeTheBoundPhoneNumber_QVViewController>();
        screen->topTitle = thirdParty && !hasPhone() ? QV_ChangeTheBoundPhoneNumber_QVViewController::kSetModeTitle
                                                     : QV_ChangeTheBoundPhoneNumber_QVViewController::kChangeModeTitle;
        ZPNavigation::push(screen);
        return;
    }
    if (alert->tag != kBindAlertTag && alert->tag != kUnbindAlertTag) return;
    // The kind tapped last is a fallback for an alert that is not in the list; a match below
    // replaces it.
    int kind = isWXBinding.value_or(kWeChat);
    for (auto it = alertKinds_.begin(); it != alertKinds_.end(); ++it) {
        // An expired entry locks to null and cannot match, since alert was checked above.
        if (it->first.lock() == alert) {
            kind = it->second;
            // Erasing makes the iterator invalid, so the loop has to end right after it.
            alertKinds_.erase(it);
            break;
        }
    }
    // Button 1 confirms. With any other answer nothing is sent and the switch returns to the
    // recorded state.
    if (buttonIndex != 1) {
        showBoundState(kind);
        return;
    }
    if (alert->tag == kUnbindAlertTag) {
        // Unbinding needs no word from the vendor and goes straight to the server. Binding first
        // needs the vendor's authorisation, and its server request follows from that answer.
        if (kind == kWeChat || kind == kQQ)
            ZPServer::sharedServer().openAuth().QV_setAccountUnbind(accountBindingTypeOf(kind),
                                                         bindReply(kind, false).onOk([this, kind] { unbound(kind); }));
        return;
    }
    if (kind == kQQ)
        qqLoginMethod();
    else if (kind == kWeChat)
        weixinBindMethod();
}

// ---- the vendors' authorisations ----------------------------------------------------------------

void QV_ZPAccountBinding_QVVC::qqLoginMethod() {
    // One manager for the screen, so that its 3-second rule holds across
    // attempts and a running authorisation keeps its receiver.
    if (!qqManager) qqManager = std::make_shared<QV_ZPAccountBindingQQManager>();
    std::weak_ptr<QV_ZPAccountBinding_QVVC> weak = std::static_pointer_cast<QV_ZPAccountBinding_QVVC>(shared_from_this());
    // notLoggedIn belongs to the subclass, while the member holds a ZP_QQ_manager; the cast
    // reaches it.
    if (auto manager = std::dynamic_pointer_cast<QV_ZPAccountBindingQQManager>(qqManager)) {
        manager->notLoggedIn = [weak] {
            if (auto self = weak.lock()) self->showBoundState(kQQ);
        };
    }
    // Set on each attempt. The manager is kept by the screen, so the callbacks hold the screen
    // weakly.
    qqManager->loginCallBack = [weak](const std::shared_ptr<platform::QQOAuth>& oauth) {
        auto self = weak.lock();
        if (!self || !oauth) return;
        auto& server = ZPServer::sharedServer();
        // Kept on the server object while the bind is under way; both bindAnswered and
        // requestDidNotBind clear it, whatever the outcome.
        server.openId = oauth->openId();
        server.openAuth().QV_otherBindUserInfoWithOpenId(
            oauth->openId(), oauth->accessToken(), std::to_string(kAccountBindingQQType),
            self->bindReply(kQQ, true).onOk([s = self.get()](const nlohmann::json& dict) { s->bindAnswered(kQQ, dict); }));
    };
    // When the login does not start, the switch goes back here at once instead of waiting for a
    // callback.
    if (!qqManager->QQ_login()) showBoundState(kQQ);
}

void QV_ZPAccountBinding_QVVC::weixinBindMethod() {
    // A state of this request alone: only its answer is taken.
    weChatState_ = platform::hexEncode(platform::asStringView(platform::randomBytes(kAccountBindingStateBytes)));
    platform::WeChatAuthRequest request;
    request.scope = "snsapi_userinfo";
    request.state = weChatState_;
    if (!platform::WeChatComponent::sendAuthReq(request)) {
        ZPLOG_WARN("account binding: WeChat could not be asked (no app registered, or nothing shows its consent)");
        // Nothing was asked, so no answer may match: the state is dropped before the switch goes
        // back.
        weChatState_.clear();
        showBoundState(kWeChat);
    }
}

void QV_ZPAccountBinding_QVVC::authRespNotification(const std::shared_ptr<platform::WeChatAuthResponse>& response) {
    if (!response) return;
    // The test for an empty state comes first, because with no request open an answer that carries
    // no state would otherwise compare equal.
    if (weChatState_.empty() || response->state != weChatState_) {
        ZPLOG_INFO("account binding: a WeChat answer for another request; ignored");
        return;
    }
    // Set after the state check, so an answer meant for another request leaves the shared
    // manager's flag alone.
    WXApiManager::sharedManager()->isHandlerThirdLoginCallback = true;
    // One request per answer: the state is used up.
    weChatState_.clear();
    // Covers a refusal as well as a cancelled consent: the state is already used up, and a new
    // attempt starts with a fresh one.
    if (response->errorCode != platform::WeChatResponse::kSuccess) {
        ZPLOG_INFO("account binding: WeChat did not authorise (error {})", response->errorCode);
        showBoundState(kWeChat);
        return;
    }
    // WeChat delivers a one-time code and no access token, so the token is left out; the QQ bind
    // sends an open id and a token instead.
    ZPServer::sharedServer().openAuth().QV_otherBindUserInfoWithOpenId(
        response->code, std::nullopt, std::to_string(kAccountBindingWeChatType),
        bindReply(kWeChat, true).onOk([this](const nlohmann::json& dict) { bindAnswered(kWeChat, dict); }));
}

// ---- results ----------------------------------------------------------------------------------------

ZPReplyBuilder QV_ZPAccountBinding_QVVC::waitingReply() {
    // Only starts the indicator. Every handler that finishes such a request has to call
    // stopWaiting itself, as the result methods below do first.
    return reply().onStart([this] { startWaiting(); });
}

ZPReplyBuilder QV_ZPAccountBinding_QVVC::bindReply(int kind, bool bind) {
    // A refusal by the server and a lost connection end alike: indicator off, switch back to the
    // recorded state. Callers add their own onOk for success.
    auto didNotBind = [this, kind, bind] {
        stopWaiting();
        requestDidNotBind(kind, bind);
        return 1;
    };
    return waitingReply().onFail(didNotBind).onError(didNotBind);
}

void QV_ZPAccountBinding_QVVC::requestDidNotBind(int kind, bool bind) {
    // The open id is set for binding, so a failed unbind leaves it untouched.
    if (bind) ZPServer::sharedServer().openId.clear();
    showBoundState(kind);
}

void QV_ZPAccountBinding_QVVC::bindInfoLoaded(const nlohmann::json& dict, const nlohmann::json& array) {
    stopWaiting();
    // The list may arrive in either argument; the array wins when it is one. If neither is a list,
    // the recorded bindings stay.
    const nlohmann::json& list = array.is_array() ? array : dict;
    if (!list.is_array()) return;
    for (const auto& entry : list) {
        // Entries can only switch a binding on. A list with the single type 2 marks WeChat as
        // bound and leaves QQ as it was; unknown types are passed over.
        const int64_t type = ZPInteger(ZPValueIn(entry, "type"));
        if (type == kAccountBindingWeChatType) setBound(kWeChat, true);
        if (type == kAccountBindingQQType) setBound(kQQ, true);
    }
}

void QV_ZPAccountBinding_QVVC::userLoaded(const nlohmann::json& dict) {
    stopWaiting();
    if (!dict.is_object()) return;
    // A fresh record is filled and then swapped in, so the shared user object is not altered by
    // this reply.
    auto user = std::make_shared<QV_ZPUserObject>();
    user->QV_getDataFromDict(dict);
    userObject = user;
    refreshPhoneLabel();
}

void QV_ZPAccountBinding_QVVC::unbound(int kind) {
    stopWaiting();
    // Recorded once the server has confirmed; until then the switch shows the wish while bound_
    // still says bound.
    setBound(kind, false);
    ZPServer::sharedServer().showMsg(localized("ZP_UnboundSuccessfully"));
}

void QV_ZPAccountBinding_QVVC::bindAnswered(int kind, const nlohmann::json& dict) {
    stopWaiting();
    // A reply that counts as a success can still carry a refusal. Code 5 shows the server's own
    // message and takes the same way back as a failed request; any other code is recorded as
    // bound.
    if (ZPInteger(ZPValueIn(dict, "code")) == kAccountBindingDeclinedCode) {
        AppDelegateHooks::shared().showAlert(ZPTextOrEmpty(ZPEntry(dict, "msg")));
        requestDidNotBind(kind, true);
        return;
    }
    ZPServer::sharedServer().openId.clear();
    setBound(kind, true);
    ZPServer::sharedServer().showMsg(kind == kQQ ? localized("ZPBinding_QQBound") : localized("ZP_BindingSuccessfully"));
}

void QV_ZPAccountBinding_QVVC::actionQuit() {
    // With the state empty, a WeChat answer that arrives after leaving is ignored by
    // authRespNotification.
    weChatState_.clear();
    TGBaseViewController::actionQuit();
}
