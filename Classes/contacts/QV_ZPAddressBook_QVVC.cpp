/*
 * Lists the phone contacts that are registered users, draws the latest ones as a table header and
 * adds them as friends on request. init() builds the screen and calls QV_getServerData(), which
 * splits the stored contacts into allAbArr and the list rows, while the header is drawn straight
 * from abUreadArr. Ticks from list and header meet in one delegate method, which passes them to
 * recordPick(). Single and batch adds both go through sendAdd(), which keeps the contacts in
 * pending_ until the server answers; addAgreed() then stores the friends and redraws everything.
 */
#include "QV_ZPAddressBook_QVVC.h"

#include "AppInfo.h"
#include "AppDelegateHooks.h"
#include "Button.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "QV_ZPInviteAddressBook_QVVC.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "ZPFriendRelation.h"
#include "UIFactory.h"
#include "UIView+QV_HeaderRadius.h"
#include "ZPContactsNotifications.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPPhoneContactRelation.h"
#include "ZPPhoneContactSections.h"
#include "ZPServer+Avatar.h"
#include "ZPServer+Friend.h"
#include "ZPTableView.h"

#include <algorithm>

using platform::Color;
using platform::Rect;

namespace {

const Color kPhoneBookGreen = Color::rgba(0.310, 0.773, 0.341);
const Color kPhoneBookStrip = Color::rgba(0.941, 0.937, 0.957);

// Joins the ids with commas in the order given, so contacts 12 and 34 make "12,34". The result is
// the key of pending_; the same contacts in another order make another key.
std::string phoneBookIdList(const std::vector<QV_ZPAddressBook_QVVC::Record>& contacts) {
    std::string ids;
    for (const auto& contact : contacts) ids += (ids.empty() ? "" : ",") + contact->toUserId;
    return ids;
}

} // namespace

QV_ZPAddressBook_QVVC::QV_ZPAddressBook_QVVC() = default;
QV_ZPAddressBook_QVVC::~QV_ZPAddressBook_QVVC() = default;

void QV_ZPAddressBook_QVVC::nameFromPhoneBook(ZPAddressBook& contact) const {
    // A contact announced by the server carries no name of the phone
    // book's: the phone book has it.
    if (!contact.addressBookName.empty()) return;
    // The number must match a key of phoneNumDict exactly; without a match the name stays empty.
    const auto number = phoneNumDict.find(contact.toTelephone);
    if (number != phoneNumDict.end()) contact.addressBookName = number->second;
}

void QV_ZPAddressBook_QVVC::init() {
    // Only the first call builds the screen; later ones return at once.
    if (initialised_) return;
    initialised_ = true;
    buildList(localized("ZP_MobilePhoneContacts"));
    setEmptyText("ZPEmpty_PhoneContacts", "ZPEmpty_PhoneContactsHint");
    // Nulls are removed here, before the loop below and the header code, which use the records
    // without checking them.
    abUreadArr.erase(std::remove(abUreadArr.begin(), abUreadArr.end(), nullptr), abUreadArr.end());
    for (const auto& contact : abUreadArr) nameFromPhoneBook(*contact);
    const bool tall = standardHeaderHeight() == kHeaderHeightTall;
    selectBtn = headerButton(Rect(platform::Screen::width() - 80, tall ? 54 : 30, 80, 24), localized("ZP_BatchAddition"),
                             [](ZPPhoneContactListScreen& screen) {
                                 static_cast<QV_ZPAddressBook_QVVC&>(screen).QV_select_QVBtnAction();
                             });
    selectBtn->setTitleColor(Color::white(0.2));
    selectBtn->titleLabel()->setFont(platform::Font::systemFont(16));
    buildDoneBar([](ZPPhoneContactListScreen& screen) { static_cast<QV_ZPAddressBook_QVVC&>(screen).QV_doneBtnAction(); });
    // Comes before the group offer because it fills allAbArr, which the form for a new group is
    // given.
    QV_getServerData();
    if (!abUreadArr.empty()) {
        createHeaderView(abUreadArr);
        offerPhoneGroup();
    }
    tableView->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
}

// ---- the list ---------------------------------------------------------------------------------

void QV_ZPAddressBook_QVVC::QV_getServerData() {
    // Both lists are rebuilt from the store on each call, at opening and again after an agreed
    // add.
    array.clear();
    allAbArr.clear();
    for (const auto& row : ZPAddressBook::sharedInstance()->fetchAllAddressBook()) {
        const auto number = phoneNumDict.find(row->toTelephone);
        // A stored contact whose number is not in the phone book goes into neither list.
        if (number == phoneNumDict.end()) continue;
        nameFromPhoneBook(*row);
        allAbArr.push_back(row);
        // Contacts shown in the header are left out of the list so that nobody appears twice, but
        // they stay in allAbArr. With five matching contacts of which two are latest, allAbArr
        // holds five and array three.
        const bool latest = std::any_of(abUreadArr.begin(), abUreadArr.end(),
                                        [&](const Record& unread) { return sameContact(unread, row); });
        if (!latest) array.push_back(row);
    }
    groupRows();
}

void QV_ZPAddressBook_QVVC::configureCell(QV_ZPAddressBook_QVCell& cell, const platform::IndexPath& indexPath) {
    cell.setLineDisplayOrHidden(indexPath);
}

bool QV_ZPAddressBook_QVVC::canPick(const Record& record) const {
    // The same relation check decides the header's boxes and buttons and is repeated before an add
    // is sent.
    return record && ZPPhoneContactRelation::canAdd(record->toUserId);
}

double QV_ZPAddressBook_QVVC::heightForHeader(platform::TableView&, int) { return kSectionHeaderHeight; }

std::shared_ptr<platform::View> QV_ZPAddressBook_QVVC::viewForHeader(platform::TableView&, int section) {
    return ZPPhoneContactSections::headerView(indexArray, section);
}

std::vector<std::string> QV_ZPAddressBook_QVVC::sectionIndexTitles(platform::TableView&) { return indexArray; }

int QV_ZPAddressBook_QVVC::sectionForSectionIndexTitle(platform::TableView&, const std::string&, int index) {
    // The index titles and the section headers both come from indexArray, so a title's position is
    // already its section number.
    return index;
}

void QV_ZPAddressBook_QVVC::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    QV_ZPTableViewController::didSelectRow(table, indexPath);
    const Record record = recordAt(indexPath);
    if (!record) return;
    // Outside select mode a tap opens the profile; in select mode it flips the row's pick instead.
    if (!isShowSelect) {
        openProfile(record);
        return;
    }
    // Friends and black-listed contacts cannot be picked (canPick).
    flipRow(table, indexPath);
}

void QV_ZPAddressBook_QVVC::openProfile(const Record& record) {
    auto profile = std::make_shared<QV_ZPUserInfo_QVVC>();
    profile->qv_userId = record->toUserId;
    profile->qv_fromAddType = 6;
    profile->init();
    ZPNavigation::push(profile);
}

// ---- picks ------------------------------------------------------------------------------------

void QV_ZPAddressBook_QVVC::addressBookCellCheckBoxSelectIndexNumIsSelect(QV_ZPAddressBook_QVCell* cell,
                                                                           const platform::IndexPath& index,
                                                                           bool isSelect) {
    // A null cell marks a header row, whose index counts positions in abUreadArr and must not be
    // looked up among the table's sections.
    if (cell) {
        recordPick(recordAt(index), isSelect);
        return;
    }
    // A latest-contacts row, by its place in the header.
    if (index.row >= 0 && static_cast<size_t>(index.row) < abUreadArr.size())
        recordPick(abUreadArr[static_cast<size_t>(index.row)], isSelect);
}

void QV_ZPAddressBook_QVVC::didSelectedCheckBox(QCheckBox& checkBox, bool checked) {
    // A header box carries its row's position as its tag: box 2 becomes section 0, row 2 with no
    // cell, and so leads to abUreadArr[2].
    addressBookCellCheckBoxSelectIndexNumIsSelect(nullptr, platform::IndexPath{0, checkBox.tag()}, checked);
}

void QV_ZPAddressBook_QVVC::QV_select_QVBtnAction() {
    showSelectMode(!isShowSelect);
    // Header rows get check boxes only when they are built in select mode, and reloading the table
    // does not rebuild them, so the header is made anew on each switch.
    if (!abUreadArr.empty()) createHeaderView(abUreadArr);
}

void QV_ZPAddressBook_QVVC::showSelectMode(bool on) {
    isShowSelect = on;
    selectBtn->setTitle(localized(on ? "ZP_Cencal" : "ZP_BatchAddition"));
    // The picks go before the table reloads, so the rows are redrawn with nothing selected.
    if (!on) selectABs.clear();
    showDoneBar(on);
    tableView->reloadData();
}

// ---- the latest contacts ----------------------------------------------------------------------

void QV_ZPAddressBook_QVVC::createHeaderView(const std::vector<Record>& records) {
    // Builds the whole header anew from the records and the current mode. Row tags are positions
    // in `records`, yet the tap handlers look them up in abUreadArr, so callers must pass that
    // same list.
    headerCheckBoxs.clear();
    headerAddBtns.clear();
    headerRows.clear();
    const double width = platform::Screen::width();
    headerView = std::make_shared<platform::View>(
        Rect(0, 0, width, kHeaderTop + kRowHeight * static_cast<double>(records.size())));
    // The buttons belong to this screen's own header, so their handlers hold the screen weakly; a
    // strong pointer would keep the two alive through each other.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();

    auto invite = std::make_shared<platform::Button>(Rect(0, 0, width, kInviteRowHeight));
    invite->setBackgroundColor(Color::whiteColor());
    auto icon = std::make_shared<platform::ImageView>(Rect(15, 15, 25, 25));
    icon->setImage(QV_SkinManage::imageNamed(kInviteIcon));
    invite->addSubview(icon);
    auto inviteLabel = std::make_shared<platform::Label>(Rect(icon->frame().maxX() + 10, 15, 200, 25));
    inviteLabel->setText(localized("ZP_InviteFriends"));
    inviteLabel->setFont(platform::Font::systemFont(16));
    inviteLabel->setTextColor(Color::white(0.196));
    invite->addSubview(inviteLabel);
    invite->addTarget(platform::ControlEvent::TouchUpInside, [](platform::Control&) {
        auto screen = std::make_shared<QV_ZPInviteAddressBook_QVVC>();
        screen->init();
        ZPNavigation::push(screen);
    });
    headerView->addSubview(invite);
    inviteRow = invite;

    // The strip ends where the first contact row starts: with kHeaderTop at 94 and a height of 30
    // it begins at 64.
    auto strip = std::make_shared<platform::View>(Rect(0, kHeaderTop - kStripHeight, width, kStripHeight));
    strip->setBackgroundColor(kPhoneBookStrip);
    auto stripLabel = std::make_shared<platform::Label>(Rect(15, 0, width - 30, kStripHeight));
    stripLabel->setText(localized("ZP_LatestContacts"));
    stripLabel->setFont(platform::Font::systemFont(16));
    stripLabel->setTextColor(Color::white(0.4));
    strip->addSubview(stripLabel);
    headerView->addSubview(strip);

    for (size_t i = 0; i < records.size(); ++i) {
        const Record& record = records[i];
        const int tag = static_cast<int>(i);
        // Worked out once per row as the header is built; it decides whether the box shows and how
        // the button looks. A changed relation shows only after the next rebuild.
        const bool canAdd = ZPPhoneContactRelation::canAdd(record->toUserId);
        auto row = std::make_shared<platform::Button>(
            Rect(0, kHeaderTop + kRowHeight * static_cast<double>(i), width, kRowHeight));
        row->setBackgroundColor(Color::whiteColor());
        row->setTag(tag);
        row->addTarget(platform::ControlEvent::TouchUpInside, [weak, tag](platform::Control&) {
            if (auto self = std::static_pointer_cast<QV_ZPAddressBook_QVVC>(weak.lock())) self->headerBtnAction(tag);
        });
        double avatarX = 15;
        if (isShowSelect) {
            auto box = QCheckBox::initWithDelegate(std::static_pointer_cast<QV_ZPAddressBook_QVVC>(shared_from_this()));
            box->setFrame(Rect(15, 22, 20, 20));
            box->setTag(tag);
            // The delegate is taken off while the box is set to its stored state and put back
            // afterwards; otherwise restoring a tick would be reported as a new pick by the user.
            box->setDelegate({});
            box->setChecked(isPicked(record));
            box->setDelegate(std::static_pointer_cast<QV_ZPAddressBook_QVVC>(shared_from_this()));
            // A hidden box still joins headerCheckBoxs, so in select mode the box at position i
            // belongs to row i.
            box->setHidden(!canAdd);
            row->addSubview(box);
            headerCheckBoxs.push_back(box);
            // Makes room for the box: in select mode the avatar starts at 15 + 20 + 10 = 45
            // instead of 15.
            avatarX = box->frame().maxX() + 10;
        }
        auto avatar = std::make_shared<QV_ZPImageView>(Rect(avatarX, 5, 52, 52));
        UIView_QV_HeaderRadius::headRadiusWithAngle(*avatar, UIFactory::sharedUIFactory().headViewCornerRadius);
        ZPServer::sharedServer().avatars().QV_getHeadImageLargeWithUserId(record->toUserId, record->toUserName, avatar);
        row->addSubview(avatar);
        auto nameLabel = std::make_shared<platform::Label>(Rect(avatar->frame().maxX() + 10, 10, 300, 20));
        nameLabel->setText(record->addressBookName);
        nameLabel->setFont(platform::Font::systemFont(16));
        nameLabel->setTextColor(Color::white(0.196));
        row->addSubview(nameLabel);
        auto appLabel = std::make_shared<platform::Label>(Rect(nameLabel->frame().x(), nameLabel->frame().maxY() + 5, 300, 20));
        appLabel->setText(platform::AppInfo::displayName() + ":" + record->toUserName);
        appLabel->setFont(platform::Font::systemFont(14));
        appLabel->setTextColor(Color::lightGrayColor());
        row->addSubview(appLabel);
        auto add = std::make_shared<platform::Button>(Rect(width - 70, 20, 50, 24));
        add->setCornerRadius(3);
        add->titleLabel()->setFont(platform::Font::systemFont(15));
        add->setTitle(localized("ZP_Add"));
        add->setTitleColor(Color::whiteColor());
        // The disabled title and colour are set up front, so setEnabled() below is enough to
        // switch the button to its "already added" look.
        add->setTitle(localized("ZP_AlreadyAdded"), platform::ControlState::Disabled);
        add->setTitleColor(Color::white(0.863), platform::ControlState::Disabled);
        add->setEnabled(canAdd);
        add->setBackgroundColor(canAdd ? kPhoneBookGreen : Color::clearColor());
        add->setTag(tag);
        add->addTarget(platform::ControlEvent::TouchUpInside, [weak, tag](platform::Control&) {
            if (auto self = std::static_pointer_cast<QV_ZPAddressBook_QVVC>(weak.lock())) self->addBtnAction(tag);
        });
        row->addSubview(add);
        auto line = std::make_shared<platform::View>(Rect(0, kRowHeight - 0.5, width, 0.5));
        line->setBackgroundColor(Color::white(0.863));
        line->setUserInteractionEnabled(false);
        row->addSubview(line);
        headerView->addSubview(row);
        headerAddBtns.push_back(add);
        headerRows.push_back(row);
    }
    // The finished header replaces the earlier one in a single step, once all its rows are in
    // place.
    tableView->setTableHeaderView(headerView);
}

void QV_ZPAddressBook_QVVC::headerBtnAction(int row) {
    // The tag may come from a header drawn for another length of abUreadArr, so it is checked
    // against the list as it is now.
    if (row < 0 || static_cast<size_t>(row) >= abUreadArr.size()) return;
    const Record& record = abUreadArr[static_cast<size_t>(row)];
    if (!isShowSelect) {
        openProfile(record);
        return;
    }
    // The row itself stays tappable when its box is hidden, so the relation is checked here too;
    // without this a tap could pick a friend through the hidden box.
    if (!ZPPhoneContactRelation::canAdd(record->toUserId)) return;
    for (const auto& box : headerCheckBoxs)
        if (box->tag() == row) box->setChecked(!box->checked()); // the box records the pick
}

void QV_ZPAddressBook_QVVC::addBtnAction(int row) {
    if (row < 0 || static_cast<size_t>(row) >= abUreadArr.size()) return;
    // Header rows have no cell, so null is passed, and the add follows the same path as one from a
    // list row.
    addressBookCellAddBtnAction(nullptr, abUreadArr[static_cast<size_t>(row)]);
}

// ---- adding -----------------------------------------------------------------------------------

void QV_ZPAddressBook_QVVC::addressBookCellAddBtnAction(QV_ZPAddressBook_QVCell*, const Record& addressBook) {
    // The relation is asked again at the tap, since the row may have been drawn before it changed.
    if (!addressBook || !ZPPhoneContactRelation::canAdd(addressBook->toUserId)) return;
    sendAdd({addressBook}, true);
}

void QV_ZPAddressBook_QVVC::QV_doneBtnAction() {
    std::vector<Record> contacts;
    // Picks that can no longer be added are left out of the request. If that leaves none, the user
    // is asked to choose and select mode stays on.
    for (const auto& record : selectABs)
        if (record && ZPPhoneContactRelation::canAdd(record->toUserId)) contacts.push_back(record);
    if (contacts.empty()) {
        AppDelegateHooks::shared().showAlert(localized("ZP_PleaseSelectContacts"));
        return;
    }
    sendAdd(std::move(contacts), false);
}

// Sends one request for all the contacts and remembers them by their joined ids until the answer
// comes. `single` marks an add by a contact's own button, which also gets a chat line once agreed.
void QV_ZPAddressBook_QVVC::sendAdd(std::vector<Record> contacts, bool single) {
    std::vector<std::string> ids;
    for (const auto& contact : contacts) ids.push_back(contact->toUserId);
    // The ids and the key are taken before `contacts` is moved into pending_, which leaves the
    // vector without its records.
    const std::string key = phoneBookIdList(contacts);
    // The same contacts asked for twice are one add.
    if (pending_.count(key)) return;
    // Stored before the request goes out, so the contacts are there when any answer looks them up.
    pending_[key] = PendingAdd{std::move(contacts), single};
    // Serves both a refusal and an error. Dropping the pending entry lets the user try the same
    // contacts again; left in place, it would make sendAdd() ignore them.
    auto refused = [this, key] {
        stopWaiting();
        (void)takePending(key);
        return 1;
    };
    auto answer = reply()
                      .onStart([this] {
                          wait = QV_ZPProgressIndicator::sharedInstance();
                          wait->start();
                      })
                      .onOk([this, key] { addAgreed(key); })
                      .onFail(refused)
                      .onError(refused);
    ZPServer::sharedServer().friends().QV_friendsAttentionBatchAddToUserIds(ids, answer);
}

QV_ZPAddressBook_QVVC::PendingAdd QV_ZPAddressBook_QVVC::takePending(const std::string& key) {
    const auto at = pending_.find(key);
    // An unknown key gives an empty add, which addsAgreed() passes through without storing
    // anything.
    if (at == pending_.end()) return {};
    PendingAdd add = std::move(at->second);
    pending_.erase(at);
    return add;
}

void QV_ZPAddressBook_QVVC::addsAgreed(const PendingAdd& add) {
    // One time is taken for the whole batch, so all its rows carry the same timeSend.
    const double now = platform::wallNow();
    const auto& me = ZPServer::sharedServer().myself;
    const std::string text = localized("ZP_AddYouByPhone");
    for (const auto& contact : add.contacts) {
        // Only an add by the contact's button writes a chat line. It is stored as already sent and
        // read; nothing in this method sends it to the contact.
        if (add.single) {
            auto line = std::make_shared<QV_ZPMessageObject>();
            line->fromUserId = QV_ZPUserBaseObj::myUserId();
            line->toUserId = contact->toUserId;
            line->type = QV_ZPMessageObject::kTypeText;
            line->content = text;
            line->isSend = 1;
            line->isRead = 1;
            line->setTimeSend(now);
            line->setMsgId();
            // The new line is announced only if it was stored.
            if (line->insert())
                line->notifyNewMsg();
            else
                ZPLOG_WARN("phone contacts: the line of the add of {} was not stored", contact->toUserId);
        }
        auto row = std::make_shared<QV_ZPUserObject>();
        row->userId = contact->toUserId;
        row->userNickname = contact->toUserName;
        row->status = zpfriend::kFriend;
        row->userType = 0;
        row->roomFlag = 0;
        // The friend row repeats the text of the chat line, so a batch add, which has no line,
        // leaves it unset.
        if (add.single) row->content = text;
        row->timeSend = now;
        // The friend takes over the user's own setting when the user's record is loaded.
        if (me) row->chatRecordTimeOut = me->chatRecordTimeOut;
        // A row that cannot be stored is logged and the loop goes on to the next contact.
        if (!row->insert()) ZPLOG_WARN("phone contacts: the friend row of {} was not stored", contact->toUserId);
    }
}

// ---- results ----------------------------------------------------------------------------------

void QV_ZPAddressBook_QVVC::addAgreed(const std::string& key) {
    stopWaiting();
    // Taking the entry out also ends the guard against a repeated add of the same contacts.
    const PendingAdd add = takePending(key);
    addsAgreed(add);
    // Posted after the friend rows are stored, because the friend list answers it by reading the
    // store again.
    platform::post(zpcontacts::kFriendListReloadNotification);
    showSelectMode(false);
    QV_getServerData();
    // Built after select mode is off, so the new header rows come without check boxes.
    if (!abUreadArr.empty()) createHeaderView(abUreadArr);
    AppDelegateHooks::shared().showAlert(localized("ZP_AddSuccess"));
}
