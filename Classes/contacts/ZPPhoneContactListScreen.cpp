/*
 * Turns a flat list of contact records into a sectioned table whose rows can be picked. groupRows
 * hands `array` to the sorter, and its callback later swaps in titles and sections together and
 * reloads; the table callbacks and the pick handlers then find their rows through those sections.
 * Picks live apart from the sections in selectABs and are matched by contact, not by pointer, so
 * they outlast a regrouping. buildList has to come first, as the other steps use the view and
 * table it sets up, and showDoneBar shows a bar only after buildDoneBar.
 */
#include "ZPPhoneContactListScreen.h"

#include "Button.h"
#include "Font.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "Screen.h"
#include "UIFactory.h"
#include "ZPTableView.h"

#include <algorithm>

using platform::Rect;

ZPPhoneContactListScreen::ZPPhoneContactListScreen() : QV_ZPTableViewController(kScreenDefaults) {}
ZPPhoneContactListScreen::~ZPPhoneContactListScreen() = default;

void ZPPhoneContactListScreen::buildList(const std::string& title) {
    isFrom = -1; // no pull controls
    setQv_isShowHeaderPull(false);
    setQv_isShowFooterPull(false);
    setTitle(title);
    (void)view();
    QV_createHeadAndFoot();
    // Registered under the same identifier that cellForRow dequeues with; the two must stay equal.
    tableView->registerCellClass(kCellIdentifier, [] {
        return QV_ZPAddressBook_QVCell::initWithStyle(platform::TableViewCellStyle::Default, kCellIdentifier);
    });
    // Only the dictionary is filled here. The table gets its rows when `array` has been filled and
    // groupRows is called.
    phoneNumDict = ZPPhoneContactSections::readPhoneBook();
}

std::shared_ptr<platform::Button> ZPPhoneContactListScreen::headerButton(const Rect& frame, const std::string& title,
                                                                         Action action) {
    auto button = std::make_shared<platform::Button>(frame);
    button->setTitle(title);
    // The button hangs in the screen's own header, so a strong capture would make a cycle and keep
    // the screen alive. The cast back is valid because the pointer was made from this very screen.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    button->addTarget(platform::ControlEvent::TouchUpInside, [weak, action](platform::Control&) {
        if (auto self = std::static_pointer_cast<ZPPhoneContactListScreen>(weak.lock())) action(*self);
    });
    // Without a header bar the button is still returned, but is then kept only by the caller's
    // pointer.
    if (qv_tableHeader) qv_tableHeader->addSubview(button);
    return button;
}

void ZPPhoneContactListScreen::buildDoneBar(Action action) {
    const double width = platform::Screen::width();
    const bool tall = standardHeaderHeight() == kHeaderHeightTall;
    const double barHeight = tall ? kFooterHeightTall : kFooterHeight;
    const Rect bounds = view()->bounds();
    doneBtn = std::make_shared<platform::View>(Rect(0, bounds.height() - barHeight, width, barHeight));
    doneBtn->setBackgroundColor(platform::Color::whiteColor());
    // The flexible top margin keeps the bar at the bottom edge when the view's height changes
    // after this frame was computed.
    doneBtn->setAutoresizingMask(platform::kFlexibleWidth | platform::kFlexibleTopMargin);
    doneBtn->setHidden(true);
    // The button keeps 49 points at the top of the bar whatever the bar's height, so extra height
    // of a tall bar stays empty below it.
    doneButton = std::make_shared<platform::Button>(Rect(0, 0, width, 49));
    doneButton->setTitle(localized("ZP_Confirm"));
    doneButton->setTitleColor(platform::Color::rgba(0.937, 0.235, 0.204));
    doneButton->titleLabel()->setFont(platform::Font::systemFont(15));
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    doneButton->addTarget(platform::ControlEvent::TouchUpInside, [weak, action](platform::Control&) {
        if (auto self = std::static_pointer_cast<ZPPhoneContactListScreen>(weak.lock())) action(*self);
    });
    doneBtn->addSubview(doneButton);
    view()->addSubview(doneBtn);
}

// The table gets what the header and the bar leave. With a view 667 high, a header of 64 and a bar
// of 49, it is 554 high in select mode and 603 otherwise. tableView is used unchecked, so
// buildList must have run.
void ZPPhoneContactListScreen::showDoneBar(bool shown) {
    if (doneBtn) doneBtn->setHidden(!shown);
    // A negative header height counts as no header.
    const double top = std::max(0, qv_heightHeader);
    const double bottom = shown && doneBtn ? doneBtn->frame().height() : 0;
    const Rect bounds = view()->bounds();
    tableView->setFrame(Rect(0, top, bounds.width(), std::max(0.0, bounds.height() - top - bottom)));
}

void ZPPhoneContactListScreen::groupRows() {
    // Each call takes a new number and its callback compares it with the latest. If calls 1 and 2
    // overlap, the result of 1 is dropped because grouping_ is already 2, and isGrouped stays
    // false until 2 arrives. When sorting fails no callback comes, so the old sections stay and
    // isGrouped remains false.
    const int64_t generation = ++grouping_;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // `array` is passed by value, so it may be refilled while the sorter works; the records
    // themselves are shared.
    ZPPhoneContactSections::group(array, weak, [weak, generation](std::vector<std::string> titles,
                                                                  ZPPhoneContactSections::Sections sections) {
        auto self = std::static_pointer_cast<ZPPhoneContactListScreen>(weak.lock());
        // A newer reading replaces this one.
        if (!self || generation != self->grouping_) return;
        self->groupingShown_ = generation;
        self->indexArray = std::move(titles);
        self->letterResultArr = std::move(sections);
        if (self->tableView) self->tableView->reloadData();
    });
}

ZPPhoneContactListScreen::Record ZPPhoneContactListScreen::recordAt(const platform::IndexPath& indexPath) const {
    return ZPPhoneContactSections::at(letterResultArr, indexPath);
}

// A user id on either side decides alone: a registered contact and an unregistered one differ even
// with the same number. Numbers count only when both ids are empty. Null matches nothing, not even
// null.
bool ZPPhoneContactListScreen::sameContact(const Record& a, const Record& b) {
    if (!a || !b) return false;
    if (!a->toUserId.empty() || !b->toUserId.empty()) return a->toUserId == b->toUserId;
    return a->toTelephone == b->toTelephone;
}

bool ZPPhoneContactListScreen::isPicked(const Record& record) const {
    return std::any_of(selectABs.begin(), selectABs.end(), [&](const Record& p) { return sameContact(p, record); });
}

// Picking a contact twice leaves one entry, at its first place. canPick guards only the adding, so
// a contact that has since become unpickable can still be taken out.
void ZPPhoneContactListScreen::recordPick(const Record& record, bool picked) {
    if (!record) return;
    const auto at = std::find_if(selectABs.begin(), selectABs.end(), [&](const Record& p) { return sameContact(p, record); });
    if (picked && at == selectABs.end() && canPick(record))
        selectABs.push_back(record);
    else if (!picked && at != selectABs.end())
        selectABs.erase(at);
}

// The check box reports its new state, which is recorded as it stands, unlike flipRow, which works
// the state out. An index that no longer fits the sections gives a null record, and recordPick
// ignores it.
void ZPPhoneContactListScreen::addressBookCellCheckBoxSelectIndexNumIsSelect(QV_ZPAddressBook_QVCell*,
                                                                              const platform::IndexPath& index,
                                                                              bool isSelect) {
    recordPick(recordAt(index), isSelect);
}

void ZPPhoneContactListScreen::flipRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    const Record record = recordAt(indexPath);
    // The record may be null here, so an override of canPick has to accept null and refuse it.
    if (!canPick(record)) return;
    const bool picked = !isPicked(record);
    // A row without a cell on screen is still recorded below; cellForRow sets its box from the
    // picks when it appears.
    auto cell = std::dynamic_pointer_cast<QV_ZPAddressBook_QVCell>(table.cellForRowAtIndexPath(indexPath));
    if (cell) cell->setChecked(picked);
    recordPick(record, picked);
}

int ZPPhoneContactListScreen::numberOfSections(platform::TableView&) {
    return static_cast<int>(letterResultArr.size());
}

int ZPPhoneContactListScreen::numberOfRows(platform::TableView&, int section) {
    // The sign is tested before the cast, and a section outside the current grouping simply has no
    // rows.
    if (section < 0 || static_cast<size_t>(section) >= letterResultArr.size()) return 0;
    return static_cast<int>(letterResultArr[static_cast<size_t>(section)].size());
}

std::shared_ptr<platform::TableViewCell> ZPPhoneContactListScreen::cellForRow(platform::TableView& table,
                                                                             const platform::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QV_ZPAddressBook_QVCell>(table.dequeueReusableCell(kCellIdentifier));
    if (!cell) cell = QV_ZPAddressBook_QVCell::initWithStyle(platform::TableViewCellStyle::Default, kCellIdentifier);
    const Record record = recordAt(indexPath);
    cell->delegate = std::dynamic_pointer_cast<QV_ZPAddressBook_QVCellDelegate>(shared_from_this());
    cell->index = indexPath;
    // A dequeued cell still carries the state of its former row, so every setting is written
    // again, including the false ones.
    cell->isShowSelect = isShowSelect;
    cell->isInvite = listsInvites;
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    cell->setChecked(isPicked(record));
    cell->setAddressBook(record);
    cell->headImage->setUserInteractionEnabled(false);
    // Runs last, so a subclass can override what was set above.
    configureCell(*cell, indexPath);
    return cell;
}

double ZPPhoneContactListScreen::heightForRow(platform::TableView&, const platform::IndexPath&) { return kRowHeight; }
