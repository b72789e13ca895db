#pragma once

#include "TGBaseViewController.h"

#include <memory>
#include <string>

namespace platform {
class WebView;
}

// The web page screen: a header with the page's title and back button over
// a web view that loads `url`, filling the screen below the header (no
// footer). Set the properties, then init(), then push or lay its view over
// the navigation's.
class QV_webpage_QVVC : public TGBaseViewController {
public:
    QV_webpage_QVVC();
    ~QV_webpage_QVVC() override;

    // A page with that address and title, sending offered, its back button
    // shown, pushed on the app's navigator (ZPNavigation::push); nothing
    // without one.
    static void pushWebPage(const std::string& url, const std::string& title);

    // Set before init().
    bool isSend = false;
    bool isFormSuspension = false;
    std::string url;
    // The back button steps back through the page's history first.
    bool isGoBack = false;
    // The header's title when the screen was given none.
    std::string titleString;

    void init();
    // With isGoBack, a step back in the page's history while there is one;
    // otherwise the screen goes, and the floating page slides away when
    // this screen is it.
    void actionQuit() override;
    std::shared_ptr<platform::WebView> webView;
};

// A plain web page filling its screen (the server-configured tab's page).
// The web view is made when the screen's view loads.
class QV_WKWebView_ZPViewController : public platform::ViewController {
public:
    QV_WKWebView_ZPViewController();
    ~QV_WKWebView_ZPViewController() override;

    std::string url;
    std::shared_ptr<platform::WebView> webView;

protected:
    void viewDidLoad() override;
};
