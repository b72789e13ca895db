#pragma once

#include "NotificationCenter.h"
#include "RunLoop.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QV_ZPAuth_QVViewController;

// Told the outcome of a link ZPShareManage acted on.
class ZPShareManageDelegate {
public:
    virtual ~ZPShareManageDelegate() = default;
};

// The app's router of deeper links (meeting links, outside-app pay orders,
// share cards, open-platform authorisation). Main thread only.
//
// Authorisation links are acted on: a link whose "type" is "Auth", or one
// that names the web-authorisation host (the setting "webAuthLinkHost";
// then it is a web page's), opens the authorise-login screen
// (QV_ZPAuth_QVViewController) with the link's "urlSchemes", "appId",
// "appSecret" and "callbackUrl", presented over the top screen one second
// later when somebody is signed in, else one second after the next sign-in
// (the link is held in memory only). Values are read by the link grammar
// (linkValue()) from the link with its escapes decoded; a link that holds
// "RVL" (content shared in, the app shell's) has no type.
//
// The other routes are not built yet: every other URL handed in is kept,
// in order, for the moment after the next sign-in (at most kMaxPending,
// the oldest dropped first), logged by scheme and host only (a link may
// carry codes), and resumePendingActions() takes them out.
class ZPShareManage {
public:
    static constexpr size_t kMaxPending = 16;
    // Seconds between an authorisation link (or the sign-in it waited for)
    // and its screen.
    static constexpr double kAuthDelay = 1;

    static ZPShareManage& sharedManager();
    static void resetForTesting();
    ~ZPShareManage();

    // True when an authorisation link was taken (shown or scheduled);
    // false: the URL was kept for later.
    bool handleOpenURL(const std::string& url, const std::shared_ptr<ZPShareManageDelegate>& delegate);
    const std::vector<std::string>& pendingURLs() const { return pending_; }
    // After a sign-in: the kept URLs, handed back in order and forgotten.
    std::vector<std::string> resumePendingActions();

    // The value of `key` in a link: after the text's first "//", from the
    // first "<key>=" to the first "," after it, else to the first "&",
    // else to the end; nullopt without "<key>=".
    static std::optional<std::string> linkValue(const std::string& link, const std::string& key);
    // The "secret" of an order payment for the signed-in user at `time`
    // (whole seconds on the server's clock). Never logged.
    static std::string QV_getSecretWithPassword(const std::string& password, int64_t time);

    // The last link, its escapes decoded.
    std::string urlStr;
    // An authorisation link waits for the sign-in.
    bool isAuth = false;
    // The last authorisation link is a web page's.
    bool isWebAuth = false;
    // The authorise-login screen last shown, while it is presented (its
    // presenter holds it).
    std::weak_ptr<QV_ZPAuth_QVViewController> authVC;

private:
    ZPShareManage();
    // Whether the link is an authorisation request (sets isWebAuth).
    bool takesAsAuthorisation(const std::string& link);
    // The screen one second from now (replacing a show already scheduled).
    void scheduleAuthScreen();
    void showAuthScreen();

    std::vector<std::string> pending_;
    platform::ObserverToken loginObserver_;
    platform::TimerToken authTimer_;
};
