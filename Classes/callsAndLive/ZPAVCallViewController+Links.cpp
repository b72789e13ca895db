// Meeting links opened in the app: the conference component hands them
// here; the meeting opens only once the user agreed, since it starts with
// the microphone open in somebody else's room.
#include "ZPAVCallViewController.h"

#include "ConferenceComponent.h"
#include "Log.h"
#include "PercentEncoding.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMeetingObject.h"
#include "TextUtf8.h"
#include "Url.h"
#include "ZPServer.h"
#include "ZPShareManage.h"

#include <memory>
#include <utility>

namespace {

// The consent object does not look at the tag; it receives the answer as the alert's own delegate.
constexpr long kZPAVCallMeetingLinkAlertTag = 2458;

// Holds one link's meeting until the person answers; "confirm" opens it.
class ZPAVCallMeetingLinkConsent : public AppAlertDelegate {
public:
    explicit ZPAVCallMeetingLinkConsent(ZPAVCallViewController::MeetingLink link) : link_(std::move(link)) {}
    void alertView(const std::shared_ptr<AppAlert>& /*alert*/, long buttonIndex) override;

private:
    ZPAVCallViewController::MeetingLink link_;
};

// The question waiting for its answer (a newer link replaces it).
std::shared_ptr<ZPAVCallMeetingLinkConsent>& zpAVCallPendingConsent() {
    // This strong reference keeps the consent alive after openMeetingLink has returned, while the
    // question is still open.
    static std::shared_ptr<ZPAVCallMeetingLinkConsent> pending;
    return pending;
}

void ZPAVCallMeetingLinkConsent::alertView(const std::shared_ptr<AppAlert>& /*alert*/, long buttonIndex) {
    // The copy keeps this object alive while the slot is cleared. If a newer link has taken the
    // slot, the pointers differ and the newer question stays pending.
    const auto keep = zpAVCallPendingConsent();
    if (keep.get() == this) zpAVCallPendingConsent().reset();
    // Button 1 is the confirmation; any other index counts as a refusal.
    if (buttonIndex != 1) {
        ZPLOG_INFO("meeting link: declined; not joined");
        return;
    }
    // The call state and the login are read when the answer comes, not when the link arrived,
    // because either can change while the question is open.
    const auto meeting = QV_ZPMeetingObject::appMeeting();
    if (meeting && meeting->isMeeting()) {
        ZPLOG_INFO("meeting link: a call runs already; not joined");
        return;
    }
    if (!ZPServer::sharedServer().isLogin) {
        ZPLOG_INFO("meeting link: nobody is signed in; not joined");
        return;
    }
    // The screen outlives this local pointer through the reference to itself that it takes in
    // viewDidLoad. No peer name is set, so join() uses the room's name instead.
    auto screen = std::make_shared<ZPAVCallViewController>();
    screen->roomNum = link_.room;
    screen->isGroup = true;
    screen->isAudio = !link_.isVideo;
    screen->show();
}

} // namespace

std::optional<ZPAVCallViewController::MeetingLink> ZPAVCallViewController::meetingLinkOf(const std::string& url) {
    const auto& config = ZPServer::sharedServer().config;
    const std::string host = config ? config->meetingHost : std::string();
    const auto parsed = platform::Url::parse(url);
    // An empty configured host matches nothing, so no link is accepted until the configuration
    // names one.
    if (host.empty() || !parsed || !platform::equalIgnoringCase(parsed->host(), host)) return std::nullopt;
    // Values are read from the decoded text, so "room=a%40b" gives the room "a@b". Text that
    // cannot be decoded is read as it came.
    const std::string plain = platform::PercentEncoding::decode(url).value_or(url);
    MeetingLink link;
    link.room = ZPShareManage::linkValue(plain, "room").value_or(std::string());
    // The check follows decoding, so it sees the very characters that later go into the prompt and
    // the join options.
    if (!isRoomName(link.room)) {
        ZPLOG_WARN("meeting link: no room, or one that is no room name; ignored");
        return std::nullopt;
    }
    // Content shared in by a partner app carries no meeting kind.
    const bool typed = plain.find("RVL") == std::string::npos;
    // A missing type, or any value other than "video", leaves this false, and the screen then
    // opens as audio.
    link.isVideo = typed && ZPShareManage::linkValue(plain, "type").value_or(std::string()) == "video";
    return link;
}

// True means that the question was put to the user, not that the meeting was joined; false means
// the link is not a usable meeting link.
bool ZPAVCallViewController::openMeetingLink(const std::string& url) {
    auto link = meetingLinkOf(url);
    if (!link) return false;
    std::string prompt = localized("ZPAVCall_JoinMeetingPrompt");
    // The room's name is read here, before the link is moved into the consent on the next line.
    if (const auto at = prompt.find("%@"); at != std::string::npos) prompt.replace(at, 2, link->room);
    auto consent = std::make_shared<ZPAVCallMeetingLinkConsent>(std::move(*link));
    zpAVCallPendingConsent() = consent;
    AppDelegateHooks::shared().showAlertDelegateTagOnlyConfirm(prompt, consent, kZPAVCallMeetingLinkAlertTag, false);
    return true;
}

void ZPAVCallViewController::registerMeetingLinks() {
    // The handler captures nothing, so it works while no call screen exists.
    platform::ConferenceComponent::setOpenUrlHandler([](const std::string& url) { return openMeetingLink(url); });
}
