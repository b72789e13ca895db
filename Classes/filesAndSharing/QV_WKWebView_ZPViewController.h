#pragma once

#include "ViewController.h"

#include <memory>
#include <string>

namespace platform {
class WebView;
}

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
