// Group management: the cards (createContentView), the switch changes with
// their own replies, the administrator change and the transfer through the
// role picker (QV_ZPSelFriend_QVVC.h), and the way into the sign-in
// records (QV_SignInRecord_QVViewController.h).

#include "QV_ZPGroupManagement_QVVC.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "NotificationCenter.h"
#include "QV_RoomData.h"
#include "QV_SignInRecord_QVViewController.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPRoomRemind.h"
#include "QV_ZPSelFriend_QVVC.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "ScrollView.h"
#include "Switch.h"
#include "UIFactory.h"
#include "View.h"
#include "Log.h"
#include "ZPMemberRole.h"
#include "ZPNavigation.h"
#include "ZPRoomCommands.h"
#include "ZPServer+Room.h"
#include "ZPServer.h"
#include "ZPStoreNotifications.h"
#include "memberData.h"

#include <nlohmann/json.hpp>

using platform::Rect;

namespace {

constexpr double kManageArrowWidth = 7;
constexpr double kManageArrowHeight = 12;
// Measured from the row's right edge to the arrow's left edge, so an arrow 7 wide leaves a margin
// of 15.
constexpr double kManageArrowRight = 22;
constexpr double kManageHairline = 0.5;

platform::Color manageHairlineColor() { return platform::Color::white(0.88); }
platform::Color manageCaptionColor() { return platform::Color::white(0.6); }

} // namespace

// ---- the switches -----------------------------------------------------------------------------

const std::vector<QV_ZPGroupManagement_QVVC::SwitchRow>& QV_ZPGroupManagement_QVVC::switchRows() {
    // Each entry gives the tag, the label key, the caption key, the name sent to the server, the
    // QV_RoomData member, whether only the owner may change it, and the type of the reminder to
    // raise (0: none). Entries after sign-in appear on screen in this order. Labels must differ,
    // because they also serve as keys of `rows`. The table is static, so pointers from switchRow()
    // stay valid.
    static const std::vector<SwitchRow> table = {
        {kTagSignIn, "ZPGroupInfo_SignIn", nullptr, "isShowSignIn", nullptr, false,
         QV_ZPMessageObject::kTypeRoomSignIn},
        {kTagNeedVerify, "ZPGroupManage_JoinApproval", "ZP_IntoGroupNeedManager", "isNeedVerify",
         &QV_RoomData::isNeedVerify, true, 0},
        {kTagShowMember, "ZP_DisplayGroupMemberList", "ZP_OnlyShowManager", "showMember", &QV_RoomData::showMember,
         true, QV_ZPMessageObject::kTypeRoomShowMember},
        {kTagAllowSendCard, "ZP_AllowMemberChat", "ZP_ShowDefaultIcon", "allowSendCard", &QV_RoomData::allowSendCard,
         true, QV_ZPMessageObject::kTypeRoomAllowSendCard},
        {kTagAllowInvite, "ZP_AllowInviteFriend", "ZP_NotInviteFunction", "allowInviteFriend",
         &QV_RoomData::allowInviteFriend, false, QV_ZPMessageObject::kTypeRoomAllowInvite},
        {kTagAllowUpload, "ZP_AllowMemberToUpload", "ZP_AllowMemberNotUpload", "allowUploadFile",
         &QV_RoomData::allowUploadFile, false, QV_ZPMessageObject::kTypeRoomAllowUpload},
        {kTagAllowConference, "ZP_InitiateMeeting", "ZP_NotInitiateMeeting", "allowConference",
         &QV_RoomData::allowConference, false, QV_ZPMessageObject::kTypeRoomAllowConference},
        {kTagAllowSpeakCourse, "ZP_InitiateLectures", "ZP_NotInitiateLectures", "allowSpeakCourse",
         &QV_RoomData::allowSpeakCourse, false, QV_ZPMessageObject::kTypeRoomAllowSpeakCourse},
        {kTagAllowForceNotice, "ZP_NoticeStrongReminderTitle", "ZPGroupManage_StrongReminderCaption",
         "allowForceNotice", &QV_RoomData::allowForceNotice, false, 0},
    };
    return table;
}

// Gives null for a tag outside the table. sendChange() and changeAccepted() use the result
// unchecked, so a Change must carry a tag that is in the table.
const QV_ZPGroupManagement_QVVC::SwitchRow* QV_ZPGroupManagement_QVVC::switchRow(int tag) {
    for (const auto& row : switchRows())
        if (row.tag == tag) return &row;
    return nullptr;
}


// Sign-in is kept as an integer, not a bool, so its table entry has no member pointer and it is
// handled apart. Only the value 1 counts as on. An unknown tag reads as off.
bool QV_ZPGroupManagement_QVVC::fieldValue(const QV_RoomData& room, int tag) {
    if (tag == kTagSignIn) return room.isShowSignIn == 1;
    const SwitchRow* row = switchRow(tag);
    return row && row->field && room.*(row->field);
}

// The counterpart of fieldValue(), with the same special case for sign-in. It alters only the room
// in memory: sendChange() is what tells the server. An unknown tag changes nothing.
void QV_ZPGroupManagement_QVVC::setFieldValue(QV_RoomData& room, int tag, bool on) {
    if (tag == kTagSignIn) {
        room.isShowSignIn = on ? 1 : 0;
        return;
    }
    if (const SwitchRow* row = switchRow(tag); row && row->field) room.*(row->field) = on;
}

// ---- the screen -------------------------------------------------------------------------------

QV_ZPGroupManagement_QVVC::QV_ZPGroupManagement_QVVC() : TGBaseViewController(kScreenDefaults) {}

QV_ZPGroupManagement_QVVC::~QV_ZPGroupManagement_QVVC() = default;

// Asking for the view is what gets it loaded and the cards built. `room` should be set before this
// call, since createContentView() builds nothing without one.
void QV_ZPGroupManagement_QVVC::init() { (void)view(); }

void QV_ZPGroupManagement_QVVC::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    setTitle(localized("ZP_GroupManagement"));
    // This precedes createContentView(), which puts its cards into qv_tableBody and returns at
    // once if there is none.
    createHeadAndFoot();
    if (qv_tableBody) qv_tableBody->setBackgroundColor(pageColor());
    createContentView();
}

// The role is looked up in the room's member list at each call, so a role changed there counts
// from the next tap. The answer is 0 when there is no room, no signed-in user, or no entry for
// that user in the list.
int QV_ZPGroupManagement_QVVC::myRole() const {
    const auto& me = ZPServer::sharedServer().myself;
    const auto mine = room && me ? room->getMember(me->userId) : nullptr;
    return mine ? mine->role : 0;
}

// Builds all the cards from `room`, at loading and again after the room has been read anew. `y`
// runs down the page: each helper takes a top edge and returns the bottom edge of what it added,
// from which the next one is placed.
void QV_ZPGroupManagement_QVVC::createContentView() {
    if (!qv_tableBody || !room) return;
    // The old content goes first, and the lookup tables with it. Otherwise changeRefused() could
    // set a switch that is no longer on screen, and the new cards would lie over the old ones.
    if (cView) cView->removeFromSuperview();
    rows.clear();
    switches.clear();
    captions.clear();
    cards.clear();
    const double width = platform::Screen::width();
    cView = std::make_shared<platform::View>(Rect(0, 0, width, 0));
    cView->setBackgroundColor(pageColor());
    qv_tableBody->addSubview(cView);

    double y = addCard(kCardGap, {"ZP_ManagerAreTransferred", "Quvo_ZPRoomMember_QuvoVC_SetAdministrator"},
                       {&QV_ZPGroupManagement_QVVC::roomTransferAction, &QV_ZPGroupManagement_QVVC::specifyAdministrator});
    // The records row exists only while sign-in is on, so the number of rows depends on this
    // switch. That is why a sign-in change has to lead to a rebuild and not just to a moved
    // switch.
    const bool signIn = fieldValue(*room, kTagSignIn);
    if (signIn)
        y = addCard(y + kCardGap, {"ZPGroupInfo_SignIn", "ZPGroupManage_SignInRecords"},
                    {nullptr, &QV_ZPGroupManagement_QVVC::signInRecordMethod});
    else
        y = addCard(y + kCardGap, {"ZPGroupInfo_SignIn"}, {nullptr});
    // at() throws for an unknown key, but either branch above has just added a row under this
    // label.
    addSwitch(*rows.at("ZPGroupInfo_SignIn"), kTagSignIn);
    for (const auto& row : switchRows()) {
        // Sign-in already has its card above, and its null caption must not reach localized()
        // below.
        if (row.tag == kTagSignIn) continue;
        y = addCard(y + kCardGap, {row.label}, {nullptr});
        addSwitch(*rows.at(row.label), row.tag);
        y = addCaption(y + kCaptionGap, localized(row.caption));
    }
    const double height = y + kBottomPadding;
    // The height is known only now, so cView started with 0. The scroll view needs the same height
    // as its content size, or the lower cards could not be scrolled to.
    cView->setFrame(Rect(0, 0, width, height));
    qv_tableBody->setContentSize(platform::Size(width, height));
}

// Builds one card with a row for each key and returns the card's bottom edge. `keys` and `actions`
// are matched by index, so they must be equally long: a shorter `actions` would be read past its
// end. A null action makes a row without arrow or tap handler, as the switch rows need.
double QV_ZPGroupManagement_QVVC::addCard(double top, const std::vector<std::string>& keys,
                                          const std::vector<void (QV_ZPGroupManagement_QVVC::*)()>& actions) {
    auto& factory = UIFactory::sharedUIFactory();
    const double inset = factory.globelEdgeInset;
    const double width = platform::Screen::width() - 2 * inset;
    auto card = std::make_shared<platform::View>(
        Rect(inset, top, width, kRowHeight * static_cast<double>(keys.size())));
    card->setBackgroundColor(factory.cardBackgroundColor);
    card->setCornerRadius(factory.cardCornerRadius);
    card->setBorderColor(factory.cardBorderColor);
    card->setBorderWidth(factory.cardBorderWithd);
    card->setClipsToBounds(true);
    // The screen owns the rows, so their handlers refer back to it weakly, which avoids an
    // ownership cycle.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    for (size_t i = 0; i < keys.size(); ++i) {
        auto row = std::make_shared<platform::Button>(Rect(0, kRowHeight * static_cast<double>(i), width, kRowHeight));
        row->setBackgroundColor(factory.cardBackgroundColor);
        // The title takes the row up to the switch or the arrow.
        const double titleWidth = width - kRowTextLeft - kSwitchRight - platform::Switch::kWidth - kRowTextLeft;
        auto title = std::make_shared<platform::Label>(Rect(kRowTextLeft, 0, titleWidth, kRowHeight));
        // A longer title takes a second line rather than a smaller font.
        title->setNumberOfLines(2);
        title->setFont(platform::Font::systemFont(15));
        title->setTextColor(platform::Color::blackColor());
        title->setText(localized(keys[i]));
        // The title, the arrow and the line take no touches, so a tap on them reaches the row's
        // button.
        title->setUserInteractionEnabled(false);
        row->addSubview(title);
        if (const auto action = actions[i]) {
            auto arrow = std::make_shared<platform::ImageView>(
                Rect(width - kManageArrowRight, (kRowHeight - kManageArrowHeight) / 2, kManageArrowWidth,
                     kManageArrowHeight));
            arrow->setImage(QV_SkinManage::imageNamed("QV_Back"));
            arrow->setUserInteractionEnabled(false);
            row->addSubview(arrow);
            // `action` is a pointer to a member function, copied into the handler and called on
            // the screen if it still exists.
            row->addTarget(platform::ControlEvent::TouchUpInside, [weak, action](platform::Control&) {
                if (auto self = weak.lock()) (static_cast<QV_ZPGroupManagement_QVVC&>(*self).*action)();
            });
        }
        // Lines are drawn between rows only: a card of two rows gets one, a card of one row gets
        // none. The line takes the last half point of the upper row.
        if (i + 1 < keys.size()) {
            auto line = std::make_shared<platform::View>(Rect(0, kRowHeight - kManageHairline, width, kManageHairline));
            line->setBackgroundColor(manageHairlineColor());
            line->setUserInteractionEnabled(false);
            row->addSubview(line);
        }
        card->addSubview(row);
        // createContentView() finds the row here by its label key to put the switch on it. The
        // same key used twice would leave only the later row to be found.
        rows[keys[i]] = row;
    }
    cView->addSubview(card);
    cards.push_back(card);
    return card->frame().maxY();
}

// Places the switch at the right end of the row, centred in its height, and shows the room's
// present value. `room` must not be null here, which createContentView() has checked.
void QV_ZPGroupManagement_QVVC::addSwitch(platform::Button& row, int tag) {
    auto toggle = std::make_shared<platform::Switch>(
        Rect(row.bounds().width() - kSwitchRight - platform::Switch::kWidth, (kRowHeight - platform::Switch::kHeight) / 2,
             platform::Switch::kWidth, platform::Switch::kHeight));
    toggle->setOnTintColor(QV_SkinManage::sharedInstance().themeColor());
    toggle->setOn(fieldValue(*room, tag));
    // The tag is the switch's only link to its table entry: switchViewAction() finds the entry
    // through it.
    toggle->setTag(tag);
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    toggle->addTarget(platform::ControlEvent::ValueChanged, [weak](platform::Control& control) {
        if (auto self = weak.lock())
            static_cast<QV_ZPGroupManagement_QVVC&>(*self).switchViewAction(static_cast<platform::Switch&>(control));
    });
    row.addSubview(toggle);
    // Kept by tag so that a refused change can find the switch now on screen, even if the cards
    // were rebuilt while the request ran.
    switches[tag] = toggle;
}

// Works in two passes: the label first gets its width with a height of 0, then is measured at that
// width and framed again. With a screen 375 wide and side insets adding up to 30 on each side, the
// text wraps at 315 points. The returned bottom edge therefore follows the length of the
// translated text.
double QV_ZPGroupManagement_QVVC::addCaption(double top, const std::string& text) {
    const double inset = UIFactory::sharedUIFactory().globelEdgeInset;
    auto caption = std::make_shared<platform::Label>(Rect(inset + kRowTextLeft, top,
                                                          platform::Screen::width() - 2 * (inset + kRowTextLeft), 0));
    caption->setFont(platform::Font::systemFont(kCaptionFont));
    caption->setTextColor(manageCaptionColor());
    caption->setNumberOfLines(0);
    caption->setText(text);
    const auto size = caption->sizeThatFits(platform::Size(caption->frame().width(), 0));
    caption->setFrame(Rect(caption->frame().x(), top, caption->frame().width(), size.height));
    cView->addSubview(caption);
    captions.push_back(caption);
    return caption->frame().maxY();
}

// ---- a switch change --------------------------------------------------------------------------

void QV_ZPGroupManagement_QVVC::switchViewAction(platform::Switch& sender) {
    const SwitchRow* row = switchRow(sender.tag());
    if (!row || !room) return;
    const bool on = sender.isOn();
    // The switch has already moved when this runs, so a refused tap must also move it back. The
    // room is untouched at this point and nothing is sent.
    if (row->ownerOnly && myRole() != zpmember::kOwner) {
        AppDelegateHooks::shared().showAlert(localized("Quvo_ZPRoomMember_QuvoVC_NotGroupMarsterCannotDoThis"));
        sender.setOn(!on);
        return;
    }
    // changeAccepted() tests this flag, not the tag of its change, so once it is set a later
    // change of another switch also reads the room again.
    if (row->tag == kTagSignIn) isSignIn = true;
    // The room takes the new value before the request, which is given the room itself. If the
    // server refuses, changeRefused() puts the old value back.
    setFieldValue(*room, row->tag, on);
    sendChange(Change{row->tag, on});
}

// Each request carries its own copy of the change into its callbacks, so overlapping changes
// settle separately: a refusal of "showMember" leaves a pending "allowUploadFile" alone. Refusal
// by the server and failure of the request are treated the same way.
void QV_ZPGroupManagement_QVVC::sendChange(const Change& change) {
    // Counted up here and down in changeAccepted() or changeRefused(). A new way for a request to
    // end must go through one of those two, or the count would stay too high.
    ++changesInFlight_;
    ZPServer::sharedServer().rooms().updateRoomShowRead(
        *room, switchRow(change.tag)->key, change.value,
        reply()
            .onStart([this] { startWaiting(); })
            .onOk([this, change] {
                stopWaiting();
                changeAccepted(change);
            })
            .onFail([this, change] {
                stopWaiting();
                changeRefused(change);
                return 1;
            })
            .onError([this, change] {
                stopWaiting();
                changeRefused(change);
                return 1;
            }));
}

// Carries an accepted change to the places outside this screen: the stored conversation row first,
// then a reminder for switches that have one, then, where sign-in was involved, a fresh read of
// the room. The room in memory already holds the value.
void QV_ZPGroupManagement_QVVC::changeAccepted(const Change& change) {
    --changesInFlight_;
    const std::string jid = room->roomJid.value_or(std::string());
    // An empty jid skips the lookup, and a room without a stored conversation gives no row. In
    // both cases the steps below still run.
    if (auto row = jid.empty() ? nullptr : QV_ZPUserObject::sharedUserInstance()->getUserById(jid)) {
        // The row keeps its switches as 0 or 1, hence the conversion from bool.
        row->showRead = room->showRead ? 1 : 0;
        row->showMember = room->showMember ? 1 : 0;
        row->allowSendCard = room->allowSendCard ? 1 : 0;
        row->allowInviteFriend = room->allowInviteFriend ? 1 : 0;
        row->allowUploadFile = room->allowUploadFile ? 1 : 0;
        row->allowConference = room->allowConference ? 1 : 0;
        row->allowSpeakCourse = room->allowSpeakCourse ? 1 : 0;
        row->chatRecordTimeOut = room->chatRecordTimeOut;
        row->talkTime = room->talkTime;
        // A failed write is only logged: the server has accepted the change, so the steps below go
        // on.
        if (!row->update()) ZPLOG_WARN("group management: the room's conversation row was not written");
    }
    // Type 0 ends this part: join approval and the strong reminder change without a reminder. For
    // the others the content is the new state as text, so switching uploads off sends "0".
    if (const int type = switchRow(change.tag)->remindType) {
        if (type == QV_ZPMessageObject::kTypeRoomSignIn) platform::post(zpstore::kGroupSignInNotification);
        auto remind = std::make_shared<QV_ZPRoomRemind>();
        remind->objectId = jid;
        remind->type = type;
        remind->content = change.value ? "1" : "0";
        remind->notify();
    }
    // Without a room id there is nothing to ask for, and the cards stay as they are.
    if (isSignIn && room->roomId)
        ZPServer::sharedServer().rooms().getRoom(*room->roomId, reply().onOk([this](const nlohmann::json& dict) {
            roomRead(dict);
        }));
}

// Undoes what switchViewAction() did in advance. A switch has two states, so the former value is
// the opposite of the requested one: a refused change to on sets the field and the switch to off.
void QV_ZPGroupManagement_QVVC::changeRefused(const Change& change) {
    --changesInFlight_;
    setFieldValue(*room, change.tag, !change.value);
    if (const auto toggle = switches.find(change.tag); toggle != switches.end()) toggle->second->setOn(!change.value);
}

// An answer that is no object is logged and leaves the present room and cards in use.
void QV_ZPGroupManagement_QVVC::roomRead(const nlohmann::json& dict) {
    if (!dict.is_object()) {
        ZPLOG_WARN("group management: \"room/get\" gave no room object");
        return;
    }
    // The answer fills a new object, which then replaces `room` whole, so values of the old room
    // do not linger in fields that the answer leaves out. Whoever holds the old pointer keeps the
    // old data.
    auto fresh = std::make_shared<QV_RoomData>();
    fresh->QV_getDataFromDict(dict);
    room = std::move(fresh);
    // The rebuild comes after the replacement because the cards are drawn from `room`. This is
    // where the records row appears or goes.
    createContentView();
}

// ---- the rows ---------------------------------------------------------------------------------

void QV_ZPGroupManagement_QVVC::pushPicker(int type,
                                           void (QV_ZPGroupManagement_QVVC::*answer)(const std::shared_ptr<memberData>&)) {
    // Shared by both member choices: `type` selects the picker's mode and `answer` the method that
    // receives the member. Everything is set before init(), so the picker starts with its room and
    // its receiver known.
    auto picker = std::make_shared<QV_ZPSelFriend_QVVC>();
    picker->type = type;
    picker->room = room;
    // The cast goes sideways from one base of this class to another, which a static cast cannot
    // do. shared_from_this() requires the screen to be owned by a shared_ptr.
    picker->delegate = std::dynamic_pointer_cast<ZPSelectorTarget>(shared_from_this());
    // The closure captures only the method pointer and gets the screen as `target`, so it does not
    // keep the screen alive. A target of another class is ignored.
    picker->didSelect = [answer](ZPSelectorTarget& target, const std::shared_ptr<memberData>& member) {
        if (auto* screen = dynamic_cast<QV_ZPGroupManagement_QVVC*>(&target)) (screen->*answer)(member);
    };
    picker->init();
    ZPNavigation::push(picker);
}

void QV_ZPGroupManagement_QVVC::roomTransferAction() {
    pushPicker(QV_ZPSelFriend_QVVC::kTypeNewOwner, &QV_ZPGroupManagement_QVVC::atSelectMemberDelegate);
}

// The role is checked before the picker opens, so anyone but the owner gets the alert and no list.
void QV_ZPGroupManagement_QVVC::specifyAdministrator() {
    if (myRole() != zpmember::kOwner) {
        AppDelegateHooks::shared().showAlert(localized("Quvo_ZPRoomMember_QuvoVC_NotGroupMarsterCannotDoThis"));
        return;
    }
    pushPicker(QV_ZPSelFriend_QVVC::kTypeAdministrator, &QV_ZPGroupManagement_QVVC::specifyAdministratorDelegate);
}

void QV_ZPGroupManagement_QVVC::signInRecordMethod() {
    if (!room) return;
    auto records = std::make_shared<QV_SignInRecord_QVViewController>();
    records->roomId = room->roomId.value_or(std::string());
    records->init();
    ZPNavigation::push(records);
}

// One choice works both ways: an administrator becomes a plain member, and anyone else becomes an
// administrator.
void QV_ZPGroupManagement_QVVC::specifyAdministratorDelegate(const std::shared_ptr<memberData>& member) {
    if (!member || !room) return;
    currentMember = member;
    // Noted before the request, so the role sent, the local update and the message shown all
    // follow from the same starting role, even if the record changes in the meantime.
    const bool wasAdministrator = member->role == zpmember::kAdmin;
    ZPServer::sharedServer().rooms().QV_setRoomAdminWithRoomId(
        member->roomId.value_or(room->roomId.value_or(std::string())), std::to_string(member->userId),
        wasAdministrator ? zpmember::kMember : zpmember::kAdmin, reply().onStart([this] { startWaiting(); }).onOk([this, member, wasAdministrator] {
            stopWaiting();
            // Runs only once the server has agreed, so a refused request leaves the local roles as
            // they were.
            ZPRoomCommands::setAdministrator(*room, *member, !wasAdministrator);
            ZPServer::sharedServer().showMsg(localized(wasAdministrator
                                                           ? "Quvo_ZPRoomMember_QuvoVC_CancelAdministratorSuccess"
                                                           : "Quvo_ZPRoomMember_QuvoVC_SetAdministratorSuccess"));
        }));
}

// Hands the group to the chosen member. Local records change only after the server's answer: first
// the member's role, then the stored creator, and at the end the app returns to its first screen.
void QV_ZPGroupManagement_QVVC::atSelectMemberDelegate(const std::shared_ptr<memberData>& member) {
    if (!member || !room) return;
    currentMember = member;
    // Copied before the request, because roomRead() may put another object into `room` before the
    // answer arrives.
    const std::string jid = room->roomJid.value_or(std::string());
    ZPServer::sharedServer().rooms().QV_roomTransferWithRoomId(
        room->roomId.value_or(std::string()), std::to_string(member->userId),
        reply().onStart([this] { startWaiting(); }).onOk([this, member, jid] {
            stopWaiting();
            member->role = zpmember::kOwner;
            // The picker's record and the one in the room's list may be two objects, so both get
            // the new role. myRole() reads the one in the list.
            if (auto listed = room->getMember(std::to_string(member->userId))) listed->role = zpmember::kOwner;
            // A new object with only the jid and the creator filled in serves to write the
            // creator. Without a jid the write is skipped, as no row could be named.
            auto row = std::make_shared<QV_ZPUserObject>();
            row->userId = jid;
            row->createUserId = std::to_string(member->userId);
            if (!jid.empty() && !row->updateCreateUser())
                ZPLOG_WARN("group management: the new creator was not recorded");
            ZPServer::sharedServer().showMsg(localized("ZP_ManagerAssignment"));
            // Returning to the root closes this screen along with whatever is stacked above the
            // root, so no management page stays open for the former owner.
            if (auto navigation = ZPNavigation::appNavigator()) navigation->popToRootViewController();
        }));
}
