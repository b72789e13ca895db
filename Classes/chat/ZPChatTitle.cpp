#include "ZPChatTitle.h"

#include "Image.h"
#include "ImageView.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "QV_ZPChat_QVViewController.h"
#include "QV_ZPConstant.h"
#include "QV_ZPFriendObject.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "Screen.h"
#include "TextView.h"
#include "Clock.h"
#include "ZPChatComposer.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPServer.h"
#include "ZPSystemAccounts.h"
#include "ZPXMPP.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>

namespace {

// A member count as a JSON number or its digits.
std::optional<long long> zpChatTitleCountOf(const nlohmann::json& v) {
    if (v.is_number()) return ZPInteger(v);
    // Text counts only when the number uses all of it: "12" gives 12, while "12a", " 12" and an
    // empty string give no count, as does a value too large for long long.
    if (v.is_string()) {
        const auto& text = v.get_ref<const std::string&>();
        long long count = 0;
        const auto* end = text.data() + text.size();
        auto [at, error] = std::from_chars(text.data(), end, count);
        if (error == std::errc() && at == end) return count;
    }
    return std::nullopt;
}

// A keyboard frame of the notice's user info ({"x","y","width","height"}).
std::optional<platform::Rect> zpChatTitleKeyboardFrame(const nlohmann::json& info, const char* key) {
    if (!info.is_object()) return std::nullopt;
    auto it = info.find(key);
    if (it == info.end() || !it->is_object()) return std::nullopt;
    double v[4];
    const char* names[] = {"x", "y", "width", "height"};
    // All four sides must be numbers. One missing side rejects the whole frame, so the caller
    // never computes with a half-filled rectangle.
    for (int i = 0; i < 4; ++i) {
        auto f = it->find(names[i]);
        if (f == it->end() || !f->is_number()) return std::nullopt;
        v[i] = f->get<double>();
    }
    return platform::Rect(v[0], v[1], v[2], v[3]);
}

// Ids are text, so only one that is a whole number in full is looked up. An empty, mixed or
// overflowing id is simply not a system account.
bool zpChatTitleIsSystemId(const std::string& userId) {
    long long id = 0;
    const auto* end = userId.data() + userId.size();
    auto [at, error] = std::from_chars(userId.data(), end, id);
    return error == std::errc() && at == end && zpaccount::isSystemId(id);
}

bool zpChatTitleHasText(const std::optional<std::string>& text) { return text && !text->empty(); }

} // namespace

// ---- typing notices

void ZPChatTitle::sendEnteringIfDue() {
    const auto& myself = ZPServer::sharedServer().myself;
    if (!myself || ZPInteger(myself->profile().isTyping) <= 0 || state.isGroup() || state.isSendEntering) return;
    // This flag is what holds back further notices, and the timer only clears it. Typing at 0 s
    // sends one notice, keys at 3 s and 9 s send none, and the first key after 10 s sends the
    // next.
    state.isSendEntering = true;
    sendEntering();
    state.enteringTimer.reset();
    // The timer holds the screen weakly and reaches this part again through titleBar(), so a timer
    // that outlives the screen does nothing.
    std::weak_ptr<platform::ViewController> weak = screen.weak_from_this();
    state.enteringTimer = platform::RunLoop::main().postAfter(kEnteringPeriod, [weak] {
        if (auto self = weak.lock()) static_cast<QV_ZPChat_QVViewController&>(*self).titleBar().enteringTimerAction();
    });
}

void ZPChatTitle::sendEntering() {
    const auto& person = screen.chatPerson();
    if (!person || person->userId.empty()) return;
    auto notice = std::make_shared<QV_ZPMessageObject>();
    notice->setTimeSend(platform::wallNow());
    notice->fromUserId = QV_ZPMessageObject::myUserId();
    notice->toUserId = person->userId;
    notice->type = QV_ZPMessageObject::kTypeTyping;
    // Only one-to-one chats send notices: no room.
    ZPXMPP::sharedInstance().sendMessage(notice, std::nullopt);
}

void ZPChatTitle::enteringTimerAction() {
    state.isSendEntering = false;
    state.enteringTimer.reset();
}

void ZPChatTitle::enteringNotifi(const MsgRef& notice) {
    const auto& person = screen.chatPerson();
    // Both the chat and the notice must be one-to-one, and the sender must be this chat's person;
    // otherwise someone typing elsewhere would change this title.
    if (!notice || !person || state.isGroup() || notice->getIsGroup()) return;
    if (!notice->fromUserId || *notice->fromUserId != person->userId) return;
    screen.setTitle(localized("ZP_Entering"));
    // Each notice keeps the title for a full period after it.
    std::weak_ptr<platform::ViewController> weak = screen.weak_from_this();
    // Storing the new timer replaces the running one: after notices at 0 s and 6 s the title comes
    // back at 16 s, not at 10 s.
    state.noEnteringTimer = platform::RunLoop::main().postAfter(kEnteringPeriod, [weak] {
        if (auto self = weak.lock()) static_cast<QV_ZPChat_QVViewController&>(*self).titleBar().noEnteringTimerAction();
    });
}

void ZPChatTitle::noEnteringTimerAction() {
    // Cleared before the early return, because partnerMessageCame takes a set timer to mean that
    // the typing title is showing.
    state.noEnteringTimer.reset();
    const auto& person = screen.chatPerson();
    if (!state.courseId.empty() || !person) return;
    // A system account goes by its nickname even when a remark is stored for it.
    if (zpChatTitleIsSystemId(person->userId)) {
        screen.setTitle(person->userNickname);
        return;
    }
    screen.setTitle(zpChatTitleHasText(person->remarkName) ? *person->remarkName : person->userNickname);
}

void ZPChatTitle::partnerMessageCame() {
    if (state.noEnteringTimer) noEnteringTimerAction();
}

void ZPChatTitle::stopTimers() {
    state.enteringTimer.reset();
    state.noEnteringTimer.reset();
}

// ---- the keyboard

void ZPChatTitle::changeKeyBoard(const platform::Notification& n) {
    const auto navigation = ZPNavigation::appNavigator();
    const auto onTop = navigation ? navigation->topViewController() : nullptr;
    // Only the screen on top moves its footer; a chat lower in the stack ignores the keyboard of
    // the screen above it.
    if (onTop.get() != static_cast<platform::ViewController*>(&screen)) return;
    const auto& input = screen.composer().messageText;
    if (!input || !input->isFirstResponder() || !screen.qv_tableFooter) return;
    const auto begin = zpChatTitleKeyboardFrame(n.userInfo(), "frameBegin");
    const auto end = zpChatTitleKeyboardFrame(n.userInfo(), "frameEnd");
    if (!begin || !end) {
        ZPLOG_WARN("chat: a keyboard notice without its frames; ignored");
        return;
    }
    // Both values are negative for a rising keyboard. If its top goes from 800 to 500 and it is
    // 300 high, each is -300, and a footer 50 high in a view of 800 lands at 800 - 300 - 50 = 450.
    state.deltaY = end->y() - begin->y();
    state.deltaHeight = -end->height();

    const double viewHeight = screen.view()->frame().height();
    const double footerHeight = screen.qv_tableFooter->frame().height();
    platform::View::animate(kKeyboardAnimation, [&] {
        screen.qv_tableFooter->setFrame(platform::Rect(0, viewHeight + state.deltaHeight - footerHeight,
                                                       platform::Screen::width(), footerHeight));
        screen.placeScreenShotView();
    });

    auto& table = screen.tableView;
    if (!table) return;
    const double room = viewHeight - end->height() - footerHeight - 64 - 40;
    // A short list stays put while the keyboard rises or keeps its place. With the numbers above
    // room is 346, so content 300 high returns here, while longer content, or a keyboard moving
    // down, goes on to the resize.
    if (table->contentSize().height <= room && state.deltaY <= 0) return;
    // The list keeps below the header and ends at the footer's top.
    const double top = screen.qv_heightHeader + state.noticeHeight;
    platform::View::animate(kListAnimation, [&] {
        table->setFrame(platform::Rect(0, top, table->frame().width(),
                                       std::max(0.0, viewHeight + state.deltaHeight - footerHeight - top)));
    });
    // Shortening the list moves its lower edge up over the newest rows, so it is scrolled to the
    // end again.
    table->QV_gotoLastRow(false);
}

// ---- the screen's notifications

void ZPChatTitle::actionQuitChatVC() {
    state.isSelectMore = false;
    screen.actionQuit();
}

void ZPChatTitle::closeIfThisChat(const std::shared_ptr<QV_ZPUserBaseObj>& row, const char* what) {
    const auto& person = screen.chatPerson();
    if (!row) {
        ZPLOG_WARN("chat: a deleted {} notice without its row; ignored", what);
        return;
    }
    // Friend and room rows are matched by the same id, as chatPerson stands for either. A row of
    // another chat is passed over without a log line.
    if (!person || row->userId != person->userId) return;
    // The chat closes, also from multi-select mode.
    state.isSelectMore = false;
    screen.actionQuit();
}

void ZPChatTitle::delFriend(const std::shared_ptr<QV_ZPUserBaseObj>& row) { closeIfThisChat(row, "friend"); }
void ZPChatTitle::delRoom(const std::shared_ptr<QV_ZPUserBaseObj>& row) { closeIfThisChat(row, "room"); }

void ZPChatTitle::sendCourseMsg(const MsgRef& msg) {
    const auto& person = screen.chatPerson();
    // Matched by receiver, not sender: the message belongs here when it is addressed to this chat.
    if (!msg || !person || msg->toUserId != person->userId) return;
    screen.QV_show_QVOneMsg(msg);
}

void ZPChatTitle::friendRemarkNotifi(const std::shared_ptr<QV_ZPUserObject>& row) {
    const auto& person = screen.chatPerson();
    if (!state.courseId.empty() || !row || !person || row->userId != person->userId) return;
    // The names come from the row in the notice, not from chatPerson, which is not updated here. A
    // remark that was emptied brings the nickname back.
    screen.setTitle(zpChatTitleHasText(row->remarkName) ? *row->remarkName : row->userNickname);
}

void ZPChatTitle::roomMembersRefreshNotifi(const nlohmann::json& memberCount) {
    const auto count = zpChatTitleCountOf(memberCount);
    const auto& person = screen.chatPerson();
    if (!count) {
        ZPLOG_WARN("chat: a member-count notice without a count; ignored");
        return;
    }
    if (!person) return;
    // The title is built afresh from the nickname, so counts never pile up: "Team" with 12 becomes
    // "Team(12)", and later "Team(13)".
    screen.setTitle(person->userNickname + "(" + std::to_string(*count) + ")");
}

void ZPChatTitle::setBackGroundImageViewNotifi(const platform::ImageRef& image) {
    auto& table = screen.tableView;
    if (image) {
        // The list turns transparent so that a picture behind it can show; without a picture the
        // grey comes back.
        if (table) table->setBackgroundColor(platform::Color::clearColor());
        if (state.backGroundImageView) state.backGroundImageView->setImage(image);
        return;
    }
    if (state.backGroundImageView) state.backGroundImageView->setImage(nullptr);
    if (table) table->setBackgroundColor(platform::Color::white(kListGrey));
}
