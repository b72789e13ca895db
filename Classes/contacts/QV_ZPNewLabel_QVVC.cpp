/*
 * Lets a user name a label, choose its members and save both. The rows are drawn from array, which
 * init() fills from labelObj, the picker replaces as a whole and a swipe shortens; each of these
 * changes is followed by a table reload. Saving is a chain of two requests: QV_doneBtnAction sends
 * the name, its reply reaches labelSaved, which stores the label and sends the member ids, and
 * that reply reaches membersSaved, which closes the form. labelObj carries the label's id between
 * attempts, so it decides whether Done renames or creates.
 */
#include "QV_ZPNewLabel_QVVC.h"

#include "Button.h"
#include "AppDelegateHooks.h"
#include "Font.h"
#include "Label.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "QV_ZPChat_QVViewController.h"
#include "QV_ZPConstant.h"
#include "QV_ZPLabelObject.h"
#include "QV_ZPLabel_QVVC.h"
#include "QV_ZPSelectFriends_QVVC.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "QV_ZPUserObject.h"
#include "QV_ZP_QVCell.h"
#include "Screen.h"
#include "TextField.h"
#include "UIFactory.h"
#include "ZPContactsNotifications.h"
#include "ZPHouseStyle.h"
#include "ZPLabelMembers.h"
#include "ZPNavigation.h"
#include "ZPServer+Friend.h"

#include <nlohmann/json.hpp>

#include <algorithm>

using platform::Color;
using platform::Rect;

namespace {

const Color kFormTitleColor = ZPHouseStyle::kBodyText;   // 58, 64, 76
const Color kFormDoneColor = ZPHouseStyle::kHouseRed;    // 239, 60, 52

} // namespace

QV_ZPNewLabel_QVVC::QV_ZPNewLabel_QVVC() : QV_ZPTableViewController(kScreenDefaults) {}
QV_ZPNewLabel_QVVC::~QV_ZPNewLabel_QVVC() = default;

// Builds a fresh record on each call, so a row, and the chat opened from it, never share one
// object.
QV_ZPNewLabel_QVVC::UserRef QV_ZPNewLabel_QVVC::memberRecord(const std::string& id, const std::string& name) {
    auto member = std::make_shared<QV_ZPUserObject>();
    member->userId = id;
    member->userNickname = name;
    return member;
}

// Needs labelObj set beforehand, because the name field and the rows are prefilled from it here.
// The form must already be owned by a shared_ptr, since shared_from_this() is called, which is why
// this work can't move into the constructor.
void QV_ZPNewLabel_QVVC::init() {
    isFrom = 3;
    QV_createHeadAndFoot();
    // The rows come from array rather than from a paged fetch, so pulling at either end would have
    // nothing to load.
    setQv_isShowFooterPull(false);
    setQv_isShowHeaderPull(false);
    tableView->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    const double width = platform::Screen::width();
    const bool tall = standardHeaderHeight() == kHeaderHeightTall;
    // The right edge sits 10 points from the screen's: on a width of 375 the button starts at 375
    // - 43 - 10 = 322. The taller standard header moves it down from 28 to 52.
    doneButton = std::make_shared<platform::Button>(Rect(width - 43 - 10, tall ? 52 : 28, 43, 28));
    doneButton->setBackgroundColor(kFormDoneColor);
    doneButton->setTitle(localized("ZP_Finish"));
    doneButton->setTitleColor(Color::whiteColor());
    doneButton->titleLabel()->setFont(platform::Font::systemFont(14));
    UIFactory::widenToTitle(*doneButton);
    // Half of the button's height of 28, which gives fully rounded ends.
    doneButton->setCornerRadius(14);
    doneButton->setClipsToBounds(true);
    // The form owns the button and the button owns this handler, so a strong pointer here would
    // form a cycle and the form would never be freed.
    std::weak_ptr<QV_ZPNewLabel_QVVC> weak = std::static_pointer_cast<QV_ZPNewLabel_QVVC>(shared_from_this());
    doneButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto form = weak.lock()) form->QV_doneBtnAction();
    });
    qv_tableHeader->addSubview(doneButton);
    createwh_tableHeaderView();
    // The stored record holds the members as one string of ids, so the names are looked up
    // separately for each id. Without a labelObj the list starts empty.
    if (labelObj)
        for (const auto& id : ZPLabelMembers::split(labelObj->userIdList))
            array.push_back(memberRecord(id, ZPLabelMembers::memberName(id)));
    tableView->reloadData();
}

// Lays out the name card and the add button from top to bottom, each placed from the frame of the
// one before, and sizes the container last.
void QV_ZPNewLabel_QVVC::createwh_tableHeaderView() {
    auto& factory = UIFactory::sharedUIFactory();
    const double width = platform::Screen::width();
    // The height stays 0 until the content is placed; the final frame is set below, before the
    // table receives the view.
    auto header = std::make_shared<platform::View>(Rect(0, 0, width, 0));
    auto card = std::make_shared<platform::View>(Rect(10, 13, width - 20, 56));
    card->setBackgroundColor(Color::whiteColor());
    card->setCornerRadius(factory.cardCornerRadius);
    card->setBorderColor(factory.cardBorderColor);
    card->setBorderWidth(factory.cardBorderWithd);
    auto title = std::make_shared<platform::Label>(Rect(20, 17, 65, 21));
    title->setText(localized("ZP_LabelName"));
    title->setTextColor(kFormTitleColor);
    title->setFont(platform::Font::systemFont(15));
    card->addSubview(title);
    // The field takes what the title leaves: it starts at 20 + 65 + 12 = 97 and ends 12 points
    // before the card's right edge. On a screen 375 wide the card is 355 and the field 246.
    const double fieldX = title->frame().maxX() + 12;
    labelName = std::make_shared<platform::TextField>(Rect(fieldX, 0, card->bounds().width() - 12 - fieldX, 56));
    labelName->setPlaceholder(localized("ZP_LabelForExample"));
    labelName->setTextAlignment(platform::TextAlignment::Right);
    labelName->setFont(platform::Font::systemFont(15));
    if (labelObj) labelName->setText(labelObj->groupName);
    card->addSubview(labelName);
    header->addSubview(card);
    addMembersButton = QV_ZPLabel_QVVC::makeCardButton(Rect(10, card->frame().maxY() + 12, width - 20, 55),
                                                       "ZP_AddMembers");
    std::weak_ptr<QV_ZPNewLabel_QVVC> weak = std::static_pointer_cast<QV_ZPNewLabel_QVVC>(shared_from_this());
    addMembersButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto form = weak.lock()) form->addFriendAction();
    });
    header->addSubview(addMembersButton);
    // With the card ending at 13 + 56 = 69 and the button at 69 + 12 + 55 = 136, the header is 149
    // high, which keeps the same 13 points below the button as above the card.
    header->setFrame(Rect(0, 0, width, addMembersButton->frame().maxY() + 13));
    tableView->setTableHeaderView(header);
}

// Null entries are skipped. The order is that of the rows, so rows with the ids 12 and 7 give
// "12,7".
std::string QV_ZPNewLabel_QVVC::memberIds() const {
    std::vector<std::string> ids;
    for (const auto& member : array)
        if (member) ids.push_back(member->userId);
    return ZPLabelMembers::join(ids);
}

// ---- members ---------------------------------------------------------------------------------------

void QV_ZPNewLabel_QVVC::addFriendAction() {
    // The picker gets the present members through existSet before its init() runs, and hands its
    // result to selectFriendsDelegate. The callback holds the form weakly, so it does nothing once
    // the form is gone.
    auto picker = std::make_shared<QV_ZPSelectFriends_QVVC>();
    picker->type = QV_ZPSelectFriends_QVVC::kTypeLabelMembers;
    auto self = std::static_pointer_cast<QV_ZPNewLabel_QVVC>(shared_from_this());
    picker->delegate = self;
    std::weak_ptr<QV_ZPNewLabel_QVVC> weak = self;
    picker->didSelect = [weak](QV_ZPSelectFriends_QVVC& from) {
        if (auto form = weak.lock()) form->selectFriendsDelegate(from);
    };
    for (const auto& member : array)
        if (member) picker->existSet.insert(member->userId);
    picker->init();
    ZPNavigation::push(picker);
}

void QV_ZPNewLabel_QVVC::selectFriendsDelegate(QV_ZPSelectFriends_QVVC& picker) {
    // The picker's result replaces the list instead of adding to it, so a member absent from
    // userIds drops out here.
    array.clear();
    // userIds decides the count and userNames is matched by index. With three ids and two names,
    // the third member gets an empty nickname instead of a read past the end.
    for (std::size_t i = 0; i < picker.userIds.size(); ++i)
        array.push_back(memberRecord(picker.userIds[i], i < picker.userNames.size() ? picker.userNames[i] : ""));
    if (tableView) tableView->reloadData();
}

void QV_ZPNewLabel_QVVC::QV_on_QVHeadImage(std::any& record) {
    // The pointer form of any_cast yields null when the value is of another type, where the
    // reference form would throw. It matches the exact type, so cellForRow has to store a UserRef
    // in dataObj.
    const auto* member = std::any_cast<UserRef>(&record);
    if (!member || !*member) return;
    const std::string id = (*member)->userId;
    // These two reserved ids open no profile; the first is the one the new-friends screen uses for
    // its own conversation.
    if (id == "10001" || id == "10000") return;
    auto profile = std::make_shared<QV_ZPUserInfo_QVVC>();
    profile->qv_userId = id;
    profile->qv_fromAddType = 6;
    profile->init();
    ZPNavigation::push(profile);
}

int QV_ZPNewLabel_QVVC::numberOfRows(platform::TableView&, int) { return static_cast<int>(array.size()); }

double QV_ZPNewLabel_QVVC::heightForRow(platform::TableView&, const platform::IndexPath&) { return kRowHeight; }

std::shared_ptr<platform::TableViewCell> QV_ZPNewLabel_QVVC::cellForRow(platform::TableView& table,
                                                                        const platform::IndexPath& indexPath) {
    static constexpr const char* kReuse = "QV_ZP_QVCell";
    auto cell = std::dynamic_pointer_cast<QV_ZP_QVCell>(table.dequeueReusableCell(kReuse));
    if (!cell) {
        cell = QV_ZP_QVCell::initWithStyle(platform::TableViewCellStyle::Default, kReuse);
        tableView->QV_addToPool(cell);
    }
    // A row outside the list gets a cell without member data rather than an invalid access to
    // array.
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= array.size()) return cell;
    const auto& member = array[static_cast<std::size_t>(indexPath.row)];
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    cell->setTitle(member->userNickname);
    if (cell->timeLabel) cell->timeLabel->setHidden(true);
    cell->userId = member->userId;
    // The avatar tap passes this record back to QV_on_QVHeadImage, so dataObj, delegate and
    // didTouch have to be set together.
    cell->dataObj = member;
    cell->delegate = std::static_pointer_cast<QV_ZPNewLabel_QVVC>(shared_from_this());
    cell->didTouch = &QV_ZPNewLabel_QVVC::QV_on_QVHeadImage;
    cell->QV_headImageViewImageWithUserId(member->userId, std::nullopt);
    return cell;
}

void QV_ZPNewLabel_QVVC::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    QV_ZPTableViewController::didSelectRow(table, indexPath);
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= array.size()) return;
    const auto& member = array[static_cast<std::size_t>(indexPath.row)];
    auto chat = std::make_shared<QV_ZPChat_QVViewController>();
    chat->scrollLine = 0;
    chat->title = member->userNickname;
    // The chat receives its own copy of the id and nickname, so nothing it changes in that record
    // reaches this list.
    chat->setChatPerson(memberRecord(member->userId, member->userNickname));
    chat->init();
    ZPNavigation::push(chat);
}

bool QV_ZPNewLabel_QVVC::canEditRow(platform::TableView&, const platform::IndexPath& indexPath) {
    // Shared guard for the swipe: editActionsForRow offers no action where this is false.
    return indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < array.size();
}

std::vector<platform::TableViewRowAction> QV_ZPNewLabel_QVVC::editActionsForRow(platform::TableView& table,
                                                                                const platform::IndexPath& indexPath) {
    if (!canEditRow(table, indexPath)) return {};
    platform::TableViewRowAction action;
    action.title = localized("ZP_Delete");
    std::weak_ptr<QV_ZPNewLabel_QVVC> weak = std::static_pointer_cast<QV_ZPNewLabel_QVVC>(shared_from_this());
    action.handler = [weak](const platform::IndexPath& path) {
        auto form = weak.lock();
        // The list can change between the swipe and the tap on the action, so the index is checked
        // again here rather than relying on the test made when the action was built.
        if (!form || path.row < 0 || static_cast<std::size_t>(path.row) >= form->array.size()) return;
        form->array.erase(form->array.begin() + path.row);
        form->tableView->reloadData();
    };
    return {action};
}

// ---- saving ----------------------------------------------------------------------------------------------

void QV_ZPNewLabel_QVVC::QV_doneBtnAction() {
    const std::string name = labelName ? labelName->text() : std::string();
    // The name is checked first, so a form lacking both name and members shows just the name
    // alert. Neither alert sends anything.
    if (name.empty()) return AppDelegateHooks::shared().showAlert(localized("ZP_EnterLabelName"));
    if (array.empty()) return AppDelegateHooks::shared().showAlert(localized("ZP_AddMember"));
    // Both requests below use this one handler, so a rename and a creation continue the same way
    // in labelSaved.
    auto saved = QV_ZPLabel_QVVC::labelReply(
        *this, [this](const nlohmann::json& dict, const nlohmann::json&) { labelSaved(dict); });
    // An existing id means rename. A labelObj with an empty id counts as a new label and takes the
    // other branch.
    if (labelObj && !labelObj->groupId.empty())
        ZPServer::sharedServer().friends().QV_friendGroupUpdateWithGroupId(labelObj->groupId, name, saved);
    else
        ZPServer::sharedServer().friends().QV_friendGroupAdd(name, saved);
}

void QV_ZPNewLabel_QVVC::labelSaved(const nlohmann::json& dict) {
    auto record = dict.is_object() ? QV_ZPLabelObject::labelFromServerDictionary(dict) : nullptr;
    // When the reply yields no record, one is rebuilt from the form. Renaming label "7" then
    // continues with id "7" and the typed name, while a new label has no id to fall back on and
    // stops at the check below.
    if (!record) {
        record = std::make_shared<QV_ZPLabelObject>();
        if (labelObj) {
            record->userId = labelObj->userId;
            record->groupId = labelObj->groupId;
        }
        record->groupName = labelName ? labelName->text() : std::string();
    }
    if (record->groupId.empty()) {
        ZPLOG_WARN("label form: the saved label has no id; nothing stored");
        return;
    }
    // The ids are taken once, so the stored label and the request below carry the same members.
    sentMembers_ = memberIds();
    record->userIdList = sentMembers_;
    record->insert();
    // A retry after a failed member update renames this label instead of
    // making another.
    if (!labelObj) labelObj = std::make_shared<QV_ZPLabelObject>();
    // The id sends the next Done down the rename branch, and userId serves the fallback above. The
    // name needs no copy, because Done reads it from the field each time.
    labelObj->groupId = record->groupId;
    labelObj->userId = record->userId;
    ZPServer::sharedServer().friends().QV_friendGroupUpdateGroupUserListWithGroupId(
        record->groupId, sentMembers_,
        QV_ZPLabel_QVVC::labelReply(*this, [this](const nlohmann::json&, const nlohmann::json&) { membersSaved(); }));
}

void QV_ZPNewLabel_QVVC::membersSaved() {
    // Posted before closing, so observers are told while this form still exists.
    platform::post(zpcontacts::kLabelVCRefreshNotification);
    actionQuit();
}
