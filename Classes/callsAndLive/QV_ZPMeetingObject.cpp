#include "QV_ZPMeetingObject.h"

#include "Log.h"
#include "NotificationCenter.h"

QV_ZPMeetingObject::QV_ZPMeetingObject() = default;

QV_ZPMeetingObject::~QV_ZPMeetingObject() = default;

void QV_ZPMeetingObject::QV_startMeeting() {
    if (!started_) ZPLOG_INFO("meeting: ready for calls");
    started_ = true;
}

void QV_ZPMeetingObject::QV_stopMeeting() { started_ = false; }

void QV_ZPMeetingObject::QV_meetingDidEnterBackground(platform::Application& /*application*/) { pending_ = true; }

void QV_ZPMeetingObject::QV_meetingWillEnterForeground(platform::Application& /*application*/) { pending_ = false; }

void QV_ZPMeetingObject::QV_doTerminate() {
    platform::NotificationCenter::defaultCenter().removeObserver(shared_from_this());
    started_ = false;
}
