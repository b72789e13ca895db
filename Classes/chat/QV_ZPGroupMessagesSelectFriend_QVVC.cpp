/*
 * Lets the user choose who receives a mass message, by ticking friends or choosing labels, and
 * then opens a chat screen addressed to the result. Stored users are loaded into one flat list,
 * which a sort groups into lettered sections; text in the search field switches the table to a
 * filtered flat list instead. Ticks are kept by user id in two parallel arrays of ids and names,
 * apart from the cells, so they outlive scrolling, searching and regrouping, and cells are redrawn
 * from them. Labels are kept separately and turned into members when the user moves on, where they
 * are merged with the ticked friends without duplicates.
 */
#include "QV_ZPGroupMessagesSelectFriend_QVVC.h"

#include "BMChineseSort.h"
#include "AppDelegateHooks.h"
#include "BMChineseSortSetting.h"
#include "Button.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "QV_SkinManage.h"
#include "QV_ZPChat_QVViewController.h"
#include "QV_ZPConstant.h"
#include "QV_ZPLabelObject.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "TextField.h"
#include "TimeUtil.h"
#include "ZPFriendRelation.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPServer.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <any>
#include <cstddef>
#include <cstdio>
#include <variant>

using platform::Rect;

namespace {

using MassPickUser = QV_ZPGroupMessagesSelectFriend_QVVC::UserRef;

// Folds case through ICU rather than byte by byte, so UTF-8 letters outside ASCII fold as well:
// "ÉVA" becomes "éva". The search runs both the typed text and the nickname through it.
std::string massPickLower(const std::string& text) {
    std::string out;
    icu::UnicodeString::fromUTF8(text).toLower().toUTF8String(out);
    return out;
}

// Gives an empty string when there is no current user. The friend check below rejects empty ids by
// itself, so the comparison with this value cannot let one through.
std::string massPickMyId() {
    const auto& me = ZPServer::sharedServer().myself;
    return me ? me->userId : std::string();
}

// The ids of a label's member list, in order; empty parts are skipped.
std::vector<std::string> massPickMembers(const std::string& list) {
    std::vector<std::string> ids;
    std::size_t start = 0;
    // Runs while start is at most the size, so the last part needs no trailing comma. With "a,,b"
    // (size 4): start 0 finds the comma at 1 and takes "a"; start 2 finds it at 2 and takes
    // nothing; start 3 finds none and takes "b"; start 5 ends the loop. An empty list makes one
    // pass and yields nothing.
    while (start <= list.size()) {
        // Turns the "not found" result of find, the largest size_t, into the end of the list, so
        // the final part is cut like the others.
        const std::size_t comma = std::min(list.find(',', start), list.size());
        if (comma > start) ids.push_back(list.substr(start, comma - start));
        start = comma + 1;
    }
    return ids;
}

// A label member may receive only as a stored mutual friend who is a
// person other than me: an id from the server's list goes into a chat
// address, and rooms, system accounts and strangers have no one-to-one
// chat to receive in.
bool massPickIsMutualFriend(const std::string& id) {
    if (id.empty() || id == massPickMyId()) return false;
    const auto row = QV_ZPUserObject::sharedUserInstance()->getFriendWithUserId(id);
    // Both room tests must pass: the flag has to be 0 and the room id absent or empty. An id with
    // no stored row fails at once.
    return row && ZPInteger(row->status) == zpfriend::kFriend && ZPInteger(row->roomFlag) == 0 && !(row->roomId && !row->roomId->empty());
}

// A separator half a point high. Callers pass a y of 0.5 less than the edge they mark, so the line
// ends exactly on that edge.
std::shared_ptr<platform::View> massPickLine(double y, double width) {
    auto line = std::make_shared<platform::View>(Rect(0, y, width, 0.5));
    line->setBackgroundColor(QV_ZPGroupMessagesSelectFriend_QVVC::lineColor());
    return line;
}

} // namespace

// ---- the row ------------------------------------------------------------------------------

std::shared_ptr<QV_ZPGroupMessagesSelectFriend_QVCell>
QV_ZPGroupMessagesSelectFriend_QVCell::initWithReuseIdentifier(const std::string& identifier) {
    auto cell = makeBuilt<QV_ZPGroupMessagesSelectFriend_QVCell>(platform::TableViewCellStyle::Default, identifier);
    // Starts with no delegate; the screen attaches itself in cellForRow once the box shows the
    // right state.
    cell->checkBox = QCheckBox::initWithDelegate({});
    cell->checkBox->setFrame(checkBoxFrame());
    cell->contentView()->addSubview(cell->checkBox);
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    cell->setIsSmall(true);
    return cell;
}

QV_ZPGroupMessagesSelectFriend_QVCell::QV_ZPGroupMessagesSelectFriend_QVCell(platform::TableViewCellStyle style,
                                                                             std::string reuseIdentifier)
    : QV_ZP_QVCell(style, std::move(reuseIdentifier)) {}

// The shift is relative to whatever frames the base call leaves, so the base call has to come
// first.
void QV_ZPGroupMessagesSelectFriend_QVCell::setIsSmall(bool on) {
    QV_ZP_QVCell::setIsSmall(on);
    // The name and the line follow the avatar at each layout.
    headImageView->setFrame(headImageView->frame().offset(kShift, 0));
    lbTitle->setFrame(lbTitle->frame().offset(kShift, 0));
}

void QV_ZPGroupMessagesSelectFriend_QVCell::layoutSubviews() {
    QV_ZP_QVCell::layoutSubviews();
    const Rect time = timeLabel->frame();
    // Aligns the time to the right edge, less 5 points and the room kept for the letter index.
    // With a content width of 320 and a label 60 wide, x is 255 with no inset and 235 with an
    // inset of 20. The base layout runs first because the label's size and y are taken from it.
    timeLabel->setFrame(Rect(contentView()->bounds().width() - indexInset - 5 - time.width(), time.y(), time.width(),
                             time.height()));
}

// ---- the screen ---------------------------------------------------------------------------

QV_ZPGroupMessagesSelectFriend_QVVC::QV_ZPGroupMessagesSelectFriend_QVVC() = default;

QV_ZPGroupMessagesSelectFriend_QVVC::~QV_ZPGroupMessagesSelectFriend_QVVC() = default;

void QV_ZPGroupMessagesSelectFriend_QVVC::init() {
    qv_heightHeader = standardHeaderHeight();
    qv_heightFooter = standardFooterHeight();
    qv_isGotoBack = true;
    // No pull controls: everything is stored already.
    isFrom = 3;
    setTitle(localized("ZP_SelectReceiver"));
}

void QV_ZPGroupMessagesSelectFriend_QVVC::viewDidLoad() {
    QV_ZPTableViewController::viewDidLoad();
    // The header and footer have to exist before the two button builders run: the select-all
    // button is attached to the header, and the next button is not made at all without a footer.
    // The table head and the letter index are likewise skipped when there is no table.
    QV_createHeadAndFoot();
    buildHeaderBarButton();
    buildNextButton();
    buildTableHead();
    buildLetterIndex();
    if (tableView) {
        tableView->registerCellClass(kCellIdentifier, [] {
            return QV_ZPGroupMessagesSelectFriend_QVCell::initWithReuseIdentifier(kCellIdentifier);
        });
        tableView->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    }
    // Comes last, so the reload that ends the loading finds the cell class registered and the
    // letter index in place.
    loadFriends();
}

void QV_ZPGroupMessagesSelectFriend_QVVC::buildHeaderBarButton() {
    const double width = view()->bounds().width();
    const bool tall = standardHeaderHeight() == kHeaderHeightTall;
    allSelectBtn = std::make_shared<platform::Button>(Rect(width - 70, tall ? 54 : 30, 70, 24));
    allSelectBtn->setTitle(localized("ZP_CheckAll"));
    allSelectBtn->setTitle(localized("ZP_Cencal"), platform::ControlState::Selected);
    allSelectBtn->setTitleColor(allSelectTitleColor());
    allSelectBtn->setTitleColor(allSelectTitleColor(), platform::ControlState::Selected);
    // The handler holds the screen weakly because the screen owns the button; a strong reference
    // would form a cycle and keep both alive. The other control handlers here do the same.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    allSelectBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_ZPGroupMessagesSelectFriend_QVVC&>(*self).allSelect();
    });
    if (qv_tableHeader) qv_tableHeader->addSubview(allSelectBtn);
}

void QV_ZPGroupMessagesSelectFriend_QVVC::buildNextButton() {
    if (!qv_tableFooter) return;
    nextBtn = std::make_shared<platform::Button>(Rect(0, 0, qv_tableFooter->bounds().width(), kNextButtonHeight));
    nextBtn->titleLabel()->setFont(platform::Font::systemFont(15));
    nextBtn->setTitleColor(QV_SkinManage::sharedInstance().themeColor());
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    nextBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_ZPGroupMessagesSelectFriend_QVVC&>(*self).nextBtnAction();
    });
    qv_tableFooter->addSubview(nextBtn);
    // Nothing is picked yet, so the title starts without a count.
    setNextTitle(false);
}

void QV_ZPGroupMessagesSelectFriend_QVVC::buildTableHead() {
    if (!tableView) return;
    const double width = tableView->bounds().width();
    tableHeadView = std::make_shared<platform::View>(Rect(0, 0, width, kTableHeadHeight));
    tableHeadView->setBackgroundColor(platform::Color::whiteColor());

    seekTextField = std::make_shared<platform::TextField>(Rect(15, 10, width - 30, 30));
    seekTextField->setPlaceholder(localized("ZP_EnterKeyword"));
    seekTextField->setTextColor(platform::Color::blackColor());
    seekTextField->setFont(platform::Font::systemFont(14));
    seekTextField->setBackgroundColor(searchBackground());
    seekTextField->setBorderStyle(platform::TextBorderStyle::None);
    auto iconBox = std::make_shared<platform::View>(Rect(0, 0, 30, 30));
    auto icon = std::make_shared<platform::ImageView>(Rect(0, 0, 30, 30));
    icon->setImage(QV_SkinManage::imageNamed(kSearchImage));
    icon->setContentMode(platform::ImageContentMode::Center);
    iconBox->addSubview(icon);
    // The icon sits centred in a 30-point box used as the field's left view, which also makes the
    // typed text start to the right of it.
    seekTextField->setLeftView(iconBox);
    seekTextField->setLeftViewMode(platform::TextFieldViewMode::Always);
    seekTextField->setReturnKeyType(platform::ReturnKeyType::Search);
    // Return just closes the keyboard: the list has already been filtered by the EditingChanged
    // handler as the text was typed.
    seekTextField->delegate().shouldReturn = [](platform::TextField& field) {
        field.resignFirstResponder();
        return true;
    };
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    seekTextField->addTarget(platform::ControlEvent::EditingChanged, [weak](platform::Control& control) {
        auto self = weak.lock();
        auto* field = dynamic_cast<platform::TextField*>(&control);
        if (self && field) static_cast<QV_ZPGroupMessagesSelectFriend_QVVC&>(*self).textFieldDidChange(*field);
    });
    tableHeadView->addSubview(seekTextField);
    tableHeadView->addSubview(massPickLine(kLabelRowTop - 0.5, width));

    labelRow = std::make_shared<platform::Button>(Rect(0, kLabelRowTop, width, kLabelRowHeight));
    labelRow->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_ZPGroupMessagesSelectFriend_QVVC&>(*self).selectLabelsTapped();
    });
    selectLabelTip = std::make_shared<platform::Label>(Rect(15, 0, width, kLabelRowHeight));
    selectLabelTip->setFont(platform::Font::systemFont(16));
    selectLabelTip->setText(localized("ZP_SelectTagGroup"));
    // Both labels lie on top of the row's button, so they must not take touches, or taps on the
    // text would not open the label picker.
    selectLabelTip->setUserInteractionEnabled(false);
    labelRow->addSubview(selectLabelTip);
    selectLabels = std::make_shared<platform::Label>(Rect(15, kLabelRowHeight, width - 30, 0));
    selectLabels->setFont(platform::Font::systemFont(15));
    selectLabels->setTextColor(platform::Color::lightGrayColor());
    selectLabels->setText(localized(kLabelNamesPlaceholder));
    // Needed with the zero height above: clipping hides the placeholder text until placeLabelTexts
    // gives the label a height.
    selectLabels->setClipsToBounds(true);
    selectLabels->setUserInteractionEnabled(false);
    labelRow->addSubview(selectLabels);
    tableHeadView->addSubview(labelRow);
    tableHeadView->addSubview(massPickLine(kTableHeadHeight - 0.5, width));
    tableView->setTableHeaderView(tableHeadView);
}

void QV_ZPGroupMessagesSelectFriend_QVVC::buildLetterIndex() {
    if (!tableView) return;
    const Rect table = tableView->frame();
    // Placed in the coordinates of the screen's view, beside the table rather than inside it, so
    // it does not scroll with the rows. It starts below the height of the table head, and the max
    // keeps its height from going negative when the table is shorter than that head.
    letterIndexView_ = ::LetterIndexNavigationView::initWithFrame(
        Rect(table.maxX() - kIndexBarWidth, table.y() + kTableHeadHeight, kIndexBarWidth,
             std::max(0.0, table.height() - kTableHeadHeight)));
    letterIndexView_->setIsNeedSearchIcon(false);
    letterIndexView_->delegate = std::static_pointer_cast<QV_ZPGroupMessagesSelectFriend_QVVC>(shared_from_this());
    view()->addSubview(letterIndexView_);
}

// ---- the lists ----------------------------------------------------------------------------

bool QV_ZPGroupMessagesSelectFriend_QVVC::isSearching() const {
    // The mode is read from the field's text, not from a flag, so it changes the moment the text
    // does. The table's counts, titles and rows all depend on it, so a reload has to follow every
    // switch, with searchArray filled beforehand. Before the field is built the answer is false.
    return seekTextField && !seekTextField->text().empty();
}

// Refills the flat list at once, while the lettered sections are replaced only when the sort
// reports back. Until then the old sections stay usable, since they hold their own references to
// their users.
void QV_ZPGroupMessagesSelectFriend_QVVC::loadFriends() {
    array.clear();
    if (const auto stored = QV_ZPUserObject::sharedUserInstance()->QV_fetchAllUserFromLocal())
        for (const auto& user : *stored)
            if (user) array.push_back(user);
    // The setting lives in a shared object, so it is set again before each sort instead of relying
    // on what was left there.
    BMChineseSortSetting::share().sortMode = 2;
    BMChineseSort::Elements elements(array.begin(), array.end());
    // Numbers each load so that a late result cannot overwrite a newer one: if load 1 reports
    // after load 2 has started, its number 1 no longer equals the counter 2 and it is dropped.
    const uint64_t generation = ++sortGeneration_;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    BMChineseSort::sortAndGroup(
        std::move(elements), std::string("userNickname"),
        [weak, generation](bool success, std::optional<BMChineseSort::Elements>,
                           std::optional<std::vector<std::string>> titles,
                           std::optional<std::vector<BMChineseSort::Elements>> sections) {
            auto self = std::static_pointer_cast<QV_ZPGroupMessagesSelectFriend_QVVC>(weak.lock());
            // The pointer is null when the screen has gone before the sort reported, so this test
            // must precede any use of it.
            if (!self || generation != self->sortGeneration_) return;
            if (!success || !titles || !sections) {
                ZPLOG_WARN("mass send: the friends could not be grouped; the sections stay");
                return;
            }
            self->indexArray = std::move(*titles);
            self->letterResultArr.clear();
            for (const auto& section : *sections) {
                std::vector<UserRef> users;
                for (const auto& element : section)
                    if (const auto* user = std::get_if<UserRef>(&element); user && *user) users.push_back(*user);
                // Pushed even when no usable user was found in the section, because a list's
                // position is what ties it to its title in indexArray.
                self->letterResultArr.push_back(std::move(users));
            }
            // The section count comes from indexArray but the rows come from letterResultArr, so
            // both need the same length. With 3 titles and 2 lists the third section gets an empty
            // list; surplus lists are cut off.
            self->letterResultArr.resize(self->indexArray.size());
            self->reloadList();
        });
}

void QV_ZPGroupMessagesSelectFriend_QVVC::textFieldDidChange(platform::TextField& field) {
    const std::string text = field.text();
    if (text.empty()) {
        searchArray.clear();
        loadFriends();
        // Shows the sections already held without waiting; the sort started above reloads the
        // table again when its result is accepted.
        reloadList();
        return;
    }
    // Folded once here and compared with each folded nickname as a substring, so "ann" finds both
    // "Anna" and "Joanna". Only the nickname is searched, and matches keep the order of the flat
    // list.
    const std::string wanted = massPickLower(text);
    searchArray.clear();
    for (const auto& user : array)
        if (massPickLower(user->userNickname).find(wanted) != std::string::npos) searchArray.push_back(user);
    reloadList();
}

void QV_ZPGroupMessagesSelectFriend_QVVC::reloadList() {
    // The letters are emptied during a search, since they would point at sections the table is not
    // showing. Outside a search they are the section titles in the same order, so a letter's index
    // is also its section number.
    if (letterIndexView_) letterIndexView_->setKeys(isSearching() ? std::vector<std::string>{} : indexArray);
    if (tableView) tableView->reloadData();
}

// Maps a table position to the friend shown there in the current mode, or null when it lies
// outside the lists. The signs are tested before the casts, as a negative number would turn into a
// huge size_t. During a search just section 0 exists.
MassPickUser QV_ZPGroupMessagesSelectFriend_QVVC::friendAt(const platform::IndexPath& indexPath) const {
    if (indexPath.row < 0 || indexPath.section < 0) return nullptr;
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (isSearching()) return indexPath.section == 0 && row < searchArray.size() ? searchArray[row] : nullptr;
    const auto section = static_cast<std::size_t>(indexPath.section);
    if (section >= letterResultArr.size() || row >= letterResultArr[section].size()) return nullptr;
    return letterResultArr[section][row];
}

// Undoes the tag built in cellForRow. If kTagSection were 1000, tag 2005 would mean section 2, row
// 5. This holds while a section has fewer rows than kTagSection. A position that is no longer in
// the lists gives null.
MassPickUser QV_ZPGroupMessagesSelectFriend_QVVC::friendForTag(int64_t tag) const {
    if (tag < 0) return nullptr;
    if (isSearching()) return friendAt(platform::IndexPath(0, static_cast<int>(tag % kTagSection)));
    return friendAt(platform::IndexPath(static_cast<int>(tag / kTagSection), static_cast<int>(tag % kTagSection)));
}

bool QV_ZPGroupMessagesSelectFriend_QVVC::isPicked(const std::string& userId) const {
    return std::find(selUserIdArray.begin(), selUserIdArray.end(), userId) != selUserIdArray.end();
}

// ---- picking ------------------------------------------------------------------------------

void QV_ZPGroupMessagesSelectFriend_QVVC::pick(const UserRef& user) {
    // Skipping ids already picked keeps the list free of duplicates, so repeated calls do no harm.
    // The id and the name are added together because the two arrays are matched by position.
    if (!user || isPicked(user->userId)) return;
    selUserIdArray.push_back(user->userId);
    selUserNameArray.push_back(user->userNickname);
}

void QV_ZPGroupMessagesSelectFriend_QVVC::unpick(const std::string& userId) {
    const auto found = std::find(selUserIdArray.begin(), selUserIdArray.end(), userId);
    if (found == selUserIdArray.end()) return;
    // The name paired with the id goes, not every friend of that name.
    const auto at = found - selUserIdArray.begin();
    // The position was worked out beforehand because this erase invalidates the iterator.
    selUserIdArray.erase(found);
    if (static_cast<std::size_t>(at) < selUserNameArray.size()) selUserNameArray.erase(selUserNameArray.begin() + at);
}

// With three picks the title is the localized text followed by "(3)". With none it is the bare
// text, or the text with "(0)" when withZeroCount is true. The number covers ticked friends, not
// label members, so more people may receive the message than it shows.
void QV_ZPGroupMessagesSelectFriend_QVVC::setNextTitle(bool withZeroCount) {
    if (!nextBtn) return;
    const std::string next = localized("ZP_NextStep");
    const std::size_t count = selUserIdArray.size();
    nextBtn->setTitle(count > 0 || withZeroCount ? next + "(" + std::to_string(count) + ")" : next);
}

void QV_ZPGroupMessagesSelectFriend_QVVC::setNextTitleWithCount() { setNextTitle(true); }

void QV_ZPGroupMessagesSelectFriend_QVVC::didSelectedCheckBox(QCheckBox& checkBox, bool checked) {
    // The friend the box was drawn for; the tag is the way back when the
    // box carries none (section * kTagSection + row).
    UserRef user;
    // The pointer form of any_cast gives null when the box carries nothing or another type, which
    // leads to the tag instead. An id is preferred because it still identifies the friend after
    // the sections have been regrouped, when a position may mean someone else.
    if (const auto* id = std::any_cast<std::string>(&checkBox.userInfo)) {
        for (const auto& candidate : isSearching() ? searchArray : array)
            if (candidate && candidate->userId == *id) user = candidate;
    } else {
        user = friendForTag(checkBox.tag());
    }
    if (!user) {
        ZPLOG_WARN("mass send: a check box with no friend behind it; ignored");
        return;
    }
    // Works on the state the box reports, not by toggling, so a repeated report of the same state
    // changes nothing: pick ignores known ids and unpick ignores unknown ones.
    if (checked) pick(user);
    else unpick(user->userId);
    setNextTitle(false);
}

void QV_ZPGroupMessagesSelectFriend_QVVC::toggleRow(const platform::IndexPath& indexPath) {
    if (!tableView) return;
    auto cell =
        std::dynamic_pointer_cast<QV_ZPGroupMessagesSelectFriend_QVCell>(tableView->cellForRowAtIndexPath(indexPath));
    // Changes the box, not the picks: the box reports to its delegate, didSelectedCheckBox, which
    // is the one place where a single tick alters the arrays. Without a cell for this position
    // nothing happens.
    if (cell && cell->checkBox) cell->checkBox->setChecked(!cell->checkBox->checked());
}

void QV_ZPGroupMessagesSelectFriend_QVVC::allSelect() {
    if (!allSelectBtn) return;
    allSelectBtn->setSelected(!allSelectBtn->isSelected());
    // The picks are replaced, not extended. With three friends ticked and a search showing two
    // others, selecting all leaves just those two; switching it off leaves none. Chosen labels are
    // not touched.
    selUserIdArray.clear();
    selUserNameArray.clear();
    if (allSelectBtn->isSelected())
        for (const auto& user : isSearching() ? searchArray : array) pick(user);
    // This variant shows "(0)" after everything is cleared, unlike the title after the last box is
    // unticked by hand.
    setNextTitleWithCount();
    // The visible boxes still show the old state; redrawing takes their ticks from the new picks.
    if (tableView) tableView->reloadData();
}

// ---- labels -------------------------------------------------------------------------------

void QV_ZPGroupMessagesSelectFriend_QVVC::selectLabelsTapped() {
    auto picker = std::make_shared<QV_ZPSelectLabels_QVVC>();
    picker->delegate = std::static_pointer_cast<QV_ZPGroupMessagesSelectFriend_QVVC>(shared_from_this());
    // Hands over the current choice before init and push, so the picker has it from the start.
    picker->selLabels = selLabelsArr;
    picker->init();
    ZPNavigation::push(picker);
}

void QV_ZPGroupMessagesSelectFriend_QVVC::selectLabelsVC(QV_ZPSelectLabels_QVVC&, const std::vector<LabelRef>& labels) {
    // The picker's answer is the whole new choice, so it replaces the old one, and an empty answer
    // clears it. Null entries are dropped here because placeLabelTexts and receivers use the
    // labels without checking them.
    selLabelsArr.clear();
    for (const auto& label : labels)
        if (label) selLabelsArr.push_back(label);
    placeLabelTexts();
}

void QV_ZPGroupMessagesSelectFriend_QVVC::placeLabelTexts() {
    if (!selectLabels || !selectLabelTip) return;
    std::string names;
    for (const auto& label : selLabelsArr) names += (names.empty() ? "" : ",") + label->groupName;
    // One pair of quotes surrounds the joined names: labels Work and Family give ["Work,Family"].
    // No labels give an empty text, which selects the one-line layout below.
    const std::string text = selLabelsArr.empty() ? std::string() : "[\"" + names + "\"]";
    selectLabels->setText(text);
    const double half = kLabelRowHeight / 2;
    const Rect tip = selectLabelTip->frame();
    const Rect shown = selectLabels->frame();
    // Without labels the tip takes the full row height and the names shrink to nothing at its
    // lower edge. With labels they share the row: for a height of 50 the tip covers 0 to 25 and
    // the names 25 to 50.
    if (text.empty()) {
        selectLabelTip->setFrame(Rect(tip.x(), 0, tip.width(), kLabelRowHeight));
        selectLabels->setFrame(Rect(shown.x(), kLabelRowHeight, shown.width(), 0));
    } else {
        selectLabelTip->setFrame(Rect(tip.x(), 0, tip.width(), half));
        selectLabels->setFrame(Rect(shown.x(), half, shown.width(), half));
    }
}

// ---- next ---------------------------------------------------------------------------------

QV_ZPGroupMessagesSelectFriend_QVVC::Receivers QV_ZPGroupMessagesSelectFriend_QVVC::receivers() const {
    // Starts from the ticked friends and appends label members, keeping the order. With "a" ticked
    // and a label holding "a,b,x", where x is no mutual friend, the result is a and b. The picks
    // themselves are not changed, so this can be called again after more ticks.
    Receivers out{selUserIdArray, selUserNameArray};
    // Evens out the lengths before anything is appended; otherwise a label member's name would
    // land beside another person's id.
    out.names.resize(out.ids.size());
    for (const auto& label : selLabelsArr) {
        for (const auto& id : massPickMembers(label->userIdList)) {
            // Compares with everything gathered so far, so a member who is ticked or who appears
            // in several labels is taken once.
            if (std::find(out.ids.begin(), out.ids.end(), id) != out.ids.end()) continue;
            if (!massPickIsMutualFriend(id)) {
                ZPLOG_INFO("mass send: a label member who is not a friend left out");
                continue;
            }
            out.ids.push_back(id);
            // A name that cannot be found is added as an empty string, which keeps ids and names
            // paired by position.
            out.names.push_back(QV_ZPUserObject::QV_getUserNameWithUserId(id).value_or(std::string()));
        }
    }
    return out;
}

void QV_ZPGroupMessagesSelectFriend_QVVC::nextBtnAction() {
    Receivers chosen = receivers();
    // Tests the final receivers rather than the ticks, so choosing labels alone is enough. Labels
    // whose members are all left out still lead to the alert, and the screen stays open.
    if (chosen.ids.empty()) {
        AppDelegateHooks::shared().showAlert(localized("ZP_SelectGroupUsers"));
        return;
    }
    auto chat = std::make_shared<QV_ZPChat_QVViewController>();
    chat->init();
    // The receivers and the mass-message flag are set before the push, so the chat screen has them
    // when it is shown.
    chat->userIds = std::move(chosen.ids);
    chat->userNames = std::move(chosen.names);
    chat->isGroupMessages = true;
    // Keeps this screen alive to the end of the method, in case leaving the navigation drops the
    // last other reference to it.
    auto keep = shared_from_this();
    ZPNavigation::push(chat);
    actionQuit();
}

// ---- the letter index ---------------------------------------------------------------------

void QV_ZPGroupMessagesSelectFriend_QVVC::LetterIndexNavigationView(::LetterIndexNavigationView&, int64_t index) {
    // The index is checked against the table's own section count, because the letters and the
    // table are updated one after the other.
    if (!tableView || isSearching() || index < 0 || index >= tableView->numberOfSections()) return;
    const int section = static_cast<int>(index);
    // An empty section has no row 0 to scroll to.
    if (tableView->numberOfRows(section) == 0) return;
    tableView->scrollToRow(platform::IndexPath(section, 0), platform::TableViewScrollPosition::Top, false);
}

// ---- the table ----------------------------------------------------------------------------

int QV_ZPGroupMessagesSelectFriend_QVVC::numberOfSections(platform::TableView&) {
    // A search has one section even when nothing matches, so its header is still there.
    return isSearching() ? 1 : static_cast<int>(indexArray.size());
}

int QV_ZPGroupMessagesSelectFriend_QVVC::numberOfRows(platform::TableView&, int section) {
    if (isSearching()) return section == 0 ? static_cast<int>(searchArray.size()) : 0;
    // Section counts come from indexArray, so a section without a matching list is answered with 0
    // rows instead of being read out of range.
    if (section < 0 || static_cast<std::size_t>(section) >= letterResultArr.size()) return 0;
    return static_cast<int>(letterResultArr[static_cast<std::size_t>(section)].size());
}

std::string QV_ZPGroupMessagesSelectFriend_QVVC::titleForHeader(platform::TableView&, int section) {
    if (isSearching()) return localized("ZPFriend_searchTitle");
    if (section < 0 || static_cast<std::size_t>(section) >= indexArray.size()) return {};
    return indexArray[static_cast<std::size_t>(section)];
}

std::vector<std::string> QV_ZPGroupMessagesSelectFriend_QVVC::sectionIndexTitles(platform::TableView&) {
    return isSearching() ? std::vector<std::string>{} : indexArray;
}

std::shared_ptr<platform::TableViewCell> QV_ZPGroupMessagesSelectFriend_QVVC::cellForRow(
    platform::TableView& table, const platform::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QV_ZPGroupMessagesSelectFriend_QVCell>(table.dequeueReusableCell(kCellIdentifier));
    if (!cell) cell = QV_ZPGroupMessagesSelectFriend_QVCell::initWithReuseIdentifier(kCellIdentifier);
    const UserRef user = friendAt(indexPath);
    if (!user) return cell;
    cell->setTitle(user->userNickname);
    cell->userId = user->userId;
    // Cells are reused, so fields with no value here are cleared explicitly instead of keeping
    // what was there before. The same goes for the subtitle, the badge and a missing time below.
    cell->roomId = std::nullopt;
    cell->user = user;
    cell->setSubtitle(std::nullopt);
    cell->setBage(std::nullopt);
    cell->setForTimeLabel(user->timeCreate ? TimeUtil::formatDate(*user->timeCreate, "MM-dd HH:mm") : std::string());
    cell->setLineDisplayOrHidden(indexPath);
    // Read by the cell's layoutSubviews to keep the time clear of the letter bar, hence the layout
    // request that follows. During a search the bar has no letters and the time may use the full
    // width.
    cell->indexInset = isSearching() ? 0 : kIndexBarWidth;
    cell->setNeedsLayout();
    cell->QV_headImageViewImageWithUserId(user->userId, std::nullopt);
    // The box is drawn from the picks with no delegate, so drawing it
    // picks nothing; then it answers to this screen.
    cell->checkBox->setDelegate({});
    cell->checkBox->setTag(indexPath.section * kTagSection + indexPath.row);
    // Has to be stored as a std::string, as any_cast in didSelectedCheckBox matches the exact type
    // and would otherwise fall back to the tag.
    cell->checkBox->userInfo = user->userId;
    cell->checkBox->setChecked(isPicked(user->userId));
    cell->checkBox->setDelegate(std::static_pointer_cast<QV_ZPGroupMessagesSelectFriend_QVVC>(shared_from_this()));
    return cell;
}

void QV_ZPGroupMessagesSelectFriend_QVVC::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    QV_ZPTableViewController::didSelectRow(table, indexPath);
    table.deselectRow(indexPath, false);
    // A tap anywhere on the row acts like a tap on its box. The table's own selection is removed
    // first, since the tick is what marks a picked friend.
    toggleRow(indexPath);
}

void QV_ZPGroupMessagesSelectFriend_QVVC::scrollViewWillBeginDragging(platform::ScrollView& scrollView) {
    QV_ZPTableViewController::scrollViewWillBeginDragging(scrollView);
    // Scrolling closes the keyboard so that it does not cover the rows; the search text and its
    // results stay.
    if (seekTextField) seekTextField->resignFirstResponder();
}
