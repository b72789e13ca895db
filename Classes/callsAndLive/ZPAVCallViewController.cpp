#include "ZPAVCallViewController.h"

#include "ConferenceComponent.h"
#include "Log.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMeetingObject.h"
#include "Screen.h"
#include "View.h"
#include "Window.h"

#include <memory>

namespace {

constexpr std::size_t kZPAVCallRoomNameMax = 128;

} // namespace

void ZPAVCallViewController::loadView() { setView(std::make_shared<platform::View>(platform::Screen::bounds())); }

void ZPAVCallViewController::viewDidLoad() {
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    auto hangUp = [weak] {
        if (auto self = weak.lock()) static_cast<ZPAVCallViewController&>(*self).hangUp();
    };
    views = ZPCallScreenViews::build(*view(), toUserName,
                                     localized(isAudio ? "ZP_Meeting" : "Quvo_ZPSetting_QuvoVC_VideoMeeting"), hangUp);
}

void ZPAVCallViewController::show() {
    view()->setFrame(platform::Screen::bounds());
    platform::Window* key = platform::Window::keyWindow();
    if (!key) {
        ZPLOG_WARN("meeting screen: no key window to show it on");
        return;
    }
    key->addSubview(view());
    auto self = std::static_pointer_cast<ZPAVCallViewController>(shared_from_this());
    if (const auto meeting = QV_ZPMeetingObject::appMeeting()) meeting->meetingDidStart(self);
    const std::string address = conferenceAddress();
    ZPLOG_INFO("meeting screen: {} {} in room {}{}; the conference media is not built yet", isGroup ? "group" : "call",
               isAudio ? "audio" : "video", roomNum, address.empty() ? std::string() : " (" + address + ")");
}

void ZPAVCallViewController::hangUp() {
    auto keep = shared_from_this();
    if (isViewLoaded()) view()->removeFromSuperview();
    if (const auto meeting = QV_ZPMeetingObject::appMeeting()) meeting->meetingDidEnd(*this);
}

std::string ZPAVCallViewController::conferenceAddress() const {
    std::string server = platform::ConferenceComponent::defaultConferenceOptions().serverUrl;
    if (server.empty() || !isRoomName(roomNum)) return {};
    while (!server.empty() && server.back() == '/') server.pop_back();
    return server + "/" + roomNum;
}

bool ZPAVCallViewController::isRoomName(std::string_view text) {
    if (text.empty() || text.size() > kZPAVCallRoomNameMax) return false;
    for (const char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '_' || c == '-' || c == '@';
        if (!plain) return false;
    }
    return true;
}
