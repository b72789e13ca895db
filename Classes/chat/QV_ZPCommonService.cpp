/*
 * Sends a course, a list of messages, into one conversation with pauses between them, while a
 * small draggable box shows the progress. QV_sendCourseArray runs the checks, stores the target
 * and the list, and starts a repeating timer. Each tick works on the same two counters: sendIndex
 * is the next message, timeIndex the ticks since the last one went. When a message is due it is
 * copied, stored, sent over XMPP and announced by a notification. finish undoes what the start set
 * up, so every start that gets past the checks relies on it being reached.
 */
#include "QV_ZPCommonService.h"

#include "AppDelegateState.h"
#include "Application.h"
#include "Clock.h"
#include "Color.h"
#include "Font.h"
#include "Label.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "PanGestureRecognizer.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPMsgAndUserObject.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "Utf16.h"
#include "View.h"
#include "Window.h"
#include "ZPGroupMuteAll.h"
#include "ZPJsonRead.h"
#include "ZPMemberRole.h"
#include "ZPMyTools.h"
#include "ZPServer.h"
#include "ZPXMPP.h"
#include "memberData.h"

namespace {

// Values of groupStatus that stop a course before it starts. Any other value goes on to the role
// and mute checks in refusesTarget.
constexpr int64_t kZPCourseRemoved = 1;
constexpr int64_t kZPCourseDissolved = 2;

// "%@:\n%ld/%ld" of the caption, the message about to go and the count.
std::string zpCourseProgress(int64_t next, size_t count) {
    return localized("ZP_SendingCourses") + ":\n" + std::to_string(next) + "/" + std::to_string(count);
}

// The member record of the logged-in user in this room, or null. A failed fetch counts as an empty
// list, so callers can't tell it from not being a member. The ids are compared as text because the
// member's is a number and mine is a string.
std::shared_ptr<memberData> zpCourseMyMember(const std::string& roomId) {
    const std::string me = ZPXMPP::myUserId();
    for (const auto& member : memberData::fetchAllMembers(roomId).value_or(memberData::MemberList{}))
        if (member && std::to_string(member->userId) == me) return member;
    return nullptr;
}

} // namespace

// Either sign is enough: a positive roomFlag or a non-empty roomId.
bool QV_ZPCommonService::isGroupRow(const QV_ZPUserObject& row) {
    return ZPInteger(row.roomFlag) > 0 || (row.roomId && !row.roomId->empty());
}

// The wait before this message goes, to which the tick adds kPauseSeconds. Text counts half its
// UTF-16 units, rounded down, so 9 units give 4; voice counts its own length without the fraction.
// Missing content or length gives 0, as do all other types.
int64_t QV_ZPCommonService::waitOf(const QV_ZPMessageObject& msg) {
    switch (msg.typeValue()) {
    case QV_ZPMessageObject::kTypeText:
        return static_cast<int64_t>(platform::utf16Length(msg.content.value_or("")) / 2);
    case QV_ZPMessageObject::kTypeVoice:
        return static_cast<int64_t>(msg.timeLen.value_or(0));
    default:
        return 0;
    }
}

// True means refused, and the user has then been told why. One-to-one conversations pass at once.
bool QV_ZPCommonService::refusesTarget(const QV_ZPUserObject& picked) {
    if (!isGroupRow(picked)) return false;
    // The stored row has the room's latest state.
    auto stored = QV_ZPUserObject::sharedUserInstance()->getUserById(picked.userId);
    const QV_ZPUserObject& row = stored ? *stored : picked;
    std::string message;
    const int64_t status = ZPInteger(row.groupStatus);
    if (status == kZPCourseRemoved) {
        message = localized("ZP_OutOfTheGroup1");
    } else if (status == kZPCourseDissolved) {
        message = localized("ZP_DissolutionGroup1");
    } else {
        // Without a member record the role falls to 0 and the checks below still run, so a missing
        // record doesn't refuse by itself.
        const auto member = zpCourseMyMember(row.roomId.value_or(""));
        const int role = member ? member->role : 0;
        const bool admin = zpmember::isManager(role);
        if (role == zpmember::kInvisible)
            message = localized("ZP_ProhibitToSpeak");
        else if (ZPGroupMuteAll::holds(ZPJsonOf(row.talkTime), admin))
            message = localized("ZP_TotalSilence");
    }
    if (message.empty()) return false;
    ZPServer::sharedServer().showMsg(message);
    return true;
}

// True means refused, with a tip shown. It runs before any state is changed, so a second start
// leaves a running course as it was.
bool QV_ZPCommonService::refusesStart(size_t count) const {
    if (count == 0) {
        ZPMyTools::showTipView(localized("ZP_ThisCourseEmpty"));
        return true;
    }
    if (isSending()) {
        ZPMyTools::showTipView(localized("ZP_SendingPleaseWait"));
        return true;
    }
    return false;
}

bool QV_ZPCommonService::QV_sendCourseArray(const std::shared_ptr<QV_ZPMsgAndUserObject>& target,
                                            const std::vector<MsgRef>& messages) {
    if (refusesStart(messages.size())) return false;
    if (!target || !target->user || target->user->userId.empty()) {
        ZPLOG_WARN("course: no conversation picked; nothing sent");
        return false;
    }
    if (refusesTarget(*target->user)) return false;
    target_ = target->user;
    courseArray = messages;
    sendIndex = 0;
    timeIndex = 0;
    // Keeps the screen from locking during a long course; finish turns the idle timer back on.
    platform::Application::shared().setIdleTimerDisabled(true);
    showBox();
    // The timer holds the sender until the course has gone out.
    auto self = shared_from_this();
    // The closure owns the service and the service owns the timer, a cycle that lasts until finish
    // invalidates and drops the timer.
    qv_courseTimer = platform::RunLoop::main().scheduleTimer(kTickSeconds, true, [self] { self->sendCourseTimerAction(); });
    return true;
}

void QV_ZPCommonService::showBox() {
    auto box = AppDelegateState::subWindow();
    // Stored even when null: updateLabel, panAction and finish test for a missing box or label, so
    // the course runs without them.
    box_ = box;
    if (!box) {
        ZPLOG_INFO("course: no app delegate, no floating box; the course goes out without it");
        return;
    }
    const double width = platform::Screen::bounds().width();
    box->setFrame(platform::Rect(width - kBoxWidth - kBoxMargin, kBoxTop, kBoxWidth, kBoxHeight));
    box->setBackgroundColor(platform::Color::blackColor());
    box->setHidden(false);
    auto pan = std::make_shared<platform::PanGestureRecognizer>();
    // Weak, so that the recognizer attached to the box doesn't keep the service alive.
    std::weak_ptr<QV_ZPCommonService> weak = weak_from_this();
    pan->addTarget([weak](platform::GestureRecognizer& gesture) {
        auto self = weak.lock();
        if (auto* p = dynamic_cast<platform::PanGestureRecognizer*>(&gesture); self && p) self->panAction(*p);
    });
    box->addGestureRecognizer(pan);
    sendLabel = std::make_shared<platform::Label>(platform::Rect(0, 10, kBoxWidth, kBoxHeight - 20));
    sendLabel->setTextColor(platform::Color::whiteColor());
    sendLabel->setFont(platform::Font::systemFont(12));
    sendLabel->setNumberOfLines(0);
    sendLabel->setTextAlignment(platform::TextAlignment::Center);
    sendLabel->setText(zpCourseProgress(1, courseArray.size()));
    box->addSubview(sendLabel);
}

void QV_ZPCommonService::sendCourseTimerAction() {
    if (!isSending()) return;
    ++timeIndex;
    updateLabel();
    if (sendIndex >= static_cast<int64_t>(courseArray.size())) {
        finish();
        return;
    }
    const MsgRef& next = courseArray[static_cast<size_t>(sendIndex)];
    const int64_t wait = next ? waitOf(*next) : 0;
    // The first message goes on the first tick. Later ones wait by their own length, not that of
    // the one before: a text of 10 units goes once timeIndex reaches 5 + kPauseSeconds.
    if (sendIndex != 0 && timeIndex < wait + kPauseSeconds) return;
    timeIndex = 0;
    // A null entry sends nothing but still takes its turn, so the index moves on and the course
    // can end.
    if (next) sendMessage(next);
    ++sendIndex;
    // Ends in the same tick as the last send, without another pause.
    if (sendIndex >= static_cast<int64_t>(courseArray.size())) finish();
}

void QV_ZPCommonService::updateLabel() {
    if (sendLabel) sendLabel->setText(zpCourseProgress(sendIndex + 1, courseArray.size()));
}

void QV_ZPCommonService::sendMessage(const MsgRef& original) {
    if (!target_ || !original) return;
    // Announced once it has its id.
    platform::post(kSentNotification, sendCopy(*original, *target_));
}

QV_ZPCommonService::MsgRef QV_ZPCommonService::sendCopy(const QV_ZPMessageObject& original,
                                                       const QV_ZPUserObject& target) {
    // A copy of mine: the course's own record is not touched.
    auto msg = original.copy();
    // Cleared so that the copy doesn't go out under the id of the course's own record.
    msg->messageId.reset();
    msg->setTimeSend(platform::wallNow());
    msg->fromId.reset();
    msg->fromUserId = ZPXMPP::myUserId();
    msg->toUserId = target.userId;
    const bool group = isGroupRow(target);
    msg->isGroup = group;
    if (group) {
        const auto& me = ZPServer::sharedServer().myself;
        msg->fromUserName = me ? me->userNickname : std::string();
    }
    msg->isSend = 0;
    msg->isRead = 0;
    msg->isReadDel = 0;
    // The room passed on for storing and sending is the row's userId, while the member lookup in
    // refusesTarget uses roomId. It is empty for a single user.
    const std::optional<std::string> room = group ? std::optional<std::string>(target.userId) : std::nullopt;
    if (!msg->insert(room)) ZPLOG_WARN("course: a message could not be stored; it goes out all the same");
    ZPXMPP::sharedInstance().sendMessage(msg, room);
    return msg;
}

void QV_ZPCommonService::finish() {
    // The timer goes first, so no further tick can arrive while the box and target are being
    // dropped.
    if (qv_courseTimer) qv_courseTimer->invalidate();
    qv_courseTimer.reset();
    platform::Application::shared().setIdleTimerDisabled(false);
    if (box_) {
        box_->setHidden(true);
        box_->removeFromSuperview();
    }
    box_.reset();
    AppDelegateState::dropSubWindow();
    sendLabel.reset();
    target_.reset();
    ZPMyTools::showTipView(localized("ZPAlert_SendOK"));
}

void QV_ZPCommonService::panAction(platform::PanGestureRecognizer& gesture) {
    if (!box_) return;
    using State = platform::GestureRecognizer::State;
    const State state = gesture.state();
    // The translation counts from the start of the drag, so it is added to the frame saved here.
    // Adding it to the current frame would count earlier movement again.
    if (state == State::Began) subWindowFrame = box_->frame();
    const platform::Point moved = gesture.translationInView(nullptr);
    platform::Rect frame = subWindowFrame;
    frame.origin.x += moved.x;
    frame.origin.y += moved.y;
    box_->setFrame(frame);
    if (state != State::Ended && state != State::Cancelled) return;
    const double screenWidth = platform::Screen::bounds().width();
    platform::Rect snapped = frame;
    // The box settles at the nearer side, judged by its left edge: on a screen 320 wide, x = 150
    // goes left and x = 170 goes right. The height where it was dropped is kept.
    snapped.origin.x = frame.x() <= screenWidth / 2 ? kBoxMargin : screenWidth - frame.width() - kBoxMargin;
    const auto box = box_;
    platform::View::animate(kSnapDuration, [&] { box->setFrame(snapped); });
}
