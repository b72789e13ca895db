#include "ZPShareManage.h"

#include "BuildSettings.h"
#include "Log.h"
#include "PercentEncoding.h"
#include "QV_ZPAuth_QVViewController.h"
#include "Url.h"
#include "ZPMoneyDigest.h"
#include "ZPNavigation.h"
#include "ZPServer.h"
#include "ZPServerNotifications.h"

namespace {

std::unique_ptr<ZPShareManage>& shareManageSlot() {
    static std::unique_ptr<ZPShareManage> manager;
    return manager;
}

} // namespace

ZPShareManage& ZPShareManage::sharedManager() {
    auto& slot = shareManageSlot();
    if (!slot) slot.reset(new ZPShareManage());
    return *slot;
}

void ZPShareManage::resetForTesting() { shareManageSlot().reset(); }

ZPShareManage::ZPShareManage() {
    loginObserver_ = platform::observe(zpserver::kLoginNotification, [this](ZPServer*) {
        if (!isAuth) return;
        isAuth = false;
        scheduleAuthScreen();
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
    size_t end = tail.find(',');
    if (end == std::string::npos) end = tail.find('&');
    return tail.substr(0, end);
}

bool ZPShareManage::takesAsAuthorisation(const std::string& link) {
    // The routes that come before the authorisation's (pay orders, share
    // cards) are not built yet: such links stay with the kept ones.
    if (link.find("qxPay") != std::string::npos || link.find("qxShare") != std::string::npos) return false;
    const std::string webHost = BuildSettings::shared().string("webAuthLinkHost");
    if (!webHost.empty() && link.find(webHost) != std::string::npos) {
        isWebAuth = true;
        return true;
    }
    if (link.find("RVL") != std::string::npos) return false;
    if (linkValue(link, "type") != std::optional<std::string>("Auth")) return false;
    isWebAuth = false;
    return true;
}

bool ZPShareManage::handleOpenURL(const std::string& url, const std::shared_ptr<ZPShareManageDelegate>& delegate) {
    (void)delegate;
    const auto parsed = platform::Url::parse(url);
    const std::string where =
        (parsed ? parsed->scheme() : std::string("?")) + "://" + (parsed ? parsed->host() : std::string("?"));
    const std::string link = platform::PercentEncoding::decode(url).value_or(url);
    if (takesAsAuthorisation(link)) {
        // A screen an earlier link opened goes first.
        if (auto shown = authVC.lock(); shown && shown->presentingViewController()) shown->dismissViewController(true);
        urlStr = link;
        ZPLOG_INFO("links: {} is an authorisation request{}", where, isWebAuth ? " of a web page" : "");
        if (!ZPServer::sharedServer().isLogin) isAuth = true;
        scheduleAuthScreen();
        return true;
    }
    ZPLOG_INFO("links: {} kept for after the sign-in", where);
    if (pending_.size() >= kMaxPending) pending_.erase(pending_.begin());
    pending_.push_back(url);
    return false;
}

void ZPShareManage::scheduleAuthScreen() {
    authTimer_ = platform::RunLoop::main().postAfter(kAuthDelay, [this] {
        if (ZPServer::sharedServer().isLogin)
            showAuthScreen();
        else
            isAuth = true;
    });
}

void ZPShareManage::showAuthScreen() {
    const auto navigation = ZPNavigation::appNavigator();
    if (!navigation || navigation->subViews().empty()) {
        ZPLOG_WARN("links: no screen to show the authorisation on");
        return;
    }
    auto screen = std::make_shared<QV_ZPAuth_QVViewController>();
    screen->urlSchemes = linkValue(urlStr, "urlSchemes").value_or(std::string());
    screen->appId = linkValue(urlStr, "appId").value_or(std::string());
    screen->appSecret = linkValue(urlStr, "appSecret").value_or(std::string());
    screen->callbackUrl = linkValue(urlStr, "callbackUrl").value_or(std::string());
    screen->isWebAuth = isWebAuth;
    screen->init();
    authVC = screen;
    navigation->subViews().back()->presentViewController(screen, true);
}

std::vector<std::string> ZPShareManage::resumePendingActions() {
    std::vector<std::string> taken;
    taken.swap(pending_);
    if (!taken.empty()) ZPLOG_INFO("links: {} kept link(s) taken for handling", taken.size());
    return taken;
}

std::string ZPShareManage::QV_getSecretWithPassword(const std::string& password, int64_t time) {
    return zpmoneydigest::outsideOrder(zpmoneydigest::Signer::current(), time, password);
}
