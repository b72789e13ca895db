#pragma once

#include "Geometry.h"
#include "RunLoop.h"
#include "ZPChatNotifications.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Label;
class PanGestureRecognizer;
class View;
} // namespace platform
class QV_ZPMessageObject;
class QV_ZPMsgAndUserObject;
class QV_ZPUserObject;

// Sends a saved course into one conversation, message by message, as if
// typed live: a 1-second timer on the main run loop sends the first message
// at its first tick and each later one after a pause of its own (half a
// text's length in characters, a voice message's length in seconds, nothing
// for the rest) plus 3 seconds. The progress shows in the app's floating box
// (AppDelegateState::subWindow), which can be dragged and snaps to the nearer
// side. The device does not lock while a course goes out.
//
// Each message sent is a new copy of mine (the course's records stay as
// they are): stored in the conversation (the store gives it its id), handed
// to the session, then announced as zpchat::kSendCourseMsgNotification with
// the copy, which an open chat of that conversation shows.
//
// One per chat screen; while sending, the timer keeps it alive after the
// screen has gone. Main thread only.
class QV_ZPCommonService : public std::enable_shared_from_this<QV_ZPCommonService> {
public:
    using MsgRef = std::shared_ptr<QV_ZPMessageObject>;

    static constexpr double kTickSeconds = 1;
    // The pause every message after the first waits beyond its own.
    static constexpr int64_t kPauseSeconds = 3;
    static constexpr double kBoxWidth = 80;
    static constexpr double kBoxHeight = 100;
    static constexpr double kBoxTop = 50;
    static constexpr double kBoxMargin = 10;
    static constexpr double kSnapDuration = 0.5;
    static constexpr auto kSentNotification = zpchat::kSendCourseMsgNotification;

    std::vector<MsgRef> courseArray;
    int64_t sendIndex = 0;
    int64_t timeIndex = 0;
    // The running timer; null while idle.
    platform::TimerRef qv_courseTimer;
    std::shared_ptr<platform::Label> sendLabel;
    // The box's frame when a drag began.
    platform::Rect subWindowFrame;

    bool isSending() const { return qv_courseTimer != nullptr; }
    // Whether a course of `count` messages may not start now: an empty one,
    // or while one is going out (the tip says which).
    bool refusesStart(size_t count) const;

    // Starts sending `messages` into the picked conversation. Refused (with
    // its tip or caption, false) while a course is going out, for an empty
    // course and when the conversation takes no messages from me now.
    bool QV_sendCourseArray(const std::shared_ptr<QV_ZPMsgAndUserObject>& target, const std::vector<MsgRef>& messages);
    // The timer's tick.
    void sendCourseTimerAction();
    // The box's pan gesture.
    void panAction(platform::PanGestureRecognizer& gesture);

    // Seconds a message waits beyond the pause.
    static int64_t waitOf(const QV_ZPMessageObject& msg);
    // Whether the conversation refuses a message of mine now, by what the
    // store knows of it: I left the group or it was dissolved, I am an
    // invisible member, or the group is muted for all and I am no owner or
    // administrator. The reason is shown.
    static bool refusesTarget(const QV_ZPUserObject& row);
    static bool isGroupRow(const QV_ZPUserObject& row);
    // Sends a new copy of mine of a saved message into the conversation
    // (stored there first, which gives it its id) and returns it; the
    // saved record is not touched.
    static MsgRef sendCopy(const QV_ZPMessageObject& original, const QV_ZPUserObject& target);

private:
    void showBox();
    void updateLabel();
    void sendMessage(const MsgRef& msg);
    void finish();

    std::shared_ptr<QV_ZPUserObject> target_;
    std::shared_ptr<platform::View> box_;
};
