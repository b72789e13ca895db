/*
 * Builds the group information page from a room record and keeps it in step with server replies
 * and room events. init() settles qv_room, derives the user's roles and conversation row from it,
 * then draws. redrawView() tears the cards down and builds them again from that shared state,
 * sorting the members for the grid on the way. redrawView222() fetches the room; roomDidLoad()
 * then replaces qv_room, derives the roles again and redraws. onReceiveRoomRemind() patches single
 * labels where it can, redraws when a member leaves, and closes the page when the user is out.
 */
#include "QV_ZPRoomMember_QVVC.h"

#include "AppDelegateState.h"
#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "QV_RoomData.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMsgAndUserObject.h"
#include "QV_ZPRoomPool.h"
#include "QV_ZPRoomRemind.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "ScrollView.h"
#include "Switch.h"
#include "UIFactory.h"
#include "UIView+Frame.h"
#include "UserDefaults.h"
#include "ZPChatNotifications.h"
#include "ZPJsonRead.h"
#include "ZPMemberRole.h"
#include "ZPRoomCommands.h"
#include "ZPServer+Avatar.h"
#include "ZPServer+Room.h"
#include "ZPSessionNotifications.h"
#include "ZPStoreNotifications.h"
#include "ZPXMPP.h"

#include <algorithm>
#include <limits>

namespace {

constexpr double kTitleLeft = 20;
// Both insets run from the row's right edge to the left edge of the arrow or switch. The arrow is
// 7 wide, so an inset of 19 leaves 12 free beside it.
constexpr double kArrowInset = 19;
constexpr double kSwitchRight = 61;

platform::Color lineColor() { return platform::Color::fromRgb(0xF8F8F7); }

// Puts the count in place of the first "%ld": "See all (%ld)" with 12 gives "See all (12)". A
// translation without the mark comes back unchanged.
std::string fillCount(const std::string& format, int64_t count) {
    std::string text = format;
    if (const auto at = text.find("%ld"); at != std::string::npos) text.replace(at, 3, std::to_string(count));
    return text;
}

bool hasText(const std::optional<std::string>& text) { return text && !text->empty(); }

} // namespace

QV_ZPRoomMember_QVVC::QV_ZPRoomMember_QVVC() : TGBaseViewController(kScreenDefaults) {}

QV_ZPRoomMember_QVVC::~QV_ZPRoomMember_QVVC() {
    // The room's delegate is cleared only while it is still this page; another object may have
    // taken the place since, and must keep it.
    if (qv_chatRoom && qv_chatRoom->delegate.lock().get() == this) qv_chatRoom->delegate.reset();
}

// ---- the room and the user's place in it ------------------------------------------------------

void QV_ZPRoomMember_QVVC::deriveRoom() {
    // A room that is already set is kept, which makes repeated calls harmless. Without a room and
    // without a conversation row to build one from, qv_room stays null.
    if (qv_room || !pData || !pData->user) return;
    auto room = std::make_shared<QV_RoomData>();
    room->QV_getDataFromDict(pData->user->toDictionary());
    if (room->roomId) {
        // The conversation row describes the room; its members come from the local store. A room
        // without an id skips the lookup.
        if (auto stored = memberData::fetchAllMembers(*room->roomId)) room->setMembers(*stored);
    }
    qv_room = room;
}

// Reads the roles and the conversation row out of qv_room, so it must run again whenever qv_room
// is replaced. isOwner comes from the user's role in the member list, isMyRoom from the room's own
// userId; the two are set independently.
void QV_ZPRoomMember_QVVC::deriveRoles() {
    const auto mine = getCurrentLoginMerber();
    isOwner = mine && mine->role == zpmember::kOwner;
    // A userId of 0 counts as no owner, so it cannot match a user id that also reads as 0.
    isMyRoom = qv_room && qv_room->userId != 0 && qv_room->userId == ZPIntegerOfText(ZPXMPP::myUserId());
    const std::string jid = qv_room ? qv_room->roomJid.value_or(std::string()) : std::string();
    user = jid.empty() ? nullptr : QV_ZPUserObject::sharedUserInstance()->getUserById(jid);
    // Without a stored row a fresh one stands in, so `user` is not null from here on and the
    // switch actions can write to it without a check.
    if (!user) {
        user = std::make_shared<QV_ZPUserObject>();
        user->userId = jid;
        user->roomId = qv_room ? qv_room->roomId : std::nullopt;
        user->roomFlag = 1;
    }
}

// Finds the user's own entry in the member list. The result is null without a room, or while the
// list does not hold the user, as before the members have loaded.
std::shared_ptr<memberData> QV_ZPRoomMember_QVVC::getCurrentLoginMerber() const {
    if (!qv_room) return nullptr;
    const int64_t me = ZPIntegerOfText(ZPXMPP::myUserId());
    for (const auto& member : qv_room->members)
        if (member && member->userId == me) return member;
    return nullptr;
}

int QV_ZPRoomMember_QVVC::myRole() const {
    const auto mine = getCurrentLoginMerber();
    // Someone missing from the list gets role 0, which is what the manager check then sees.
    return mine ? mine->role : 0;
}

// Joins on first use and keeps the result, so later calls return the same room object. A room
// without a jid cannot be joined, and the result is null.
std::shared_ptr<QV_ZPRoomObject> QV_ZPRoomMember_QVVC::joinedRoom() {
    if (!qv_chatRoom && qv_room && hasText(qv_room->roomJid))
        qv_chatRoom = ZPXMPP::sharedInstance().roomPool().joinRoom(*qv_room->roomJid,
                                                                   qv_room->name.value_or(std::string()), false);
    return qv_chatRoom;
}

// ---- opening ----------------------------------------------------------------------------------

void QV_ZPRoomMember_QVVC::init() {
    editKind = 0;
    deriveRoom();
    // From here on qv_room is not null, and the drawing code relies on that: it reads the room
    // without checking. An empty record stands in until a reply fills it.
    if (!qv_room) qv_room = std::make_shared<QV_RoomData>();
    if (qv_roomId.empty() && qv_room->roomId) qv_roomId = *qv_room->roomId;
    // The opener's announcements win over the room record's own one, which
    // an opener that hands over a room alone leaves to show.
    if (noticeArr.is_array() && !noticeArr.empty()) qv_room->note = noticeText();
    // Roles come before the first drawing, since they decide which cards appear and what the exit
    // button says.
    deriveRoles();
    setTitle(localized("Quvo_ZPRoomMember_QuvoVC_RoomInfo"));
    createHeadAndFoot();
    qv_tableBody->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    redrawView();
    openListsByDefault();
    // The observers hold the page weakly, so being registered does not keep a closed page alive.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    qv_addObserver(zpsession::kRoomChangedNotification, [weak](const ZPRoomChange& change) {
        if (auto self = weak.lock()) static_cast<QV_ZPRoomMember_QVVC&>(*self).onReceiveRoomRemind(change);
    });
    // After a sign-in or a change of owner the room is fetched again rather than patched, as the
    // new roles come with the member list.
    for (const auto* name : {&zpstore::kGroupSignInNotification, &zpstore::kTransferOwnerNotification})
        qv_addObserver(*name, [weak] {
            if (auto self = weak.lock()) static_cast<QV_ZPRoomMember_QVVC&>(*self).redrawView222();
        });
}

void QV_ZPRoomMember_QVVC::redrawView() {
    // The content is at least as tall as the space below the header. With a header of 64 on a 667
    // screen, a bottom of 900 gives a height of 962 and a content of 974; a bottom of 500 gives
    // 562, which fits, so the content is 603.
    const double bottom = createRoomMember(12);
    const double header = standardHeaderHeight();
    const double height = bottom + 62;
    const double screen = platform::Screen::height();
    const double content = header + height > screen ? height + 12 : screen - header;
    qv_tableBody->setContentSize(platform::Size(platform::Screen::width(), content));
}

void QV_ZPRoomMember_QVVC::redrawView222() {
    if (qv_roomId.empty()) return;
    // Marks a fetch as under way, so that a redraw with an empty grid does not start a second one.
    roomRequested = true;
    ZPServer::sharedServer().rooms().getRoom(
        qv_roomId, reply()
                       .onOk([this](const nlohmann::json& dict) { roomDidLoad(dict); })
                       .onFail([this] {
                           // A failed fetch clears the mark, and the next redraw of an empty grid
                           // may ask again.
                           roomRequested = false;
                           return 1;
                       })
                       .onError([this] {
                           roomRequested = false;
                           return 1;
                       }));
}

// ---- the cards ----------------------------------------------------------------------------------

std::shared_ptr<platform::View> QV_ZPRoomMember_QVVC::makeCard(double top, double height) {
    auto& factory = UIFactory::sharedUIFactory();
    auto card = std::make_shared<platform::View>(platform::Rect(10, top, platform::Screen::width() - 20, height));
    card->setBackgroundColor(platform::Color::whiteColor());
    card->setCornerRadius(factory.cardCornerRadius);
    card->setBorderColor(factory.cardBorderColor);
    card->setBorderWidth(factory.cardBorderWithd);
    card->setClipsToBounds(true);
    qv_tableBody->addSubview(card);
    // createRoomMember() removes what is listed here before it draws again; a view added to the
    // table body but not listed would stay behind under the new ones.
    cards.push_back(card);
    return card;
}

// Builds a titled row. Passing null for the action gives a row without arrow or tap handling, as
// the switch rows use it.
std::shared_ptr<platform::View> QV_ZPRoomMember_QVVC::makeRow(platform::View& card, double top,
                                                              const std::string& key,
                                                              void (QV_ZPRoomMember_QVVC::*action)(),
                                                              bool bottomLine) {
    const double width = UIView_Frame::width(card);
    auto row = std::make_shared<platform::Button>(platform::Rect(0, top, width, kRowHeight));
    row->setBackgroundColor(platform::Color::whiteColor());
    auto title = UIView_Frame::createLab(platform::Rect(kTitleLeft, 0, width / 2 + 20, kRowHeight),
                                         platform::Font::systemFont(15), platform::Color::blackColor(),
                                         localized(key));
    title->setTag(1999);
    // The title, arrow and line take no touches, so a tap on them counts as a tap on the row's
    // button.
    title->setUserInteractionEnabled(false);
    row->addSubview(title);
    if (action) {
        auto arrow = std::make_shared<platform::ImageView>(platform::Rect(width - kArrowInset, 21, 7, 12));
        arrow->setImage(QV_SkinManage::imageNamed("QV_Back"));
        arrow->setUserInteractionEnabled(false);
        row->addSubview(arrow);
        std::weak_ptr<platform::ViewController> weak = weak_from_this();
        row->addTarget(platform::ControlEvent::TouchUpInside, [weak, action](platform::Control&) {
            if (auto self = weak.lock()) (static_cast<QV_ZPRoomMember_QVVC&>(*self).*action)();
        });
    }
    if (bottomLine) {
        auto line = std::make_shared<platform::View>(platform::Rect(0, kRowHeight - 1, width, 1));
        line->setBackgroundColor(lineColor());
        line->setUserInteractionEnabled(false);
        row->addSubview(line);
    }
    card.addSubview(row);
    // Rows are found by their title key; two rows with one key would leave only the later one in
    // the map.
    rows[key] = row;
    return row;
}

// The flag picks the event that runs the action: ValueChanged, or TouchUpInside for the pin and
// do-not-disturb switches. The starting position is set before the target is added, so drawing the
// page does not run the action.
std::shared_ptr<platform::Switch> QV_ZPRoomMember_QVVC::makeSwitch(
    platform::View& row, bool on, long tag, void (QV_ZPRoomMember_QVVC::*action)(platform::Switch&),
    bool onValueChanged) {
    const double x = UIView_Frame::width(row) - kSwitchRight;
    auto toggle = std::make_shared<platform::Switch>(
        platform::Rect(x, (kRowHeight - platform::Switch::kHeight) / 2, platform::Switch::kWidth,
                       platform::Switch::kHeight));
    toggle->setOnTintColor(QV_SkinManage::sharedInstance().themeColor());
    toggle->setOn(on);
    toggle->setTag(static_cast<int>(tag));
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    toggle->addTarget(onValueChanged ? platform::ControlEvent::ValueChanged : platform::ControlEvent::TouchUpInside,
                      [weak, action](platform::Control& control) {
                          auto self = weak.lock();
                          auto* sw = dynamic_cast<platform::Switch*>(&control);
                          if (self && sw) (static_cast<QV_ZPRoomMember_QVVC&>(*self).*action)(*sw);
                      });
    row.addSubview(toggle);
    return toggle;
}

std::shared_ptr<platform::Label> QV_ZPRoomMember_QVVC::makeValueLabel(platform::View& row, const std::string& text) {
    const double width = UIView_Frame::width(row);
    // The label fills the right half and ends 8 before the arrow. In a row 355 wide it starts at
    // 177.5 and is 150.5 wide, ending at 328, with the arrow at 336.
    auto label = UIView_Frame::createLab(platform::Rect(width / 2, 0, width / 2 - kArrowInset - 8, kRowHeight),
                                         platform::Font::systemFont(15), platform::Color::fromRgb(0xAAAAAA), text);
    label->setTextAlignment(platform::TextAlignment::Right);
    label->setUserInteractionEnabled(false);
    row.addSubview(label);
    return label;
}

// Takes the first announcement in the list, the newest one when events have added to it. An empty
// list, a first entry that is no object or one with empty text gives the "no announcement"
// wording.
std::string QV_ZPRoomMember_QVVC::noticeText() const {
    if (noticeArr.is_array() && !noticeArr.empty() && noticeArr[0].is_object()) {
        const std::string text = ZPTextOrEmpty(ZPEntry(noticeArr[0], "text"));
        if (!text.empty()) return text;
    }
    return localized("ZP_NotAch");
}

// Draws the whole page from `top` down and returns where it ends, with 12 to spare, for
// redrawView() to size the content. y carries the next card's top: every block adds its own height
// and a gap, so a new card has to do the same or the next one covers it.
double QV_ZPRoomMember_QVVC::createRoomMember(double top) {
    // The old views leave the screen before the lists that track them are emptied; the other way
    // round they could no longer be found.
    for (const auto& card : cards) card->removeFromSuperview();
    cards.clear();
    rows.clear();
    double y = top;
    // The role is looked up afresh in the member list, while isOwner was stored by deriveRoles().
    const int role = myRole();
    const bool manager = zpmember::isManager(role);

    // Name, announcement, QR and nickname.
    {
        auto card = makeCard(y, 4 * kRowHeight);
        auto name = makeRow(*card, 0, "ZP_RoomName", &QV_ZPRoomMember_QVVC::onRoomName, true);
        roomNameLabel = makeValueLabel(*name, qv_room->name.value_or(std::string()));
        auto notice = makeRow(*card, kRowHeight, "Quvo_ZPRoomMember_QuvoVC_RoomAdv", &QV_ZPRoomMember_QVVC::onNewNote,
                              true);
        // The announcement shown last (the opener's, an event's or an
        // edit's) stays through redraws.
        if (!hasText(qv_room->note)) qv_room->note = noticeText();
        noticeLabel = makeValueLabel(*notice, *qv_room->note);
        auto qr = makeRow(*card, 2 * kRowHeight, "ZPQR_QRImage", &QV_ZPRoomMember_QVVC::showUserQRCode, true);
        auto qrImage = std::make_shared<platform::ImageView>(
            platform::Rect(UIView_Frame::width(*qr) - kArrowInset - 40, 12.5, 30, 30));
        qrImage->setImage(QV_SkinManage::imageNamed("qrcodeImage"));
        qrImage->setUserInteractionEnabled(false);
        qr->addSubview(qrImage);
        if (isOwner) {
            makeRow(*card, 3 * kRowHeight, "ZP_ModifyFullNickname", &QV_ZPRoomMember_QVVC::onNickName, false);
            // The owner's row opens the nickname list and shows no name. The label is dropped
            // because the nickname event writes to it whenever it is set, and the old one has left
            // the page.
            nickNameLabel.reset();
        } else {
            auto nick = makeRow(*card, 3 * kRowHeight, "Quvo_ZPRoomMember_QuvoVC_NickName",
                                &QV_ZPRoomMember_QVVC::onNickName, false);
            nickNameLabel = makeValueLabel(*nick, qv_room->getNickNameInRoom().value_or(std::string()));
        }
        y += 4 * kRowHeight + kCardGap;
    }
    if (qv_room->isShowSignIn == 1) {
        auto card = makeCard(y, kRowHeight);
        makeRow(*card, 0, "ZPGroupInfo_SignIn", &QV_ZPRoomMember_QVVC::onSignIn, false);
        y += kRowHeight + kCardGap;
    }
    // The grid's height depends on the number of tiles, so it is returned rather than worked out
    // here.
    y += createImagesWithHeight(y) + kCardGap;
    if (isOwner) {
        auto card = makeCard(y, kRowHeight);
        makeRow(*card, 0, "ZP_GroupManagement", &QV_ZPRoomMember_QVVC::onGroupManagement, false);
        y += kRowHeight + kCardGap;
    }
    if (manager) {
        auto card = makeCard(y, 2 * kRowHeight);
        makeRow(*card, 0, "Quvo_ZPRoomMember_QuvoVC_NotTalk", &QV_ZPRoomMember_QVVC::onSilenceMembers, true);
        auto mute = makeRow(*card, kRowHeight, "ZP_TotalSilence", nullptr, false);
        // A talkTime above 0 shows as muted, the same reading setMuteAll() writes for.
        muteAllSwitch = makeSwitch(*mute, qv_room->talkTime > 0, kTagMuteAll, &QV_ZPRoomMember_QVVC::switchAction, true);
        y += 2 * kRowHeight + kCardGap;
    } else {
        // The switch from an earlier drawing is let go when the user is no longer a manager.
        muteAllSwitch.reset();
    }
    {
        const int count = manager ? 2 : 1;
        auto card = makeCard(y, count * kRowHeight);
        double rowTop = 0;
        if (manager) {
            makeRow(*card, 0, "ZP_SetGroupAvatar", &QV_ZPRoomMember_QVVC::settingRoomIcon, true);
            rowTop = kRowHeight;
        }
        makeRow(*card, rowTop, "Quvo_ZPRoomMember_QuvoVC_ShareFile", &QV_ZPRoomMember_QVVC::onShareFile, false);
        y += count * kRowHeight + kCardGap;
    }
    {
        auto card = makeCard(y, 4 * kRowHeight);
        auto top = makeRow(*card, 0, "ZP_ChatAtTheTop", nullptr, true);
        topSwitch = makeSwitch(*top, user && user->topTime.has_value(), 0, &QV_ZPRoomMember_QVVC::topSwitchAction,
                               false);
        auto free = makeRow(*card, kRowHeight, "ZP_MessageFree", nullptr, true);
        messageFreeSwitch = makeSwitch(*free, user && ZPInteger(user->offlineNoPushMsg) == 1, 0,
                                       &QV_ZPRoomMember_QVVC::messageFreeSwitchAction, false);
        auto block = makeRow(*card, 2 * kRowHeight, "Quvo_ZPRoomMember_QuvoVC_NotMessage", nullptr, true);
        // Tag 0 is what leads switchAction() to toggleBlock(); a status of -1 is the blocked
        // state.
        blockSwitch = makeSwitch(*block, user && ZPInteger(user->status) == -1, 0, &QV_ZPRoomMember_QVVC::switchAction,
                                 true);
        auto strong = makeRow(*card, 3 * kRowHeight, "Quvo_ZPRoomMember_QuvoVC_CloseStrongReminder", nullptr, false);
        // The saved value is the opt-out, so it sets the switch without being inverted.
        const bool off = platform::UserDefaults::standard().boolValue(
            strongReminderKey(ZPXMPP::myUserId(), qv_room->roomJid.value_or(std::string())));
        strongReminderSwitch =
            makeSwitch(*strong, off, kTagStrongReminder, &QV_ZPRoomMember_QVVC::switchAction, true);
        y += 4 * kRowHeight + kCardGap;
    }
    {
        auto card = makeCard(y, 2 * kRowHeight);
        makeRow(*card, 0, "ZP_LookupChatRecords", &QV_ZPRoomMember_QVVC::onSearchChatLog, true);
        makeRow(*card, kRowHeight, "ZP_EmptyChatRecords", &QV_ZPRoomMember_QVVC::cleanMessageLog, false);
        y += 2 * kRowHeight + kCardGap;
    }
    {
        auto card = makeCard(y, kRowHeight);
        makeRow(*card, 0, "Quvo_ZPUserInfo_QuvoVC_Report", &QV_ZPRoomMember_QVVC::reportUserView, false);
        y += kRowHeight + kCardGap;
    }
    auto& factory = UIFactory::sharedUIFactory();
    exitBtn = std::make_shared<platform::Button>(platform::Rect(10, y, platform::Screen::width() - 20, 46));
    exitBtn->setBackgroundColor(platform::Color::whiteColor());
    exitBtn->setCornerRadius(factory.cardCornerRadius);
    exitBtn->setBorderColor(factory.cardBorderColor);
    exitBtn->setBorderWidth(factory.cardBorderWithd);
    // The wording follows isMyRoom, not the isOwner flag that decides the management card.
    exitBtn->setTitle(localized(isMyRoom ? "ZP_DeleteRoom" : "ZPGroupInfo_LeaveGroup"));
    exitBtn->setTitleColor(platform::Color::fromRgb(0xED6350));
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    exitBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_ZPRoomMember_QVVC&>(*self).onExit();
    });
    qv_tableBody->addSubview(exitBtn);
    // The button is no card but is listed with them, so the next redraw removes it too.
    cards.push_back(exitBtn);
    return y + 46 + 12;
}

// ---- the member grid --------------------------------------------------------------------------

void QV_ZPRoomMember_QVVC::sortByRole(std::vector<std::shared_ptr<memberData>>& members) {
    // The exchange sort: for each position i, every later member whose role
    // is below the one now at i is swapped with it, in list order. Only the
    // swaps change the list, so a tree of the smallest role under each node
    // finds the next member a pass swaps, and a pass costs its few swaps
    // (at most one per distinct role) instead of a look at every later
    // member: a room of 20,000 is sorted at once, in the same order.
    const size_t n = members.size();
    // Every entry must be non-null, as the roles are read without a check; the grid removes null
    // entries before it calls this.
    if (n < 2) return;
    constexpr int kNone = std::numeric_limits<int>::max();
    // The leaf count is the next power of two: 5 members give 8 leaves, the tree has 16 slots, and
    // member 0 sits at index 8. Node k has its children at 2k and 2k + 1, with the root at 1.
    size_t leaves = 1;
    while (leaves < n) leaves *= 2;
    // Unused leaves keep kNone, which is not below any role, so a search does not pick them.
    std::vector<int> smallest(2 * leaves, kNone);
    for (size_t i = 0; i < n; ++i) smallest[leaves + i] = members[i]->role;
    for (size_t node = leaves - 1; node > 0; --node)
        smallest[node] = std::min(smallest[2 * node], smallest[2 * node + 1]);
    // Changes one leaf and works out the smallest role again for each node above it, up to the
    // root.
    const auto set = [&](size_t at, int role) {
        size_t node = leaves + at;
        smallest[node] = role;
        for (node /= 2; node > 0; node /= 2) smallest[node] = std::min(smallest[2 * node], smallest[2 * node + 1]);
    };
    // The first position from `from` on with a role below `role`; n if none.
    const auto firstBelow = [&](size_t from, int role) -> size_t {
        if (from >= n) return n;
        size_t node = leaves + from;
        // When the starting leaf itself holds a lower role, the search ends here and node is
        // already a leaf.
        if (smallest[node] >= role) {
            // Up to the first subtree right of what was looked at that
            // holds such a role.
            do {
                // An odd node is a right child with nothing further right under its parent, so
                // climb until it is a left child, then step to its sibling. With 8 leaves, node 11
                // goes to 5, then 2, then across to 3, which covers leaves 12 to 15. Climbing past
                // the root means nothing is left to the right.
                while (node % 2 == 1) {
                    node /= 2;
                    if (node == 0) return n;
                }
                ++node;
            } while (smallest[node] >= role);
            // Down to its leftmost such leaf.
            while (node < leaves) {
                node *= 2;
                // The subtree is known to hold a lower role, so if the left child has none the
                // right child must.
                if (smallest[node] >= role) ++node;
            }
        }
        return std::min(node - leaves, n);
    };
    for (size_t i = 0; i + 1 < n; ++i) {
        // The role at i is read again after every swap, so the limit drops as the pass goes on.
        // Roles 3, 2, 1 become 2, 3, 1 and then 1, 3, 2 in the first pass, and 1, 2, 3 in the
        // second.
        for (size_t j = firstBelow(i + 1, members[i]->role); j < n; j = firstBelow(j + 1, members[i]->role)) {
            // Equal roles can change places: A3, B3, C1 ends as C1, B3, A3, because A moves to
            // where C was. A stable sort would show a different order.
            std::swap(members[i], members[j]);
            set(j, members[j]->role);
        }
        // Position i is settled; no later pass looks at it.
        set(i, kNone);
    }
}

// Gives the names for the first `count` members, in their order. The owner sees the name stored in
// lordRemarkName first; then comes the user's own remark for that member, then the nickname, and
// an empty text if there is none.
std::vector<std::string> QV_ZPRoomMember_QVVC::tileNames(const std::vector<std::shared_ptr<memberData>>& members,
                                                         size_t count, bool ownerView) {
    count = std::min(count, members.size());
    std::vector<int64_t> ids;
    ids.reserve(count);
    for (size_t i = 0; i < count; ++i) ids.push_back(members[i]->userId);
    // The remarks are fetched in one call for all the tiles instead of one lookup per tile.
    const auto remarks = QV_ZPUserObject::remarkNamesOf(ids);
    std::vector<std::string> names;
    names.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const memberData& member = *members[i];
        if (ownerView && hasText(member.lordRemarkName))
            names.push_back(*member.lordRemarkName);
        else if (const auto remark = remarks.find(member.userId); remark != remarks.end())
            names.push_back(remark->second);
        else
            names.push_back(member.userNickName.value_or(std::string()));
    }
    return names;
}

std::string QV_ZPRoomMember_QVVC::seeAllTitle() const {
    // A count given by the opener goes first, since the member list may not have loaded yet; 0 or
    // less means none was given.
    const int64_t count = membersNum > 0 ? membersNum : qv_room->curCount();
    return fillCount(localized("ZPGroupInfo_SeeAllMembers"), count);
}

// Draws the member tiles into one card and returns the card's height. It also sorts qv_room's own
// member list, so a tile's index is the member's place in that list.
double QV_ZPRoomMember_QVVC::createImagesWithHeight(double top) {
    deriveRoom();
    auto& members = qv_room->members;
    // The first drawing without members starts the fetch, and the reply draws the page again.
    // roomRequested keeps redraws in between from asking once more.
    if (members.empty() && !roomRequested) redrawView222();
    // Sorting and drawing read the members without a check, so null entries have to go first.
    members.erase(std::remove(members.begin(), members.end(), nullptr), members.end());
    sortByRole(members);
    tiles.clear();
    nameLabels.clear();
    // The height of 100 is a placeholder; the real one is known after the last tile.
    auto card = makeCard(top, 100);
    gridCard = card;
    const double width = platform::Screen::width() - 20;
    // The gap is cut to whole points: on a screen 375 wide, 355 - 185 = 170, and 170 / 6 gives 28.
    const int spacing = static_cast<int>((width - 185) / 6);
    const int n = static_cast<int>(std::min<size_t>(members.size(), kFoldedTiles));
    const int64_t me = ZPIntegerOfText(ZPXMPP::myUserId());
    const auto names = tileNames(members, static_cast<size_t>(n), isOwner);
    double x = spacing;
    double y = 16;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // Two slots follow the members: i == n is the add tile and i == n + 1 the remove tile, drawn
    // whatever the user's role.
    for (int i = 0; i < n + 2; ++i) {
        // A tile that would come too near the right edge starts the next row instead.
        if (x + kTileSize + 10 > platform::Screen::width()) {
            x = spacing;
            y += kTileRowStep;
        }
        const platform::Rect frame(x, y, kTileSize, kTileSize);
        // x moves on before the tile is filled, so a member skipped below leaves a blank slot
        // instead of pulling the others left.
        x += kTileSize + spacing;
        auto tile = std::make_shared<platform::Button>(frame);
        tile->setCornerRadius(kTileSize / 2);
        tile->setClipsToBounds(true);
        tile->setTag(i);
        if (i < n) {
            const auto& member = *members[static_cast<size_t>(i)];
            // When the room hides its members, the grid still shows the user, the room's owner and
            // the managers.
            if (!qv_room->showMember && member.userId != me && member.userId != qv_room->userId && !isManger(member))
                continue;
            // The grey stands in until the avatar has loaded.
            tile->setBackgroundColor(platform::Color::fromRgb(0xE8E8EA));
            auto avatar = std::make_shared<platform::ImageView>(platform::Rect(0, 0, kTileSize, kTileSize));
            avatar->setUserInteractionEnabled(false);
            tile->addSubview(avatar);
            ZPServer::sharedServer().avatars().QV_getHeadImageSmallWIthUserId(
                std::to_string(member.userId), member.userNickName.value_or(std::string()), avatar);
            // The tap passes a place in the sorted list, not a member, so the tiles must be
            // redrawn when that list changes.
            tile->addTarget(platform::ControlEvent::TouchUpInside, [weak, i](platform::Control&) {
                if (auto self = weak.lock()) static_cast<QV_ZPRoomMember_QVVC&>(*self).onUser(i);
            });
            // Ids below 1 get a tile but no name. The map lets a nickname event find the label by
            // user id; members beyond the folded tiles have no entry.
            if (member.userId >= 1) {
                auto name = UIView_Frame::createLab(
                    platform::Rect(frame.x() - 5, frame.maxY() + 3, 47, 15), platform::Font::systemFont(12),
                    platform::Color::fromRgb(0x555555), names[static_cast<size_t>(i)]);
                name->setTextAlignment(platform::TextAlignment::Center);
                card->addSubview(name);
                nameLabels[member.userId] = name;
            }
        } else {
            const bool add = i == n;
            tile->setImage(QV_SkinManage::imageNamed(add ? "QV_icon_group_add" : "QV_icon_reduce"));
            tile->addTarget(platform::ControlEvent::TouchUpInside, [weak, add](platform::Control&) {
                auto self = weak.lock();
                if (!self) return;
                auto& page = static_cast<QV_ZPRoomMember_QVVC&>(*self);
                add ? page.onShowAdd() : page.onShowDel();
            });
        }
        card->addSubview(tile);
        tiles.push_back(tile);
    }
    // The see-all button sits on the current row when it is still empty.
    const double buttonY = x == spacing ? y : y + kTileRowStep;
    // Comparing x with spacing is exact, because a new row sets x to that same value and no
    // arithmetic touches it before the next tile.
    seeAllBtn = std::make_shared<platform::Button>(platform::Rect(0, buttonY, width, 30));
    seeAllBtn->setTitle(seeAllTitle());
    seeAllBtn->setTitleColor(platform::Color::fromRgb(0x969696));
    seeAllBtn->titleLabel()->setFont(platform::Font::systemFont(14));
    seeAllBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_ZPRoomMember_QVVC&>(*self).onShowMembers();
    });
    card->addSubview(seeAllBtn);
    // The button is 30 high, and 10 stays free below it.
    const double height = buttonY + 40;
    // The card clips its content, so without this the rows beyond the placeholder height would be
    // cut off.
    card->setFrame(platform::Rect(10, top, width, height));
    return height;
}

// ---- the room's reply and its events ----------------------------------------------------------

void QV_ZPRoomMember_QVVC::roomDidLoad(const nlohmann::json& dict) {
    roomRequested = false;
    if (!dict.is_object()) {
        ZPLOG_WARN("group page: a room reply that is no object is dropped");
        return;
    }
    // Only a list with entries replaces the announcements; a reply without any keeps those the
    // page already has.
    if (const auto* notices = ZPEntry(dict, "notices"); notices && notices->is_array() && !notices->empty())
        noticeArr = *notices;
    const bool listsMembers = ZPEntry(dict, "members") && ZPEntry(dict, "members")->is_array();
    QV_ZPUserObject row;
    // The reply is read as a conversation row first, and the room is filled from that row's
    // dictionary, the same form deriveRoom() starts from.
    row.QV_getDataFromDict(dict);
    auto room = std::make_shared<QV_RoomData>();
    room->QV_getDataFromDict(row.toDictionary());
    if (listsMembers) {
        // The members are filled under the room id known so far, or the page's own id when the old
        // record has none.
        ZPRoomCommands::refillMembers(*room, dict,
                                      qv_room->roomId ? qv_room->roomId : std::optional<std::string>(qv_roomId));
    } else {
        // A reply without members keeps the stored ones.
        nlohmann::json without = dict;
        // This also covers a "members" entry that is present but is no array, which would
        // otherwise be read as a list.
        without.erase("members");
        room->QV_getDataFromDict(without);
        // The members already on the page go first; the local store is asked only when the page
        // has none.
        if (!qv_room->members.empty())
            room->setMembers(qv_room->members);
        else if (auto stored = memberData::fetchAllMembers(room->roomId.value_or(qv_roomId)))
            room->setMembers(*stored);
    }
    if (hasText(room->roomJid))
        qv_chatRoom = ZPXMPP::sharedInstance().roomPool().joinRoom(*room->roomJid, room->name.value_or(std::string()),
                                                                   false);
    // The old room's members have been carried over by now, so the record can be replaced. What
    // follows reads the new one.
    qv_room = room;
    qv_room->note = noticeText();
    if (!qv_room->roomId) qv_room->roomId = qv_roomId;
    // isOwner, isMyRoom and `user` still describe the old record until this runs, and the redraw
    // below depends on them.
    deriveRoles();
    const auto* size = ZPEntry(dict, "userSize");
    // A reply without a size counts as 0, and that value goes out with the notification below.
    userSize = size ? static_cast<int32_t>(ZPInteger(*size)) : 0;
    // After a reply without members the grid asks no more.
    roomRequested = !listsMembers;
    redrawView();
    // The redraw titles the button with the opener's count when there is one; the count from the
    // fresh record takes its place.
    if (seeAllBtn) seeAllBtn->setTitle(fillCount(localized("ZPGroupInfo_SeeAllMembers"), qv_room->curCount()));
    platform::post(zpchat::kRoomMembersRefreshNotification, nlohmann::json(userSize));
}

// Applies one room event to the page. Events for another room, without content to read, or
// arriving after the page has begun to close are ignored.
void QV_ZPRoomMember_QVVC::onReceiveRoomRemind(const ZPRoomChange& change) {
    using M = QV_ZPMessageObject;
    if (!change.remind || closed || !qv_room || qv_room->roomJid != change.roomJid) return;
    const QV_ZPRoomRemind& remind = *change.remind;
    const std::string content = remind.content.value_or(std::string());
    const int64_t target = ZPIntegerOfText(remind.toUserId.value_or(std::string()));
    const int64_t me = ZPIntegerOfText(ZPXMPP::myUserId());
    switch (change.type) {
    case M::kTypeRoomName:
        setTitle(content);
        qv_room->name = content;
        break;
    case M::kTypeRoomNickname:
        // The name is changed in the list, on the tile and in the user's own row, so no redraw is
        // needed. A member without a tile still gets the new name for later drawings.
        for (const auto& member : qv_room->members)
            if (member && member->userId == target) member->userNickName = content;
        if (auto it = nameLabels.find(target); it != nameLabels.end()) it->second->setText(content);
        if (target == me && nickNameLabel) nickNameLabel->setText(content);
        break;
    case M::kTypeRoomMemberLeft: {
        // The user is the one who left. If this page asked for it, the leaving is completed;
        // otherwise the user was taken out from elsewhere and the page just closes.
        if (target == me) {
            if (quitting) finishQuit();
            else closeOnce();
            // The user is out of the room, so the member list and grid are left alone.
            return;
        }
        // The opener's count loses the member too, so the see-all title
        // follows the grid.
        if (qv_room->getMember(std::to_string(target)) && membersNum > 0) --membersNum;
        ZPRoomCommands::removeMember(*qv_room, target);
        redrawView();
        break;
    }
    case M::kTypeRoomDissolved:
        if (target != me) break;
        // `dissolving` tells the user's own request, which still has to be completed, from a room
        // that was dissolved elsewhere.
        if (dissolving) finishDissolve();
        else closeOnce();
        break;
    case M::kTypeRoomNotice: {
        std::string text = content;
        // The announcement may come as an object or as plain text. {"text":"Hi"} and Hi both show
        // "Hi". Parsing is told not to throw, so plain text just yields a value that is no object.
        const auto parsed = nlohmann::json::parse(content, nullptr, false);
        if (parsed.is_object() && ZPEntry(parsed, "text")) text = ZPTextOrEmpty(ZPEntry(parsed, "text"));
        // Empty content means the announcement was withdrawn: the placeholder is shown, and
        // nothing is added to the list.
        if (content.empty()) text = localized("ZP_NotAch");
        // The newest announcement heads the list, so a redraw keeps it.
        else noticeArr.insert(noticeArr.begin(), nlohmann::json{{"text", text}});
        qv_room->note = text;
        if (noticeLabel) noticeLabel->setText(text);
        break;
    }
    case M::kTypeRoomJoinVerify:
        qv_room->isNeedVerify = content == "1";
        break;
    default:
        break;
    }
}

// Several events can each ask to close the page; the first one sets `closed`, and the rest do
// nothing.
void QV_ZPRoomMember_QVVC::closeOnce() {
    if (closed) return;
    actionQuit();
}

void QV_ZPRoomMember_QVVC::actionQuit() {
    // Set before anything else, so that room events arriving while the page closes are ignored.
    closed = true;
    // The conversation list's row of this room follows what changed here.
    AppDelegateState::reloadConversationRow(qv_rowIndex);
    TGBaseViewController::actionQuit();
}
