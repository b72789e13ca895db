/*
 * Shows one web address under its own header, after asking the server whether it may be shown. A
 * yes makes the web view and loads the address, a refusal makes it and loads a bundled page, and
 * an error makes none but sets a flag that lets refresh ask again. Once a page is loading, the
 * engine calls back here to have navigations allowed or handed to the system, and to end the
 * loading line and update the back button. The web view is null until an answer has come, so
 * methods that can run sooner test for it.
 */
#include "QV_WKWebView_ZPViewController.h"

#include "AppInfo.h"
#include "Application.h"
#include "BuildSettings.h"
#include "Button.h"
#include "Log.h"
#include "NSString+QV_ContainStr.h"
#include "PercentEncoding.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPWebviewProgress.h"
#include "Screen.h"
#include "TGBaseViewController.h"
#include "UIFactory.h"
#include "WebView.h"
#include "ZPLabel.h"
#include "ZPReply.h"
#include "ZPServer+User.h"
#include "ZPServer.h"

#include <algorithm>
#include <cctype>

namespace {
namespace QV_WKWebView_ZPViewController_file {

const platform::Color kLineColour = platform::Color::rgba(24 / 255.0, 183 / 255.0, 16 / 255.0);

// viewDidLoad and makeWebView both ask this and have to get the same answer, since the web view's
// top is worked out from the header's height a second time.
bool tallStatusBar() { return platform::Screen::statusBarHeight() > 20; }

// Whether the address (decoded) begins with one of the vendor payment
// schemes of the settings; only those leave the app.
bool isPaymentAppLink(const std::string& decoded) {
    const auto prefixes = BuildSettings::shared().value("paymentAppUrlPrefixes");
    if (!prefixes.is_array()) return false;
    // Only the address is lowered, so a prefix in the settings has to be in lower case to match.
    std::string lowered = decoded;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const auto& prefix : prefixes) {
        // rfind from position 0 is a test for the beginning alone. An empty prefix would match
        // every address, so it is passed over.
        if (prefix.is_string() && !prefix.get<std::string>().empty() && lowered.rfind(prefix.get<std::string>(), 0) == 0)
            return true;
    }
    return false;
}

} // namespace QV_WKWebView_ZPViewController_file
} // namespace

namespace qvTabPageFile = QV_WKWebView_ZPViewController_file;

QV_WKWebView_ZPViewController::QV_WKWebView_ZPViewController() = default;

QV_WKWebView_ZPViewController::~QV_WKWebView_ZPViewController() {
    // The view is shared and may outlive the page, so it is left without a delegate.
    if (webView) webView->setNavigationDelegate({});
}

void QV_WKWebView_ZPViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    const double width = platform::Screen::width();
    const double header = qvTabPageFile::tallStatusBar() ? TGBaseViewController::kHeaderHeightTall : TGBaseViewController::kHeaderHeight;
    auto& factory = UIFactory::sharedUIFactory();
    headerView = std::make_shared<platform::View>(platform::Rect(0, 0, width, header));
    headerView->setBackgroundColor(factory.navigatorBgColor());
    view()->addSubview(headerView);
    titleLabel = std::make_shared<ZPLabel>(platform::Rect(60, qvTabPageFile::tallStatusBar() ? 56 : 32, width - 120, 20));
    titleLabel->setBackgroundColor(platform::Color::clearColor());
    titleLabel->setTextAlignment(platform::TextAlignment::Center);
    titleLabel->setTextColor(factory.navigatorTitleColor);
    titleLabel->setFont(factory.navigatorTitleFont());
    titleLabel->setText(title());
    titleLabel->qv_changeAlpha = false;
    headerView->addSubview(titleLabel);
    auto rule = std::make_shared<platform::View>(platform::Rect(0, header - 0.5, width, 0.5));
    rule->setBackgroundColor(factory.globalBgColor);
    headerView->addSubview(rule);

    // The page owns the buttons, so their handlers hold it weakly; a strong pointer would form a
    // ring that keeps the page alive.
    const std::weak_ptr<QV_WKWebView_ZPViewController> weak =
        std::static_pointer_cast<QV_WKWebView_ZPViewController>(shared_from_this());
    const auto button = [&](platform::Rect frame, const char* image, int tag) {
        auto made = std::make_shared<platform::Button>(frame);
        made->setImage(QV_SkinManage::imageNamed(image));
        made->setTag(tag);
        made->addTarget(platform::ControlEvent::TouchUpInside, [weak, tag](platform::Control&) {
            if (auto page = weak.lock()) page->clickMethod(tag);
        });
        headerView->addSubview(made);
        return made;
    };
    const double buttonTop = qvTabPageFile::tallStatusBar() ? 44 : 20;
    backBtn = button({4, buttonTop, 40, 40}, TGBaseViewController::kBackImage, kBackTag);
    // Hidden until navigationEnded finds a page to go back to.
    backBtn->setHidden(true);
    refreshBtn = button({width - 56, buttonTop, 40, 40}, "tabBar_refresh", kRefreshTag);

    progressLine = std::make_shared<QV_ZPWebviewProgress>(platform::Rect(0, header, width, 3));
    progressLine->setLineColor(qvTabPageFile::kLineColour);
    view()->addSubview(progressLine);

    // Encoded once: the check and the load see the same address.
    if (NSString_QV_ContainStr::isHasChineseWithStr(url)) url = platform::PercentEncoding::encodeQueryAllowed(url);
    // Comes after the loading line is made, as the check's start handler animates it.
    checkBlockList();
}

void QV_WKWebView_ZPViewController::checkBlockList() {
    // Cleared for each attempt, so refresh does not send a second check while one is under way;
    // only the error handler sets it.
    checkFailed_ = false;
    if (url.empty()) return;
    ZPServer::sharedServer().users().QV_userCheckReportUrl(
        url, zpreply(weak_from_this())
                 .onStart([this] {
                     // When the address is let through, the line runs on from the check into the
                     // page load, and navigationEnded stops it.
                     if (progressLine) progressLine->startLoadingAnimation();
                 })
                 .onOk([this] { webViewLoad(); })
                 .onFail([this] {
                     // A refused address gets a web view too, so refresh then reloads the bundled
                     // page instead of asking the server again.
                     makeWebView();
                     if (platform::WebEngine::isAvailable())
                         webView->engine().loadFile(platform::AppInfo::resourcePath("prohibit.html"));
                     setTitle(localized("ZP_TessuProtocolTitle"));
                     if (titleLabel) titleLabel->setText(title());
                     return 0;
                 })
                 .onError([this] {
                     // With this flag set and no web view made, clickMethod lets refresh repeat
                     // the check.
                     checkFailed_ = true;
                     if (progressLine) progressLine->endLoadingAnimation();
                     return 1;
                 }));
}

void QV_WKWebView_ZPViewController::makeWebView() {
    // Both answers of the check come through here; a view already made is kept, along with its
    // history.
    if (webView) return;
    const double width = platform::Screen::width();
    const double header = qvTabPageFile::tallStatusBar() ? TGBaseViewController::kHeaderHeightTall : TGBaseViewController::kHeaderHeight;
    const double tabBar = qvTabPageFile::tallStatusBar() ? TGBaseViewController::kFooterHeightTall : TGBaseViewController::kFooterHeight;
    // Leaves 3 points under the header for the loading line and stops above the tab bar. The max
    // keeps the height from going negative in a view shorter than the bars.
    webView = std::make_shared<platform::WebView>(
        platform::Rect(0, header + 3, width, std::max(0.0, view()->bounds().height() - header - tabBar - 3)));
    webView->setBackgroundColor(platform::Color::whiteColor());
    webView->setNavigationDelegate(std::static_pointer_cast<QV_WKWebView_ZPViewController>(shared_from_this()));
    view()->addSubview(webView);
}

void QV_WKWebView_ZPViewController::webViewLoad() {
    // Made even when there is no engine, so the check counts as answered and refresh does not
    // start it again.
    makeWebView();
    if (!platform::WebEngine::isAvailable()) {
        ZPLOG_INFO("tab page: no web engine here; the page is not loaded");
        return;
    }
    webView->engine().loadUrl(url);
}

void QV_WKWebView_ZPViewController::clickMethod(int tag) {
    if (tag == kRefreshTag) {
        if (webView && platform::WebEngine::isAvailable()) {
            webView->engine().reload();
        } else if (!webView && checkFailed_) {
            checkBlockList();
        }
        return;
    }
    // The engine is asked again about its history, as the button's state dates from the last
    // navigation that ended.
    if (tag == kBackTag && webView && platform::WebEngine::isAvailable() && webView->engine().canGoBack())
        webView->engine().goBack();
}

platform::WebNavigationPolicy QV_WKWebView_ZPViewController::decidePolicyForNavigationAction(
    platform::WebEngine&, const platform::WebNavigationAction& action) {
    // An address that can't be decoded is compared as it came.
    const std::string decoded = platform::PercentEncoding::decode(action.url).value_or(action.url);
    if (qvTabPageFile::isPaymentAppLink(decoded)) {
        platform::Application::shared().openURL(decoded);
        // Cancelled here because the system has been given the address; the page on show stays.
        return platform::WebNavigationPolicy::Cancel;
    }
    return platform::WebNavigationPolicy::Allow;
}

// Finished and failed loads both end here, so the loading line stops either way and the back
// button follows the history.
void QV_WKWebView_ZPViewController::navigationEnded() {
    if (progressLine) progressLine->endLoadingAnimation();
    if (backBtn && webView) backBtn->setHidden(!webView->engine().canGoBack());
}

void QV_WKWebView_ZPViewController::didFinishNavigation(platform::WebEngine&) { navigationEnded(); }

// Fails before any content has arrived; didFailNavigation is the failure after that point.
void QV_WKWebView_ZPViewController::didFailProvisionalNavigation(platform::WebEngine&, const platform::WebLoadError&) {
    navigationEnded();
}

void QV_WKWebView_ZPViewController::didFailNavigation(platform::WebEngine&, const platform::WebLoadError&) {
    navigationEnded();
}
