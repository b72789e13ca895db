#pragma once

#include "NotificationCenter.h"
#include "QV_ZPSkPay_QVVC.h"
#include "RunLoop.h"
#include "ZPSelector.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QV_ZPAuth_QVViewController;
class QV_ZPMessageObject;
class QV_ZPRelay_QVVC;
class QV_ZPVerifyPay_QVVC;

// Told the outcome of a link ZPShareManage acted on.
class ZPShareManageDelegate {
public:
    virtual ~ZPShareManageDelegate() = default;
};

// The app's router of the links other apps open in it. Main thread only.
//
// Values are read by the link grammar (linkValue()) from the link with its
// escapes decoded (urlStr); a link that holds "RVL" (content shared in, the
// app shell's) has no type. The first kind that matches decides:
//  - a meeting link (its host is the configuration's meeting host, with a
//    room): needs the XMPP session. The question before joining and the
//    join are the calls subsystem's (ZPAVCallViewController's meeting
//    links), which the app delegate routes every opened link past first;
//    a link that came while the session was offline is asked about again
//    at its next login (isMeet).
//  - an order of a partner app ("qxPay", with "appId", "prepayId" and the
//    app's "sign"): needs the API login (isQxPay). "pay/getOrderInfo", then
//    the order sheet (QV_ZPSkPay_QVVC); its pay button brings the
//    pay-password sheet (type 4), or the pay-password set-up when the
//    account has none; six digits send "pay/passwordPayment" with the
//    secret of QV_getSecretWithPassword().
//  - a share card of a partner app ("qxShare", eight values): needs the
//    XMPP session (isQxShare); the forward picker (QV_ZPRelay_QVVC) with
//    one type-87 message.
//  - an authorisation request (type "Auth", or a web page's: its host is
//    the setting "webAuthLinkHost", ZPIsWebAuthLink): the authorise-login
//    screen, one second after the link or after the sign-in it waited for
//    (isAuth).
//  - any other type: a typed share. Needs the API login to ask
//    "open/authInterface" (type 2) for the app, then the XMPP session for
//    the forward picker (isShare), which shows once per link.
// A link of no kind and without a type is ignored.
//
// A pending action keeps the values of its own link: a later link of
// another kind does not change what it does when it resumes. The logins
// resume them: the API client's "kSystemLogin_QVNotifaction" and the
// XMPP session's "xmppLoginNotifaction" (with the session logged in).
// Links are logged by scheme and host only (an order's sign, an app's
// secret are in them).
class ZPShareManage : public std::enable_shared_from_this<ZPShareManage>,
                      public QV_ZPSkPay_QVVCDelegate,
                      public ZPSelectorTarget {
public:
    // Seconds between an authorisation link (or the sign-in it waited for)
    // and its screen, and between a share's approval and its picker.
    static constexpr double kAuthDelay = 1;
    static constexpr double kShareDelay = 1;
    // How long the payment's success shows.
    static constexpr double kPaidMessageSeconds = 0.5;
    static constexpr const char* kPaidKey = "ZPShare_PaySucceeded";
    static constexpr const char* kLinkContentKey = "ZP_[Link]";

    static ZPShareManage& sharedManager();
    static void resetForTesting();
    ~ZPShareManage() override;

    // True when the link was acted on or scheduled; false when it waits
    // for a login (meeting, order, share card) or was ignored.
    bool handleOpenURL(const std::string& url, const std::shared_ptr<ZPShareManageDelegate>& delegate);

    // The value of `key` in a link: after the text's first "//", from the
    // first "<key>=" to the first "," after it, else to the first "&",
    // else to the end; nullopt without "<key>=" (or without "//").
    static std::optional<std::string> linkValue(const std::string& link, const std::string& key);
    // The "secret" of an order payment for the signed-in user at `time`
    // (whole seconds on the server's clock). Never logged.
    static std::string QV_getSecretWithPassword(const std::string& password, int64_t time);
    // Whether the account has a pay password; without one its set-up is
    // pushed and the order is not paid now. The router's and the web page's.
    static bool hasPayPasswordElseSetUp();
    // The pay-password sheet of an order (type 4, the order's "money" and
    // "desc"), for the opener to give its delegate and init().
    static std::shared_ptr<QV_ZPVerifyPay_QVVC> makeOrderPaySheet(const nlohmann::json& payDic);

    // The type-87 message of a share: content "ZP_[Link]", objectId the
    // values as JSON text.
    static std::shared_ptr<QV_ZPMessageObject> shareMessage(const nlohmann::json& values);

    // The order sheet's pay button (QV_ZPSkPay_QVVCDelegate).
    void skPayVC(QV_ZPSkPay_QVVC& sheet, const nlohmann::json& payDic) override;
    // The pay-password sheet's two callbacks.
    void QV_didVerifyPay(const std::string& password);
    void QV_dismiss_QVVerifyPayVC();
    void QV_qxShareAction();

    // The order's reply ("pay/getOrderInfo"): the order sheet.
    void orderArrived(const nlohmann::json& dict);
    // The server let the share through: the forward picker, once the chat
    // is signed in.
    void shareApproved();

    // The last link, its escapes decoded.
    std::string urlStr;
    bool isMeet = false;
    bool isQxPay = false;
    bool isQxShare = false;
    bool isAuth = false;
    bool isShare = false;
    // The last authorisation link is a web page's.
    bool isWebAuth = false;
    // "appId", "prepayId", "sign" of the order being paid (or the last
    // order link's).
    nlohmann::json orderDic = nlohmann::json::object();
    // The eight values of the last share card.
    nlohmann::json qxShareDic = nlohmann::json::object();
    // The last "pay/getOrderInfo" reply.
    nlohmann::json qxPayDic = nlohmann::json::object();
    // The screens last shown, while their presenters hold them.
    std::weak_ptr<QV_ZPAuth_QVViewController> authVC;
    std::weak_ptr<QV_ZPRelay_QVVC> relayVC;
    std::weak_ptr<QV_ZPSkPay_QVVC> payVC;
    std::shared_ptr<QV_ZPVerifyPay_QVVC> verVC;

private:
    ZPShareManage();
    enum class ShareStage { None, NeedsApiLogin, Asking, NeedsXmpp };

    void apiDidLogin();
    void xmppDidLogin();
    void requestOrder(const nlohmann::json& order);
    void askShareApproval();
    void scheduleAuthScreen();
    void showAuthScreen();
    void showSharePicker(const std::shared_ptr<QV_ZPMessageObject>& message, const std::string& schemes);
    void closeEarlierScreens();

    // What each pending action resumes with.
    std::string meetLink_;
    nlohmann::json pendingOrder_ = nlohmann::json::object();
    nlohmann::json pendingCard_ = nlohmann::json::object();
    std::string authLink_;
    bool authIsWeb_ = false;
    std::string shareLink_;
    ShareStage shareStage_ = ShareStage::None;

    platform::ObserverToken loginObserver_;
    platform::ObserverToken xmppObserver_;
    platform::TimerToken authTimer_;
    platform::TimerToken shareTimer_;
};
