// Taps on bubbles: each kind reported by its notification, and the QR codes
// read in the pictures the browser shows.

#include "QV_ZPChat_QVViewController.h"

#include "Log.h"
#include "AppDelegateHooks.h"
#include "NotificationCenter.h"
#include "QV_ImageBrowser_QVViewController.h"
#include "QV_ZPChatLog_QVVC.h"
#include "QV_ZPConstant.h"
#include "QV_ZPInputMoney_QVVC.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "QV_ZPUserObject.h"
#include "QV_ZPVerifyDetail_QVVC.h"
#include "TableView.h"
#include "TextView.h"
#include "View.h"
#include "ZPChatComposer.h"
#include "ZPChatRoomState.h"
#include "ZPChatTableSource.h"
#include "ZPChatTapRoutes.h"
#include "ZPNavigation.h"
#include "ZPScannedContent.h"
#include "ZPServer+Room.h"
#include "ZPServer+Wallet.h"

#include <algorithm>
#include <any>

namespace {

using ZPTapMsg = QV_ZPMessageObject;
using ZPTapRoutes = ZPChatTapRoutes;

// What a notice line says it is.
constexpr int64_t kZPTapRemindJoinRequest = ZPTapMsg::kTypeRoomJoinVerify;
// The message type numbers double as values of remindType, which onDidRemind compares with these
// two constants.
constexpr int64_t kZPTapRemindRedPacket = ZPTapMsg::kTypeRedPacketTaken;
// The app's own links in a QR code: "zinId" and one character, then the value.
// The app's own link in a QR code: a profile, a group or a page.
void zpTapOpenAppLink(QV_ZPChat_QVViewController& chat, const ZPScannedContent& code) {
    using Kind = ZPScannedContent::Kind;
    if (code.kind == Kind::UserCard) {
        auto profile = std::make_shared<QV_ZPUserInfo_QVVC>();
        profile->qv_userId = code.value;
        profile->qv_fromAddType = 1;
        profile->init();
        ZPNavigation::push(profile);
    } else if (code.kind == Kind::GroupCard) {
        // The reply names the group: the room state opens or joins it.
        ZPServer::sharedServer().rooms().getRoom(code.value, chat.roomReply());
    } else if (code.kind == Kind::OpenPage && ZPTapRoutes::isWebAddress(code.value)) {
        // The address is tested before it is opened. An OpenPage code that fails the test falls to
        // the next branch and gets the same alert as one already marked BadPageAddress.
        ZPTapRoutes::openWebPage(ZPTapRoutes::PageKind::Link, code.value, std::string());
    } else if (code.kind == Kind::OpenPage || code.kind == Kind::BadPageAddress) {
        AppDelegateHooks::shared().showAlert(localized("ZP_TheUrlNotOpen"));
    } else {
        ZPLOG_INFO("chat: a QR code of the app's own of no known kind; ignored");
    }
}

// The listed multi-article message (81) that holds this article.
std::shared_ptr<ZPTapMsg> zpTapArticleMessage(const std::vector<std::shared_ptr<ZPTapMsg>>& list,
                                              const nlohmann::json& article) {
    // A tapped article comes without its message, so the sender can only be learned by finding the
    // message that lists it. The first match wins, and null means that no listed message holds the
    // article.
    for (const auto& msg : list) {
        if (!msg || msg->typeValue() != ZPTapMsg::kTypeGraphic2) continue;
        // Parsing with exceptions off turns broken or missing content into a discarded value,
        // which is not an array and is skipped below instead of ending the tap with an exception.
        const auto articles = nlohmann::json::parse(msg->content.value_or(""), nullptr, false);
        if (!articles.is_array()) continue;
        // The whole article is compared, not just its link, so one differing field is enough for
        // no match. The order of the keys does not matter.
        if (std::find(articles.begin(), articles.end(), article) != articles.end()) return msg;
    }
    return nullptr;
}

} // namespace

bool QV_ZPChat_QVViewController::isNumber(const std::string& text) {
    // ASCII digits only: "007" passes, while "-5", "1.5" and an empty text fail. The length is not
    // limited, so a text that passes may still be too large for an integer type.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Opens the picture browser. An ordinary picture is shown among all the stored pictures of the
// chat, while a burn message or a GIF is shown alone, and neither of those is ever listed beside
// other pictures. The lists shown and addresses run in parallel, so each push to one needs its
// push to the other.
void QV_ZPChat_QVViewController::QV_onDidImage(int row) {
    if (recording || !ZPTapRoutes::isOnTop(*this)) return;
    // The row can be out of date by the time the tap arrives. Comparing as a signed 64-bit number
    // keeps -1 from turning into a huge unsigned index.
    if (row < 0 || row >= static_cast<int64_t>(array.size())) return;
    indexNum = static_cast<int32_t>(row);
    hideKeyboard(true);
    // A copy of the reference, so the message stays alive even if the list changes during the
    // steps below.
    const MsgRef tapped = array[static_cast<size_t>(row)];
    if (!tapped) return;
    std::vector<MsgRef> shown;
    std::vector<std::string> addresses;
    if (!ZPTapRoutes::isBurn(*tapped) && !ZPTapRoutes::isGif(*tapped)) {
        auto stored = QV_ZPMessageObject::sharedInstance()->fetchImageMessageListWithUser(chatId());
        // A failed fetch counts as an empty list. The member keeps the unfiltered result, so its
        // indexes do not match those of shown.
        allChatImageArr = stored ? std::move(*stored) : std::vector<MsgRef>();
        for (const auto& msg : allChatImageArr) {
            if (!msg || ZPTapRoutes::isBurn(*msg) || ZPTapRoutes::isGif(*msg) || msg->content.value_or("").empty())
                continue;
            shown.push_back(msg);
            addresses.push_back(ZPTapRoutes::browserAddress(*msg));
        }
    } else if (std::string address = ZPTapRoutes::pictureAddress(*tapped); !address.empty()) {
        // Reached only with a non-empty address; a burn message or GIF without one adds nothing
        // here.
        shown.push_back(tapped);
        addresses.push_back(std::move(address));
    }
    if (!courseId.empty()) {
        shown.push_back(tapped);
        addresses.push_back(ZPTapRoutes::browserAddress(*tapped));
    }
    ZPTapRoutes::openImageBrowser(sharedSelf(), std::static_pointer_cast<ImageBrowserVCDelegate>(sharedSelf()), shown,
                                  addresses, *tapped);
}

// Sorts the code read from a picture into the app's own cards and pages, web pages, and payment
// codes. CardOfNoKind is passed on as well, so that zpTapOpenAppLink logs it, while kinds not
// named here are dropped silently.
void QV_ZPChat_QVViewController::QV_imageBrowserVCQRCodeAction(const std::string& text) {
    // The scanner's grammar for a picture's code; what nothing uses is
    // ignored here.
    using Kind = ZPScannedContent::Kind;
    const ZPScannedContent code = ZPScannedContent::ofText(text, false);
    switch (code.kind) {
    case Kind::UserCard:
    case Kind::GroupCard:
    case Kind::OpenPage:
    case Kind::BadPageAddress:
    case Kind::CardOfNoKind:
        zpTapOpenAppLink(*this, code);
        break;
    case Kind::WebPage:
        // The scanned text itself is the address here, so it is tested once more before it is
        // opened.
        if (ZPTapRoutes::isWebAddress(text)) ZPTapRoutes::openWebPage(ZPTapRoutes::PageKind::Link, text, std::string());
        break;
    case Kind::PaymentCode:
    case Kind::ReceivingCode:
        // A payment code to charge or a receiving code to pay.
        if (auto money = QV_ZPInputMoney_QVVC::screenForScannedText(text)) {
            // The money screen is null when the text yields no usable code, and the tap then does
            // nothing.
            money->init();
            ZPNavigation::push(money);
        }
        break;
    default:
        break;
    }
}

void QV_ZPChat_QVViewController::QV_onDidSystemImage1(const MsgRef& msg) {
    if (recording || !ZPTapRoutes::isOnTop(*this)) return;
    if (!msg) return;
    // Article pages open only for senders that isArticleSender accepts; a missing sender is
    // checked as an empty id. An ordinary user can thus not have a message open as an official
    // article.
    if (!ZPTapRoutes::isArticleSender(msg->fromUserId.value_or(""))) {
        ZPLOG_INFO("chat: an article from an ordinary user; not opened");
        return;
    }
    const nlohmann::json article = ZPTapRoutes::objectOfText(msg->content);
    ZPTapRoutes::openWebPage(ZPTapRoutes::PageKind::Article, ZPTapRoutes::textOf(article, "url"),
                             ZPTapRoutes::textOf(article, "title"));
}

void QV_ZPChat_QVViewController::QV_onDidSystemImage2(const nlohmann::json& tappedObject) {
    if (recording || !ZPTapRoutes::isOnTop(*this)) return;
    const nlohmann::json article = ZPTapRoutes::objectOf(tappedObject);
    const MsgRef msg = zpTapArticleMessage(array, article);
    // An article found in no listed message is treated like one from an ordinary sender, because
    // its origin cannot be shown.
    if (!msg || !ZPTapRoutes::isArticleSender(msg->fromUserId.value_or(""))) {
        ZPLOG_INFO("chat: an article not from a public or system account; not opened");
        return;
    }
    ZPTapRoutes::openWebPage(ZPTapRoutes::PageKind::Article, ZPTapRoutes::textOf(article, "url"),
                             ZPTapRoutes::textOf(article, "title"));
}

void QV_ZPChat_QVViewController::QV_onDidFile(const MsgRef& msg) {
    if (recording || !ZPTapRoutes::isOnTop(*this)) return;
    if (msg) ZPTapRoutes::openFileDetail(*msg);
}

void QV_ZPChat_QVViewController::QV_onDidLink(const MsgRef& msg) {
    if (recording || !ZPTapRoutes::isOnTop(*this)) return;
    if (!msg) return;
    // The keyboard is put away first, so it does not stay up over the page that opens.
    if (composer_ && composer().messageText) composer().messageText->resignFirstResponder();
    const nlohmann::json link = ZPTapRoutes::objectOfText(msg->content);
    ZPTapRoutes::openWebPage(ZPTapRoutes::PageKind::Link, ZPTapRoutes::textOf(link, "url"),
                             ZPTapRoutes::textOf(link, "title"));
}

void QV_ZPChat_QVViewController::QV_onDidShake(const MsgRef& msg) {
    if (!ZPTapRoutes::isOnTop(*this)) return;
    if (!msg) return;
    // A shake still running is ended first, so a second tap starts from a resting view.
    if (auto root = view()) root->removeAllAnimations();
    tableSource().shakeScreen(*msg);
}

void QV_ZPChat_QVViewController::QV_onDidMergeRelay(const MsgRef& msg) {
    if (!ZPTapRoutes::isOnTop(*this)) return;
    if (msg)
        ZPTapRoutes::openMergedRecord(*msg, std::static_pointer_cast<ImageBrowserVCDelegate>(sharedSelf()));
}

void QV_ZPChat_QVViewController::onDidShare(const MsgRef& msg) {
    if (recording || !ZPTapRoutes::isOnTop(*this)) return;
    if (msg) ZPTapRoutes::openShareCard(*msg);
}

// The notice's remindType decides: a join request opens its verification page, a taken red packet
// is fetched from the server, and other notices do nothing.
void QV_ZPChat_QVViewController::onDidRemind(const MsgRef& msg) {
    if (!ZPTapRoutes::isOnTop(*this)) return;
    if (!msg) return;
    const int64_t kind = msg->remindType.value_or(0);
    if (kind == kZPTapRemindJoinRequest) {
        auto request = std::make_shared<QV_ZPVerifyDetail_QVVC>();
        // The page gets the chat, the notice and the room before init.
        request->chatVC = sharedSelf();
        request->msg = msg;
        request->room = room;
        request->init();
        ZPNavigation::push(request);
    } else if (kind == kZPTapRemindRedPacket) {
        // Set before the request goes out, so the flag is already in place when redPacketReply's
        // step runs.
        isDidRedPacketRemind = true;
        ZPServer::sharedServer().wallet().QV_getRedPacketWithMsg(msg->objectId.value_or(""), redPacketReply());
    }
}

// A reply carries the quoted message as JSON in its objectId. It is read into a temporary message,
// whose id is then looked up in the loaded list; if the quoted message is not loaded, nothing
// scrolls.
void QV_ZPChat_QVViewController::onDidReply(int row) {
    if (!ZPTapRoutes::isOnTop(*this)) return;
    if (row < 0 || row >= static_cast<int64_t>(array.size()) || !array[static_cast<size_t>(row)]) return;
    const nlohmann::json body = ZPTapRoutes::objectOfText(array[static_cast<size_t>(row)]->objectId);
    ZPTapMsg quoted;
    // The id is required because both sides are optional: two missing ids compare equal, and a
    // quote without one would match each message that has none.
    if (!body.is_object() || !quoted.fromDictionary(body) || !quoted.messageId) {
        ZPLOG_INFO("chat: a reply whose quote is no message; nothing to scroll to");
        return;
    }
    for (size_t i = 0; i < array.size(); ++i) {
        if (!array[i] || array[i]->messageId != quoted.messageId || !tableView) continue;
        // The list is a single section, so the message at index 12 is row 12 of section 0.
        tableView->scrollToRow({0, static_cast<int>(i)}, platform::TableViewScrollPosition::Top, true);
    }
}
