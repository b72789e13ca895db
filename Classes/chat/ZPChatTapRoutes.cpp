/*
 * Opens what a tap on a message leads to: a web page, an app link, the picture browser, a file's
 * details or a merged chat log. Message content is parsed without exceptions, and an address must
 * pass the web address test before a page is made for it. A shared card opens its web address, or
 * its app link once the person agrees, or its download page when the link cannot be opened. Two
 * static holders keep the shown page and the waiting consent alive after the call that made them
 * has returned.
 */
#include "ZPChatTapRoutes.h"

#include "AppDelegateHooks.h"
#include "Application.h"
#include "Log.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "QV_ImageBrowser_QVViewController.h"
#include "QV_ZPChatLog_QVVC.h"
#include "QV_ZPConstant.h"
#include "QV_ZPFileDetail_QVViewController.h"
#include "QV_ZPImage_QVCell.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPShareFileObject.h"
#include "QV_ZPUserObject.h"
#include "QV_webpage_QVVC.h"
#include "FileInfo.h"
#include "View.h"
#include "ZPFriendRelation.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPXMPP.h"

namespace {

// Waits for the person's answer to opening an app link. The alert holds it
// weakly; the latest one is kept here until it is answered.
class ZPTapAppLinkConsent : public AppAlertDelegate {
public:
    // Copies of the card's values, so the answer does not depend on the tapped message still being
    // there.
    std::string url;
    std::string downloadUrl;
    std::string title;
    ZPChatTapRoutes::PageKind kind = ZPChatTapRoutes::PageKind::ShareCard;
    void alertView(const std::shared_ptr<AppAlert>&, long buttonIndex) override;
};

std::shared_ptr<ZPTapAppLinkConsent>& zpTapPendingConsent() {
    static std::shared_ptr<ZPTapAppLinkConsent> pending;
    return pending;
}

std::shared_ptr<QV_webpage_QVVC>& zpTapShownPage() {
    static std::shared_ptr<QV_webpage_QVVC> page;
    return page;
}

void zpTapOpenDownloadPage(const std::string& downloadUrl, const std::string& title, ZPChatTapRoutes::PageKind kind) {
    // Tested here first, so that a card without a usable download page ends in a log line and not
    // in the alert that acceptsWebAddress shows.
    if (!ZPChatTapRoutes::isWebAddress(downloadUrl)) {
        ZPLOG_INFO("chat: a shared card's app link has no app and no web download page");
        return;
    }
    ZPChatTapRoutes::openWebPage(kind, downloadUrl, title);
}

void ZPTapAppLinkConsent::alertView(const std::shared_ptr<AppAlert>&, long buttonIndex) {
    // The copy keeps this object alive through the call: resetting the holder could drop its last
    // reference while url is still needed. If a newer consent has taken its place, the holder is
    // left alone.
    auto keep = zpTapPendingConsent();
    if (keep.get() == this) zpTapPendingConsent().reset();
    if (buttonIndex != 1) return;
    // The values are copied into the callback, which may run after this object is gone. If the
    // link does not open, the download page is tried instead.
    platform::Application::shared().openURL(url, [downloadUrl = downloadUrl, title = title, kind = kind](bool opened) {
        if (!opened) zpTapOpenDownloadPage(downloadUrl, title, kind);
    });
}

} // namespace

std::shared_ptr<QV_webpage_QVVC> ZPChatTapRoutes::openWebPage(PageKind kind, const std::string& url,
                                                             const std::string& title) {
    if (!acceptsWebAddress(url)) return nullptr;
    const auto navigation = ZPNavigation::appNavigator();
    if (!navigation) {
        ZPLOG_INFO("chat: no navigation stack; the page is not shown");
        return nullptr;
    }
    auto page = std::make_shared<QV_webpage_QVVC>();
    page->isSend = true;
    page->url = url;
    // Each kind has its own pairing of back flag and way to give the title. They are set before
    // init, so that they are in place when the page is set up.
    switch (kind) {
    case PageKind::Article:
        page->qv_isGotoBack = true;
        page->setTitle(title);
        break;
    case PageKind::Link:
        page->isGoBack = true;
        page->setTitle(title);
        break;
    case PageKind::ShareCard:
        page->isGoBack = true;
        page->titleString = title;
        break;
    case PageKind::History:
        page->qv_isGotoBack = true;
        page->titleString = title;
        break;
    }
    page->init();
    // Shown over the screens: the stack's container holds its view, and the
    // page is kept here until the next one.
    navigation->navigationView()->addSubview(page->view());
    zpTapShownPage() = page;
    return page;
}

std::shared_ptr<QV_webpage_QVVC> ZPChatTapRoutes::shownPage() { return zpTapShownPage(); }

void ZPChatTapRoutes::resetForTesting() {
    zpTapShownPage().reset();
    zpTapPendingConsent().reset();
}

// Accepts an object or a string that holds one, and gives a null value for the rest. The string
// {"a":1} is unpacked, while [1] or broken JSON gives null, so callers test is_object or read keys
// through textOf.
nlohmann::json ZPChatTapRoutes::objectOf(const nlohmann::json& value) {
    if (value.is_object()) return value;
    if (!value.is_string()) return nullptr;
    auto parsed = nlohmann::json::parse(value.get<std::string>(), nullptr, false);
    return parsed.is_object() ? parsed : nlohmann::json();
}

nlohmann::json ZPChatTapRoutes::objectOfText(const std::optional<std::string>& text) {
    return text ? objectOf(nlohmann::json(*text)) : nlohmann::json();
}

std::string ZPChatTapRoutes::textOf(const nlohmann::json& object, const char* key) {
    return ZPTextOrEmpty(ZPEntry(object, key));
}

bool ZPChatTapRoutes::isWebAddress(const std::string& text) { return FileInfo::isWebAddress(text); }

// Unlike isWebAddress, a refusal here is also shown to the person, so use it only where the tap
// itself asked for this address.
bool ZPChatTapRoutes::acceptsWebAddress(const std::string& url) {
    if (isWebAddress(url)) return true;
    ZPLOG_INFO("chat: a link that is no web address is not opened");
    AppDelegateHooks::shared().showAlert(localized(kNotWebAddressKey));
    return false;
}

// System accounts are settled by their id alone, before the stored users are asked. Other ids need
// a stored row of the public account type, so an unknown id is no article sender.
bool ZPChatTapRoutes::isArticleSender(const std::string& userId) {
    if (userId.empty()) return false;
    if (ZPXMPP::isSystemAccount(userId)) return true;
    auto me = QV_ZPUserObject::sharedUserInstance();
    auto row = me ? me->getUserById(userId) : nullptr;
    return row && ZPInteger(row->userType) == zpfriend::kPublicAccountType;
}

bool ZPChatTapRoutes::isBurn(const QV_ZPMessageObject& msg) { return msg.isReadDel.value_or(0) > 0; }

bool ZPChatTapRoutes::isGif(const QV_ZPMessageObject& msg) {
    return msg.content && QV_ZPImage_QVCell::isAnimatedAddress(*msg.content);
}

std::string ZPChatTapRoutes::pictureAddress(const QV_ZPMessageObject& msg) {
    return FileInfo::messageMediaSource(msg.fileName(), msg.content, msg.getIsMySend());
}

std::string ZPChatTapRoutes::browserAddress(const QV_ZPMessageObject& msg) {
    return QV_ZPImage_QVCell::encodeForQuery(pictureAddress(msg));
}

void ZPChatTapRoutes::openImageBrowser(const std::shared_ptr<platform::ViewController>& presenting,
                                       std::weak_ptr<ImageBrowserVCDelegate> delegate,
                                       const std::vector<MsgRef>& shown, const std::vector<std::string>& addresses,
                                       const QV_ZPMessageObject& tapped) {
    // Stays -1 when no shown message has the tapped one's id. The match is by id, so a different
    // object for the same message is found as well; entries without an id are passed over.
    int64_t index = -1;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] && shown[i]->messageId && shown[i]->messageId == tapped.messageId) {
            index = static_cast<int64_t>(i);
            break;
        }
    }
    // The address list is captured by value, because the browser may ask for it after the caller's
    // vector is gone.
    QV_ImageBrowser_QVViewController::show(presenting, std::move(delegate),
                                           QV_ImageBrowser_QVViewController::kTypeModal, shown, index,
                                           [addresses] { return addresses; });
}

void ZPChatTapRoutes::openFileDetail(const QV_ZPMessageObject& msg) {
    auto file = std::make_shared<QV_ZPShareFileObject>();
    const std::string path = msg.fileName().value_or("");
    // For my own file the part after the last slash is shown: "a/b/c.pdf" gives "c.pdf", and a
    // name without a slash stays whole.
    const size_t slash = path.find_last_of('/');
    // Shown only: the name, never a path.
    file->fileName = msg.getIsMySend() ? (slash == std::string::npos ? path : path.substr(slash + 1))
                                       : FileInfo::receivedFileName(path);
    file->url = msg.content.value_or("");
    file->size = std::to_string(msg.fileSize.value_or(0));
    auto detail = std::make_shared<QV_ZPFileDetail_QVViewController>();
    detail->shareFile = file;
    detail->init();
    ZPNavigation::push(detail);
}

std::vector<ZPChatTapRoutes::MsgRef> ZPChatTapRoutes::mergedMessages(const QV_ZPMessageObject& msg) {
    std::vector<MsgRef> messages;
    // Missing content is parsed as empty text, which is not valid JSON, so it takes the same way
    // out as content that is no list. Entries may be objects or strings holding objects. A bad
    // entry is left out and the rest keep their order, so the result can be shorter than the list.
    const auto list = nlohmann::json::parse(msg.content.value_or(""), nullptr, false);
    if (!list.is_array()) {
        ZPLOG_INFO("chat: a merged record whose content is no list; its log is empty");
        return messages;
    }
    for (const auto& entry : list) {
        const nlohmann::json body = objectOf(entry);
        auto one = std::make_shared<QV_ZPMessageObject>();
        if (!body.is_object() || !one->fromDictionary(body)) {
            ZPLOG_INFO("chat: a merged record's entry is no message; left out");
            continue;
        }
        one->isNotUpdateHeight = true;
        messages.push_back(std::move(one));
    }
    return messages;
}

std::shared_ptr<QV_ZPChatLog_QVVC> ZPChatTapRoutes::openMergedRecord(const QV_ZPMessageObject& msg,
                                                                     std::weak_ptr<ImageBrowserVCDelegate> codeDelegate) {
    auto log = std::make_shared<QV_ZPChatLog_QVVC>();
    log->array = mergedMessages(msg);
    log->setTitle(msg.objectId.value_or(""));
    log->codeDelegate = std::move(codeDelegate);
    ZPNavigation::push(log);
    return log;
}

void ZPChatTapRoutes::openShareCard(const QV_ZPMessageObject& msg, PageKind kind) {
    // A card that is no JSON object gives three empty texts. It then falls through to the download
    // page step, which logs and opens nothing.
    const nlohmann::json card = objectOfText(msg.objectId);
    const std::string url = textOf(card, "url");
    const std::string downloadUrl = textOf(card, "downloadUrl");
    const std::string title = textOf(card, "title");
    if (isWebAddress(url)) {
        openWebPage(kind, url, title);
        return;
    }
    // The empty test comes first, so the system is not asked about an empty address.
    if (url.empty() || !platform::Application::shared().canOpenURL(url)) {
        zpTapOpenDownloadPage(downloadUrl, title, kind);
        return;
    }
    auto consent = std::make_shared<ZPTapAppLinkConsent>();
    consent->url = url;
    consent->downloadUrl = downloadUrl;
    consent->title = title;
    consent->kind = kind;
    // Stored before the alert is shown: the alert's hold is weak, and the local reference ends
    // with this call. Tapping a second card before the first is answered replaces the first
    // consent, which is then released.
    zpTapPendingConsent() = consent;
    AppDelegateHooks::shared().showAlertDelegateTagOnlyConfirm(localized("ZPChatTaps_OpenAppLink"), consent,
                                                          kAppLinkAlertTag, false);
}

// A screen outside a navigation stack, or one whose stack has no top screen, counts as on top.
bool ZPChatTapRoutes::isOnTop(const platform::ViewController& screen) {
    auto* navigation = screen.navigationController();
    if (!navigation) return true;
    auto top = navigation->topViewController();
    return !top || top.get() == &screen;
}
