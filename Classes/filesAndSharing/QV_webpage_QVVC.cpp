#include "QV_webpage_QVVC.h"


#include "AppDelegateHooks.h"
#include "Log.h"
#include "ScrollView.h"
#include "WebEngine.h"
#include "WebView.h"
#include "ZPNavigation.h"

namespace {

// A web view over `frame` loading `url` where pages can be shown at all.
std::shared_ptr<platform::WebView> makePageView(const platform::Rect& frame, const std::string& url) {
    auto view = std::make_shared<platform::WebView>(frame);
    view->setAutoresizingMask(platform::kFlexibleWidth | platform::kFlexibleHeight);
    if (url.empty()) return view;
    if (platform::WebEngine::isAvailable())
        view->engine().loadUrl(url);
    else
        ZPLOG_INFO("web page: no web engine here; the page is not loaded");
    return view;
}

} // namespace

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
    webView = makePageView(qv_tableBody->bounds(), url);
    qv_tableBody->addSubview(webView);
}

void QV_webpage_QVVC::actionQuit() {
    if (isGoBack && webView && platform::WebEngine::isAvailable() && webView->engine().canGoBack()) {
        webView->engine().goBack();
        return;
    }
    TGBaseViewController::actionQuit();
    if (isFormSuspension) AppDelegateHooks::shared().hideWebOnWindow();
}

QV_WKWebView_ZPViewController::QV_WKWebView_ZPViewController() = default;

QV_WKWebView_ZPViewController::~QV_WKWebView_ZPViewController() = default;

void QV_WKWebView_ZPViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    webView = makePageView(view()->bounds(), url);
    view()->addSubview(webView);
}
