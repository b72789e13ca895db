#include "QV_webpage_QVVC.h"

#include "ZPChatNotifications.h"
#include "ZPFilesNotifications.h"

#include "AppDelegateHooks.h"
#include "AppInfo.h"
#include "AppPaths.h"
#include "Application.h"
#include "Base64.h"
#include "Button.h"
#include "FileSystem.h"
#include "HttpClient.h"
#include "HttpRequest.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "NSString+QV_ContainStr.h"
#include "PercentEncoding.h"
#include "QV_SkinManage.h"
#include "QV_ZPConnection.h"
#include "QV_ZPConstant.h"
#include "QV_ZPLinksShare_QVVC.h"
#include "QV_ZPVerifyPay_QVVC.h"
#include "QV_ZPWebviewProgress.h"
#include "Screen.h"
#include "TextUtf8.h"
#include "ScrollView.h"
#include "UIControl+QV_Custom.h"
#include "UIImageView+ZIDadaCache.h"
#include "Url.h"
#include "WebEngine.h"
#include "WebView.h"
#include "Window.h"
#include "ZPLabel.h"
#include "ZPNavigation.h"
#include "ZPServer+OpenAuth.h"
#include "ZPServer+User.h"
#include "ZPServer.h"
#include "ZPWebAuthLink.h"

#include <algorithm>
#include <cctype>

namespace {
namespace QV_webpage_QVVC_file {

constexpr const char* kAuthMarker = "websiteAuthorh/index.html";
constexpr const char* kProtocolTitleKey = "ZP_TessuProtocolTitle";
constexpr double kMenuTapInterval = 1.0;
constexpr double kLineHeight = 3;
constexpr double kImageTimeout = 20;
// How long after a person's input into the page a sign-in request counts
// as theirs (the engine forwards its own user gesture to a page's timers
// for as long).
constexpr double kLoginTapWindow = 1.0;

const platform::Color kLineColour = platform::Color::rgba(24 / 255.0, 183 / 255.0, 16 / 255.0);
const platform::Color kBodyColour = platform::Color::rgba(240 / 255.0, 239 / 255.0, 244 / 255.0);

// The page's images, in document order, as a JSON list of their addresses.
constexpr const char* kImagesScript = R"(function getImages() {
  var found = [];
  var images = document.getElementsByTagName('img');
  for (var i = 0; i < images.length; i++) { if (images[i].src) found.push(images[i].src); }
  return found;
})";

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool startsWithHttp(const std::string& text) { return lowered(text).rfind("http", 0) == 0; }

// A value of a web-login link: after the first "//", the text from "key="
// to the next "&" or the end. A link without "//" is read whole.
std::optional<std::string> linkValue(const std::string& link, const std::string& key) {
    const size_t slashes = link.find("//");
    const std::string rest = slashes == std::string::npos ? link : link.substr(slashes + 2);
    const std::string marker = key + "=";
    size_t at = rest.find(marker);
    // The key must start a field, not end another one's name.
    while (at != std::string::npos && at > 0 && rest[at - 1] != '?' && rest[at - 1] != '&' && rest[at - 1] != '/')
        at = rest.find(marker, at + 1);
    if (at == std::string::npos) return std::nullopt;
    const size_t start = at + marker.size();
    const size_t end = rest.find('&', start);
    return rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// A navigation the person made by a tap (or key) in the page shown now:
// the engine's user gesture alone is not enough, since a script the app
// runs in the page carries one too, and the page's own code can run inside
// it.
bool madeByATap(platform::WebEngine& engine, const platform::WebNavigationAction& action) {
    if (!action.isUserGesture) return false;
    const auto input = engine.lastInputTime();
    return input && platform::RunLoop::main().clock().monotonicNow() - *input <= kLoginTapWindow;
}

bool isOutsideAddress(const std::string& address) {
    const std::string low = lowered(address);
    return low.rfind("http://", 0) == 0 || low.rfind("https://", 0) == 0;
}

// Only files of the app itself load as files: those in its home (the
// user's downloads and data) and its resources.
bool isAppFile(const std::string& path) {
    if (path.empty() || path.front() != '/') return false;
    return platform::FileSystem::isPathInside(platform::AppPaths::home(), path) ||
           platform::FileSystem::isPathInside(platform::AppInfo::resourcesFolder(), path);
}

std::string lastComponent(const std::string& address) {
    std::string path = address;
    if (auto parsed = platform::Url::parse(address)) path = parsed->path();
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The picture kinds a file of the app is shown as, fitted to the page.
std::optional<std::string> pictureType(const std::string& name) {
    static const std::pair<const char*, const char*> kTypes[] = {
        {".png", "image/png"}, {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"}, {".gif", "image/gif"},
        {".bmp", "image/bmp"}, {".webp", "image/webp"}};
    const std::string low = lowered(name);
    for (const auto& [ending, type] : kTypes)
        if (low.ends_with(ending)) return type;
    return std::nullopt;
}

} // namespace QV_webpage_QVVC_file
} // namespace

namespace qvWebpageFile = QV_webpage_QVVC_file;

// An ordinary screen: a back button whatever the caller set (a page shown
// over the screens must never be a dead end) and no footer.
QV_webpage_QVVC::QV_webpage_QVVC() : TGBaseViewController(kScreenDefaults) {}

QV_webpage_QVVC::~QV_webpage_QVVC() {
    if (webView) webView->setNavigationDelegate({});
    url.clear();
}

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

// ---------------------------------------------------------------- set-up

// Set up once. The page is owned by whoever shows it (the navigation
// stack, the chat's shown page, the app's floating page): a page owning
// itself would outlive them all.
void QV_webpage_QVVC::init() {
    if (webView) return;
    const std::weak_ptr<QV_webpage_QVVC> weak = std::static_pointer_cast<QV_webpage_QVVC>(shared_from_this());

    qv_heightHeader = standardHeaderHeight();
    qv_heightFooter = 0;
    if (isGoBack) qv_isGotoBack = true;
    if (title().empty() && !titleString.empty()) setTitle(titleString);
    createHeadAndFoot();
    if (qv_tableBody) qv_tableBody->setBackgroundColor(qvWebpageFile::kBodyColour);
    if (isSend) {
        const double top = platform::Screen::statusBarHeight() > 20 ? 50 : 26;
        auto more = std::make_shared<platform::Button>(platform::Rect(platform::Screen::width() - 42, top, 28, 30));
        more->setImage(QV_SkinManage::imageNamed("im_003_more_button_normal"));
        UIControl_QV_Custom::setCustom_acceptEventInterval(*more, qvWebpageFile::kMenuTapInterval);
        more->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
            if (auto page = weak.lock()) page->onMore();
        });
        if (qv_tableHeader) qv_tableHeader->addSubview(more);
    }
    textType = 0;
    images.clear();

    if (!isOpenFile && NSString_QV_ContainStr::isHasChineseWithStr(url)) url = platform::PercentEncoding::encodeQueryAllowed(url);

    const platform::Rect body = qv_tableBody ? qv_tableBody->bounds() : view()->bounds();
    webView = std::make_shared<platform::WebView>(body);
    webView->setAutoresizingMask(platform::kFlexibleWidth | platform::kFlexibleHeight);
    webView->setBackgroundColor(platform::Color::whiteColor());
    webView->setNavigationDelegate(weak);
    if (qv_tableBody) {
        qv_tableBody->addSubview(webView);
    } else {
        view()->addSubview(webView);
    }
    if (!titleString.empty()) setTitle(titleString);
    if (isFormSuspension && qv_headerTitle) qv_headerTitle->setText("");

    progressLine = std::make_shared<QV_ZPWebviewProgress>(
        platform::Rect(0, qv_heightHeader, platform::Screen::width(), qvWebpageFile::kLineHeight));
    progressLine->setLineColor(qvWebpageFile::kLineColour);
    view()->addSubview(progressLine);
    progressLine->startLoadingAnimation();

    qv_addObserver(zpchat::kActionRelayQuitNotification, [weak] {
        if (auto page = weak.lock()) page->actionQuit();
    });
    // A full-screen video's window closing: the status bar comes back.
    qv_addObserver(zpchat::kWindowDidBecomeHiddenNotification, [] {
        platform::Application::shared().setStatusBarHidden(false);
    });
    // The keyboard moves the find bar.
    qv_addObserver(platform::kKeyboardWillShowNotification, [weak](const platform::Notification& note) {
        auto page = weak.lock();
        if (!page) return;
        const nlohmann::json& info = note.userInfo();
        const auto number = [](const nlohmann::json& object, const char* key) {
            const auto found = object.is_object() ? object.find(key) : object.end();
            return object.is_object() && found != object.end() && found->is_number() ? found->get<double>() : 0.0;
        };
        const nlohmann::json frame = info.is_object() ? info.value("frameEnd", nlohmann::json::object()) : nlohmann::json();
        page->keyboardWillChangeFrame(platform::Rect(number(frame, "x"), number(frame, "y"), number(frame, "width"),
                                                     number(frame, "height")),
                                      number(info, "duration"));
    });
    qv_addObserver(platform::kKeyboardWillHideNotification, [weak](const platform::Notification& note) {
        auto page = weak.lock();
        if (!page) return;
        const nlohmann::json& info = note.userInfo();
        const auto found = info.is_object() ? info.find("duration") : info.end();
        page->keyboardDidHide(info.is_object() && found != info.end() && found->is_number() ? found->get<double>()
                                                                                            : 0.0);
    });

    if (url.find("http") != std::string::npos) {
        checkBlockList(url, false);
    } else {
        webViewLoad();
    }
}

// ---------------------------------------------------------------- loading

void QV_webpage_QVVC::webViewLoad() {
    if (url.empty() || !webView) return;
    if (!platform::WebEngine::isAvailable()) {
        ZPLOG_INFO("web page: no web engine here; the page is not loaded");
        return;
    }
    auto& engine = webView->engine();
    const bool outside = qvWebpageFile::startsWithHttp(url);
    if (outside && !platform::Url::parse(url)) {
        // Outside text that is no address never names a file.
        ZPLOG_INFO("web page: the address does not parse; nothing is loaded");
        endProgress();
        return;
    }
    if (!outside && !qvWebpageFile::isAppFile(url)) {
        ZPLOG_INFO("web page: not a file of the app; nothing is loaded");
        endProgress();
        return;
    }
    if (qvWebpageFile::lowered(qvWebpageFile::lastComponent(url)).find(".txt") != std::string::npos) {
        loadTextFile(url, !outside);
        return;
    }
    if (outside) {
        clearedAddress_ = url;
        engine.loadUrl(url);
        return;
    }
    const std::string name = qvWebpageFile::lastComponent(url);
    if (const auto type = qvWebpageFile::pictureType(name)) {
        // A picture is shown whole: never wider or taller than the page,
        // never blown up past its own size.
        const auto bytes = platform::FileSystem::readFile(url);
        if (!bytes) {
            ZPLOG_INFO("web page: the picture file cannot be read");
            endProgress();
            return;
        }
        engine.loadData("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
                        "content=\"width=device-width\"><title>" +
                            platform::xmlEscaped(name) +
                            "</title><style>html,body{margin:0;height:100%}body{display:flex;align-items:center;"
                            "justify-content:center}img{max-width:100%;max-height:100%;object-fit:contain}"
                            "</style></head><body><img alt=\"\" src=\"data:" +
                            *type + ";base64," + platform::base64Encode(*bytes) + "\"></body></html>",
                        "text/html", "UTF-8", std::string());
        return;
    }
    engine.loadFile(url);
}

void QV_webpage_QVVC::loadTextFile(const std::string& address, bool isFile) {
    const std::weak_ptr<QV_webpage_QVVC> weak = std::static_pointer_cast<QV_webpage_QVVC>(shared_from_this());
    // Shown as text (never as markup): UTF-8 as it is, anything else read
    // as GBK and shown converted. An outside text keeps its address as the
    // page's.
    const std::string base = isFile ? std::string() : address;
    const auto show = [weak, base](const std::string& bytes) {
        auto page = weak.lock();
        if (!page || !page->webView) return;
        auto& engine = page->webView->engine();
        if (platform::isValidUtf8(bytes)) {
            engine.loadData(bytes, "text/plain", "UTF-8", base);
        } else if (auto text = platform::utf8FromGbk(bytes)) {
            engine.loadData(*text, "text/plain", "UTF-8", base);
        } else {
            ZPLOG_INFO("web page: the text file is neither UTF-8 nor GBK; shown as GBK");
            engine.loadData(bytes, "text/plain", "GBK", base);
        }
    };
    if (isFile) {
        if (auto bytes = platform::FileSystem::readFile(address)) {
            show(*bytes);
        } else {
            ZPLOG_INFO("web page: the text file cannot be read");
            endProgress();
        }
        return;
    }
    platform::HttpRequest request = platform::HttpRequest::get(address);
    request.timeout = qvWebpageFile::kImageTimeout;
    platform::HttpClient::shared().start(std::move(request), [weak, show](const platform::HttpResponse& response) {
        if (response.isSuccess()) {
            show(response.body);
        } else if (auto page = weak.lock()) {
            ZPLOG_INFO("web page: the text file did not come (status {})", response.status);
            page->endProgress();
        }
    });
}

void QV_webpage_QVVC::checkBlockList(const std::string& address, bool asNavigation) {
    checkedAddress_ = address;
    checkedAsNavigation_ = asNavigation;
    checkConnection_.reset();
    checkPending_ = true;
    using Request = ZPReply::Request;
    ZPServer::sharedServer().users().QV_userCheckReportUrl(
        address, reply()
                     .onStart([this](const Request& request) { checkConnection_ = request; })
                     .onOk([this](const Request& request, const nlohmann::json&, const nlohmann::json&) {
                         stopWaiting();
                         if (request != checkConnection_.lock()) return; // a newer address was asked about since
                         checkConnection_.reset();
                         checkPending_ = false;
                         if (!checkedAsNavigation_) {
                             webViewLoad();
                         } else if (webView && platform::WebEngine::isAvailable()) {
                             clearedAddress_ = checkedAddress_;
                             webView->engine().loadUrl(checkedAddress_);
                         }
                     })
                     .onFail([this](const Request& request, const nlohmann::json&) {
                         stopWaiting();
                         if (request != checkConnection_.lock()) return 0;
                         checkConnection_.reset();
                         checkPending_ = false;
                         showProhibited();
                         return 0;
                     })
                     .onError([this](const Request& request, const ZPConnectionError&) {
                         stopWaiting();
                         if (request == checkConnection_.lock()) {
                             // The page stays as it was; the line does not run on.
                             checkConnection_.reset();
                             checkPending_ = false;
                             endProgress();
                         }
                         return 1;
                     }));
}

std::optional<std::string> QV_webpage_QVVC::takeLateCheck(const std::shared_ptr<QV_ZPConnection>& connection) {
    for (auto it = lateChecks_.begin(); it != lateChecks_.end(); ++it) {
        if (it->first.lock() != connection) continue;
        std::string address = std::move(it->second);
        lateChecks_.erase(it);
        return address;
    }
    return std::nullopt;
}

void QV_webpage_QVVC::showProhibited() {
    if (webView && platform::WebEngine::isAvailable())
        webView->engine().loadFile(platform::AppInfo::resourcePath("prohibit.html"));
    setTitle(isFormSuspension ? std::string() : localized(qvWebpageFile::kProtocolTitleKey));
}

void QV_webpage_QVVC::endProgress() {
    if (!progressLine || progressEnded_) return;
    progressEnded_ = true;
    progressLine->endLoadingAnimation();
}

// ---------------------------------------------------------------- quitting

void QV_webpage_QVVC::actionQuit() {
    if (webView && platform::WebEngine::isAvailable() && webView->engine().canGoBack()) {
        webView->engine().goBack();
        return;
    }
    if (isFormSuspension) {
        AppDelegateHooks::shared().hideWebOnWindow();
        return;
    }
    auto keep = shared_from_this();
    TGBaseViewController::actionQuit();
}

// ---------------------------------------------------------------- the policy

platform::WebNavigationPolicy QV_webpage_QVVC::decidePolicyForNavigationAction(
    platform::WebEngine& engine, const platform::WebNavigationAction& action) {
    const std::string& link = action.url;
    if (link.find(qvWebpageFile::kAuthMarker) != std::string::npos && ZPIsWebAuthLink(link)) {
        if (qvWebpageFile::madeByATap(engine, action)) {
            askAboutWebAuth(link);
        } else {
            ZPLOG_INFO("web page: a sign-in request without a tap in the page; no sheet");
        }
        return platform::WebNavigationPolicy::Cancel;
    }
    if (link.find("?productName=") != std::string::npos && link.find("&productPrice=") != std::string::npos)
        return platform::WebNavigationPolicy::Cancel;
    if (!qvWebpageFile::isOutsideAddress(link)) return platform::WebNavigationPolicy::Allow;

    // Our own load of a cleared address goes ahead once.
    if (!clearedAddress_.empty() && !action.isRedirect) {
        const auto cleared = platform::Url::parse(clearedAddress_);
        const auto asked = platform::Url::parse(link);
        if (cleared && asked && qvWebpageFile::lowered(cleared->host()) == qvWebpageFile::lowered(asked->host()) &&
            cleared->path() == asked->path() && cleared->query() == asked->query()) {
            clearedAddress_.clear();
            return platform::WebNavigationPolicy::Allow;
        }
    }
    // Steps through the history and reloads return to pages that passed
    // the check when they were first loaded.
    if (action.type == platform::WebNavigationType::BackForward || action.type == platform::WebNavigationType::Reload)
        return platform::WebNavigationPolicy::Allow;
    // The main frame's navigations: a redirect of its load in progress (a
    // frame inside a page only starts after the page committed), a link or
    // form the person used, history, reloads and new windows (which load
    // here). A frame's own load inside the page is the page's business.
    const bool topLevel = provisional_ || action.opensNewWindow || action.isUserGesture ||
                          action.type != platform::WebNavigationType::Other;
    // A form's submission carries its fields: loaded again by address it
    // would lose them (a posted form would arrive empty).
    const bool submitsForm = action.type == platform::WebNavigationType::FormSubmitted ||
                             action.type == platform::WebNavigationType::FormResubmitted;
    if (!topLevel || submitsForm) {
        // A script's move of the page, a frame's load or a form sent: it
        // goes ahead and is asked about meanwhile; a refusal for the page's
        // own address replaces the page with the prohibit page.
        using Request = ZPReply::Request;
        ZPServer::sharedServer().users().QV_userCheckReportUrl(
            link, reply()
                      .onStart([this, link](const Request& request) { lateChecks_.emplace_back(request, link); })
                      .onOk([this](const Request& request, const nlohmann::json&, const nlohmann::json&) {
                          stopWaiting();
                          takeLateCheck(request);
                      })
                      .onFail([this](const Request& request, const nlohmann::json&) {
                          stopWaiting();
                          // Refused while it is the page's address: the page goes.
                          if (const auto late = takeLateCheck(request);
                              late && webView && platform::WebEngine::isAvailable() && webView->engine().url() == *late)
                              showProhibited();
                          return 0;
                      })
                      .onError([this](const Request& request, const ZPConnectionError&) {
                          stopWaiting();
                          takeLateCheck(request);
                          return 1;
                      }));
        return platform::WebNavigationPolicy::Allow;
    }
    checkBlockList(link, true);
    return platform::WebNavigationPolicy::Cancel;
}

// The link's own "webAppName" is the page's word: the sheet names the app
// only as the server has it registered under the link's app id.
void QV_webpage_QVVC::askAboutWebAuth(const std::string& link) {
    pendingAuth_ = PendingWebAuth{qvWebpageFile::linkValue(link, "appId").value_or(""),
                                  qvWebpageFile::linkValue(link, "callbackUrl").value_or(""),
                                  qvWebpageFile::linkValue(link, "webAppsmallImg").value_or("")};
    authConnection_.reset();
    using Request = ZPReply::Request;
    ZPServer::sharedServer().openAuth().QV_openAppInfoWithAppId(
        pendingAuth_.appId, reply()
                                .onStart([this](const Request& request) { authConnection_ = request; })
                                .onOk([this](const Request& request, const nlohmann::json& dict, const nlohmann::json&) {
                                    stopWaiting();
                                    // Only the answer about the last request counts.
                                    if (request != authConnection_.lock()) return;
                                    authConnection_.reset();
                                    webAuthAppConfirmed(dict);
                                })
                                .onFail([this](const Request& request, const nlohmann::json&) {
                                    stopWaiting();
                                    // The server's word on an app it does not know is
                                    // shown; no sheet.
                                    if (request != authConnection_.lock()) return 0;
                                    authConnection_.reset();
                                    return 1;
                                }));
}

void QV_webpage_QVVC::webAuthAppConfirmed(const nlohmann::json& dict) {
    const auto name = dict.is_object() ? dict.find("appName") : dict.end();
    if (!dict.is_object() || name == dict.end() || !name->is_string() || name->get_ref<const std::string&>().empty()) {
        ZPLOG_INFO("web page: the server named no app for the sign-in request; no sheet");
        return;
    }
    appId = pendingAuth_.appId;
    callbackUrl = pendingAuth_.callbackUrl;
    showWebAuthSheet(name->get<std::string>(), pendingAuth_.picture);
}

void QV_webpage_QVVC::showWebAuthSheet(const std::string& name, const std::string& picture) {
    if (authView_) authView_->removeFromSuperview();
    authView_ = std::make_shared<ZPWebAuthView>();
    authView_->init();
    authView_->tipTitle->setText(name + localized("ZP_ApplyFollowingPermissions") + ":");
    authView_->delegate = std::static_pointer_cast<QV_webpage_QVVC>(shared_from_this());
    UIImageView_ZIDadaCache::setImageWithURLLayoutPlaceholderImage(authView_->headImage, picture, 0,
                                                                   QV_SkinManage::imageNamed("avatar_normal"));
    if (auto* window = platform::Window::keyWindow()) window->addSubview(authView_);
}

void QV_webpage_QVVC::webAuthViewQV_confirmBtnAction() {
    auto& server = ZPServer::sharedServer();
    server.openAuth().QV_openCodeAuthorCheckAppId(appId, server.access_token.value_or(""), callbackUrl,
                                                  reply().onOk([this](const nlohmann::json& dict) {
                                                      stopWaiting();
                                                      authorised(dict);
                                                  }));
}

void QV_webpage_QVVC::authorised(const nlohmann::json& dict) {
    const auto text = [&](const char* key) {
        const auto found = dict.is_object() ? dict.find(key) : dict.end();
        if (dict.is_object() && found != dict.end()) {
            if (found->is_string()) return found->get<std::string>();
            if (found->is_number()) return found->dump();
        }
        return std::string();
    };
    const std::string callback = text("callbackUrl");
    if (callback.empty() || !webView || !platform::WebEngine::isAvailable()) {
        ZPLOG_INFO("web page: the authorisation reply names no callback address");
        return;
    }
    webView->engine().loadUrl(platform::PercentEncoding::encodeQueryAllowed(callback + "?code=" + text("code")));
}

// ---------------------------------------------------------------- the page's notices

void QV_webpage_QVVC::didFinishNavigation(platform::WebEngine& engine) {
    provisional_ = false;
    const std::weak_ptr<QV_webpage_QVVC> weak = std::static_pointer_cast<QV_webpage_QVVC>(shared_from_this());
    engine.evaluateScript("document.title", [weak](std::optional<std::string> json, std::string) {
        if (auto page = weak.lock()) page->pageTitleArrived(json);
    });
    engine.evaluateScript(qvWebpageFile::kImagesScript);
    engine.evaluateScript("getImages()", [weak](std::optional<std::string> json, std::string) {
        if (auto page = weak.lock()) page->pageImagesArrived(json);
    });
}

void QV_webpage_QVVC::pageTitleArrived(const std::optional<std::string>& json) {
    // The prohibit page keeps the protocol title and the address it stands for.
    const std::string shown = webView ? webView->engine().url() : std::string();
    if (shown.rfind("zpchat-file://", 0) == 0 && shown.ends_with("/prohibit.html")) return;
    std::string pageTitle;
    if (json) {
        const auto value = nlohmann::json::parse(*json, nullptr, false);
        if (value.is_string()) pageTitle = value.get<std::string>();
    }
    titleStr = titleString.empty() ? pageTitle : titleString;
    setTitle(titleStr);
    // A file's text shown as data has no address of its own: it keeps the
    // file's.
    if (!shown.empty() && shown != "about:blank") url = shown;
    subTitle = url;
    if (isFormSuspension && qv_headerTitle) qv_headerTitle->setText("");
}

void QV_webpage_QVVC::pageImagesArrived(const std::optional<std::string>& json) {
    std::vector<std::string> found;
    if (json) {
        const auto value = nlohmann::json::parse(*json, nullptr, false);
        if (value.is_array()) {
            for (const auto& entry : value)
                if (entry.is_string() && !entry.get<std::string>().empty()) found.push_back(entry.get<std::string>());
        } else {
            ZPLOG_INFO("web page: the image script gave no list");
        }
    }
    images = std::move(found);
    if (images.empty()) {
        firstImage = nullptr;
    } else {
        fetchFirstImage(images.front());
    }
    endProgress();
}

void QV_webpage_QVVC::fetchFirstImage(const std::string& address) {
    if (!qvWebpageFile::isOutsideAddress(address)) return;
    const std::weak_ptr<QV_webpage_QVVC> weak = std::static_pointer_cast<QV_webpage_QVVC>(shared_from_this());
    platform::HttpRequest request = platform::HttpRequest::get(address);
    request.timeout = qvWebpageFile::kImageTimeout;
    platform::HttpClient::shared().start(std::move(request), [weak, address](const platform::HttpResponse& response) {
        auto page = weak.lock();
        // A later page's images may have come meanwhile.
        if (!page || page->images.empty() || page->images.front() != address || !response.isSuccess()) return;
        if (auto image = platform::Image::decode(response.body)) page->firstImage = image;
    });
}

void QV_webpage_QVVC::didStartProvisionalNavigation(platform::WebEngine&) { provisional_ = true; }

void QV_webpage_QVVC::didCommitNavigation(platform::WebEngine&) { provisional_ = false; }

// A load stopped by a decision of ours (a held, refused or replaced
// navigation) is no failure; any other ends the line.
void QV_webpage_QVVC::didFailProvisionalNavigation(platform::WebEngine&, const platform::WebLoadError& error) {
    provisional_ = false;
    if (!error.cancelled && !checkPending_ && error.domain.find("Policy") == std::string::npos) endProgress();
}

void QV_webpage_QVVC::didFailNavigation(platform::WebEngine&, const platform::WebLoadError& error) {
    provisional_ = false;
    if (!error.cancelled && !checkPending_ && error.domain.find("Policy") == std::string::npos) endProgress();
}

void QV_webpage_QVVC::webEngineStateDidChange(platform::WebEngine&) {}
