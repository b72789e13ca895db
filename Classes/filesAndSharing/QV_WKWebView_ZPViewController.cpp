#include "QV_WKWebView_ZPViewController.h"

#include "Log.h"
#include "WebEngine.h"
#include "WebView.h"

QV_WKWebView_ZPViewController::QV_WKWebView_ZPViewController() = default;

QV_WKWebView_ZPViewController::~QV_WKWebView_ZPViewController() = default;

void QV_WKWebView_ZPViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    webView = std::make_shared<platform::WebView>(view()->bounds());
    webView->setAutoresizingMask(platform::kFlexibleWidth | platform::kFlexibleHeight);
    view()->addSubview(webView);
    if (url.empty()) return;
    if (platform::WebEngine::isAvailable())
        webView->engine().loadUrl(url);
    else
        ZPLOG_INFO("tab page: no web engine here; the page is not loaded");
}
