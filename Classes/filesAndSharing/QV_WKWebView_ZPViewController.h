#pragma once

#include "ViewController.h"
#include "WebEngine.h"

#include <memory>
#include <string>

namespace platform {
class Button;
class View;
class WebView;
} // namespace platform
class QV_ZPWebviewProgress;
class ZPLabel;

// The web page that fills a tab of the main screen (the server-configured
// tab's page): its own header with the title, a history-back button and a
// refresh button, the loading line, and the page, shown once the server's
// block list let its address through (a blocked one shows the prohibit
// page). Payment links of the vendors' apps (the settings'
// "paymentAppUrlPrefixes") go out to the system instead of loading.
//
// Create it with std::make_shared and set `url` before its view loads. Main
// thread only.
class QV_WKWebView_ZPViewController : public platform::ViewController,
                                      public platform::WebEngineDelegate {
public:
    QV_WKWebView_ZPViewController();
    ~QV_WKWebView_ZPViewController() override;

    std::string url;
    // Made when the block list answered (the page, or the prohibit page).
    std::shared_ptr<platform::WebView> webView;
    std::shared_ptr<QV_ZPWebviewProgress> progressLine;
    std::shared_ptr<platform::View> headerView;
    std::shared_ptr<ZPLabel> titleLabel;
    // Hidden while the page has no history.
    std::shared_ptr<platform::Button> backBtn;
    std::shared_ptr<platform::Button> refreshBtn;

    static constexpr int kBackTag = 0;
    static constexpr int kRefreshTag = 1;
    // Back one page (kBackTag) or reload (kRefreshTag); before there is a
    // page, refresh asks the block list again when its answer never came.
    void clickMethod(int tag);
    // Makes the web view and loads `url`.
    void webViewLoad();

    // ---- WebEngineDelegate
    platform::WebNavigationPolicy decidePolicyForNavigationAction(platform::WebEngine& engine,
                                                                  const platform::WebNavigationAction& action) override;
    void didFinishNavigation(platform::WebEngine& engine) override;
    void didFailProvisionalNavigation(platform::WebEngine& engine, const platform::WebLoadError& error) override;
    void didFailNavigation(platform::WebEngine& engine, const platform::WebLoadError& error) override;

protected:
    void viewDidLoad() override;

private:
    void checkBlockList();
    void makeWebView();
    void navigationEnded();
    bool checkFailed_ = false;
};
