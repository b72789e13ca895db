/*
 * Turns a typed code into a group chat: a query yields a room jid with its members, the grid is
 * drawn from them, and joining sends that jid back. `jid`, `password` and `array` carry the state
 * between steps: the code is stored before the first query, and each usable answer replaces the
 * jid and the members. The first answer slides the code field up before the members appear, while
 * later ones only redraw, with the hidden state of `tip` telling the two apart. A usable join
 * answer passes through insertRoom() to onNewRoom(), which pushes the chat and then closes this
 * screen.
 */
#include "QV_ZPFaceCreateRoom_QVVC.h"

#include "Button.h"
#include "Color.h"
#include "Font.h"
#include "Label.h"
#include "Log.h"
#include "QV_RoomData.h"
#include "QV_ZPChat_QVViewController.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPRoomPool.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "UIControl+QV_Custom.h"
#include "UIFactory.h"
#include "UIView+QV_HeaderRadius.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPServer+Avatar.h"
#include "ZPServer+Room.h"
#include "ZPServer.h"
#include "ZPSessionNotifications.h"
#include "ZPXMPP.h"

namespace {

// The limit is strict: a bar of exactly 20 points counts as normal, one of 44 as tall. On a tall
// bar init() places its top controls 24 points lower, such as the cancel button at 50 instead of
// 26.
bool faceTallStatusBar() { return platform::Screen::statusBarHeight() > 20; }

std::shared_ptr<platform::Label> faceCaption(const platform::Rect& frame, const char* key) {
    auto label = std::make_shared<platform::Label>(frame);
    label->setText(localized(key));
    label->setTextColor(platform::Color::lightGrayColor());
    label->setFont(platform::Font::systemFont(15));
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setNumberOfLines(0);
    return label;
}

// The switches of a join answer that the group's row keeps.
constexpr const char* kFaceRowSwitches[] = {"showRead",          "showMember",      "allowSendCard",
                                            "allowInviteFriend", "allowUploadFile", "allowSpeakCourse"};

} // namespace

// These base settings are made in the constructor so that they hold before init() first asks for
// view().
QV_ZPFaceCreateRoom_QVVC::QV_ZPFaceCreateRoom_QVVC() {
    qv_heightHeader = 0;
    qv_heightFooter = 0;
    qv_isNotCreateqv_tableBody = true;
}

QV_ZPFaceCreateRoom_QVVC::~QV_ZPFaceCreateRoom_QVVC() = default;

// The frames form a chain: the code field hangs below `tip`, `joinTip` below the code field and
// the line below `joinTip`, so they must be created in this order. The object must already be
// owned by a shared_ptr, because shared_from_this() is used for the delegate.
void QV_ZPFaceCreateRoom_QVVC::init() {
    const auto& root = view();
    root->setBackgroundColor(platform::Color::fromRgb(kBackgroundRgb));
    const double width = platform::Screen::bounds().width();
    const double height = platform::Screen::bounds().height();
    const bool tall = faceTallStatusBar();
    // The button handlers hold the screen weakly, since the screen owns the buttons and a strong
    // capture would close an ownership cycle. A tap that finds the screen gone does nothing.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    const auto self = [weak] { return std::static_pointer_cast<QV_ZPFaceCreateRoom_QVVC>(weak.lock()); };

    cancelBtn = std::make_shared<platform::Button>(platform::Rect(8, tall ? 50 : 26, 50, 31));
    cancelBtn->setTitle(localized("ZP_Cencal"));
    cancelBtn->setTitleColor(platform::Color::whiteColor());
    cancelBtn->addTarget(platform::ControlEvent::TouchUpInside, [self](platform::Control&) {
        if (auto screen = self()) screen->cancelAction();
    });
    root->addSubview(cancelBtn);

    auto title = std::make_shared<platform::Label>(platform::Rect(60, tall ? 56 : 32, width - 120, 20));
    title->setText(localized("ZP_FaceToFaceGroup"));
    title->setTextColor(platform::Color::whiteColor());
    title->setFont(platform::Font::systemFont(18));
    title->setTextAlignment(platform::TextAlignment::Center);
    root->addSubview(title);

    tip = faceCaption(platform::Rect(50, tall ? 138 : 114, width - 100, 50), "ZP_IntoSameGroup");
    root->addSubview(tip);

    codeView = std::make_shared<QV_HWTFCodeView>(kCodeLength, kCodeMargin);
    // On a screen 375 wide the field starts at (375 - 150) / 2 = 112.5. With a normal status bar
    // `tip` ends at 114 + 50 = 164, so the field's top is 184.
    codeView->setFrame(platform::Rect((width - kCodeWidth) / 2, tip->frame().maxY() + 20, kCodeWidth, kCodeHeight));
    codeView->delegate = std::dynamic_pointer_cast<QV_HWTFCodeViewDelegate>(shared_from_this());
    root->addSubview(codeView);

    joinTip = faceCaption(platform::Rect(50, codeView->frame().maxY() + 10, width - 100, 30),
                          "ZP_TheseFriendsWillAlsoJoinGroup");
    // The caption, the line and the join button stay hidden until showMembers(), because there is
    // no room to join before a query has been answered.
    joinTip->setHidden(true);
    root->addSubview(joinTip);

    lineView = std::make_shared<platform::View>(platform::Rect(15, joinTip->frame().maxY() + 10, width - 30, 0.5));
    lineView->setBackgroundColor(platform::Color::lightGrayColor());
    lineView->setHidden(true);
    root->addSubview(lineView);

    btn = UIFactory::QV_create_QVCommonButton(localized("ZP_AccessToGroup"), [self](platform::Control&) {
        if (auto screen = self()) screen->onJoin();
    });
    // The button leaves 50 points free beneath it: on a screen 812 high it runs from 712 to 762.
    btn->setFrame(platform::Rect(10, height - 50 - 50, width - 20, 50));
    btn->setCornerRadius(5);
    btn->setClipsToBounds(true);
    UIControl_QV_Custom::setCustom_acceptEventInterval(*btn, kJoinTapInterval);
    btn->setHidden(true);
    root->addSubview(btn);

    qv_addObserver(zpsession::kRoomFaceNotification, [this](const std::shared_ptr<QV_ZPMessageObject>& msg) {
        msgRoomFaceNotif(msg);
    });
}

// The code must be in `password` before query() runs, since query() reads the field and takes only
// the flag. Locking the input keeps the typed digits equal to the code that later queries send
// again.
void QV_ZPFaceCreateRoom_QVVC::codeViewInputFnish(QV_HWTFCodeView& view, const std::string& code) {
    view.setUserInteractionEnabled(false);
    password = code;
    query(0);
}

// The message serves only as a signal and its contents are not read: the members come from the new
// query's answer.
void QV_ZPFaceCreateRoom_QVVC::msgRoomFaceNotif(const std::shared_ptr<QV_ZPMessageObject>&) { query(1); }

void QV_ZPFaceCreateRoom_QVVC::query(int isQuery) {
    ZPServer::sharedServer().rooms().QV_roomLocationQueryWithIsQuery(
        isQuery, password,
        reply().onStart([this] { startWaiting(); }).onOk([this](const nlohmann::json& dict) {
            // The wait ends before the answer is examined, so an answer that queryAnswered()
            // ignores does not leave the screen waiting.
            stopWaiting();
            queryAnswered(dict);
        }));
}

// Handles first and repeated answers alike. An answer that is not an object leaves the previous
// members and jid in place, whereas an object without a "members" array empties the grid.
void QV_ZPFaceCreateRoom_QVVC::queryAnswered(const nlohmann::json& dict) {
    if (!dict.is_object()) {
        ZPLOG_WARN("face-to-face: a query answer that is no room; ignored");
        return;
    }
    const auto members = dict.find("members");
    array = members != dict.end() && members->is_array() ? *members : nlohmann::json::array();
    jid = ZPIdText(ZPEntry(dict, "jid")).value_or("");
    roomDic = dict;
    // Only showMembers() hides `tip`, so a hidden one means the opening move is over. Without this
    // test, each later answer would push the code field up another 50 points.
    if (tip->isHidden()) {
        createUsers();
        return;
    }
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // The members wait for the completion, so they appear once the field has moved, for instance
    // from 184 to 134. The completion holds the screen weakly because it runs later, when the
    // screen may be closed.
    platform::View::animate(
        kMoveDuration,
        [this] {
            tip->setFrame(tip->frame().offset(0, -kMoveUp));
            codeView->setFrame(codeView->frame().offset(0, -kMoveUp));
        },
        [weak](bool) {
            if (auto screen = std::static_pointer_cast<QV_ZPFaceCreateRoom_QVVC>(weak.lock())) screen->showMembers();
        });
}

// Places the caption and the line again, since init() laid them out for the code field's old
// position. With the field now at 134 to 164, the caption goes to 174 and the line to 214. The
// line must be set before createUsers(), which hangs the grid from it.
void QV_ZPFaceCreateRoom_QVVC::showMembers() {
    platform::Rect caption = joinTip->frame();
    caption.origin.y = codeView->frame().maxY() + 10;
    joinTip->setFrame(caption);
    platform::Rect rule = lineView->frame();
    rule.origin.y = caption.maxY() + 10;
    lineView->setFrame(rule);
    tip->setHidden(true);
    joinTip->setHidden(false);
    lineView->setHidden(false);
    btn->setHidden(false);
    createUsers();
}

// Rebuilds the whole grid inside one container, which is created on first use and emptied on each
// later call, so repeated answers do not stack tiles.
void QV_ZPFaceCreateRoom_QVVC::createUsers() {
    const double width = platform::Screen::bounds().width();
    if (!usersView) {
        usersView = std::make_shared<platform::View>();
        view()->addSubview(usersView);
    }
    // The list is copied first, as removing a child changes the container's own list during the
    // loop.
    const auto previous = usersView->subviews();
    for (const auto& child : previous) child->removeFromSuperview();
    double bottom = 0;
    int i = 0;
    for (const auto& member : array) {
        // A member that is no object is skipped before `i` advances, so it leaves no hole in the
        // grid.
        if (!member.is_object()) continue;
        // Column and row come from the remainder and the quotient: the eighth member has i = 7,
        // giving x = 70 * 2 = 140 and y = 80 * 1 = 80. The fifth column ends at 280 + 50 = 330,
        // exactly kGridWidth.
        const double x = kColumnStep * (i % kColumns);
        const double y = kRowStep * (i / kColumns);
        ++i;
        const std::string name = ZPTextOrEmpty(ZPEntry(member, "nickname"));
        auto avatar = std::make_shared<QV_ZPImageView>(platform::Rect(x, y, kAvatarSide, kAvatarSide));
        UIView_QV_HeaderRadius::headRadiusWithAngle(*avatar, 0);
        usersView->addSubview(avatar);
        const auto userId = member.find("userId");
        // A member without "userId" still gets its tile: a null id is passed along with the name.
        ZPServer::sharedServer().avatars().QV_getHeadImageLargeWithUserId(
            userId != member.end() ? *userId : nlohmann::json(), name, avatar);
        auto label = std::make_shared<platform::Label>(platform::Rect(x, y + kAvatarSide, kAvatarSide, kNameHeight));
        label->setText(name);
        label->setTextAlignment(platform::TextAlignment::Center);
        label->setTextColor(platform::Color::lightGrayColor());
        label->setFont(platform::Font::systemFont(14));
        usersView->addSubview(label);
        bottom = label->frame().maxY();
    }
    // `bottom` is the lower edge of the last name: six members give 80 + 50 + 20 = 150, and no
    // members give a height of 0.
    usersView->setFrame(platform::Rect((width - kGridWidth) / 2, lineView->frame().maxY() + 10, kGridWidth, bottom));
}

// Sends the jid of the latest query answer, but checks the jid in the join answer, because that
// one becomes the row's id and the chat's room.
void QV_ZPFaceCreateRoom_QVVC::onJoin() {
    ZPServer::sharedServer().rooms().QV_roomLocationJoinWithJid(
        jid, reply().onStart([this] { startWaiting(); }).onOk([this](const nlohmann::json& dict) {
            stopWaiting();
            if (!dict.is_object() || !QV_ZPRoomObject::isUsableRoomJid(ZPIdText(ZPEntry(dict, "jid")).value_or(""))) {
                ZPLOG_WARN("face-to-face: a join answer without a usable room; nothing opened");
                return;
            }
            insertRoom(dict);
        }));
}

void QV_ZPFaceCreateRoom_QVVC::insertRoom(const nlohmann::json& dict) {
    nlohmann::json switches = nlohmann::json::object();
    // A missing or null switch is left out instead of being stored as 0, so "not given" stays
    // distinct from "off". Other values are reduced to 0 or 1: a 2 becomes 1.
    for (const char* key : kFaceRowSwitches)
        if (auto it = dict.find(key); it != dict.end() && !it->is_null()) switches[key] = ZPInteger(*it) != 0 ? 1 : 0;
    auto row = QV_ZPUserObject::roomRowWithSwitches(ZPIdText(ZPEntry(dict, "jid")).value_or(""), ZPTextOrEmpty(ZPEntry(dict, "name")),
                                                    ZPIdText(ZPEntry(dict, "id")).value_or(""), switches);
    row->userDescription = std::string();
    row->content = localized("ZP_WelcomeGroupChat");
    row->createUserId = ZPIdText(ZPEntry(dict, "userId")).value_or("");
    // A failed store is only logged, and the chat opens all the same from the row in memory.
    if (!row->insertRoom()) ZPLOG_WARN("face-to-face: the row of {} could not be stored", row->userId);
    onNewRoom(row, ZPTextOrEmpty(ZPEntry(dict, "nickname")));
}

void QV_ZPFaceCreateRoom_QVVC::onNewRoom(const std::shared_ptr<QV_ZPUserObject>& row, const std::string& createName) {
    // Holds the screen until the method returns, since actionQuit() may release the last other
    // reference to it.
    auto keep = shared_from_this();
    const std::string roomJid = row->userId;
    const std::string name = row->userNickname;
    auto chat = std::make_shared<QV_ZPChat_QVViewController>();
    chat->title = name;
    chat->roomJid = roomJid;
    chat->roomId = row->roomId;
    chat->chatRoom = ZPXMPP::sharedInstance().roomPool().joinRoom(roomJid, name, false);
    auto room = std::make_shared<QV_RoomData>();
    room->roomJid = roomJid;
    room->roomId = row->roomId;
    room->name = name;
    room->desc = std::string();
    // The group's creator, as the join answer names him, owns it.
    room->userId = ZPIntegerOfText(row->createUserId.value_or(""));
    room->userNickName = createName;
    room->showRead = false;
    room->showMember = true;
    room->allowSendCard = true;
    room->isNeedVerify = false;
    room->allowInviteFriend = true;
    room->allowUploadFile = true;
    room->allowConference = true;
    room->allowSpeakCourse = true;
    chat->room = room;
    chat->setChatPerson(row);
    // init() comes after the chat has its room, its person and the joined chat room, so all of
    // them are in place when it starts.
    chat->init();
    // The chat is pushed before this screen quits, so the order here is what puts the chat in its
    // place.
    ZPNavigation::push(chat);
    actionQuit();
}

// The screen closes at once and does not wait for the exit request to be answered.
void QV_ZPFaceCreateRoom_QVVC::cancelAction() {
    // No receiver: the request is no screen's, so closing does not stop it.
    ZPServer::sharedServer().rooms().QV_roomLocationExitWithJid(jid, ZPServer::ToView{});
    actionQuit();
}
