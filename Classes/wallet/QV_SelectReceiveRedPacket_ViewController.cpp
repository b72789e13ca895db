/*
 * Builds a picker table of a room's members and hands the chosen ids and nicknames to a callback.
 * viewDidLoad sets up header, table, confirm button and search bar, then rebuildMemberList reads
 * the store into array and has the base group it; the callback fills indexArray and
 * letterResultArr together and reloads. Typing filters array into searchArray, which the row
 * lookups then use. Row taps and box taps both end in didSelectedCheckBox, which keeps userIds and
 * userNames in step for confirmMethod. Rows are redrawn from userIds, so a choice does not depend
 * on a cell staying alive.
 */
#include "QV_SelectReceiveRedPacket_ViewController.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "Font.h"
#include "Log.h"
#include "QV_RoomData.h"
#include "QV_ZPConstant.h"
#include "QV_ZPRoomMemberList_QVVC.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "TextField.h"
#include "UIFactory.h"
#include "ZPLabel.h"
#include "ZPNavigation.h"
#include "ZPServer.h"
#include "ZPTableView.h"
#include "memberData.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <any>
#include <cstddef>
#include <optional>

using platform::Rect;

namespace {

using ReceiverPickUser = QV_SelectReceiveRedPacket_ViewController::UserRef;

// Lowercases through ICU rather than byte by byte, so letters outside ASCII fold as well. The
// result can differ in byte length from the input, so use it for comparing and not for positions
// in the original text.
std::string receiverPickLower(const std::string& text) {
    std::string out;
    icu::UnicodeString::fromUTF8(text).toLower().toUTF8String(out);
    return out;
}

// The translated line with its "%@" replaced by the value.
std::string receiverPickFill(std::string pattern, const std::string& value) {
    // Just the first "%@" is replaced, and the inserted value is not scanned again: a remark that
    // itself contains "%@" is shown as typed. A pattern without the marker comes back unchanged.
    if (const auto at = pattern.find("%@"); at != std::string::npos) pattern.replace(at, 2, value);
    return pattern;
}

// The upper line of a two-line row and the lower one.
constexpr double kReceiverPickUpperTop = 9;
// With the top at 9 the name takes 9 to 30 and the remark 30 to 51, so the two lines touch without
// overlapping.
constexpr double kReceiverPickLineHeight = 21;

} // namespace

// ---- the row ------------------------------------------------------------------------------

std::shared_ptr<QV_SelectReceiveRedPacket_QVCell>
QV_SelectReceiveRedPacket_QVCell::initWithReuseIdentifier(const std::string& identifier) {
    auto cell = makeBuilt<QV_SelectReceiveRedPacket_QVCell>(platform::TableViewCellStyle::Default, identifier);
    // No delegate yet: a cell does not know its screen here. cellForRow sets the delegate each
    // time it binds the cell to a member.
    cell->checkBox = QCheckBox::initWithDelegate({});
    // On a screen 375 wide the box runs from 345 to 365, which leaves 10 points to the right edge.
    cell->checkBox->setFrame(Rect(platform::Screen::width() - kBoxInset, kBoxTop, kBoxSide, kBoxSide));
    cell->contentView()->addSubview(cell->checkBox);
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    cell->setIsSmall(true);
    return cell;
}

QV_SelectReceiveRedPacket_QVCell::QV_SelectReceiveRedPacket_QVCell(platform::TableViewCellStyle style,
                                                                   std::string reuseIdentifier)
    : QV_ZP_QVCell(style, std::move(reuseIdentifier)) {}

// Has to be called on each reuse, with empty text as well, because twoLines_ stays on the cell and
// would otherwise give the next member the two-line layout. The frames themselves change in
// layoutSubviews, hence the layout request.
void QV_SelectReceiveRedPacket_QVCell::setRemarkLine(const std::string& text) {
    twoLines_ = !text.empty();
    lbSubTitle->setText(text);
    lbSubTitle->setHidden(!twoLines_);
    setNeedsLayout();
}

void QV_SelectReceiveRedPacket_QVCell::layoutSubviews() {
    // The base goes first because the title's left edge, and in the one-line case its top and
    // height, are taken from the frame it leaves.
    QV_ZP_QVCell::layoutSubviews();
    const Rect title = lbTitle->frame();
    // The name and the remark share the space left of the box.
    const double width = std::max(0.0, checkBox->frame().x() - 10 - title.x());
    // One line: the title keeps the base's vertical place and just its width is cut. With the box
    // at 345 and a title starting at 70, the width is 345 - 10 - 70 = 265.
    if (!twoLines_) {
        lbTitle->setFrame(Rect(title.x(), title.y(), width, title.height()));
        return;
    }
    lbTitle->setFrame(Rect(title.x(), kReceiverPickUpperTop, width, kReceiverPickLineHeight));
    lbSubTitle->setFrame(Rect(title.x(), kReceiverPickUpperTop + kReceiverPickLineHeight, width, kReceiverPickLineHeight));
}

// ---- the screen ---------------------------------------------------------------------------

QV_SelectReceiveRedPacket_ViewController::QV_SelectReceiveRedPacket_ViewController()
    : QV_AddressbookSuper_QVController(kScreenDefaults) {}

QV_SelectReceiveRedPacket_ViewController::~QV_SelectReceiveRedPacket_ViewController() = default;

// Separate from the constructor because the setup takes weak_from_this(), which needs a shared_ptr
// to own the screen already. The opener's roomId must be in place by then, since the member list
// is read with it. A second call returns at once.
void QV_SelectReceiveRedPacket_ViewController::init() {
    if (initialised_) return;
    initialised_ = true;
    isClose = true;
    isFrom = 2; // no load-more footer
    setTitle(localized(kTitleKey));
    (void)view();
}

void QV_SelectReceiveRedPacket_ViewController::viewDidLoad() {
    QV_AddressbookSuper_QVController::viewDidLoad();
    // Must come before buildConfirmButton, which puts its button into qv_tableHeader and gives up
    // without one.
    QV_createHeadAndFoot();
    setQv_isShowFooterPull(false);
    if (tableView) {
        tableView->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
        tableView->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
        // The same factory serves as the fallback in cellForRow, so a cell from either path is set
        // up alike.
        tableView->registerCellClass(kCellIdentifier, [] {
            return QV_SelectReceiveRedPacket_QVCell::initWithReuseIdentifier(kCellIdentifier);
        });
    }
    buildConfirmButton();
    // Comes before the two checks below, which use the search field and its cancel button if they
    // exist by then.
    zproommembers::addSearchBar(*this, kSearchBarHeight);
    if (seekTextField) seekTextField->setPlaceholder(localized("ZP_EnterKeyword"));
    if (cancelButton) {
        // After the base's own handling (the cover goes, editing ends).
        std::weak_ptr<platform::ViewController> weak = weak_from_this();
        // The handler holds the screen weakly: the screen owns the button, so a strong pointer
        // here would keep both alive for ever.
        cancelButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
            if (auto self = std::static_pointer_cast<QV_SelectReceiveRedPacket_ViewController>(weak.lock()))
                self->QV_cancelBtnAction();
        });
    }
    rebuildMemberList();
}

void QV_SelectReceiveRedPacket_ViewController::buildConfirmButton() {
    if (!qv_tableHeader) return;
    const double width = platform::Screen::width();
    // Centred in the bar's 44 points under the status bar.
    const double top = standardHeaderHeight() - 44 + (44 - kConfirmHeight) / 2;
    confirmButton = std::make_shared<platform::Button>(
        Rect(width - kConfirmRightInset - kConfirmWidth, top, kConfirmWidth, kConfirmHeight));
    confirmButton->setTitle(localized("ZP_Confirm"));
    confirmButton->setTitleColor(platform::Color::whiteColor());
    confirmButton->setBackgroundColor(confirmColor());
    confirmButton->setCornerRadius(kConfirmHeight / 2);
    confirmButton->setClipsToBounds(true);
    confirmButton->titleLabel()->setFont(platform::Font::systemFont(14));
    // Comes after the title and the font are set, as both decide how wide the text is.
    UIFactory::widenToTitle(*confirmButton);
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    confirmButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = std::static_pointer_cast<QV_SelectReceiveRedPacket_ViewController>(weak.lock()))
            self->confirmMethod();
    });
    qv_tableHeader->addSubview(confirmButton);
}

// ---- the members --------------------------------------------------------------------------

std::vector<ReceiverPickUser> QV_SelectReceiveRedPacket_ViewController::readMembers() const {
    std::vector<UserRef> users;
    const auto& me = ZPServer::sharedServer().myself;
    // The store's order by name is kept in array, and so in the search results too.
    const auto members = memberData::fetchAllMembersSortByName(roomId, false);
    if (!members) return users;
    users.reserve(members->size());
    for (const auto& member : *members) {
        if (!member) continue;
        auto user = std::make_shared<QV_ZPUserObject>();
        const std::string id = std::to_string(member->userId);
        // The user's own row takes its names from the signed-in account instead of the member
        // record. The other rows get no remark name here, so they are drawn on one line and are
        // found by nickname.
        if (me && !me->userId.empty() && id == me->userId) {
            user->userId = me->userId;
            user->userNickname = me->userNickname;
            user->remarkName = me->remarkName;
        } else {
            user->userId = id;
            // A missing nickname becomes an empty string, so the member stays in the list.
            user->userNickname = member->userNickName.value_or(std::string());
        }
        users.push_back(std::move(user));
    }
    return users;
}

void QV_SelectReceiveRedPacket_ViewController::rebuildMemberList() {
    // array changes at once, while the sections change when the grouping reports back. Until then
    // a search already runs over the new members and the table still shows the old sections.
    array = readMembers();
    // Held weakly so that a grouping still running does not keep a closed screen alive; its result
    // is then dropped.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // Every member is listed: one without a nickname under "#".
    groupRows(
        array,
        [weak](std::vector<std::string> titles, Sections sections) {
            auto self = std::static_pointer_cast<QV_SelectReceiveRedPacket_ViewController>(weak.lock());
            if (!self) return;
            // Set before the failure check, so a grouping that failed also counts as answered.
            self->shownGeneration_ = self->groupingsStarted();
            // Members always give sections: none means the grouping failed.
            if (titles.empty() && !self->array.empty()) {
                ZPLOG_WARN("red packet receivers of room {}: the members could not be grouped; the list stays",
                           self->roomId);
                return;
            }
            // Titles and sections must have the same length, because numberOfSections counts
            // titles while the rows come from the sections. Five titles with four sections gain an
            // empty fifth; surplus sections are cut.
            sections.resize(titles.size());
            // Both lists are replaced before the reload, so the table never asks for rows with new
            // titles and old sections. An empty room ends up here too and clears both.
            self->indexArray = std::move(titles);
            self->letterResultArr = std::move(sections);
            if (self->tableView) self->tableView->reloadData();
        },
        true);
}

ReceiverPickUser QV_SelectReceiveRedPacket_ViewController::memberAt(const platform::IndexPath& indexPath) const {
    return sectionedRowAt(letterResultArr, indexPath.section, indexPath.row);
}

bool QV_SelectReceiveRedPacket_ViewController::isChosen(const std::string& userId) const {
    // Looks up by id because rebuilt lists hold new objects for the same members.
    return std::find(userIds.begin(), userIds.end(), userId) != userIds.end();
}

// ---- search -------------------------------------------------------------------------------

void QV_SelectReceiveRedPacket_ViewController::textFieldDidChange(platform::TextField& field) {
    QV_AddressbookSuper_QVController::textFieldDidChange(field);
    const std::string text = field.text();
    if (text.empty()) {
        // An emptied field ends the search and reads the store again, so members who joined or
        // left meanwhile show up. The reload below shows the earlier sections until the new
        // grouping arrives.
        searchArray.clear();
        rebuildMemberList();
    } else {
        const std::string wanted = receiverPickLower(text);
        searchArray.clear();
        // Filters the whole member list, not the previous hits, so deleting a letter widens the
        // result again. The match is a substring in either name: "AN" finds "Dana".
        for (const auto& user : array) {
            if (!user) continue;
            const bool byRemark = receiverPickLower(user->remarkName.value_or(std::string())).find(wanted) != std::string::npos;
            if (byRemark || receiverPickLower(user->userNickname).find(wanted) != std::string::npos)
                searchArray.push_back(user);
        }
    }
    if (tableView) tableView->reloadData();
}

// Ends a search as an emptied field does: hits dropped, members read and grouped again. userIds
// and userNames are left alone, so members ticked during the search stay ticked in the full list.
void QV_SelectReceiveRedPacket_ViewController::QV_cancelBtnAction() {
    if (seekTextField) {
        seekTextField->setText("");
        seekTextField->resignFirstResponder();
    }
    endEditingInKeyWindow();
    searchArray.clear();
    rebuildMemberList();
    if (tableView) tableView->reloadData();
}

void QV_SelectReceiveRedPacket_ViewController::scrollViewWillBeginDragging(platform::ScrollView& scrollView) {
    QV_AddressbookSuper_QVController::scrollViewWillBeginDragging(scrollView);
    endEditingInKeyWindow();
}

// ---- choosing -----------------------------------------------------------------------------

void QV_SelectReceiveRedPacket_ViewController::didSelectedCheckBox(QCheckBox& checkBox, bool checked) {
    // The row the box was drawn for. Its tag cannot say: a section of more
    // than kTagRows members would reach into the next one.
    const auto* path = std::any_cast<platform::IndexPath>(&checkBox.userInfo);
    const UserRef user = path ? memberAt(*path) : nullptr;
    if (!user) {
        ZPLOG_WARN("red packet receivers: a check box with no member behind it; ignored");
        return;
    }
    // userIds and userNames are parallel lists, so each change is made to both at the same
    // position. Ticking a chosen member or unticking one not chosen changes nothing, which keeps
    // ids unique.
    const auto at = std::find(userIds.begin(), userIds.end(), user->userId);
    if (checked && at == userIds.end()) {
        userIds.push_back(user->userId);
        // The nickname is stored as it is now; a later rebuild does not refresh it.
        userNames.push_back(user->userNickname);
    } else if (!checked && at != userIds.end()) {
        // The position is taken before the erase, which invalidates the iterator. Unticking 9 in
        // the ids 7, 9, 12 gives index 1, and the second name goes with it.
        const auto index = at - userIds.begin();
        userIds.erase(at);
        if (static_cast<std::size_t>(index) < userNames.size()) userNames.erase(userNames.begin() + index);
    }
}

void QV_SelectReceiveRedPacket_ViewController::confirmMethod() {
    if (userIds.empty()) {
        AppDelegateHooks::shared().showAlert(localized(kNobodyChosenKey));
        return;
    }
    // With no callback set, confirming does nothing and the screen stays open.
    if (!selectcClaimBlock) return;
    // Keeps the screen alive to the end of this method, since the callback or the quit may release
    // its last other owner.
    auto keep = shared_from_this();
    // The callback takes its lists by value, so it gets copies and may keep them after the screen
    // is gone.
    selectcClaimBlock(userIds, userNames);
    actionQuit();
}

// ---- the table ----------------------------------------------------------------------------

int QV_SelectReceiveRedPacket_ViewController::numberOfSections(platform::TableView&) {
    // Search hits are one flat section; otherwise there is one section per title.
    return isSearching() ? 1 : static_cast<int>(indexArray.size());
}

int QV_SelectReceiveRedPacket_ViewController::numberOfRows(platform::TableView&, int section) {
    return sectionedRowCount(letterResultArr, section);
}

std::shared_ptr<platform::View> QV_SelectReceiveRedPacket_ViewController::viewForHeader(platform::TableView&,
                                                                                       int section) {
    if (isSearching()) return sectionHeaderView(localized("ZPFriend_searchTitle"));
    // An index outside the titles gets no header, which also covers a table that still asks by an
    // older section count.
    if (section < 0 || static_cast<std::size_t>(section) >= indexArray.size()) return nullptr;
    return sectionHeaderView(indexArray[static_cast<std::size_t>(section)]);
}

std::vector<std::string> QV_SelectReceiveRedPacket_ViewController::sectionIndexTitles(platform::TableView&) {
    return isSearching() ? std::vector<std::string>{} : indexArray;
}

int QV_SelectReceiveRedPacket_ViewController::sectionForSectionIndexTitle(platform::TableView&, const std::string&,
                                                                          int index) {
    // The index titles are indexArray itself, one for each section in the same order, so the
    // position is already the section number.
    return index;
}

std::shared_ptr<platform::TableViewCell> QV_SelectReceiveRedPacket_ViewController::cellForRow(
    platform::TableView& table, const platform::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QV_SelectReceiveRedPacket_QVCell>(table.dequeueReusableCell(kCellIdentifier));
    if (!cell) cell = QV_SelectReceiveRedPacket_QVCell::initWithReuseIdentifier(kCellIdentifier);
    // Cells are reused, so a box may come by many times; it is recorded once.
    if (std::find(checkBoxArr.begin(), checkBoxArr.end(), cell->checkBox) == checkBoxArr.end())
        checkBoxArr.push_back(cell->checkBox);
    const UserRef user = memberAt(indexPath);
    if (!user) return cell;
    cell->setTitle(user->userNickname);
    const std::string remark = user->remarkName.value_or(std::string());
    cell->setRemarkLine(remark.empty() ? std::string() : receiverPickFill(localized(kRemarkLineKey), remark));
    cell->setIndex(indexPath.row);
    cell->userId = user->userId;
    cell->roomId = std::nullopt;
    cell->user = user;
    cell->dataObj = user;
    cell->setBackgroundColor(platform::Color::whiteColor());
    cell->setForTimeLabel(std::string());
    cell->setBage(std::nullopt);
    cell->setLineDisplayOrHidden(indexPath);
    cell->QV_headImageViewImageWithUserId(user->userId, std::nullopt);
    // Drawn from the choice with no delegate, so drawing it chooses nothing;
    // then it answers to this screen.
    cell->checkBox->setDelegate({});
    // Section 0 row 1005 and section 1 row 5 would both get 1005, which is why the index path is
    // stored as well and is what didSelectedCheckBox reads.
    cell->checkBox->setTag(indexPath.section * kTagRows + indexPath.row);
    cell->checkBox->userInfo = indexPath;
    // Taken from userIds, not from the box's former state, which belongs to whichever member the
    // reused cell showed before.
    cell->checkBox->setChecked(isChosen(user->userId));
    cell->checkBox->setDelegate(std::static_pointer_cast<QV_SelectReceiveRedPacket_ViewController>(shared_from_this()));
    cell->setNeedsLayout();
    return cell;
}

void QV_SelectReceiveRedPacket_ViewController::didSelectRow(platform::TableView& table,
                                                           const platform::IndexPath& indexPath) {
    // A tap flips the row's box and opens nothing: no pause after it, so
    // that rows tapped one after another are all taken.
    table.deselectRow(indexPath, false);
    auto cell = std::dynamic_pointer_cast<QV_SelectReceiveRedPacket_QVCell>(table.cellForRowAtIndexPath(indexPath));
    // The box reports the change to its delegate, so a row tap updates the choice through
    // didSelectedCheckBox just as a tap on the box does. userIds must not be changed here as well.
    // A row with no cell at the moment is skipped.
    if (cell && cell->checkBox) cell->checkBox->setChecked(!cell->checkBox->checked());
}
