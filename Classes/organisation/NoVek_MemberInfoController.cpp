/*
 * Shows one employee and runs the actions on them through chained server replies. The employee
 * reply fills `model`, starts the profile request under that employee's user id and builds the
 * layout; the profile reply fills `user`, which decides whether the first button sends a message
 * or asks for friendship. `model` feeds the requests about department, position and removal, while
 * `user` feeds chat and friendship, so each action first checks the object it needs. Changes
 * confirmed by the server are written back into the built labels, and `deleteEmploy` tells the
 * opener. A friend request ends in two steps: the server's answer, then the receipt of the
 * greeting, which arrives as a notification.
 */
#include "NoVek_MemberInfoController.h"

#include "AlertController.h"
#include "AppDelegateHooks.h"
#include "Button.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "NoVek_DepartMentViewController.h"
#include "NoVek_OrganisationModels.h"
#include "NotificationCenter.h"
#include "QV_SkinManage.h"
#include "QV_ZPAddDepart_QVViewController.h"
#include "QV_ZPChat_QVViewController.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "ScrollView.h"
#include "UIAlertController+QV_Alert.h"
#include "UIFactory.h"
#include "ZPChatNotifications.h"
#include "ZPFriendRelation.h"
#include "ZPHouseStyle.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPServer+Avatar.h"
#include "ZPServer+Friend.h"
#include "ZPServer+Organisation.h"
#include "ZPStoreNotifications.h"
#include "ZPXMPP.h"

#include <nlohmann/json.hpp>

namespace {

const platform::Color kMemberInfoRed = ZPHouseStyle::kHouseRed;
const platform::Color kMemberInfoDark = platform::Color::fromRgb(0x333333);

// The pictures of the action buttons: the manager's, then everybody else's.
const char* const kMemberInfoManagerImages[4] = {"发消息", "修改部门", "修改职位", "移出团队"};
const char* const kMemberInfoMemberImages[4] = {"发消息", "修改部门黑色", "修改职位黑色", "移除团队黑色"};
// One index runs through this array, both picture arrays, `actionButtons` and `actionLabels`, and
// the button's tag is kSendTag plus that index. Index 2, for example, is the position change: 2351
// + 2 = 2353, which is kPositionTag. Reordering one of them means reordering all, and the tags
// too.
const char* const kMemberInfoActionKeys[4] = {"OrgMember_SendMessage", "OrgMember_ChangeDepartment",
                                              "OrgMember_ChangePosition", "OrgMember_RemoveFromTeam"};
constexpr const char* kMemberInfoAddFriendImage = "添加好友";

// An absent text becomes an empty string, so labels and requests below never have to test for a
// missing value.
std::string memberInfoText(const NoVek_Text& text) { return text.value_or(std::string()); }

} // namespace

NoVek_MemberInfoController::NoVek_MemberInfoController() : TGBaseViewController(kScreenDefaults) {}

NoVek_MemberInfoController::~NoVek_MemberInfoController() { user.reset(); }

// A second call does nothing. The result of view() is dropped because the call is made for its
// effect of loading the view; viewDidLoad reads `employeeId`, so that field must already be set,
// and the header and footer heights are put in place first.
void NoVek_MemberInfoController::init() {
    if (initialised_) return;
    initialised_ = true;
    qv_heightHeader = 0;
    qv_heightFooter = 0;
    qv_isGotoBack = true;
    (void)view();
}

// The empty test comes first so that an unset `createUserId` cannot match an equally empty
// signed-in id and turn everybody into a manager.
bool NoVek_MemberInfoController::isManager() const {
    return !createUserId.empty() && createUserId == QV_ZPUserBaseObj::myUserId();
}

void NoVek_MemberInfoController::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    createHeadAndFoot();
    // The observer holds the screen weakly, so a subscription does not keep it alive, and a
    // receipt that comes after it is gone is ignored. weak_from_this() needs a shared_ptr owner,
    // which is why the screen has to be created with std::make_shared.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    qv_addObserver(zpstore::kReceiptNotification, [weak](const std::shared_ptr<QV_ZPMessageObject>& message) {
        if (auto self = std::static_pointer_cast<NoVek_MemberInfoController>(weak.lock())) self->newReceipt(message);
    });
    // The layout waits for this reply, because createMain reads `model` without testing it. On
    // failure `model` stays empty and no rows or action buttons are built.
    ZPServer::sharedServer().organisation().getEmployeeInfo(
        employeeId, reply().onOk([this](const nlohmann::json& dict) { employeeArrived(dict); }).onFail([] {
            return 0;
        }));
}

// ---- replies ----------------------------------------------------------------------------------

void NoVek_MemberInfoController::employeeArrived(const nlohmann::json& dict) {
    stopWaiting();
    if (!dict.is_object()) {
        ZPLOG_WARN("member detail: the employee reply is no object");
        return;
    }
    model = NoVek_EmployeeModel::modelWithDictionary(dict);
    // The person is asked for by the user id inside the employee reply, not by `employeeId`, so
    // the two requests cannot run side by side. If this one fails, `user` stays null and the first
    // button does nothing, while the employee's own details are still shown.
    ZPServer::sharedServer().getUser(
        memberInfoText(model->userId),
        reply().onOk([this](const nlohmann::json& user) { userArrived(user); }).onFail([this](const nlohmann::json& d) {
            stopWaiting();
            const std::string message = ZPTextOrEmpty(ZPEntry(d, "resultMsg"));
            if (!message.empty()) AppDelegateHooks::shared().showAlert(message);
            return 0;
        }));
    // Builds the views once; a repeated employee reply would otherwise stack a second set over the
    // first.
    if (!_job && !_send) createMain();
}

void NoVek_MemberInfoController::userArrived(const nlohmann::json& dict) {
    stopWaiting();
    if (!dict.is_object()) return;
    // The reply is read into a separate object and stored in `user` only once it has a user id, so
    // a profile without one leaves the earlier state untouched.
    auto person = std::make_shared<QV_ZPUserObject>();
    person->QV_getDataFromDict(dict);
    if (person->userId.empty()) {
        ZPLOG_WARN("member detail: the profile reply names nobody");
        return;
    }
    user = person;
    user->insertFriend();
    showSendAsMessage(ZPInteger(user->status) == zpfriend::kFriend);
}

// Switches the first button between messaging and befriending. Title, picture and the label
// underneath change together, since the button's own title is drawn in clear colour and the label
// is what people read. The manager's picture array serves both roles here because its entry 0
// equals the other array's. Before the layout exists there is nothing to switch and the call
// returns.
void NoVek_MemberInfoController::showSendAsMessage(bool friends) {
    if (!_send) return;
    const std::string key = friends ? "OrgMember_SendMessage" : "OrgMember_AddFriend";
    _send->setTitle(localized(key), platform::ControlState::Normal);
    _send->setImage(QV_SkinManage::imageNamed(friends ? kMemberInfoManagerImages[0] : kMemberInfoAddFriendImage),
                    platform::ControlState::Normal);
    if (actionLabels[0]) actionLabels[0]->setText(localized(key));
}

// ---- layout -----------------------------------------------------------------------------------

void NoVek_MemberInfoController::createMain() {
    const double width = platform::Screen::width();
    // Sits at y 50 under a status bar taller than 20 points and at 26 otherwise. It is added last,
    // and to view() rather than to the scrolling body, so it lies above the content and stays in
    // place while the body scrolls.
    auto back = std::make_shared<platform::Button>(
        platform::Rect(10, platform::Screen::statusBarHeight() > 20 ? 50 : 26, 30, 30));
    back->setImage(QV_SkinManage::imageNamed("newicon_nav_whiteback"), platform::ControlState::Normal);
    back->addTarget(platform::ControlEvent::TouchUpInside, [this](platform::Control&) { actionQuit(); });

    auto body = qv_tableBody;
    const std::string nickname = memberInfoText(model->nickname);
    // Holds the whole nickname and lies beneath the avatar, so it shows through as long as the
    // image view has no picture. The order of addSubview matters: name, picture, then the dark
    // shade that keeps the white text readable.
    auto initials = std::make_shared<platform::Label>(platform::Rect(0, 0, width, kAvatarHeight));
    initials->setText(nickname);
    initials->setFont(platform::Font::boldSystemFont(36));
    initials->setTextColor(platform::Color::whiteColor());
    initials->setTextAlignment(platform::TextAlignment::Center);
    initials->setBackgroundColor(kMemberInfoRed);
    body->addSubview(initials);
    avatar = std::make_shared<platform::ImageView>(platform::Rect(0, 0, width, kAvatarHeight));
    avatar->setContentMode(platform::ImageContentMode::AspectFill);
    avatar->setClipsToBounds(true);
    body->addSubview(avatar);
    ZPServer::sharedServer().avatars().QV_getHeadImageLargeWithUserId(memberInfoText(model->userId), nickname, avatar);
    auto shade = std::make_shared<platform::View>(platform::Rect(0, 0, width, kAvatarHeight));
    shade->setBackgroundColor(platform::Color::fromRgb(0x000000, 0.2));
    body->addSubview(shade);

    nameLabel = std::make_shared<platform::Label>(platform::Rect(10, kAvatarHeight - 95, width - 20, 41));
    nameLabel->setText(nickname);
    nameLabel->setFont(platform::Font::boldSystemFont(28));
    nameLabel->setTextColor(platform::Color::whiteColor());
    shade->addSubview(nameLabel);
    // Starts with width 0 because fitJob sets the real one from the text. With an avatar height of
    // 305 the name spans y 210 to 251 and the badge 261 to 291, leaving 14 points above the
    // avatar's lower edge. The corner radius of 15 is half the badge's height, which gives it
    // round ends.
    _job = std::make_shared<platform::Label>(platform::Rect(10, nameLabel->frame().maxY() + 10, 0, 30));
    _job->setFont(platform::Font::systemFont(16));
    _job->setTextColor(kMemberInfoDark);
    _job->setBackgroundColor(platform::Color::fromRgb(0xFFFFFF, 0.8));
    _job->setTextAlignment(platform::TextAlignment::Center);
    _job->setCornerRadius(15);
    _job->setClipsToBounds(true);
    _job->setText(memberInfoText(model->position));
    fitJob();
    shade->addSubview(_job);

    const char* const titleKeys[2] = {"OrgMember_CompanyRow", "OrgMember_DepartmentRow"};
    const std::string values[2] = {comname, departname};
    for (int i = 0; i < 2; ++i) {
        // Each row is 70 high on a step of 71, so the company row starts at 305 and the department
        // row at 376, with one point of background between them.
        auto row = std::make_shared<platform::View>(platform::Rect(0, kAvatarHeight + i * 71, width, 70));
        row->setBackgroundColor(platform::Color::whiteColor());
        auto title = std::make_shared<platform::Label>(platform::Rect(12, 12, 100, 20));
        title->setFont(platform::Font::systemFont(13));
        title->setTextColor(platform::Color::fromRgb(0x666666));
        title->setText(localized(titleKeys[i]));
        row->addSubview(title);
        auto value = std::make_shared<platform::Label>(platform::Rect(12, title->frame().maxY() + 4, width - 24, 24));
        value->setFont(platform::Font::systemFont(17));
        value->setTextColor(kMemberInfoDark);
        value->setText(values[i]);
        row->addSubview(value);
        // The department's value label is kept because departmentChanged rewrites it after a move.
        if (i == 1) _departlab = value;
        auto line = std::make_shared<platform::View>(platform::Rect(10, 69, width - 20, 0.5));
        line->setBackgroundColor(platform::Color::fromRgb(0xEBECEF));
        row->addSubview(line);
        body->addSubview(row);
    }

    const bool manager = isManager();
    for (int i = 0; i < 4; ++i) {
        // Centres a 46 point button in its quarter of the width. For width 400 and i = 1: 100 + 50
        // - 23 = 127, so the button spans 127 to 173 around 150, the middle of the column from 100
        // to 200.
        const double x = width * i * 0.25 + width * 0.125 - 23;
        auto button = std::make_shared<platform::Button>(platform::Rect(x, kAvatarHeight + 200, 46, 46));
        // Somebody who is not the manager gets the other pictures but the same live buttons; it is
        // clickAction that ignores their taps on the last three.
        button->setImage(QV_SkinManage::imageNamed(manager ? kMemberInfoManagerImages[i] : kMemberInfoMemberImages[i]),
                         platform::ControlState::Normal);
        const int tag = kSendTag + i;
        button->setTag(tag);
        button->addTarget(platform::ControlEvent::TouchUpInside, [this, tag](platform::Control&) { clickAction(tag); });
        body->addSubview(button);
        actionButtons[i] = button;
        auto label = std::make_shared<platform::Label>(
            platform::Rect(width * i * 0.25, button->frame().maxY() + 10, width * 0.25, 20));
        label->setFont(platform::Font::systemFont(15));
        label->setTextColor(kMemberInfoRed);
        label->setTextAlignment(platform::TextAlignment::Center);
        label->setText(localized(kMemberInfoActionKeys[i]));
        body->addSubview(label);
        actionLabels[i] = label;
    }
    _send = actionButtons[0];
    // The button carries its title for what reads it; the label under it
    // shows the text.
    _send->setTitleColor(platform::Color::clearColor(), platform::ControlState::Normal);
    // The content is at least half a point taller than the body, so it can be scrolled even when
    // everything fits. The lower bound of 305 + 290 = 595 clears the action labels, which end at
    // 305 + 200 + 46 + 10 + 20 = 581.
    body->setContentSize(platform::Size(width, std::max(body->bounds().height() + 0.5, kAvatarHeight + 290)));
    view()->addSubview(back);
}

// Sizes the badge to its current text, so the text must be set before the call. The fitted width
// gets 30 points of margin, 15 on each side of the centred text: a text 80 wide gives a badge of
// 110. The height is put back to 30 because sizeToFit changes it as well.
void NoVek_MemberInfoController::fitJob() {
    // Measured unbounded: the badge's last width (text plus its margin)
    // must not cut a longer new position.
    platform::Rect frame = _job->frame();
    frame.size.width = 0;
    _job->setFrame(frame);
    _job->sizeToFit();
    frame = _job->frame();
    frame.size.height = 30;
    frame.size.width += 30;
    _job->setFrame(frame);
    // No position, no empty badge under the name.
    _job->setHidden(_job->text().empty());
}

// ---- actions ----------------------------------------------------------------------------------

void NoVek_MemberInfoController::clickAction(int tag) {
    // Handled before the manager test, as messaging or befriending is open to everybody and
    // depends on `user`, not on `model`.
    if (tag == kSendTag) {
        actionAddFriend();
        return;
    }
    // This is also the null check for openDepartmentChooser and openPositionInput, which
    // dereference `model` without testing it. Another caller of those two has to make sure that
    // the employee reply has arrived.
    if (!isManager() || !model) return;
    if (tag == kDepartmentTag) {
        openDepartmentChooser();
    } else if (tag == kPositionTag) {
        openPositionInput();
    } else if (tag == kRemoveTag) {
        // The screen keeps the alert in `removeAlert`, so a strong reference in the alert's
        // handler could tie the two into a cycle. The handler acts on the confirming button alone;
        // any other answer changes nothing.
        std::weak_ptr<platform::ViewController> weak = weak_from_this();
        removeAlert = UIAlertController_QV_Alert::showAlertViewWithTitle(
            localized("OrgMember_RemoveConfirm"), std::string(), this,
            [weak](int64_t button) {
                auto self = std::static_pointer_cast<NoVek_MemberInfoController>(weak.lock());
                if (self && button == UIAlertController_QV_Alert::kOtherButton) self->confirmRemove();
            },
            localized("OrgMember_Cancel"), localized("OrgMember_Confirm"));
    }
}

void NoVek_MemberInfoController::confirmRemove() {
    if (!model) return;
    startWaiting();
    ZPServer::sharedServer().organisation().QV_deleteEmployeeWithDepartmentId(
        memberInfoText(model->departmentId), memberInfoText(model->userId),
        reply()
            .onOk([this] {
                stopWaiting();
                AppDelegateHooks::shared().showAlert(localized("OrgMember_RemoveSucceeded"));
                // The opener is told before the screen closes; actionQuit comes last because
                // nothing here may rely on the screen once it is gone.
                if (deleteEmploy) deleteEmploy();
                actionQuit();
            })
            .onFail([this](const nlohmann::json& dict) {
                stopWaiting();
                // The reason sits inside "data", or where every refusal has it.
                const std::string message = ZPTextOrEmpty(ZPEntry(ZPValueIn(dict, "data"), "resultMsg"));
                if (message.empty()) return 1;
                AppDelegateHooks::shared().showAlert(message);
                return 0;
            }));
}

void NoVek_MemberInfoController::inputDelegateType(int32_t type, const std::string& text) {
    // The delegate interface is shared with other forms of the name input, so types other than 6
    // are ignored. `model` supplies the company and user ids for the request.
    if (type != kPositionInputType || !model) return;
    ZPServer::sharedServer().organisation().QV_modifyPosition(
        text, memberInfoText(model->companyId), memberInfoText(model->userId),
        reply().onOk([this](const nlohmann::json& dict) { positionChanged(dict); }).onFail([this] {
            stopWaiting();
            return 1;
        }));
}

void NoVek_MemberInfoController::positionChanged(const nlohmann::json& dict) {
    stopWaiting();
    AppDelegateHooks::shared().showAlert(localized("OrgMember_PositionChanged"));
    // Despite its name, `deleteEmploy` is called after a position or department change as well as
    // after a removal, so an opener must not take it to mean that the employee is gone.
    if (deleteEmploy) deleteEmploy();
    // The server's value is shown, not the text that was typed. A reply without "position" gives
    // an empty string, and fitJob then hides the badge. Storing it in `model` lets the next
    // openPositionInput start from the new position.
    const std::string position = ZPTextOrEmpty(ZPEntry(dict, "position"));
    if (model) model->position = position;
    if (_job) {
        _job->setText(position);
        fitJob();
    }
}

void NoVek_MemberInfoController::openDepartmentChooser() {
    // The department screen in choose mode moves the employee; its answer
    // is the new department's name.
    auto chooser = std::make_shared<NoVek_DepartMentViewController>();
    // All fields are set before init(), which the department screen expects. `departname` goes in
    // as `tname`, the department that starts out ticked, and `userId` names the employee to move.
    chooser->comId = model->companyId.value_or("");
    chooser->ischoose = true;
    chooser->userId = model->userId.value_or("");
    chooser->tname = departname;
    chooser->companyName = comname;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    chooser->updateDepart = [weak](const std::string& name) {
        if (auto self = std::static_pointer_cast<NoVek_MemberInfoController>(weak.lock())) self->departmentChanged(name);
    };
    chooser->init();
    ZPNavigation::push(chooser);
}

void NoVek_MemberInfoController::openPositionInput() {
    auto input = std::make_shared<QV_ZPAddDepart_QVViewController>();
    input->delegate = std::static_pointer_cast<NoVek_MemberInfoController>(shared_from_this());
    // The input hands this type back to inputDelegateType, which accepts no other.
    input->type = kPositionInputType;
    input->oldName = model->position.value_or("");
    input->init();
    ZPNavigation::push(input);
}

void NoVek_MemberInfoController::departmentChanged(const std::string& name) {
    if (_departlab) _departlab->setText(name);
    if (deleteEmploy) deleteEmploy();
}

// ---- message or befriend ----------------------------------------------------------------------

void NoVek_MemberInfoController::actionAddFriend() {
    // The checks run from the person to the connection to the relation, and the first that fails
    // ends the tap. Without a profile reply there is nobody to write to or befriend.
    if (!user) return;
    if (user->userId == QV_ZPUserBaseObj::myUserId()) {
        AppDelegateHooks::shared().showAlert(localized("OrgMember_NotWithYourself"));
        return;
    }
    // Covers befriending as well as chatting, because a friend request is completed by a greeting
    // sent as a message after the server's answer.
    if (ZPXMPP::sharedInstance().isLogined != 1) {
        ZPXMPP::sharedInstance().showXmppOfflineAlert();
        return;
    }
    if (ZPInteger(user->profile().isBeenBlack) == 1) {
        AppDelegateHooks::shared().showAlert(localized("TO_BLACKLIST"));
        return;
    }
    const int64_t status = ZPInteger(user->status);
    if (status == zpfriend::kFriend) {
        // A reference of its own keeps the person alive for the chat, whatever happens to this
        // screen. The screen is closed before the chat is pushed, so `user` is not read after
        // actionQuit.
        auto partner = user;
        partner->insert();
        actionQuit();
        platform::post(zpchat::kActionRelayQuitNotification);
        auto chat = std::make_shared<QV_ZPChat_QVViewController>();
        chat->title = partner->userNickname;
        chat->setChatPerson(partner);
        chat->init();
        ZPNavigation::push(chat);
    } else if (status == zpfriend::kNoRelation || status == zpfriend::kOneWay) {
        startWaiting();
        ZPServer::sharedServer().friends().QV_addAttentionWithUserId(
            user->userId, 6, reply().onOk([this](const nlohmann::json& dict) { attentionAdded(dict); }).onFail([this] {
                stopWaiting();
                return 1;
            }));
    }
}

void NoVek_MemberInfoController::attentionAdded(const nlohmann::json& dict) {
    if (!user) return;
    const int64_t type = ZPInteger(ZPValueIn(dict, "type"));
    // Types 2 and 4 make the two friends at once. Any other type leaves the status alone, so the
    // next test still succeeds if the person already was a friend.
    if (type == 2 || type == 4) user->status = zpfriend::kFriend;
    if (ZPInteger(user->status) == zpfriend::kFriend) {
        // No receipt needs to be awaited here: the wait ends and the button turns to messaging
        // immediately.
        stopWaiting();
        user->status = zpfriend::kFriend;
        user->doSendMsg(QV_ZPMessageObject::kTypeFriendAddedDirectly, "");
        QV_ZPMessageObject::msgWithFriendStatus(user->userId, zpfriend::kFriend);
        showSendAsMessage(true);
    } else {
        // The wait goes on until the greeting's receipt.
        user->doSendMsg(QV_ZPMessageObject::kTypeFriendRequest, localized("NoVek_ZPUserInfo_NoVekVC_Hello"));
    }
}

void NoVek_MemberInfoController::newReceipt(const std::shared_ptr<QV_ZPMessageObject>& message) {
    if (!message || !message->isAddFriendMsg() || !user) return;
    // The notification also brings receipts of messages to other people. This test comes before
    // stopWaiting so that somebody else's receipt cannot end the wait for this person.
    if (message->toUserId.value_or("") != user->userId) return;
    stopWaiting();
    const int type = message->typeValue();
    // The receipt of a plain request (kTypeFriendRequest) ends the wait but leaves the button on
    // befriending, since the other side has not agreed yet. An accepted or direct friendship turns
    // it to messaging.
    showSendAsMessage(type == QV_ZPMessageObject::kTypeFriendAccepted ||
                      type == QV_ZPMessageObject::kTypeFriendAddedDirectly);
}
