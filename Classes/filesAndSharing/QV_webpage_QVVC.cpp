#include "QV_webpage_QVVC.h"

#include "AppDelegateHooks.h"
#include "Log.h"
#include "QV_ZPLinksShare_QVVC.h"
#include "QV_ZPVerifyPay_QVVC.h"
#include "QV_ZPWebviewProgress.h"
#include "ScrollView.h"
#include "WebEngine.h"
#include "WebView.h"
#include "ZPNavigation.h"

// An ordinary screen: a back button whatever the caller set (a page shown
// over the screens must never be a dead end) and no footer.
QV_webpage_QVVC::QV_webpage_QVVC() : TGBaseViewController(kScreenDefaults) {}

QV_webpage_QVVC::~QV_webpage_QVVC() = default;

void QV_webpage_QVVC::pushWebPage(const std::string& url, const std::string& title) {
    if (!ZPNavigation::appNavigator()) return;
    auto page = std::make_shared<QV_webpage_QVVC>();
    page->qv_isGotoBack = true;
    page->isSend = true;
    page->url = url;
    page->setTitle(title);
    page->init();
    ZPNavigation::push(page);
}

void QV_webpage_QVVC::init() {
    if (title().empty() && !titleString.empty()) setTitle(titleString);
    createHeadAndFoot();
    webView = std::make_shared<platform::WebView>(qv_tableBody->bounds());
    webView->setAutoresizingMask(platform::kFlexibleWidth | platform::kFlexibleHeight);
    qv_tableBody->addSubview(webView);
    webViewLoad();
}

void QV_webpage_QVVC::webViewLoad() {
    if (url.empty()) return;
    if (platform::WebEngine::isAvailable())
        webView->engine().loadUrl(url);
    else
        ZPLOG_INFO("web page: no web engine here; the page is not loaded");
}

void QV_webpage_QVVC::actionQuit() {
    if (isGoBack && webView && platform::WebEngine::isAvailable() && webView->engine().canGoBack()) {
        webView->engine().goBack();
        return;
    }
    TGBaseViewController::actionQuit();
    if (isFormSuspension) AppDelegateHooks::shared().hideWebOnWindow();
}

platform::WebNavigationPolicy QV_webpage_QVVC::decidePolicyForNavigationAction(platform::WebEngine&,
                                                                                const platform::WebNavigationAction&) {
    return platform::WebNavigationPolicy::Allow;
}

void QV_webpage_QVVC::didFinishNavigation(platform::WebEngine&) {}

void QV_webpage_QVVC::didFailProvisionalNavigation(platform::WebEngine&, const platform::WebLoadError&) {}

void QV_webpage_QVVC::didFailNavigation(platform::WebEngine&, const platform::WebLoadError&) {}

void QV_webpage_QVVC::webEngineStateDidChange(platform::WebEngine&) {}

void QV_webpage_QVVC::QV_didServerResult_QVSucces(const std::shared_ptr<QV_ZPConnection>&, const nlohmann::json&,
                                                  const nlohmann::json&) {}

int QV_webpage_QVVC::QV_didServerResult_QVFailed(const std::shared_ptr<QV_ZPConnection>&, const nlohmann::json&) {
    return 1;
}

int QV_webpage_QVVC::QV_didServerConnect_QVError(const std::shared_ptr<QV_ZPConnection>&, const ZPConnectionError&) {
    return 1;
}

void QV_webpage_QVVC::QV_didServerConnect_QVStart(const std::shared_ptr<QV_ZPConnection>&) {}

void QV_webpage_QVVC::webAuthViewQV_confirmBtnAction() {}
