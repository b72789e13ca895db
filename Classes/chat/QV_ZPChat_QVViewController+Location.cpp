// The more panel's location, business-card and file messages: a place with
// its map picture, friends' cards, and local files.

#include "QV_ZPChat_QVViewController.h"

#include "Log.h"
#include "AppDelegateHooks.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPMyFile.h"
#include "QV_ZPSelectFriends_QVVC.h"
#include "QV_ZPUserObject.h"
#include "ZPChatSendPipeline.h"
#include "ZPJsonRead.h"
#include "ZPGoogleMapVC.h"
#include "ZPLocationVC.h"
#include "ZPMapData.h"
#include "ZPNavigation.h"
#include "ZPServer.h"

#include <fmt/format.h>

namespace {

using ZPChatLocationMsg = QV_ZPMessageObject;

// Where the map starts when the user's position was never found.
constexpr double kZPChatLocationDefaultLatitude = 22.6;
constexpr double kZPChatLocationDefaultLongitude = 114.04;

// One place sent: to each receiver in turn, its map picture uploaded for
// each of them.
struct ZPChatLocationRun {
    // A copy of its own, so the run does not depend on the map screen or on the chat's mapData
    // while uploads are under way.
    ZPMapData place;
    // Outside mass send this holds one empty string, which is passed on as the receiver for the
    // chat that is open.
    std::vector<std::string> receivers;
    // The index of the receiver whose upload is running. It moves on only in the upload's
    // callbacks, after success and failure alike.
    std::size_t next = 0;
    bool massSend = false;
};

// The location message of `place` with the stored picture of the upload
// entry, to the receiver: sent, then stored, then shown.
void zpChatLocationSend(QV_ZPChat_QVViewController& chat, const ZPMapData& place, const nlohmann::json& entry,
                        const std::string& receiver) {
    // An entry that is not an object is treated like one without "oUrl": the address is empty and
    // no message is created.
    const std::string url = entry.is_object() ? ZPTextOrEmpty(ZPEntry(entry, "oUrl")) : std::string();
    if (url.empty()) {
        ZPLOG_WARN("chat location: the picture's upload names no address; nothing sent");
        return;
    }
    auto msg = chat.sendPipeline().messageTo(receiver);
    msg->type = ZPChatLocationMsg::kTypeLocation;
    msg->content = url;
    msg->setFileName(url);
    // Coordinates travel as text in ZPMapData; text that does not parse as a number becomes 0.
    msg->location_x = ZPNumberOfText(place.latitude).value_or(0);
    msg->location_y = ZPNumberOfText(place.longitude).value_or(0);
    msg->objectId = place.subtitle;
    if (!chat.isGroup()) {
        const auto& myself = ZPServer::sharedServer().myself;
        msg->fromUserName = myself ? myself->userNickname : std::string();
    }
    msg->isReadDel = 0;
    chat.sendPipeline().handToSession(msg);
    msg->insert(chat.roomJid);
    chat.QV_show_QVOneMsg(msg);
}

// One step of a chain: it starts the upload for the current receiver, and the callbacks advance
// the index and call it again, so uploads never overlap. The chain holds the chat weakly, so
// closing the screen ends it and the remaining receivers get nothing.
void zpChatLocationUploadNext(const std::weak_ptr<QV_ZPChat_QVViewController>& weak,
                              const std::shared_ptr<ZPChatLocationRun>& run) {
    auto chat = weak.lock();
    if (!chat) return;
    // With three receivers the index runs through 0, 1 and 2, and 3 ends the run. Only a mass send
    // resets its index and reports completion; a single chat just stops.
    if (run->next >= run->receivers.size()) {
        if (!run->massSend) return;
        chat->groupMessagesIndex = 0;
        AppDelegateHooks::shared().showAlert(localized("ZP_SendComplete"));
        return;
    }
    // The picture's own upload: nothing else waits on it, and it on nothing else.
    chat->sendPipeline().uploadFile(
        run->place.imageUrl,
        [weak, run](const nlohmann::json& entry) {
            auto self = weak.lock();
            if (!self) return;
            // The receiver is looked up before the index moves. If the entry has no address this
            // call sends nothing, yet the chain still goes on to the next receiver.
            zpChatLocationSend(*self, run->place, entry, run->receivers[run->next]);
            ++run->next;
            zpChatLocationUploadNext(weak, run);
        },
        [weak, run] {
            // Not sent to this receiver; the next one still gets its own.
            ZPLOG_INFO("chat location: the map picture's upload failed; not sent to this receiver");
            ++run->next;
            zpChatLocationUploadNext(weak, run);
        });
}

// The map screen of the user's map service (the second one for an
// isUseGoogleMap of 1 or more), set up by `configure` (called with either
// screen), initialised and pushed.
template <class Configure>
std::shared_ptr<TGBaseViewController> zpChatLocationOpenMap(const Configure& configure) {
    const auto& server = ZPServer::sharedServer();
    std::shared_ptr<TGBaseViewController> opened;
    // Without a signed-in user the choice falls to ZPLocationVC.
    if (server.myself && ZPInteger(server.myself->profile().isUseGoogleMap) >= 1) {
        auto map = std::make_shared<ZPGoogleMapVC>();
        // configure has to run before init, so that the mode, places and callback are already in
        // place when the screen sets itself up.
        configure(*map);
        map->init();
        opened = map;
    } else {
        auto map = std::make_shared<ZPLocationVC>();
        configure(*map);
        map->init();
        opened = map;
    }
    ZPNavigation::push(opened);
    return opened;
}

} // namespace

// ---- location

void QV_ZPChat_QVViewController::onLocation() {
    hideKeyboard(true);
    // Either check returning true ends the action, and the second is not run when the first
    // already did.
    if (showDisableSay() || sendMsgCheck()) return;
    auto& server = ZPServer::sharedServer();
    if (server.latitude <= 0 && server.longitude <= 0) {
        // The default is written to the shared server object and not just given to the map, so
        // later readers of the position see it too.
        server.latitude = kZPChatLocationDefaultLatitude;
        server.longitude = kZPChatLocationDefaultLongitude;
    }
    std::weak_ptr<QV_ZPChat_QVViewController> weak = sharedSelf();
    // The parameter is generic because the two map screens are different classes; the same
    // settings are applied to whichever is opened. The callback holds the chat weakly, so an open
    // map does not keep it alive.
    auto pick = [weak](auto& map) {
        map.isSend = true;
        map.locationType = ZPLocationVC::kLocationTypePick;
        map.didSelect = [weak](const ZPMapData& place) {
            if (auto self = weak.lock()) self->onSelLocation(place);
        };
    };
    locVC = zpChatLocationOpenMap(pick);
}

void QV_ZPChat_QVViewController::locationCellClick(const MsgRef& msg) {
    if (recording || !msg) return;
    ZPMapData place;
    // The format writes six decimals, so 22.6 becomes "22.600000"; a missing coordinate is shown
    // as 0. The title is read from objectId, where zpChatLocationSend put the subtitle of the
    // place.
    place.latitude = fmt::format("{:f}", msg->location_x.value_or(0));
    place.longitude = fmt::format("{:f}", msg->location_y.value_or(0));
    place.title = msg->objectId.value_or("");
    // Capturing by reference works because zpChatLocationOpenMap calls this before it returns and
    // does not keep it; the map receives its own copy of the place.
    auto show = [&place](auto& map) {
        map.locations = {place};
        map.placeNames = place.title;
        map.locationType = ZPLocationVC::kLocationTypeShow;
    };
    zpChatLocationOpenMap(show);
}

void QV_ZPChat_QVViewController::onSelLocation(const ZPMapData& place) {
    if (place.imageUrl.empty()) {
        ZPLOG_INFO("chat location: a place without its map picture; nothing sent");
        return;
    }
    // Kept for sendMapMsgWithDict. The run below has a separate copy, so choosing another place
    // does not alter one still being sent.
    mapData = std::make_shared<ZPMapData>(place);
    auto run = std::make_shared<ZPChatLocationRun>();
    run->place = place;
    run->massSend = isGroupMessages;
    run->receivers = isGroupMessages ? userIds : std::vector<std::string>{std::string()};
    zpChatLocationUploadNext(sharedSelf(), run);
}

void QV_ZPChat_QVViewController::sendMapMsgWithDict(const nlohmann::json& dict) {
    if (!mapData) return;
    std::string receiver;
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // one. With three users, index 2 picks the last; index 3, or a chat that is not a mass send,
    // leaves the receiver empty.
    if (isGroupMessages && groupMessagesIndex >= 0 && static_cast<std::size_t>(groupMessagesIndex) < userIds.size())
        receiver = userIds[static_cast<std::size_t>(groupMessagesIndex)];
    zpChatLocationSend(*this, *mapData, dict, receiver);
}

// ---- business cards

void QV_ZPChat_QVViewController::onCard() {
    hideKeyboard(true);
    // In a group, managers always pass; other members need a chatPerson whose allowSendCard is not
    // 0. A missing chatPerson counts as a refusal.
    if (isGroup() && !isAdmin && !(chatPerson() && ZPInteger(chatPerson()->allowSendCard) != 0)) {
        AppDelegateHooks::shared().showAlert(localized("ZP_GroupDisableSendCard"));
        return;
    }
    if (showDisableSay() || sendMsgCheck()) return;
    auto picker = std::make_shared<QV_ZPSelectFriends_QVVC>();
    picker->isNewRoom = false;
    picker->isShowMySelf = true;
    std::weak_ptr<QV_ZPChat_QVViewController> weak = sharedSelf();
    picker->didSelect = [weak](QV_ZPSelectFriends_QVVC& chosen) {
        if (auto self = weak.lock()) self->onAfterAddMember(chosen);
    };
    picker->init();
    ZPNavigation::push(picker);
}

void QV_ZPChat_QVViewController::onAfterAddMember(QV_ZPSelectFriends_QVVC& picker) {
    // The people as the picker keeps them, in the order chosen: positions
    // in its list name someone else once a search came or went.
    std::vector<std::shared_ptr<QV_ZPUserObject>> people;
    for (const auto& person : picker.pickedRows) {
        if (person) people.push_back(person);
        else ZPLOG_WARN("chat card: a chosen entry the picker does not hold; left out");
    }
    // people is captured by reference, so eachReceiver has to make its calls before it returns.
    // Each call sends all the cards to one receiver: two receivers and three cards make six
    // messages, the first receiver's three coming first.
    eachReceiver([this, &people](const std::string& receiver) {
        for (const auto& person : people) {
            auto msg = sendPipeline().messageTo(receiver);
            msg->type = ZPChatLocationMsg::kTypeCard;
            msg->content = person->userNickname;
            msg->objectId = person->userId;
            msg->isReadDel = 0;
            sendPipeline().storeAndSend(msg);
            QV_show_QVOneMsg(msg);
        }
    });
}

// ---- files

void QV_ZPChat_QVViewController::onFile() {
    hideKeyboard(true);
    if (showDisableSay() || sendMsgCheck()) return;
    // The same rule as for cards, read from allowUploadFile, but tested after the two general
    // checks instead of before them.
    if (isGroup() && !isAdmin && !(chatPerson() && ZPInteger(chatPerson()->allowUploadFile) != 0)) {
        AppDelegateHooks::shared().showAlert(localized("ZP_NotUploadSharedFiles"));
        return;
    }
    auto picker = std::make_shared<QV_ZPMyFile>();
    std::weak_ptr<QV_ZPChat_QVViewController> weak = sharedSelf();
    picker->didSelect = [weak](const std::string& path) {
        if (auto self = weak.lock()) self->onSelFile(path);
    };
    picker->init();
    ZPNavigation::push(picker);
}

void QV_ZPChat_QVViewController::onSelFile(const std::string& path) {
    // The scope object lives until the method returns, so each sendFile below runs inside it, the
    // single one included.
    ZPChatSendPipeline::MassSendScope run(sendPipeline());
    if (!isGroupMessages) return sendFile(path, {});
    // The loop walks a copy, so a change to userIds during a send cannot invalidate it.
    for (const auto& receiver : std::vector<std::string>(userIds)) sendFile(path, receiver);
}

void QV_ZPChat_QVViewController::sendFile(const std::string& path, const std::string& userId) {
    sendPipeline().sendFile(path, userId);
}
