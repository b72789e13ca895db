/*
 * Shows a form for a new group's name and description, creates the group and moves on to choosing
 * members. init() builds the rows, whose text fields trim their input on each change. onInsert()
 * copies the form into the shared room data and starts a creation, whose callbacks lead either
 * back to the editable form or to roomAdded(). That step stores the room, adds the user as owner,
 * hands the room to the friend picker and closes the form. The creation object doubles as the busy
 * flag, so it must be reset before another attempt can start.
 */
#include "QV_ZPNewRoom_QVVC.h"

#include "Button.h"
#include "Color.h"
#include "Font.h"
#include "Label.h"
#include "QV_RoomData.h"
#include "QV_ZPConstant.h"
#include "QV_ZPSelectFriends_QVVC.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPUserObject.h"
#include "ScrollView.h"
#include "TextField.h"
#include "UIControl+QV_Custom.h"
#include "UIFactory.h"
#include "Utf16.h"
#include "ZPAccountNotifications.h"
#include "ZPAddressBook.h"
#include "ZPGroupCreation.h"
#include "ZPMemberRole.h"
#include "ZPMyTools.h"
#include "ZPNavigation.h"
#include "ZPServer.h"
#include "memberData.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

// True for an empty text as well. The bytes are taken as unsigned char because std::isspace is
// undefined for negative values, which UTF-8 bytes can give as plain char.
bool newRoomIsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

} // namespace

void QV_ZPNewRoom_QVVC::init() {
    room = std::make_shared<QV_RoomData>();
    room->maxCount = 10000;
    qv_isGotoBack = true;
    qv_heightHeader = standardHeaderHeight();
    qv_heightFooter = 0;
    setTitle(localized("Quvo_ZPNewRoom_QuvoVC_CreatRoom"));
    createHeadAndFoot();
    // Without a body no fields or button are made, which is why the other methods test these
    // pointers before use.
    if (!qv_tableBody) return;
    qv_tableBody->setBackgroundColor(platform::Color::fromRgb(0xF0EFF4));
    const double width = qv_tableBody->bounds().width();
    // Callbacks kept by the form's own views and by the creation hold only this weak pointer.
    // self() gives null once the form is gone, so a late callback does nothing.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    const auto self = [weak] { return std::static_pointer_cast<QV_ZPNewRoom_QVVC>(weak.lock()); };
    // A tap on the body, or on a row beside its control, ends editing.
    auto backdrop = std::make_shared<platform::Button>(qv_tableBody->bounds());
    backdrop->addTarget(platform::ControlEvent::TouchUpInside, [](platform::Control&) { endEditingInKeyWindow(); });
    qv_tableBody->addSubview(backdrop);
    const auto row = [&](double y, const char* titleKey, bool top) {
        auto strip = std::make_shared<platform::Button>(platform::Rect(0, y, width, kRowHeight));
        strip->setBackgroundColor(platform::Color::whiteColor());
        strip->addTarget(platform::ControlEvent::TouchUpInside, [](platform::Control&) { endEditingInKeyWindow(); });
        const auto line = [&](double lineY) {
            auto separator = std::make_shared<platform::View>(platform::Rect(0, lineY, width, 0.5));
            separator->setBackgroundColor(platform::Color::white(0.9));
            strip->addSubview(separator);
        };
        // Only the first row draws an upper line; each later row is bounded by the lower line of
        // the row above, so no line is doubled.
        if (top) line(0);
        line(kRowHeight - 0.5);
        auto title = std::make_shared<platform::Label>(platform::Rect(15, 0, 230, kRowHeight));
        title->setFont(platform::Font::systemFont(16));
        title->setText(localized(titleKey));
        strip->addSubview(title);
        qv_tableBody->addSubview(strip);
        return strip;
    };
    // The limit method is passed as a member pointer, so both fields share this set-up and differ
    // only in the check run after each change.
    const auto field = [&](const std::shared_ptr<platform::View>& strip, const char* placeholderKey,
                           void (QV_ZPNewRoom_QVVC::*limit)()) {
        auto text = std::make_shared<platform::TextField>(platform::Rect(width / 2, 0, width / 2 - 15, kRowHeight));
        text->setFont(platform::Font::systemFont(16));
        text->setTextAlignment(platform::TextAlignment::Right);
        text->setPlaceholder(localized(placeholderKey));
        text->setClearButtonMode(platform::TextFieldViewMode::Always);
        text->setReturnKeyType(platform::ReturnKeyType::Done);
        text->setEnablesReturnKeyAutomatically(true);
        text->delegate().didChange = [self, limit](platform::TextField&) {
            if (auto form = self()) (form.get()->*limit)();
        };
        text->delegate().shouldReturn = [](platform::TextField&) {
            endEditingInKeyWindow();
            return false;
        };
        strip->addSubview(text);
        return text;
    };
    roomName = field(row(0, "ZP_RoomName", true), "ZP_InputRoomName", &QV_ZPNewRoom_QVVC::textLong12);
    desc = field(row(kRowHeight, "ZP_RoomExplain", false), "Quvo_ZPNewRoom_QuvoVC_InputExplain",
                 &QV_ZPNewRoom_QVVC::textLong32);
    auto creator = row(2 * kRowHeight, "Quvo_ZPRoomMember_QuvoVC_CreatPer", false);
    userName = std::make_shared<platform::Label>(platform::Rect(width / 2, 0, width / 2 - 15, kRowHeight));
    userName->setFont(platform::Font::systemFont(16));
    userName->setTextAlignment(platform::TextAlignment::Right);
    const auto& myself = ZPServer::sharedServer().myself;
    userName->setText(myself ? myself->userNickname : std::string());
    creator->addSubview(userName);

    createButton = UIFactory::QV_create_QVCommonButton(localized("Quvo_ZPNewRoom_QuvoVC_CreatRoom"),
                                                       [self](platform::Control&) {
                                                           if (auto form = self()) form->onInsert();
                                                       });
    createButton->setFrame(platform::Rect(10, 3 * kRowHeight + 10, width - 20, 50));
    createButton->setCornerRadius(5);
    createButton->setClipsToBounds(true);
    UIControl_QV_Custom::setCustom_acceptEventInterval(*createButton, 0.25);
    qv_tableBody->addSubview(createButton);
}

// A weighted length between the UTF-8 byte count and the UTF-16 unit count. An ASCII letter counts
// 1 (1 byte, 1 unit); a Chinese character of 3 bytes and 1 unit counts 3 - (3 - 1) / 2 = 2. The
// result is a measure only, not an offset into the text.
std::size_t QV_ZPNewRoom_QVVC::getTextLength(const std::string& text) {
    const std::size_t bytes = text.size();
    const std::size_t units = platform::utf16Length(text);
    return bytes - (bytes - units) / 2;
}

void QV_ZPNewRoom_QVVC::textLong12() {
    if (!roomName) return;
    const std::string text = roomName->text();
    if (platform::utf16Length(text) <= kNameLimit) return;
    // substr counts bytes while the limit counts UTF-16 units, so the limit is converted first.
    // For three-byte characters, 2 units end at byte 6.
    roomName->setText(text.substr(0, platform::utf8OffsetForUtf16(text, kNameLimit)));
    ZPMyTools::showTipView(localized("ZP_CannotEnterMore"));
}

// The limit is checked on the weighted length, but the cut uses descLength, the UTF-16 length left
// by the previous change. If that was 20 units, a change that goes over the limit is cut to its
// first 20 units.
void QV_ZPNewRoom_QVVC::textLong32() {
    if (!desc) return;
    const std::string text = desc->text();
    if (getTextLength(text) > kDescriptionLimit) {
        desc->setText(text.substr(0, platform::utf8OffsetForUtf16(text, descLength)));
        ZPMyTools::showTipView(localized("ZP_CannotEnterMore"));
    }
    // Read back from the field, since the text may just have been shortened; the next cut depends
    // on this value.
    descLength = platform::utf16Length(desc->text());
}

// Ignores taps while a creation exists. A blank name stops here, before the room data is touched;
// otherwise the name is passed on as typed, with any outer spaces.
void QV_ZPNewRoom_QVVC::onInsert() {
    if (creation) return;
    const std::string name = roomName ? roomName->text() : std::string();
    if (newRoomIsBlank(name)) {
        ZPMyTools::showTipView(localized("ZP_InputName"));
        return;
    }
    const auto& myself = ZPServer::sharedServer().myself;
    room->name = name;
    room->desc = desc ? desc->text() : std::string();
    // The id becomes 0 when there is no current user or the id text gives no number.
    room->userId = myself ? memberData::userIdFromText(myself->userId).value_or(0) : 0;
    room->userNickName = userName ? userName->text() : std::string();
    ZPGroupCreation::setNewGroupSwitches(*room);

    ZPGroupCreation::Request request;
    request.room = room;
    request.category = isAddressBook ? kPhoneContactsCategory : 0;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    const auto self = [weak] { return std::static_pointer_cast<QV_ZPNewRoom_QVVC>(weak.lock()); };
    ZPGroupCreation::Callbacks callbacks;
    callbacks.added = [self](const nlohmann::json&) {
        if (auto form = self()) form->roomAdded();
    };
    // Back to editing: the next tap starts over under a new JID.
    callbacks.failed = [self] {
        // Dropping the creation lifts the guard at the top of onInsert. The typed texts stay in
        // their fields for the next attempt.
        if (auto form = self()) {
            form->stopWaiting();
            form->creation.reset();
            form->chatRoom.reset();
        }
    };
    callbacks.timedOut = callbacks.failed;
    creation = ZPGroupCreation::start(std::move(request), std::move(callbacks));
    // When nothing was started the form stays as it was: no wait indicator, and the next tap may
    // try again.
    if (!creation) return;
    chatRoom = creation->chatRoom();
    if (wait) wait->start(localized("ZPAlert_CreatRoomIng"));
}

// The creation is left set here, so further taps on the create button do nothing once the room
// exists.
void QV_ZPNewRoom_QVVC::roomAdded() {
    stopWaiting();
    // Holds the form until the end of the method, as closing it may release its last other owner.
    auto keep = shared_from_this();
    // An ordinary room is stored with no category at all, while the creation request used 0 for
    // the same case.
    ZPGroupCreation::insertRoom(*room, isAddressBook ? std::optional<int>(kPhoneContactsCategory) : std::nullopt);
    const auto& myself = ZPServer::sharedServer().myself;
    auto me = std::make_shared<memberData>();
    // Taken from the room so that the owner's member entry and the room carry the same id.
    me->userId = room->userId;
    me->userNickName = myself ? myself->userNickname : std::string();
    me->role = zpmember::kOwner;
    room->members.push_back(me);

    // The picker shares this room object rather than a copy, so it already sees the owner entry
    // added above. Its fields and the phone contacts are filled in before init() runs.
    auto picker = std::make_shared<QV_ZPSelectFriends_QVVC>();
    picker->chatRoom = chatRoom;
    picker->room = room;
    picker->isNewRoom = true;
    if (isAddressBook)
        for (const auto& contact : addressBookArr)
            if (contact) picker->addPhoneContact(contact->toUserId, contact->toUserName);
    picker->init();
    // The picker is pushed while the form is still open; the form closes last, after the
    // notification has gone out.
    ZPNavigation::push(picker);
    platform::post(zpaccount::kUpdateUserNotification, nullptr);
    actionQuit();
}
