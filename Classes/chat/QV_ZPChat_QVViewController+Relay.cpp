// Forwarding into this chat: each forwarded message goes out as a new
// message of mine, and content shared in by another app is answered with
// the way back to it.

#include "QV_ZPChat_QVViewController.h"

#include "AppInfo.h"
#include "Application.h"
#include "Button.h"
#include "FileInfo.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "PercentEncoding.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "Screen.h"
#include "TextView.h"
#include "Url.h"
#include "View.h"
#include "Window.h"
#include "ZPChatComposer.h"
#include "ZPChatSendPipeline.h"
#include "ZPFriendRelation.h"
#include "ZPServer.h"
#include "ZPSharedInContent.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <utility>

namespace {

// Turns each waiting message into something this chat can send, sends it, and once after a share
// offers to return to the app it came from. Messages pass through convertForRelay and then relay,
// at once in a single chat but only from relayWaitingMessages in a group, so relayMsgArray holds
// them in between. relay stores, sends and shows a copy, then may start sharePromptTimer, whose
// end builds the prompt in shareView. Both buttons of the prompt end in shareKeepBtnAction, which
// clears shareView. While the timer or the view is set, no second prompt is scheduled.
constexpr double kRelayPromptSideMargin = 100;
constexpr double kRelayPromptHeight = 220;
// Two buttons fill the bottom of the box: with a height of 220 they start at 130 and 175. The logo
// ends at 75 and the caption at 110, so raising this value eats into the gap of 20 above the first
// button.
constexpr double kRelayPromptButtonHeight = 45;
constexpr double kRelayPromptLogoSide = 50;

// A URL scheme as RFC 3986 writes it: a letter, then letters, digits, "+",
// "-" or ".".
bool relayIsScheme(const std::string& text) {
    // The cast matters: std::isalpha is undefined for a negative char, which a byte of UTF-8 text
    // can be. "my-app" passes, while "1app", "my_app" and an empty text fail.
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text.front()))) return false;
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    return true;
}

std::shared_ptr<platform::View> relayPromptLine(double y, double width) {
    auto line = std::make_shared<platform::View>(platform::Rect(0, y, width, 0.5));
    line->setBackgroundColor(platform::Color::rgba(220 / 255.0, 220 / 255.0, 220 / 255.0));
    return line;
}

} // namespace

// Returns a copy, so the message in the chat it came from keeps its type and content. Red packets,
// transfers and calls become plain text in brackets, since a forwarded copy must not act as the
// real thing. The caller picks the red packet's wording through redPacketKey. A null message gives
// null, which relay ignores.
QV_ZPChat_QVViewController::MsgRef QV_ZPChat_QVViewController::convertForRelay(const MsgRef& msg,
                                                                               const char* redPacketKey) {
    if (!msg) return nullptr;
    auto out = msg->copy();
    auto bracketed = [](const std::string& text) { return "[" + text + "]"; };
    switch (out->typeValue()) {
    case QV_ZPMessageObject::kTypeRedPacket: out->content = bracketed(localized(redPacketKey)); break;
    case QV_ZPMessageObject::kTypeExclusiveRedPacket:
        out->content = bracketed(localized("ZPChatCard_ExclusiveRedPacket"));
        break;
    case QV_ZPMessageObject::kTypeTransfer:
        out->content = bracketed(localized("ZP_Transfer") + localized("Quvo_ZPMain_QuvoViewController_Message"));
        break;
    case QV_ZPMessageObject::kTypeAudioMeetingInvite:
    case QV_ZPMessageObject::kTypeVideoMeetingInvite:
    case QV_ZPMessageObject::kTypeAudioCallCancelled:
    case QV_ZPMessageObject::kTypeAudioCallEnded:
    case QV_ZPMessageObject::kTypeVideoCallCancelled:
    case QV_ZPMessageObject::kTypeVideoCallEnded: out->content = bracketed(localized("ZP_AudioAndVideoCalls")); break;
    // Other types leave here with type and content unchanged; only the cases that broke out of the
    // switch reach the change to text below.
    default: return out;
    }
    out->type = QV_ZPMessageObject::kTypeText;
    return out;
}

void QV_ZPChat_QVViewController::setRelayMsgArray(std::vector<MsgRef> messages) {
    relayMsgArray = std::move(messages);
    friendStatus = zpfriend::kFriend;
    // A group sends them once the room has told my membership.
    if (isGroup()) return;
    // The member is emptied before the first message is sent, so nothing that runs during the loop
    // can find the same list and send it again.
    const auto list = std::exchange(relayMsgArray, {});
    for (const auto& msg : list)
        if (msg) relay(convertForRelay(msg, kRelayRedPacketKey));
}

void QV_ZPChat_QVViewController::relayWaitingMessages() {
    // Taken: a later membership reply forwards nothing twice.
    const auto list = std::exchange(relayMsgArray, {});
    for (const auto& msg : list)
        if (msg) relay(convertForRelay(msg, kRelayRedPacketKeyInGroup));
}

// Sends one message as mine. Nothing happens if the message is null, or if showDisableSay or
// sendMsgCheck objects; in that case the input keeps its text and no prompt is scheduled.
void QV_ZPChat_QVViewController::relay(const MsgRef& msg) {
    if (!msg || showDisableSay() || sendMsgCheck()) return;
    if (msg->content && !msg->content->empty()) {
        auto copy = msg->copy();
        // My copy of a received message carries its file name as a name:
        // the path the sender named would otherwise become a file of mine.
        if (!copy->getIsMySend() && copy->fileName()) {
            // The size is saved before the rename and written back after it, so the copy keeps the
            // size it was received with whatever setFileName does to that field.
            const auto size = copy->fileSize;
            copy->setFileName(FileInfo::receivedFileName(*copy->fileName()));
            copy->fileSize = size;
        }
        // The copy gives up the id and sender of the original, so it is not taken for the message
        // it was made from. Time, sender and receiver are then filled in for this chat.
        copy->messageId.reset();
        copy->setTimeSend(platform::wallNow());
        copy->fromId.reset();
        const auto& myself = ZPServer::sharedServer().myself;
        copy->fromUserId = myself ? myself->userId : std::string();
        if (isGroup()) {
            // Relies on roomJid being set whenever isGroup() is true.
            copy->toUserId = *roomJid;
            copy->isGroup = true;
            copy->fromUserName = userNickName;
        } else {
            copy->toUserId = chatPerson() ? chatPerson()->userId : std::string();
            copy->isGroup = false;
        }
        // The state flags came along with the copy and describe the original's delivery; a new
        // message starts with all of them at zero.
        copy->isSend = 0;
        copy->isRead = 0;
        copy->isReadDel = 0;
        // The copy is stored first, then handed over for sending, then shown, so the row exists
        // before any result of the sending can refer to it.
        copy->insert(roomJid);
        sendPipeline().handToSession(copy);
        QV_show_QVOneMsg(copy);
    } else {
        ZPLOG_INFO("chat: a forwarded message without content not sent");
    }
    if (const auto& input = composer().messageText) {
        input->setText(std::string());
        composer().setTableFooterFrame(*input);
    }
    // With three shared messages forwarded in a row, the first starts the timer and the other two
    // find it running, so one prompt appears.
    if (isShare && (!shareSchemes.empty() || !shareUrl.empty()) && !shareView && !sharePromptTimer) {
        // The way back is the one this share brought, fixed now.
        shareViewSchemes = shareSchemes;
        shareViewUrl = shareUrl;
        // The timer holds the screen weakly; if the chat is closed during the delay, the callback
        // does nothing.
        std::weak_ptr<QV_ZPChat_QVViewController> weak = sharedSelf();
        sharePromptTimer = platform::RunLoop::main().postAfter(kSharePromptDelay, [weak] {
            if (auto self = weak.lock()) self->showSharePrompt();
        });
    }
}

// ---- the way back to the sharing app

void QV_ZPChat_QVViewController::showSharePrompt() {
    // The timer has done its work; clearing it lets a later share schedule a prompt again, also
    // when this call returns early for want of a window.
    sharePromptTimer.reset();
    if (shareView) return;
    auto* window = platform::Window::keyWindow();
    if (!window) return;
    const double width = platform::Screen::width();
    const double height = platform::Screen::height();
    shareView = std::make_shared<platform::View>(platform::Rect(0, 0, width, height));
    shareView->setBackgroundColor(platform::Color::rgba(0, 0, 0, 0.3));
    // The margin is the total for both sides: on a screen 375 wide the box is 275 wide and starts
    // at 50.
    const double boxWidth = width - kRelayPromptSideMargin;
    auto box = std::make_shared<platform::View>(platform::Rect((width - boxWidth) / 2,
                                                               (height - kRelayPromptHeight) / 2, boxWidth,
                                                               kRelayPromptHeight));
    box->setBackgroundColor(platform::Color::whiteColor());
    box->setCornerRadius(3);
    box->setClipsToBounds(true);
    shareView->addSubview(box);

    auto logo = std::make_shared<platform::ImageView>(
        platform::Rect((boxWidth - kRelayPromptLogoSide) / 2, 25, kRelayPromptLogoSide, kRelayPromptLogoSide));
    logo->setImage(QV_SkinManage::imageNamed("appLogo"));
    box->addSubview(logo);
    auto sent = std::make_shared<platform::Label>(platform::Rect(0, 25 + kRelayPromptLogoSide + 5, boxWidth, 30));
    sent->setFont(platform::Font::systemFont(18));
    sent->setTextAlignment(platform::TextAlignment::Center);
    sent->setText(localized("ZP_Sended"));
    box->addSubview(sent);

    const platform::Color theme = QV_SkinManage::sharedInstance().themeColor();
    std::weak_ptr<QV_ZPChat_QVViewController> weak = sharedSelf();
    // Adds one separating line and the button right below it. The lambda captures by reference and
    // is used only within this method, but the tap handler outlives it and so copies the weak
    // reference and the action. A strong reference there would make a cycle, as the screen owns
    // shareView and through it the buttons.
    auto button = [&](double y, const std::string& title, void (QV_ZPChat_QVViewController::*action)()) {
        box->addSubview(relayPromptLine(y, boxWidth));
        auto b = std::make_shared<platform::Button>(platform::Rect(0, y + 0.5, boxWidth, kRelayPromptButtonHeight));
        b->setTitle(title);
        b->setTitleColor(theme);
        b->addTarget(platform::ControlEvent::TouchUpInside, [weak, action](platform::Control&) {
            if (auto self = weak.lock()) ((*self).*action)();
        });
        box->addSubview(b);
    };
    button(kRelayPromptHeight - 2 * kRelayPromptButtonHeight, localized("ZP_Return"),
           &QV_ZPChat_QVViewController::shareBackBtnAction);
    button(kRelayPromptHeight - kRelayPromptButtonHeight,
           localized("ZP_ToStayIn") + platform::AppInfo::displayName(),
           &QV_ZPChat_QVViewController::shareKeepBtnAction);
    window->addSubview(shareView);
}

std::string QV_ZPChat_QVViewController::shareBackUrl(const std::string& schemes, const std::string& url) {
    if (!url.empty()) {
        if (const auto shared = zpsharein::shareDictionary(url)) {
            const auto link = platform::Url::parse(url);
            const std::string host = link ? link->host() : std::string();
            // The host is about to become the scheme of the answer, so it must be a valid one. A
            // link with share data but an unusable host ends here and does not fall back to
            // schemes.
            if (!relayIsScheme(host)) {
                ZPLOG_WARN("share-in: the link names no app to return to");
                return {};
            }
            nlohmann::json result = {{"result", true}, {"info", {{"resultMsg", "分享成功"}}}};
            // The sharing app gets its own type back, if it sent one.
            if (shared->contains("type")) result["type"] = (*shared)["type"];
            return platform::PercentEncoding::encodeQueryAllowed(host + "://ravolin/" + result.dump());
        }
    }
    if (!relayIsScheme(schemes)) {
        ZPLOG_WARN("share-in: no scheme to return to");
        return {};
    }
    return platform::PercentEncoding::encodeQueryAllowed(schemes + "://type=Share");
}

void QV_ZPChat_QVViewController::shareBackBtnAction() {
    if (!shareView) return;
    const std::string answer = shareBackUrl(shareViewSchemes, shareViewUrl);
    auto& app = platform::Application::shared();
    // An empty answer or one no installed app can open is skipped, and the prompt still closes
    // below.
    if (!answer.empty() && app.canOpenURL(answer)) app.openURL(answer);
    shareKeepBtnAction();
}

void QV_ZPChat_QVViewController::shareKeepBtnAction() {
    if (!shareView) return;
    shareView->setHidden(true);
    shareView->removeFromSuperview();
    // An empty shareView is what allows the next prompt, so hiding the view alone would not be
    // enough.
    shareView.reset();
}
