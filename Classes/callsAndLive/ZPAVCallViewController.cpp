#include "ZPAVCallViewController.h"

#include "ConferenceComponent.h"
#include "ConferenceView.h"
#include "Log.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPMeetingObject.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "Screen.h"
#include "Window.h"
#include "ZPServer.h"

#include <cstdlib>
#include <memory>

namespace {

constexpr std::size_t kZPAVCallRoomNameMax = 128;
// A screen without a room goes away this long after it was shown.
constexpr double kZPAVCallNoRoomQuitDelay = 0.5;

} // namespace

void ZPAVCallViewController::loadView() {
    setView(std::make_shared<platform::ConferenceView>(platform::Screen::bounds()));
}

std::shared_ptr<platform::ConferenceView> ZPAVCallViewController::conferenceView() {
    return std::static_pointer_cast<platform::ConferenceView>(view());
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
    ZPLOG_INFO("meeting screen: {} {} in room {}{}; the mini window, invitations, pings and end messages of the "
               "call screen are not built here",
               isGroup ? "group" : "call", isAudio ? "audio" : "video", roomNum,
               address.empty() ? std::string() : " (" + address + ")");
    join();
}

std::string ZPAVCallViewController::myHeadUrl() {
    const ZPServer& server = ZPServer::sharedServer();
    const std::string userId = server.myself ? server.myself->userId : std::string();
    if (userId.empty()) return {};
    const std::string base = server.config ? server.config->downloadAvatarUrl : std::string();
    const long long folder = std::strtoll(userId.c_str(), nullptr, 10) % 10000;
    return base + "avatar/o/" + std::to_string(folder) + "/" + userId + ".jpg";
}

void ZPAVCallViewController::join() {
    if (toUserName.empty()) toUserName = roomNum;
    if (roomNum.empty()) {
        std::weak_ptr<platform::ViewController> weak = weak_from_this();
        platform::RunLoop::main().postAfter(kZPAVCallNoRoomQuitDelay, [weak] {
            if (auto self = weak.lock()) static_cast<ZPAVCallViewController&>(*self).hangUp();
        });
        return;
    }
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    platform::ConferenceClient::Delegate delegate;
    delegate.conferenceJoined = [room = roomNum] { ZPLOG_INFO("meeting screen: joined room {}", room); };
    delegate.conferenceTerminated = [weak](const std::string&) {
        if (auto self = weak.lock()) static_cast<ZPAVCallViewController&>(*self).hangUp();
    };
    const auto conference = conferenceView();
    conference->client()->setDelegate(std::move(delegate));

    const ZPServer& server = ZPServer::sharedServer();
    platform::ConferenceJoinOptions options;
    options.room = roomNum;
    options.displayName = toUserName;
    options.email = "";
    options.avatarUrl = myHeadUrl();
    options.audioMuted = false;
    options.videoMuted = isAudio;
    options.userId = server.myself ? server.myself->userId : std::string();
    options.token = server.access_token.value_or(std::string());
    conference->join(std::move(options));
}

void ZPAVCallViewController::hangUp() {
    if (hungUp_) return;
    hungUp_ = true;
    auto keep = shared_from_this();
    if (isViewLoaded()) {
        // Leaving tells the server; what the client reports then finds the
        // screen gone.
        const auto conference = conferenceView();
        conference->client()->setDelegate({});
        conference->leave();
        view()->removeFromSuperview();
    }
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
