/*
 * Acts on links opened in the app: handleOpenURL decodes a link, sorts it by its text and either
 * acts at once or parks it until the login it needs. The server login resumes authorisations,
 * share approvals and orders; the chat login resumes approved shares, meetings and share cards.
 * Each kind has one flag and one saved link or set of values, so a newer link replaces a waiting
 * one of its kind. A typed share needs both logins: the server approves it, a delay passes, and
 * the forward picker opens once the chat is logged in.
 */
#include "ZPShareManage.h"

#include "QV_ZPConstant.h"
#include "Log.h"
#include "PercentEncoding.h"
#include "QV_ZPAuth_QVViewController.h"
#include "QV_ZPMeetingObject.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPPayPassword_QVVC.h"
#include "QV_ZPRelay_QVVC.h"
#include "QV_ZPUserObject.h"
#include "QV_ZPVerifyPay_QVVC.h"
#include "Url.h"
#include "ZPAVCallViewController.h"
#include "ZPJsonRead.h"
#include "ZPMoneyDigest.h"
#include "ZPNavigation.h"
#include "ZPPayPasswordFlag.h"
#include "ZPReply.h"
#include "ZPServer+OpenAuth.h"
#include "ZPServer+Wallet.h"
#include "ZPServer.h"
#include "ZPServerNotifications.h"
#include "ZPSessionNotifications.h"
#include "ZPWebAuthLink.h"
#include "ZPXMPP.h"

#include <array>

namespace {

// Handed out by reference so that sharedManager() can fill the slot and resetForTesting() can
// empty it.
std::shared_ptr<ZPShareManage>& shareManageSlot() {
    static std::shared_ptr<ZPShareManage> manager;
    return manager;
}

// The values a share card's link carries, and a typed share's.
constexpr std::array<const char*, 8> kShareManageCardKeys = {"appId", "appName", "appIcon",     "title",
                                                             "subTitle", "url", "downloadUrl", "imageUrl"};
// Carries "urlSchemes" where the card list has "appId"; a typed share's appId goes only into the
// approval request.
constexpr std::array<const char*, 8> kShareManageTypedKeys = {"url",      "downloadUrl", "title",   "subTitle",
                                                              "imageUrl", "appName",     "appIcon", "urlSchemes"};

template <std::size_t N>
nlohmann::json shareManageValues(const std::string& link, const std::array<const char*, N>& keys) {
    nlohmann::json values = nlohmann::json::object();
    // A key the link lacks goes in empty.
    for (const char* key : keys) values[key] = ZPShareManage::linkValue(link, key).value_or(std::string());
    return values;
}

// The last entry of the navigator's list counts as the top screen. The result is null without a
// navigator or with an empty list, so callers must check it.
std::shared_ptr<platform::ViewController> shareManageTopScreen() {
    const auto navigation = ZPNavigation::appNavigator();
    if (!navigation || navigation->subViews().empty()) return nullptr;
    return navigation->subViews().back();
}

bool shareManageXmppLoggedIn() { return ZPXMPP::sharedInstance().isLogined == 1; }

std::string shareManageText(const nlohmann::json& dict, const char* key) { return ZPTextOrEmpty(&ZPValueIn(dict, key)); }

} // namespace

ZPShareManage& ZPShareManage::sharedManager() {
    auto& slot = shareManageSlot();
    // The object has to be owned by a shared_ptr, because the requests use weak_from_this() and
    // the sheets' delegates shared_from_this().
    if (!slot) slot.reset(new ZPShareManage());
    return *slot;
}

void ZPShareManage::resetForTesting() { shareManageSlot().reset(); }

ZPShareManage::ZPShareManage() {
    loginObserver_ = platform::observe(zpserver::kLoginNotification, [this](ZPServer*) { apiDidLogin(); });
    // The handler reads the login state itself, so a change to any state other than logged in
    // resumes nothing.
    xmppObserver_ = platform::observe(zpsession::kLoginStateNotification, [this] {
        if (shareManageXmppLoggedIn()) xmppDidLogin();
    });
}

ZPShareManage::~ZPShareManage() = default;

std::optional<std::string> ZPShareManage::linkValue(const std::string& link, const std::string& key) {
    const size_t slashes = link.find("//");
    const std::string rest = slashes == std::string::npos ? std::string() : link.substr(slashes + 2);
    const std::string marker = key + "=";
    const size_t at = rest.find(marker);
    if (at == std::string::npos) return std::nullopt;
    const std::string tail = rest.substr(at + marker.size());
    // "," separates the values; an address inside one keeps its "&".
    size_t end = tail.find(',');
    if (end == std::string::npos) end = tail.find('&');
    return tail.substr(0, end);
}

std::shared_ptr<QV_ZPMessageObject> ZPShareManage::shareMessage(const nlohmann::json& values) {
    auto message = std::make_shared<QV_ZPMessageObject>();
    message->type = QV_ZPMessageObject::kTypeShareLink;
    message->content = localized(kLinkContentKey);
    // The card's values travel as JSON text in objectId; content holds only a localized line.
    message->objectId = values.dump();
    return message;
}

// Both pointers are weak, so a screen already released is skipped, and one still alive is
// dismissed only while it is presented.
void ZPShareManage::closeEarlierScreens() {
    if (auto shown = authVC.lock(); shown && shown->presentingViewController()) shown->dismissViewController(true);
    if (auto shown = relayVC.lock(); shown && shown->presentingViewController()) shown->dismissViewController(true);
}

// The result does not say whether a link is waiting: a parked meeting, order or share card returns
// false, as an ignored link does, while a parked authorisation or typed share returns true.
bool ZPShareManage::handleOpenURL(const std::string& url, const std::shared_ptr<ZPShareManageDelegate>& delegate) {
    (void)delegate;
    // Happens before the link is sorted, so even a link that is then ignored closes an open
    // authorisation screen or picker.
    closeEarlierScreens();
    const auto parsed = platform::Url::parse(url);
    // Only the scheme and host go to the log, because the rest of a link can carry an appSecret or
    // a sign.
    const std::string where =
        (parsed ? parsed->scheme() : std::string("?")) + "://" + (parsed ? parsed->host() : std::string("?"));
    // Text that cannot be decoded is used as it came. The substring tests and linkValue below work
    // on this decoded form, while the meeting and web-login tests get the raw address.
    urlStr = platform::PercentEncoding::decode(url).value_or(url);
    std::optional<std::string> type = linkValue(urlStr, "type");
    // Clearing the type makes a link containing "RVL" count as having no kind, unless one of the
    // tests before the type check recognises it.
    if (urlStr.find("RVL") != std::string::npos) type.reset();
    auto& server = ZPServer::sharedServer();

    // The order of the tests matters from here on, since the first match returns; a meeting link
    // is never examined as an order or a share.
    if (ZPAVCallViewController::meetingLinkOf(url)) {
        if (shareManageXmppLoggedIn()) {
            // Asked and joined by the calls subsystem's meeting links, which
            // every opened link passes first.
            isMeet = false;
            ZPLOG_INFO("links: {} is a meeting link", where);
            return true;
        }
        ZPLOG_INFO("links: {} is a meeting link; it waits for the chat login", where);
        isMeet = true;
        meetLink_ = url;
        return false;
    }
    // An order needs only the server login, unlike the share card below, which is sent through the
    // chat and waits for that login.
    if (urlStr.find("qxPay") != std::string::npos) {
        orderDic = {{"appId", linkValue(urlStr, "appId").value_or(std::string())},
                    {"prepayId", linkValue(urlStr, "prepayId").value_or(std::string())},
                    {"sign", linkValue(urlStr, "sign").value_or(std::string())}};
        if (server.isLogin) {
            ZPLOG_INFO("links: {} is an order; asking for it", where);
            requestOrder(orderDic);
            return true;
        }
        ZPLOG_INFO("links: {} is an order; it waits for the sign-in", where);
        isQxPay = true;
        // The waiting copy. requestOrder() puts it back into orderDic, from which the payment
        // later takes appId, prepayId and sign.
        pendingOrder_ = orderDic;
        return false;
    }
    if (urlStr.find("qxShare") != std::string::npos) {
        qxShareDic = shareManageValues(urlStr, kShareManageCardKeys);
        if (shareManageXmppLoggedIn()) {
            ZPLOG_INFO("links: {} is a share card", where);
            QV_qxShareAction();
            return true;
        }
        ZPLOG_INFO("links: {} is a share card; it waits for the chat login", where);
        isQxShare = true;
        // Kept apart from qxShareDic, which is filled again from this copy when the chat login
        // comes.
        pendingCard_ = qxShareDic;
        return false;
    }
    if (ZPIsWebAuthLink(url)) {
        isWebAuth = true;
        // A web login is given its type here, so it passes even without one in the link or after
        // the "RVL" test cleared it.
        type = "Auth";
    } else {
        isWebAuth = false;
        if (!type) {
            ZPLOG_INFO("links: {} is of no kind; ignored", where);
            return false;
        }
    }
    if (*type == "Auth") {
        ZPLOG_INFO("links: {} is an authorisation request{}", where, isWebAuth ? " of a web page" : "");
        authLink_ = urlStr;
        authIsWeb_ = isWebAuth;
        // The flag lets a later login resume the request. The timer is started in either case and,
        // if it fires while still signed out, sets the flag again.
        if (!server.isLogin) isAuth = true;
        scheduleAuthScreen();
        return true;
    }
    // Any type other than "Auth", even an empty one, ends up here as a share.
    ZPLOG_INFO("links: {} is a share", where);
    shareLink_ = urlStr;
    if (server.isLogin) {
        askShareApproval();
    } else {
        // The stage says which login the share waits for and isShare that it waits at all;
        // apiDidLogin() needs both.
        shareStage_ = ShareStage::NeedsApiLogin;
        isShare = true;
    }
    return true;
}

// ---- resuming ------------------------------------------------------------------------------------

void ZPShareManage::apiDidLogin() {
    // An authorisation takes precedence: a share waiting at the same time keeps its flag and stage
    // for a later login. The order below is independent of both.
    if (isAuth) {
        isAuth = false;
        scheduleAuthScreen();
    } else if (isShare && shareStage_ == ShareStage::NeedsApiLogin) {
        // isShare stays set during the request, because the failure handler reads it to decide
        // between waiting for another login and giving the share up.
        askShareApproval();
    }
    if (isQxPay) {
        isQxPay = false;
        requestOrder(pendingOrder_);
    }
}

void ZPShareManage::xmppDidLogin() {
    // A share that had waited for the server login still has isShare set, so a chat login during
    // the delay after approval opens the picker at once. The stage then becomes None, and the
    // timer finds nothing left to do.
    if (isShare && shareStage_ == ShareStage::NeedsXmpp) {
        isShare = false;
        shareStage_ = ShareStage::None;
        showSharePicker(shareMessage(shareManageValues(shareLink_, kShareManageTypedKeys)),
                        linkValue(shareLink_, "urlSchemes").value_or(std::string()));
    }
    if (isMeet) {
        // The flag is cleared before acting, so one waiting link is opened by one login and not
        // again by the next.
        isMeet = false;
        // Joined meanwhile (the calls subsystem asked when the link came):
        // nothing to ask again.
        const auto meeting = QV_ZPMeetingObject::appMeeting();
        if (meeting && meeting->isMeeting())
            ZPLOG_INFO("links: a meeting runs already; the waiting meeting link is dropped");
        else
            ZPAVCallViewController::openMeetingLink(meetLink_);
    }
    if (isQxShare) {
        isQxShare = false;
        qxShareDic = pendingCard_;
        QV_qxShareAction();
    }
}

// ---- authorisation -------------------------------------------------------------------------------

void ZPShareManage::scheduleAuthScreen() {
    // The sign-in is checked when the timer fires, not when it is started, since it can change
    // during the delay.
    authTimer_ = platform::RunLoop::main().postAfter(kAuthDelay, [this] {
        if (ZPServer::sharedServer().isLogin)
            showAuthScreen();
        else
            isAuth = true;
    });
}

void ZPShareManage::showAuthScreen() {
    const auto top = shareManageTopScreen();
    if (!top) {
        ZPLOG_WARN("links: no screen to show the authorisation on");
        return;
    }
    auto screen = std::make_shared<QV_ZPAuth_QVViewController>();
    // The values are read from the saved link only now, so if another authorisation link arrived
    // during the delay, the screen shows the newer one.
    screen->urlSchemes = linkValue(authLink_, "urlSchemes").value_or(std::string());
    screen->appId = linkValue(authLink_, "appId").value_or(std::string());
    screen->appSecret = linkValue(authLink_, "appSecret").value_or(std::string());
    screen->callbackUrl = linkValue(authLink_, "callbackUrl").value_or(std::string());
    screen->isWebAuth = authIsWeb_;
    screen->init();
    // Remembered so that the next opened link can close this screen.
    authVC = screen;
    top->presentViewController(screen, true);
}

// ---- shares --------------------------------------------------------------------------------------

void ZPShareManage::askShareApproval() {
    auto& server = ZPServer::sharedServer();
    const std::string userId = server.myself ? server.myself->userId : std::string();
    // Set before the request goes out, because both reply handlers act only while the stage is
    // Asking.
    shareStage_ = ShareStage::Asking;
    server.openAuth().QV_openOpenAuthInterfaceWithUserId(userId, linkValue(shareLink_, "appId").value_or(std::string()),
                                                         linkValue(shareLink_, "appSecret").value_or(std::string()), 2,
                                                         zpreply(weak_from_this())
                                                             .onOk([this] { shareApproved(); })
                                                             .onFail([this] {
                                                                 // A share the server refused waits for the next
                                                                 // sign-in to ask again.
                                                                 if (shareStage_ == ShareStage::Asking)
                                                                     shareStage_ = isShare ? ShareStage::NeedsApiLogin
                                                                                           : ShareStage::None;
                                                                 return 1;
                                                             }));
}

// A share card has no "urlSchemes" among its values, so the picker gets an empty string for it.
void ZPShareManage::QV_qxShareAction() { showSharePicker(shareMessage(qxShareDic), std::string()); }

void ZPShareManage::showSharePicker(const std::shared_ptr<QV_ZPMessageObject>& message, const std::string& schemes) {
    // Without a screen the share is dropped: the callers have already cleared its flag, and
    // nothing here sets it again.
    const auto top = shareManageTopScreen();
    if (!top) {
        ZPLOG_WARN("links: no screen to show the forward picker on");
        return;
    }
    auto picker = std::make_shared<QV_ZPRelay_QVVC>();
    picker->isShare = true;
    picker->shareSchemes = schemes;
    picker->relayMsgArray = {message};
    relayVC = picker;
    top->presentViewController(picker, true);
}

// ---- orders --------------------------------------------------------------------------------------

void ZPShareManage::requestOrder(const nlohmann::json& order) {
    // Stored again because a resumed order comes from pendingOrder_, and QV_didVerifyPay() reads
    // this field, not the server's reply.
    orderDic = order;
    ZPServer::sharedServer().wallet().QV_payGetOrderInfoWithAppId(shareManageText(order, "appId"),
                                                                  shareManageText(order, "prepayId"),
                                                                  zpreply(weak_from_this()).onOk(
                                                                      [this](const nlohmann::json& dict) {
                                                                          orderArrived(dict);
                                                                      }));
}

void ZPShareManage::skPayVC(QV_ZPSkPay_QVVC& sheet, const nlohmann::json& payDic) {
    (void)sheet;
    const auto top = shareManageTopScreen();
    if (!top) return;
    // With no pay password set, the set-up screen opens instead and this payment stops; nothing
    // here takes it up again afterwards.
    if (!hasPayPasswordElseSetUp()) return;
    auto pay = makeOrderPaySheet(payDic);
    // The two callbacks below are member functions of this class, so the target they are called on
    // has to be this object.
    pay->delegate = std::static_pointer_cast<ZPSelectorTarget>(shared_from_this());
    pay->didDismissVC = &ZPShareManage::QV_dismiss_QVVerifyPayVC;
    pay->didVerifyPay = &ZPShareManage::QV_didVerifyPay;
    pay->init();
    // An earlier sheet must leave the screen before verVC is replaced, since this class has no
    // other hold on its view.
    if (verVC) verVC->view()->removeFromSuperview();
    verVC = pay;
    top->view()->addSubview(pay->view());
}

// Does nothing to the screen when no sheet is held, so a repeated call has no effect.
void ZPShareManage::QV_dismiss_QVVerifyPayVC() {
    if (verVC) verVC->view()->removeFromSuperview();
    verVC.reset();
}

void ZPShareManage::QV_didVerifyPay(const std::string& password) {
    auto& server = ZPServer::sharedServer();
    // One reading of the time serves both the digest and the request. With two readings the secret
    // could belong to a different time than the one sent with it.
    const int64_t time = server.signingTime();
    const std::string secret = QV_getSecretWithPassword(password, time);
    server.wallet().payPasswordPaymentWithAppId(shareManageText(orderDic, "appId"), shareManageText(orderDic, "prepayId"),
                                                shareManageText(orderDic, "sign"), time, secret,
                                                zpreply(weak_from_this())
                                                    .onOk([this] {
                                                        // The sheet goes first, so the paid message is not
                                                        // shown with the password entry still open. After a
                                                        // failure the sheet stays and only its digits are
                                                        // cleared.
                                                        QV_dismiss_QVVerifyPayVC();
                                                        ZPServer::sharedServer().showMsgDelay(localized(kPaidKey),
                                                                                              kPaidMessageSeconds);
                                                    })
                                                    .onFail([this] {
                                                        // The digits typed go; the person may type them again.
                                                        if (verVC) verVC->QV_clearUpPassword();
                                                        return 1;
                                                    }));
}

std::string ZPShareManage::QV_getSecretWithPassword(const std::string& password, int64_t time) {
    return zpmoneydigest::outsideOrder(zpmoneydigest::Signer::current(), time, password);
}

// More than a query: when it returns false it has already pushed the set-up screen, so the caller
// should simply stop.
bool ZPShareManage::hasPayPasswordElseSetUp() {
    if (ZPPayPasswordFlag::isSet()) return true;
    auto screen = std::make_shared<QV_ZPPayPassword_QVVC>();
    screen->type = QV_ZPPayPassword_QVVC::kSetNew;
    screen->enterType = QV_ZPPayPassword_QVVC::kEnterAmountInput;
    ZPNavigation::push(screen, true);
    return false;
}

std::shared_ptr<QV_ZPVerifyPay_QVVC> ZPShareManage::makeOrderPaySheet(const nlohmann::json& payDic) {
    auto sheet = std::make_shared<QV_ZPVerifyPay_QVVC>();
    sheet->type = QV_ZPVerifyPay_QVVC::kTypeOrder;
    // The amount is passed on as the JSON value it arrived as, number or text, and a missing one
    // becomes an empty string.
    sheet->qv_RMB = payDic.contains("money") ? payDic["money"] : nlohmann::json("");
    sheet->qv_titleStr = shareManageText(payDic, "desc");
    return sheet;
}

// ---- replies -------------------------------------------------------------------------------------

void ZPShareManage::orderArrived(const nlohmann::json& dict) {
    // Checked before qxPayDic is assigned, so a reply that is no object leaves the previous
    // order's details in place.
    if (!dict.is_object()) {
        ZPLOG_WARN("links: the order's reply holds no order; nothing shown");
        return;
    }
    qxPayDic = dict;
    const auto top = shareManageTopScreen();
    if (!top) return;
    auto sheet = std::make_shared<QV_ZPSkPay_QVVC>();
    sheet->payDic = dict;
    sheet->delegate = std::static_pointer_cast<QV_ZPSkPay_QVVCDelegate>(shared_from_this());
    payVC = sheet;
    top->presentViewController(sheet, true);
}

void ZPShareManage::shareApproved() {
    // Accepts an approval only while one is awaited; a second reply would find the stage already
    // moved on and start no second timer.
    if (shareStage_ != ShareStage::Asking) return;
    // Message and schemes are built now and captured by the timer, because another link may
    // replace shareLink_ before the delay ends.
    auto message = shareMessage(shareManageValues(shareLink_, kShareManageTypedKeys));
    const std::string schemes = linkValue(shareLink_, "urlSchemes").value_or(std::string());
    shareStage_ = ShareStage::NeedsXmpp;
    shareTimer_ = platform::RunLoop::main().postAfter(kShareDelay, [this, message, schemes] {
        // The chat login may have shown the picker during the delay; without this check it would
        // open twice.
        if (shareStage_ != ShareStage::NeedsXmpp) return;
        if (!shareManageXmppLoggedIn()) {
            // Hands the share over to xmppDidLogin(), which acts only with this flag set and
            // builds the message again from shareLink_.
            isShare = true;
            return;
        }
        isShare = false;
        shareStage_ = ShareStage::None;
        showSharePicker(message, schemes);
    });
}
